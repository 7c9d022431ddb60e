// PresenceComponent's construction, its one answer and its deleting destructor.

#include "title/members/presence_component.h"

#include "host/runtime/globals.h"
#include "title/members/member_calls.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace members {
namespace {

using guest::Thiscall;

}  // namespace

// The base construction runs first and this class's table is stored after it, so whatever the base
// leaves at +0 is replaced.
uint32_t PresenceComponent::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  components::kRegisteredObjectConstruct(c, self, owner);
  memory::Store32(self, kPresenceComponentVtable);
  return self;
}
GUEST_ROUTINE(0x10AEDD, PresenceComponent::Construct, Thiscall);

uint32_t PresenceComponent::ReturnZero(uint32_t, uint32_t) { return 0; }
GUEST_ROUTINE(0x10AEF5, PresenceComponent::ReturnZero, Thiscall);

// The class's table goes back in before the base teardown runs. Only bit 0 of flags frees the
// storage: 1 or 3 frees it, 0 or 2 leaves it allocated. The returned address may therefore already
// be freed.
uint32_t PresenceComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kPresenceComponentVtable);
  components::kRegisteredObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x10AEFA, PresenceComponent::DeletingDestructor, Thiscall);

}  // namespace members
