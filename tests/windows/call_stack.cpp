#include "call_stack.h"

// In assembly, because the point is what the compiler would hide: the stack
// pointer right after the call, before any caller clean-up.
extern "C" int EmberlineCallAndCountPoppedBytes(const void* fn, const uint32_t* args, int count)
    __asm__("emberline_call_and_count_popped_bytes");

__asm__(
    ".text\n"
    ".globl emberline_call_and_count_popped_bytes\n"
    "emberline_call_and_count_popped_bytes:\n"
    "    pushl %ebp\n"
    "    movl  %esp, %ebp\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    pushl %ebx\n"
    "    movl  12(%ebp), %edx\n"  // args
    "    movl  16(%ebp), %ecx\n"  // count
    "1:  testl %ecx, %ecx\n"
    "    jz    2f\n"
    "    decl  %ecx\n"
    "    pushl (%edx,%ecx,4)\n"
    "    jmp   1b\n"
    "2:  movl  %esp, %esi\n"      // esi survives the call in either convention
    "    call  *8(%ebp)\n"
    "    movl  %esp, %eax\n"
    "    subl  %esi, %eax\n"
    "    leal  -12(%ebp), %esp\n"
    "    popl  %ebx\n"
    "    popl  %edi\n"
    "    popl  %esi\n"
    "    popl  %ebp\n"
    "    ret\n");

namespace wintest {

int CallAndCountPoppedBytes(const void* fn, const uint32_t* args, int count) {
    return EmberlineCallAndCountPoppedBytes(fn, args, count);
}

}  // namespace wintest
