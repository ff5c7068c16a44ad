// emberline_mm.dll as the Windows loader and a Windows engine meet it: the
// eight exports by ordinal and by name, nothing else exported, the stdcall
// hand-over of the engine table, and the version resource.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "call_stack.h"
#include "server.h"

namespace {

// The export ordinals the engine and Metamod builds of this era expect.
const char* const kExportsByOrdinal[] = {
    "GiveFnptrsToDll",    "GetEngineFunctions", "GetEngineFunctions_Post", "GetEntityAPI2",
    "GetEntityAPI2_Post", "Meta_Attach",        "Meta_Detach",             "Meta_Query",
};
constexpr int kExportCount = 8;

std::string DllPath() {
    std::string path = host::BuiltPluginPath();
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

const void* Address(FARPROC proc) {
    const void* p;
    static_assert(sizeof(p) == sizeof(proc), "code and data pointers differ in size");
    std::memcpy(&p, &proc, sizeof(p));
    return p;
}

class LoadedDll : public ::testing::Test {
protected:
    HMODULE dll = nullptr;
    void SetUp() override {
        dll = LoadLibraryA(DllPath().c_str());
        ASSERT_NE(dll, nullptr) << DllPath() << " error " << GetLastError();
    }
    void TearDown() override {
        if (dll)
            FreeLibrary(dll);
    }
    const void* ByName(const char* name) const { return Address(GetProcAddress(dll, name)); }
    const void* ByOrdinal(int ordinal) const { return Address(GetProcAddress(dll, MAKEINTRESOURCEA(ordinal))); }

    const IMAGE_EXPORT_DIRECTORY* ExportDirectory() const {
        const auto* base = reinterpret_cast<const unsigned char*>(dll);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
        if (entry.VirtualAddress == 0)
            return nullptr;
        return reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    }
};

TEST_F(LoadedDll, OrdinalsOneToEightGiveTheEntryPointsInTheirOrder) {
    std::set<const void*> distinct;
    for (int ordinal = 1; ordinal <= kExportCount; ++ordinal) {
        const char* name = kExportsByOrdinal[ordinal - 1];
        const void* byOrdinal = ByOrdinal(ordinal);
        EXPECT_NE(byOrdinal, nullptr) << "ordinal " << ordinal;
        EXPECT_EQ(byOrdinal, ByName(name)) << "ordinal " << ordinal << " is not " << name;
        distinct.insert(byOrdinal);
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kExportCount));
    EXPECT_EQ(ByOrdinal(kExportCount + 1), nullptr);
}

TEST_F(LoadedDll, ExportTableHoldsExactlyTheEightUndecoratedNames) {
    const IMAGE_EXPORT_DIRECTORY* exports = ExportDirectory();
    ASSERT_NE(exports, nullptr);
    EXPECT_EQ(exports->Base, 1u);
    EXPECT_EQ(exports->NumberOfFunctions, static_cast<DWORD>(kExportCount));
    ASSERT_EQ(exports->NumberOfNames, static_cast<DWORD>(kExportCount));

    const auto* base = reinterpret_cast<const unsigned char*>(dll);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    const auto* nameOrdinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        std::string name = reinterpret_cast<const char*>(base + names[i]);
        int ordinal = static_cast<int>(nameOrdinals[i] + exports->Base);
        ASSERT_GE(ordinal, 1) << name;
        ASSERT_LE(ordinal, kExportCount) << name;
        EXPECT_EQ(name, kExportsByOrdinal[ordinal - 1]) << "at ordinal " << ordinal;
    }
    // What a library exported with its compiler's stdcall decoration would
    // answer to instead: the engine looks up the plain name only.
    for (const char* decorated : {"GiveFnptrsToDll@8", "_GiveFnptrsToDll@8", "_GiveFnptrsToDll", "_Meta_Query"})
        EXPECT_EQ(ByName(decorated), nullptr) << decorated;
}

TEST_F(LoadedDll, LoadsAndUnloadsAgainAndAgain) {
    // DllMain answers every attach; a second reference and its release
    // leave the first one working.
    for (int i = 0; i < 3; ++i) {
        HMODULE again = LoadLibraryA(DllPath().c_str());
        ASSERT_EQ(again, dll);
        EXPECT_TRUE(FreeLibrary(again));
    }
    EXPECT_EQ(ByOrdinal(1), ByName("GiveFnptrsToDll"));
}

// The simulated engine holds the table and globals the entry point is given.
class StdcallEntry : public ::testing::Test {
protected:
    host::Server server;
    enginefuncs_t table{};
    void SetUp() override {
        ASSERT_TRUE(server.OpenPlugin()) << server.load_error();
        table = server.metamod().plugin_engine_table();
    }
    const host::PluginExports& exports() { return server.library()->exports(); }
    int HandOverLines() {
        int n = 0;
        for (const std::string& line : server.logs().alerts(at_logged))
            n += line == "[Emberline] dev: called: GiveFnptrsToDll\n";
        return n;
    }
    template <typename Fn>
    static const void* Code(Fn fn) {
        const void* p;
        std::memcpy(&p, &fn, sizeof(p));
        return p;
    }
};

TEST_F(StdcallEntry, GiveFnptrsToDllPopsItsArgumentsAndMetaQueryLeavesThemToTheCaller) {
    const uint32_t handOver[] = {reinterpret_cast<uint32_t>(&table), reinterpret_cast<uint32_t>(&server.globals())};
    EXPECT_EQ(wintest::CallAndCountPoppedBytes(Code(exports().GiveFnptrsToDll), handOver, 2), 8);
    // The arguments arrived in their places: the table it copied is the
    // one it now logs through.
    EXPECT_EQ(HandOverLines(), 1);

    // The contrast: Metamod's entry points are cdecl. A null utility table
    // makes Meta_Query refuse without touching anything else.
    plugin_info_t* info = nullptr;
    const uint32_t query[] = {reinterpret_cast<uint32_t>("5:13"), reinterpret_cast<uint32_t>(&info), 0};
    EXPECT_EQ(wintest::CallAndCountPoppedBytes(Code(exports().Meta_Query), query, 3), 0);
    EXPECT_TRUE(server.logs().AlertContains(at_logged, "Meta_Query called with null pMetaUtilFuncs"));
}

// The stack pointer on both sides of many calls through the engine's own
// pointer type: a convention mismatch moves it 8 bytes per call.
__attribute__((noinline)) int32_t StackDriftOverCalls(GIVE_ENGINE_FUNCTIONS_FN fn, enginefuncs_t* table,
                                                      globalvars_t* globals, int calls) {
    uintptr_t before, after;
    __asm__ volatile("movl %%esp, %0" : "=r"(before));
    for (int i = 0; i < calls; ++i)
        fn(table, globals);
    __asm__ volatile("movl %%esp, %0" : "=r"(after));
    return static_cast<int32_t>(after - before);
}

TEST_F(StdcallEntry, ManyCallsThroughTheEnginesPointerTypeLeaveTheStackWhereItWas) {
    constexpr int kCalls = 10000;
    EXPECT_EQ(StackDriftOverCalls(exports().GiveFnptrsToDll, &table, &server.globals(), kCalls), 0);
    EXPECT_EQ(HandOverLines(), kCalls);
}

struct VersionString {
    const char* key;
    const char* value;  // null: any text naming the project
};

TEST(VersionResource, ReadsAsTheWindowsVersionApiSeesIt) {
    std::string path = DllPath();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << path << " error " << GetLastError();
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, data.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    ASSERT_GE(fixedSize, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(1, 3)));  // 3.1
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);                                  // .0.0
    EXPECT_EQ(fixed->dwProductVersionMS, static_cast<DWORD>(MAKELONG(1, 3)));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    const VersionString strings[] = {
        {"FileVersion", "3.10"},
        {"ProductVersion", "3.10"},
        {"ProductName", "Emberline Plugin"},
        {"FileDescription", "Emberline -- Metamod Plugin DLL"},
        {"InternalName", "Emberline"},
        {"Comments", "Emberline"},
        {"OriginalFilename", "emberline_mm.dll"},
        {"CompanyName", nullptr},
        {"LegalCopyright", nullptr},
    };
    for (const VersionString& s : strings) {
        std::string key = std::string("\\StringFileInfo\\040904b0\\") + s.key;
        char* value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) << s.key;
        if (s.value)
            EXPECT_STREQ(value, s.value) << s.key;
        else
            EXPECT_NE(std::strstr(value, "Emberline"), nullptr) << s.key << ": " << value;
    }
}

}  // namespace
