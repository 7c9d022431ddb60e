/*
 * Builds a rising scan component on top of a shared base constructor and attaches it to an owner
 * that has none, with the elapsed count and height starting at zero.
 */
#include "title/components/rising_scan_component.h"

#include "title/components/attach.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x2C0BC, Thiscall, uint32_t(uint32_t self, uint32_t owner)> kRisingScanBaseConstruct;

}  // namespace

uint32_t RisingScanComponent::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  kRisingScanBaseConstruct(c, self, owner);
  RisingScanComponent& r = memory::Ref<RisingScanComponent>(self);
  // The base constructor runs first; the class's own table is stored afterwards, so virtual calls
  // reach this class.
  r.base.vtable = kRisingScanComponentVtable;
  r.duration = kRisingScanDuration;
  r.elapsed = 0;
  r.height = 0.0f;
  return self;
}
GUEST_ROUTINE(0x2FC0A, RisingScanComponent::Construct, Thiscall);

// One scan per owner: nothing is built while one runs.
bool AttachRisingScanComponent(X86Context& c, uint32_t owner) {
  // The lambda receives the address of the new component's memory.
  return AttachGetOrAdd(c, owner, kRisingScanComponentType, sizeof(RisingScanComponent),
                        [&](uint32_t at) { return RisingScanComponent::Construct(c, at, owner); });
}
GUEST_ROUTINE(0x3423C, AttachRisingScanComponent, Cdecl);

}  // namespace components
