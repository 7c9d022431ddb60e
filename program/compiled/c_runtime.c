/* The title's C runtime routines that the compiler's own code calls, whose entries the image does
 * not give here: the stack cookie's check (the cookie, xor-ed with the frame, in ecx, against the
 * word the routines read at their start) and the stack probe (the frame's size in eax: each page
 * below the stack touched down to its new end, then esp lowered by eax and the return taken there).
 * The same instructions at every build. */
#include "compilers.h"

/* A cookie that is not the word's ends the program at once. */
__attribute__((naked)) void __fastcall in_CheckStackCookie(unsigned cookie) {
  __asm__("cmpl ___security_cookie, %ecx\n\t"
          "jne 1f\n\t"
          "ret\n"
          "1:\n\t"
          "int3");
}

__attribute__((naked)) void in_StackProbe(void) {
  __asm__("pushl %ecx\n\t"
          "leal 8(%esp), %ecx\n\t" /* the caller's stack before its call */
          "subl %eax, %ecx\n\t"    /* where it ends */
          "movl %esp, %eax\n"
          "1:\n\t"
          "subl $0x1000, %eax\n\t"
          "cmpl %ecx, %eax\n\t"
          "jb 2f\n\t"
          "testl %eax, (%eax)\n\t"
          "jmp 1b\n"
          "2:\n\t"
          "testl %eax, (%ecx)\n\t"
          "movl %ecx, %eax\n\t"
          "popl %ecx\n\t"
          "xchgl %eax, %esp\n\t"
          "movl (%eax), %eax\n\t" /* the return address */
          "pushl %eax\n\t"
          "ret");
}
