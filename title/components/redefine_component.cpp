// The redefine component's start.

#include "title/components/redefine_component.h"

#include "host/runtime/fpu.h"
#include "title/components/owner_effect_calls.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;

namespace {

constexpr guest::Entry<0x22B9D, Thiscall, uint32_t(uint32_t self, uint32_t source)> kRedefineScriptAssign;
constexpr guest::Entry<0xCE33B, Cdecl, void(uint32_t object)> kRedefineCallObjectHooks;
constexpr guest::Entry<0xCDF6F, Cdecl, void(uint32_t object, uint32_t key)> kRedefineReadProperties;
constexpr guest::Entry<0xCDCAC, Cdecl, void(uint32_t object, uint32_t key)> kRedefineReadLinks;
constexpr guest::Entry<0xCF475, Cdecl, void(uint32_t object, uint32_t key)> kRedefineLoadResources;

}  // namespace

// The owner is fetched afresh for every step.
void RedefineComponent::Apply(X86Context& c, uint32_t self) {
  auto owner = [&c, self] { return FxOwner(c, self); };
  const uint32_t script = FxSlot(c, FxSlot(c, FxSlot(c, owner(), kFxSlotModel), 8), 4);
  kRedefineScriptAssign(c, self + offsetof(RedefineComponent, script), script);
  CallObjectSlot<void(uint32_t)>(c, FxSlot(c, owner(), kFxSlotRender), 0);
  kRedefineCallObjectHooks(c, owner());
  CallObjectSlot<void(uint32_t)>(c, FxSlot(c, owner(), 39), 0);
  kRedefineReadProperties(c, owner(), kRedefineKey);
  kRedefineReadLinks(c, owner(), kRedefineKey);
  kRedefineLoadResources(c, owner(), kRedefineKey);
  const double a = FxSlotFloat(c, FxSlot(c, owner(), kFxSlotValue), 9);
  const double b = FxSlotFloat(c, FxSlot(c, owner(), kFxSlotValue), 7);
  const double scale = memory::Ref<RedefineComponent>(self).scale;
  CallObjectSlot<void(uint32_t, float)>(c, FxSlot(c, owner(), kFxSlotValue), 10, float(fpu::Round(c, scale * a)));
  CallObjectSlot<void(uint32_t, float)>(c, FxSlot(c, owner(), kFxSlotValue), 8, float(fpu::Round(c, scale * b)));
  CallObjectSlot<void(uint32_t, float)>(c, owner(), kFxSlotSetScale, 1.0f);
}
GUEST_ROUTINE(0x23B5B, RedefineComponent::Apply, Thiscall);

}  // namespace components
