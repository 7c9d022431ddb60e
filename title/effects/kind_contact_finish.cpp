/*
 * Carries out what a kind object does on a hit, at its finish and to its owner, working on guest
 * memory at byte offsets from self. The damaging hits end in ApplyDamage and return its answer,
 * mostly through the shared Hit helper; they differ in the flags, the bounds and what they attach
 * to the target before or after. The finishes spawn a burst and play sounds, and those that own a
 * looping sound then stop it and mark its handle field as empty. GUEST_ROUTINE ties an operation
 * to the image address under which it is called.
 */
#include "title/effects/kind_contact_finish.h"

#include "title/effects/kind_fx_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using kindfx::K;
using kindfx::Vec3f;

constexpr Entry<0x33278, Cdecl, void(uint32_t owner, float a, int32_t b, float cc, int32_t d, int32_t e, int32_t f)>
    kContactAttachSegmentDamage;
constexpr Entry<0x32FFB, Cdecl, void(uint32_t owner, int32_t word, float value)> kContactAttachLoopSound;

// The sounds' name words.
constexpr uint32_t kBurstSoundWord = 0x1E58E8, kSecondSoundWord = 0x1E58F0, kThirdSoundWord = 0x1E58F4;
constexpr uint32_t kOwnerSoundWord = 0x1E5908;
constexpr uint32_t kOwnerBurstTrail = 0x451C68, kOwnerBurstShell = 0x451C10;

// This constant and the next are virtual table indices for VirtualSlot, not byte offsets.
constexpr uint32_t kRenderColourBSlot = 12;
constexpr uint32_t kFilterSlot = 42;
// From here on these are byte offsets into the kind object. What an offset means depends on the
// kind: 20 is a state word for HitStateFlags, a sound handle for FinishBurstSoundA and a one-byte
// mark for EffectMarkDone.
constexpr uint32_t kFilteredMarker = 21;
constexpr uint32_t kStateWord = 20;  // the word HitStateFlags hands to the component
constexpr uint32_t kFlagWord = 12;

// Follows the record pointer at self + 8 and reads the float at offset 8 of that record.
float KindDamage(uint32_t self) { return memory::LoadF32(memory::Load32(self + 8) + 8); }

// The hit shape: the kind record's damage as both bounds.
uint32_t Hit(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut, uint32_t stopOut,
             uint32_t flags) {
  const float damage = KindDamage(self);
  // ApplyDamage takes the target before the attacker, the reverse of the hit members' own order.
  return mainloop::kApplyDamage(c, target, attacker, damage, damage, flags, 0, amountOut, stopOut, 0);
}

// The values are fixed and nothing is read from the kind object, so both users attach the same
// segment damage.
void AttachSegmentDamage(X86Context& c, uint32_t target) {
  kContactAttachSegmentDamage(c, target, 0.0f, 60, 0.0f, 255, 100, 120);
}

// A finish that stops its kind object's looping sound; a second finish stops nothing (-1).
void StopLoop(X86Context& c, uint32_t self, uint32_t field) {
  // The handle has to be read and stopped before the store below overwrites it. With 0x31 in the
  // field, the first finish stops 0x31 and leaves -1, and a second one passes -1.
  kindfx::StopSound(c, int32_t(memory::Load32(self + field)));
  memory::Store32(self + field, 0xFFFFFFFFu);
}

// The burst spawner takes the guest address of the point, while the sound takes the loaded vector.
// The handle's offset is a parameter because it differs between kinds (20 or 88).
void BurstScaledWithSound(X86Context& c, uint32_t self, uint32_t position, uint32_t field) {
  components::kSpawnSphereBurst(c, position, K<0x1B4990>());
  kindfx::PlaySoundAt(c, kindfx::FindSound(c, kindfx::kSoundPackA, kBurstSoundWord), kindfx::Load(position));
  StopLoop(c, self, field);
}

}  // namespace

// No damage call is made, so the answer is 0 and the two output addresses are left untouched.
uint32_t HitSegmentOnly(X86Context& c, uint32_t, uint32_t, uint32_t target, uint32_t, uint32_t) {
  AttachSegmentDamage(c, target);
  return 0;
}
GUEST_ROUTINE(0xEA535, HitSegmentOnly, Thiscall);

// Tints before it damages, and damages whether or not it tinted.
uint32_t HitDamageTint(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                       uint32_t stopOut) {
  // Bit 33 lies in the upper half of the mask, so the shifted one must be 64 bits wide.
  if (!(core::kGetStateMask(c, target) & (uint64_t(1) << 33))) {
    const uint32_t render = kindfx::CallSlot(c, target, core::kSlotRender);
    guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, core::VirtualSlot(render, kRenderColourBSlot), render,
                                                           kHitTintColour);
  }
  return Hit(c, self, attacker, target, amountOut, stopOut, 0);
}
GUEST_ROUTINE(0xEAC4D, HitDamageTint, Thiscall);

uint32_t HitDamageLoopSound(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                            uint32_t stopOut) {
  // The answer is kept because the loop sound is attached after the damage, yet the caller must
  // get ApplyDamage's result.
  const uint32_t r = Hit(c, self, attacker, target, amountOut, stopOut, kHitFlagsLoopSound);
  kContactAttachLoopSound(c, target, 180, 0.0f);
  return r;
}
GUEST_ROUTINE(0xEB382, HitDamageLoopSound, Thiscall);

uint32_t HitDamageSegmentPlain(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                               uint32_t stopOut) {
  // Attached before the damage, the opposite order to HitDamageLoopSound.
  AttachSegmentDamage(c, target);
  return Hit(c, self, attacker, target, amountOut, stopOut, 0);
}
GUEST_ROUTINE(0xEBA0B, HitDamageSegmentPlain, Thiscall);

uint32_t HitDamagePlain(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                        uint32_t stopOut) {
  return Hit(c, self, attacker, target, amountOut, stopOut, 0);
}
GUEST_ROUTINE(0xEC05B, HitDamagePlain, Thiscall);

// The state bits 1 to 4 of the target become 8 (bit 3) through the component, for targets
// with state bit 36, without bit 30 and without the component already.
uint32_t HitStateFlags(X86Context& c, uint32_t self, uint32_t, uint32_t target, uint32_t, uint32_t) {
  if (!(core::kGetStateMask(c, target) & (uint64_t(1) << 36))) return 0;
  if (core::kGetStateMask(c, target) & (uint64_t(1) << 30)) return 0;
  // Asked last, so a target that fails either mask test never causes this query.
  if (kCarriesEffectComponent(c, target)) return 0;
  // The attach call takes the value by guest address, so it needs a word on the guest stack that
  // lives until the call returns.
  guest::StackFrame frame(c);
  const uint32_t value = frame.Alloc(4);
  memory::Store32(value, kHitStateValue);
  components::kAttachScriptHookComponent(c, target, 0, 8, memory::Load32(self + kStateWord), value);
  return 0;
}
GUEST_ROUTINE(0xEC7D2, HitStateFlags, Thiscall);

// Damages whether or not the attacker's filter accepted the target.
uint32_t HitDamageFiltered(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                           uint32_t stopOut) {
  // The whole 32-bit answer counts, so 0x100 accepts the target although its low byte is 0. A
  // refusal leaves the marker as it was.
  if (guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, core::VirtualSlot(attacker, kFilterSlot), attacker,
                                                            target) != 0)
    memory::Store8(self + kFilteredMarker, 1);
  // Does not go through Hit, because the two bounds are separate image constants instead of the
  // kind record's damage.
  return mainloop::kApplyDamage(c, target, attacker, K<0x1B4FD4>(), K<0x1B49F4>(), 0, 0, amountOut, stopOut, 0);
}
GUEST_ROUTINE(0xED3FC, HitDamageFiltered, Thiscall);

uint32_t HitDamageKindFlags(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                            uint32_t stopOut) {
  // A flag word of 0x100 gives 0x08000080 | 0x800 = 0x08000880, while 0xFEFF, which lacks bit 8,
  // gives 0x08000080.
  const uint32_t flags =
      kHitFlagsKind | ((memory::Load32(self + kFlagWord) & kKindPowerHitsBit) ? kHitFlagsKindPower : 0);
  return Hit(c, self, attacker, target, amountOut, stopOut, flags);
}
GUEST_ROUTINE(0xED98F, HitDamageKindFlags, Thiscall);

uint32_t HitDamageFlagOne(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                          uint32_t stopOut) {
  return Hit(c, self, attacker, target, amountOut, stopOut, 1);
}
GUEST_ROUTINE(0xEDDC0, HitDamageFlagOne, Thiscall);

void FinishBurstSoundA(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  BurstScaledWithSound(c, self, position, kFinishSoundA);
}
GUEST_ROUTINE(0xEC08D, FinishBurstSoundA, Thiscall);

void FinishBurstSoundC(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  BurstScaledWithSound(c, self, position, kFinishSoundC);
}
GUEST_ROUTINE(0xED291, FinishBurstSoundC, Thiscall);

// The burst lies ahead of the point, along D.
void FinishBurstTwoSounds(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  const Vec3f p = kindfx::Load(position);
  // Normalising first makes the distance independent of the direction's length: (0, 4, 0) moves
  // the burst by the constant along y. The sounds below stay at the point itself.
  const Vec3f ahead = kindfx::Add(c, p, kindfx::Scale(c, kindfx::NormalisedAt(c, direction), K<0x1B3E48>()));
  kindfx::Burst(c, ahead, K<0x1B49FC>());
  kindfx::PlaySoundAt(c, kindfx::FindSound(c, kindfx::kSoundPackA, kSecondSoundWord), p);
  kindfx::PlaySoundAt(c, kindfx::FindSound(c, kindfx::kSoundPackA, kThirdSoundWord), p);
  StopLoop(c, self, kFinishTwoSounds);
}
GUEST_ROUTINE(0xECD23, FinishBurstTwoSounds, Thiscall);

void FinishBurstSoundB(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  const Vec3f p = kindfx::Load(position);
  kindfx::Burst(c, p, 1.0f);
  kindfx::PlaySoundAt(c, kindfx::FindSound(c, kindfx::kSoundPackA, kBurstSoundWord), p);
  StopLoop(c, self, kFinishSoundB);
}
GUEST_ROUTINE(0xED230, FinishBurstSoundB, Thiscall);

// The sound follows the owner.
void FinishBurstOwnerSound(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  kindfx::Burst(c, kindfx::Load(position), K<0x1B4944>(), 0, kOwnerBurstTrail, kOwnerBurstShell, 0);
  // No handle is stored for this sound and no loop is stopped, so this finish leaves the kind
  // object's fields alone.
  script::kPlaySound(c, kindfx::FindSound(c, kindfx::kSoundPackB, kOwnerSoundWord), kindfx::Owner(self), 1.0f);
}
GUEST_ROUTINE(0xED935, FinishBurstOwnerSound, Thiscall);

void EffectTurnOwner(X86Context& c, uint32_t self, uint32_t, uint32_t) {
  const uint32_t owner = kindfx::Owner(self);
  const uint16_t heading = guest::CallAt<Thiscall, uint16_t(uint32_t)>(c, core::VirtualSlot(owner, core::kSlotHeading),
                                                                      owner);
  // The sum is passed on unwrapped: heading 0xFF00 plus 3000 is 0x10AB8, whose low 16 bits are
  // 0x0AB8.
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(owner, 2), owner,
                                                     uint32_t(heading) + kTurnOwnerStep);
}
GUEST_ROUTINE(0xED3D7, EffectTurnOwner, Thiscall);

// Stores a single byte, so the neighbouring byte at 21 keeps its value.
void EffectMarkDone(uint32_t self, uint32_t, uint32_t) { memory::Store8(self + 20, 1); }
GUEST_ROUTINE(0xED3F5, EffectMarkDone, Thiscall);

}  // namespace effects
