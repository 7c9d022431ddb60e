/*
 * Traps when a guest call leaves the stack unbalanced.
 */
#include "host/runtime/bind.h"

namespace guest {

// expected is the caller's esp before it pushed any arguments.
void StackImbalance(X86Context& c, uint32_t target, uint32_t expected) {
  runtime::Trap(&c, target, "stack pointer %08X after the call, expected %08X (convention mismatch)",
                c.esp, expected);
}

}  // namespace guest
