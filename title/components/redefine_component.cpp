// The redefine component's start.

#include "title/components/redefine_component.h"

#include "host/runtime/fpu.h"
#include "title/components/owner_effect_calls.h"
#include "title/components/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;


// The owner is fetched afresh for every step.
void RedefineComponent::Apply(X86Context& c, uint32_t self) {
  auto owner = [&c, self] { return FxOwner(c, self); };
  // Three calls deep: the owner's model slot gives an object, its slot 8 another, and slot 4 of
  // that one the script stored in this component.
  const uint32_t script = FxSlot(c, FxSlot(c, FxSlot(c, owner(), kFxSlotModel), 8), 4);
  kScriptRefWithWordAssign(c, self + offsetof(RedefineComponent, script), script);
  CallObjectSlot<void(uint32_t)>(c, FxSlot(c, owner(), kFxSlotRender), 0);
  kCallObjectHooks(c, owner());
  CallObjectSlot<void(uint32_t)>(c, FxSlot(c, owner(), 39), 0);
  kReadDefinitionProperties(c, owner(), kRedefineKey);
  kReadDefinitionControllerParams(c, owner(), kRedefineKey);
  kLoadDefinitionResources(c, owner(), kRedefineKey);
  // Both values are read after the definition has been loaded again and before either is written,
  // so the write of the first cannot influence the second.
  const double a = FxSlotFloat(c, FxSlot(c, owner(), kFxSlotValue), 9);
  const double b = FxSlotFloat(c, FxSlot(c, owner(), kFxSlotValue), 7);
  const double scale = memory::Ref<RedefineComponent>(self).scale;
  // Each getter's result goes back through the slot one above it, 9 to 10 and 7 to 8. With scale
  // 1.5, 12 becomes 18 and 40 becomes 60.
  CallObjectSlot<void(uint32_t, float)>(c, FxSlot(c, owner(), kFxSlotValue), 10, float(fpu::Round(c, scale * a)));
  CallObjectSlot<void(uint32_t, float)>(c, FxSlot(c, owner(), kFxSlotValue), 8, float(fpu::Round(c, scale * b)));
  CallObjectSlot<void(uint32_t, float)>(c, owner(), kFxSlotSetScale, 1.0f);
}
GUEST_ROUTINE(0x23B5B, RedefineComponent::Apply, Thiscall);

}  // namespace components
