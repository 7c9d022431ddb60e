/*
 * Attaches four kinds of flag component to a hero after checking its state words and, for C and D,
 * the hero index in its player's slot. A and B ask for current state 15 and add a new component on
 * each call that passes. C and D ask for certain hero indices in or entering the burst states, and
 * re-arm a component that is already attached. All four share one builder, and each class has a
 * deleting destructor of its own.
 */
#include "title/components/hero_state_components.h"

#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr int32_t kGuardState = 15;
constexpr int32_t kBurstState = 8;
constexpr int32_t kLandState = 6;
constexpr int32_t kHeroSix = 6;

int32_t CurrentState(uint32_t hero) { return int32_t(memory::Load32(hero + kHeroCurrentStateOffset)); }
int32_t PendingState(uint32_t hero) { return int32_t(memory::Load32(hero + kHeroPendingStateOffset)); }

// The hero index in the hero's player slot; -1 for a player index outside the two slots.
int32_t HeroIndexOf(uint32_t hero) {
  const uint32_t player = memory::Load32(hero + kHeroPlayerIndexOffset);
  // The index is compared unsigned, so a stored -1 reads as 0xFFFFFFFF and is turned away too.
  // Player 1 leads to 0x44A820 + 184 = 0x44A8D8.
  if (player >= kHeroPlayerSlotCount) return -1;
  return int32_t(memory::Load32(kHeroPlayerSlots + kHeroPlayerSlotSize * player));
}

// A pending 8 counts before the state is entered, but a pending 6 does not: state 6 has to be
// current.
bool EntersOrIsInBurst(uint32_t hero) {
  return PendingState(hero) == kBurstState || CurrentState(hero) == kBurstState || CurrentState(hero) == kLandState;
}

// The flag byte is changed, not set: the bits in keepMask stay as they were once the base was
// built. A byte of 0xCD becomes 0xC1 with mask 0xF0 and stays 0xCD with 0xFE.
uint32_t BuildFlag(X86Context& c, uint32_t at, uint32_t owner, uint32_t vtable, uint8_t keepMask) {
  ConstructComponentBase(c, at, owner, vtable);
  HeroStateFlagComponent& f = memory::Ref<HeroStateFlagComponent>(at);
  f.flags = uint8_t((f.flags & keepMask) | 1);
  return at;
}

// get-or-add with re-arm: a found component only gets its active bit again.
bool AttachFlagReArm(X86Context& c, uint32_t owner, uint32_t typeId, uint32_t vtable) {
  if (const uint32_t found = FindComponent(c, owner, typeId)) {
    memory::Ref<HeroStateFlagComponent>(found).flags |= 1;
    return false;
  }
  return AttachAlwaysAdds(c, owner, sizeof(HeroStateFlagComponent),
                          [&](uint32_t at) { return BuildFlag(c, at, owner, vtable, 0xFE); });
}

// A deleting destructor receives the object and its flags but not its table, so the table is a
// template argument and each class gets a function of its own.
template <uint32_t Vtable>
uint32_t FlagImageClassDelete(X86Context& c, uint32_t self, uint32_t flags) {
  return PlainComponentDelete(c, self, flags, Vtable);
}

}  // namespace

GUEST_VIRTUAL(kHeroStateFlagAVtable, kDeletingDestructorSlot, FlagImageClassDelete<kHeroStateFlagAVtable>, Thiscall);
GUEST_VIRTUAL(kHeroStateFlagBVtable, kDeletingDestructorSlot, FlagImageClassDelete<kHeroStateFlagBVtable>, Thiscall);
GUEST_VIRTUAL(kHeroStateFlagCVtable, kDeletingDestructorSlot, FlagImageClassDelete<kHeroStateFlagCVtable>, Thiscall);
GUEST_VIRTUAL(kHeroStateFlagDVtable, kDeletingDestructorSlot, FlagImageClassDelete<kHeroStateFlagDVtable>, Thiscall);

bool AttachHeroStateFlagComponentA(X86Context& c, uint32_t owner) {
  if (CurrentState(owner) != kGuardState) return false;
  // The low four bits become 0001.
  return AttachAlwaysAdds(c, owner, sizeof(HeroStateFlagComponent),
                          [&](uint32_t at) { return BuildFlag(c, at, owner, kHeroStateFlagAVtable, 0xF0); });
}
GUEST_ROUTINE(kAttachHeroStateFlagComponentAAt, AttachHeroStateFlagComponentA, Cdecl);

bool AttachHeroStateFlagComponentB(X86Context& c, uint32_t owner) {
  if (CurrentState(owner) != kGuardState) return false;
  return AttachAlwaysAdds(c, owner, sizeof(HeroStateFlagComponent),
                          [&](uint32_t at) { return BuildFlag(c, at, owner, kHeroStateFlagBVtable, 0xFE); });
}
GUEST_ROUTINE(kAttachHeroStateFlagComponentBAt, AttachHeroStateFlagComponentB, Cdecl);

bool AttachHeroStateFlagComponentC(X86Context& c, uint32_t owner) {
  if (HeroIndexOf(owner) != kHeroSix || !EntersOrIsInBurst(owner)) return false;
  return AttachFlagReArm(c, owner, ImageClassType(kHeroStateFlagCVtable), kHeroStateFlagCVtable);
}
GUEST_ROUTINE(kAttachHeroStateFlagComponentCAt, AttachHeroStateFlagComponentC, Cdecl);

bool AttachHeroStateFlagComponentD(X86Context& c, uint32_t owner) {
  const int32_t hero = HeroIndexOf(owner);
  // The negative index is refused first, so the type code test is not called with -1.
  if (hero < 0 || !kIsTypeCodeFiveSevenOrEight(c, hero) || !EntersOrIsInBurst(owner)) return false;
  return AttachFlagReArm(c, owner, kHeroStateFlagDType, kHeroStateFlagDVtable);
}
GUEST_ROUTINE(kAttachHeroStateFlagComponentDAt, AttachHeroStateFlagComponentD, Cdecl);

}  // namespace components
