#include "title/components/component_tables.h"

#include "host/runtime/trap.h"

namespace components {

void ComponentUnfilledSlot(X86Context& c) {
  runtime::Trap(&c, c.eip, "a component slot that this class does not fill");
}

uint32_t ComponentAcceptsAnySibling(uint32_t, uint32_t) { return 1; }

}  // namespace components
