/*
 * Loads a plug-in's shared library, resolves its entry points and answers which addresses belong
 * to it. Open records the image's address ranges while the library is mapped, then hands back an
 * object that owns the handle until its destructor releases it. Outside Windows the image is
 * identified by its load base: the exported Meta_Query serves as an anchor, dladdr turns it into a
 * base, and dl_iterate_phdr walks the loaded objects until one matches. KeepDataAsAtExit reads
 * live memory, so it has to run before the destructor.
 */
#include "plugin_library.h"

#include <cstring>

#ifdef _WIN32
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <link.h>
#endif

namespace host {

#ifndef EMBERLINE_PLUGIN_PATH
#  define EMBERLINE_PLUGIN_PATH ""
#endif

const char* BuiltPluginPath() { return EMBERLINE_PLUGIN_PATH; }

namespace {

// Copying the bytes avoids the function-pointer cast warnings of both
// dlsym's void* and GetProcAddress's FARPROC.
template <typename Fn, typename Raw>
void Assign(Fn* target, Raw raw) {
    // The copy takes sizeof(Fn) bytes out of raw, so a smaller Raw would be read past its end and
    // a larger one cut short.
    static_assert(sizeof(Fn) == sizeof(Raw), "function and data pointers differ in size");
    std::memcpy(target, &raw, sizeof(Fn));
}

// Both lookups answer null for a name the library does not export, and that null is what lands in
// *target.
template <typename Fn>
void Lookup(void* handle, const char* name, Fn* target) {
#ifdef _WIN32
    Assign(target, GetProcAddress(static_cast<HMODULE>(handle), name));
#else
    Assign(target, dlsym(handle, name));
#endif
}

#ifdef _WIN32
// A loaded image spans SizeOfImage bytes from its base, which is the handle.
void CollectImageRange(HMODULE module, std::vector<PluginLibrary::Range>* out) {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // e_lfanew means something only behind a valid DOS signature, so it is checked before the
    // offset is followed. A mismatch adds no range.
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE)
        return;
    uintptr_t start = reinterpret_cast<uintptr_t>(base);
    // The end is exclusive: a base of 0x10000000 with a SizeOfImage of 0x5000 gives 0x10000000 to
    // 0x10005000.
    out->emplace_back(start, start + nt->OptionalHeader.SizeOfImage);
}
#else
struct RangeSearch {
    uintptr_t base;
    std::vector<PluginLibrary::Range>* out;
};

// Callback for dl_iterate_phdr: returning 0 moves on to the next loaded object, and 1 ends the
// walk once the wanted one is handled.
int CollectRanges(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<RangeSearch*>(data);
    // dlpi_addr is the load bias while the searched base is a mapped address. They are equal for a
    // library whose first segment is linked at virtual address 0, the usual layout for shared
    // objects.
    if (static_cast<uintptr_t>(info->dlpi_addr) != search->base)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        uintptr_t start = static_cast<uintptr_t>(info->dlpi_addr + ph.p_vaddr);
        // p_memsz rather than p_filesz, so that zero-initialised globals, which take no room in
        // the file, are inside the range too.
        search->out->emplace_back(start, start + static_cast<uintptr_t>(ph.p_memsz));
    }
    return 1;
}
#endif

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string& path, std::string* error) {
#ifdef _WIN32
    // LoadLibrary wants backslashes; build paths come with forward ones.
    std::string native = path;
    for (char& c : native)
        if (c == '/')
            c = '\\';
    void* handle = reinterpret_cast<void*>(LoadLibraryA(native.c_str()));
    if (!handle) {
        if (error)
            *error = "LoadLibrary failed for " + path + " (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
#else
    // RTLD_NOW makes an unresolved symbol fail here instead of at its first call, and RTLD_LOCAL
    // keeps the plug-in's symbols from satisfying those of libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            // dlerror clears its message when read, so it is called once and the result kept.
            const char* why = dlerror();
            *error = why ? why : ("dlopen failed for " + path);
        }
        return nullptr;
    }
#endif
    std::unique_ptr<PluginLibrary> library(new PluginLibrary());
    // From here the object owns the handle, and an exception further down still unloads the
    // library.
    library->handle_ = handle;
    library->path_ = path;
    PluginExports& e = library->exports_;
    Lookup(handle, "GiveFnptrsToDll", &e.GiveFnptrsToDll);
    Lookup(handle, "Meta_Query", &e.Meta_Query);
    Lookup(handle, "Meta_Attach", &e.Meta_Attach);
    Lookup(handle, "Meta_Detach", &e.Meta_Detach);
    Lookup(handle, "GetEntityAPI2", &e.GetEntityAPI2);
    Lookup(handle, "GetEntityAPI2_Post", &e.GetEntityAPI2_Post);
    Lookup(handle, "GetEngineFunctions", &e.GetEngineFunctions);
    Lookup(handle, "GetEngineFunctions_Post", &e.GetEngineFunctions_Post);
#ifdef _WIN32
    CollectImageRange(static_cast<HMODULE>(handle), &library->ranges_);
#else
    // Without a Meta_Query export there is no anchor and ranges_ stays empty, though Open still
    // succeeds.
    if (void* anchor = dlsym(handle, "Meta_Query")) {
        Dl_info where{};
        if (dladdr(anchor, &where)) {
            RangeSearch search{reinterpret_cast<uintptr_t>(where.dli_fbase), &library->ranges_};
            dl_iterate_phdr(CollectRanges, &search);
        }
    }
#endif
    return library;
}

// Function pointers taken from exports() must not be called after this.
PluginLibrary::~PluginLibrary() {
    if (!handle_)
        return;
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

#ifndef _WIN32
namespace {

struct DataSearch {
    uintptr_t base;
    std::vector<PluginLibrary::Range>* out;
};

// Walks like CollectRanges but keeps only writable segments, since those hold the globals whose
// pointers matter to a leak checker.
int CollectWritable(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<DataSearch*>(data);
    if (static_cast<uintptr_t>(info->dlpi_addr) != search->base)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_W)) {
            uintptr_t start = static_cast<uintptr_t>(info->dlpi_addr + ph.p_vaddr);
            search->out->emplace_back(start, start + static_cast<uintptr_t>(ph.p_memsz));
        }
    }
    return 1;
}

// Word by word through volatile reads: an instrumented library's data holds
// the redzones between its globals, which a checked copy would report.
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize_address))
#endif
void CopyWords(uintptr_t begin, uintptr_t end, std::vector<uintptr_t>* out) {
    // Rounds up to a word boundary: with 8-byte words 0x1003 becomes 0x1008. The loop likewise
    // stops before a partial word at the end, so each read is aligned and within the range.
    begin = (begin + sizeof(uintptr_t) - 1) & ~(sizeof(uintptr_t) - 1);
    for (uintptr_t p = begin; p + sizeof(uintptr_t) <= end; p += sizeof(uintptr_t))
        out->push_back(uintptr_t{*reinterpret_cast<const volatile uintptr_t*>(p)});
}

// Never freed: it stands for the memory of a process that is about to end.
std::vector<std::vector<uintptr_t>>* g_keptData = new std::vector<std::vector<uintptr_t>>();

}  // namespace
#endif

void PluginLibrary::KeepDataAsAtExit() const {
#ifndef _WIN32
    void* anchor = handle_ ? dlsym(handle_, "Meta_Query") : nullptr;
    Dl_info where{};
    if (!anchor || !dladdr(anchor, &where))
        return;
    std::vector<Range> writable;
    DataSearch search{reinterpret_cast<uintptr_t>(where.dli_fbase), &writable};
    dl_iterate_phdr(CollectWritable, &search);
    for (const Range& r : writable) {
        // Each call adds new copies and keeps the earlier ones, so several servers in one process
        // can each leave theirs.
        g_keptData->emplace_back();
        CopyWords(r.first, r.second, &g_keptData->back());
    }
#endif
}

bool PluginLibrary::Contains(const void* address) const {
    if (!handle_ || !address)
        return false;
#ifdef _WIN32
    HMODULE module = nullptr;
    // The address is passed in place of a module name. Leaving the reference count unchanged
    // matters: an extra reference would keep the library loaded after FreeLibrary.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module))
        return false;
    return module == static_cast<HMODULE>(handle_);
#else
    // Any exported symbol tells us the library's load base.
    void* anchor = dlsym(handle_, "Meta_Query");
    if (!anchor)
        return false;
    Dl_info ours{}, theirs{};
    // dladdr fails for an address outside every loaded object, such as one on the heap, which
    // therefore counts as not contained.
    if (!dladdr(anchor, &ours) || !dladdr(address, &theirs))
        return false;
    return ours.dli_fbase == theirs.dli_fbase;
#endif
}

}  // namespace host
