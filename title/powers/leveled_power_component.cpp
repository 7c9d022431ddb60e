// The base of the components that keep the identity of the power that made them: its
// descriptor, its level, a duration, the start tick and a name. It does no work of its own.

#include "title/powers/power_components.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace powers {

uint32_t LeveledPowerComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t descriptor,
                                          uint8_t level, int32_t duration, uint32_t name) {
  components::kRegisteredObjectConstruct(c, self, owner);
  LeveledPowerComponent& k = memory::Ref<LeveledPowerComponent>(self);
  k.vtable = kLeveledPowerComponentVtable;
  k.descriptor = descriptor;
  k.duration = duration;
  k.startTick = uint32_t(state::GameTick);
  k.level = level;
  k.name = name ? name : kLeveledPowerDefaultName;
  return self;
}
GUEST_ROUTINE(kLeveledPowerComponentConstructAt, LeveledPowerComponent::Construct, guest::Thiscall);

uint8_t LeveledPowerComponent::SetLevel(uint32_t self, uint8_t level) {
  if (level < 1 || level > 5) return 0;
  memory::Ref<LeveledPowerComponent>(self).level = level;
  return 1;
}
GUEST_ROUTINE(0x938D5, LeveledPowerComponent::SetLevel, guest::Thiscall);

uint32_t LeveledPowerComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Ref<LeveledPowerComponent>(self).vtable = kLeveledPowerComponentVtable;
  components::kRegisteredObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x974B0, LeveledPowerComponent::DeletingDestructor, guest::Thiscall);

}  // namespace powers
