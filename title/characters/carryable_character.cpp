// CarryableCharacter: construction and teardown, its attachment member, the per-frame update
// with its sound loop, calls while carried and the follow into defeat, its hits and its attach.

#include "title/characters/carryable_character.h"

#include <utility>

#include "host/runtime/fpu.h"

#include "title/characters/beam_device.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_factory.h"
#include "title/characters/character_routines.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<dispatch::TitleEntry(13, 0x905), Thiscall, void(uint32_t self)> kCarrySoundRefStopForward;
// CharacterIsRunningNamedScript: whether the character's behaviour runs that script.
constexpr Entry<kGetBeamDeviceAt, Cdecl, uint32_t()> kCarryGetBeamDevice;

constexpr uint32_t kCarryFlagBit = 0x2;
// kCarryHighClear goes into the last argument of CharChangeMask, the other two into the argument
// before it.
constexpr uint32_t kCarryHighClear = 0x2, kCarryHighFirst = 0x10, kCarryHighSecond = 0x800;
constexpr uint32_t kCarryDefeated = 0x800000;
constexpr int32_t kCarryCallGap = 120;
constexpr uint32_t kCarryHalf = 50;
// The attachment member's flag word, its attached query and its second attached test.
constexpr uint32_t kCarrySlotFlags = 2, kCarrySlotSetFlags = 3, kCarrySlotHangs = 8, kCarrySlotAttached = 9;
// The hit record's attacker handle and amount.
constexpr uint32_t kCarryHitAttacker = 4, kCarryHitAmount = 8;

CarryableCharacter& Carry(uint32_t self) { return memory::Ref<CarryableCharacter>(self); }
uint32_t CarryMember(uint32_t self) { return self + uint32_t(offsetof(CarryableCharacter, carry)); }
// Asks the embedded member through its own table, so the answer is current at each call and is not
// cached in the character.
bool CarryCarried(X86Context& c, uint32_t self) {
  return CharSlot<uint8_t(uint32_t)>(c, CarryMember(self), kCarrySlotAttached) != 0;
}
// Remainders 0 to 49 count as yes. Each call takes a number from the shared generator, so adding
// or moving a call changes the later draws.
bool CarryCoinFlip(X86Context& c) { return math::kRandomNext(c) % 100 < kCarryHalf; }
double CarryHealth(X86Context& c, uint32_t self) {
  return CharSlot<double(uint32_t)>(c, CharMember(c, self, kCharSlotHealth), 9);
}
// The character deals itself its whole current health.
void CarryKillSelf(X86Context& c, uint32_t self) {
  // Low and high are the ends of the damage range; both hold the current health, and the character
  // is its own attacker.
  const float low = float(CarryHealth(c, self));
  const float high = float(CarryHealth(c, self));
  mainloop::kApplyDamage(c, self, self, low, high, 0, 0, 0, 0, 0);
}

// Slots the class replaces; the others tail-jump to the character's table in the image.
template <uint32_t Slot>
void CarryForwardToCharacterSlot(X86Context& c) {
  // The base table is read at the time of the call. A jump, unlike a call, leaves the guest's
  // arguments and return address in place for the base method.
  dispatch::JumpIndirect(c, memory::Load32(members::kCharacterVtable + 4 * Slot));
}
using CarryOwnSlots = std::initializer_list<std::pair<uint32_t, HostFunction>>;
// The slot is a template argument because a table entry is a plain function pointer and has
// nowhere else to keep its number.
template <uint32_t Slot>
HostFunction CarryOwnOrBase(CarryOwnSlots own) {
  for (const auto& [slot, fn] : own)
    if (slot == Slot) return fn;
  return &CarryForwardToCharacterSlot<Slot>;
}
template <uint32_t... Slots>
dispatch::OwnedVtable CarryMakeTable(CarryOwnSlots own, std::integer_sequence<uint32_t, Slots...>) {
  return dispatch::OwnedVtable("CarryableCharacter", {CarryOwnOrBase<Slots>(own)...});
}
// The sequence makes slots 0 to 43. An override is looked up only for a slot in that range, so a
// pair with a higher number would be dropped without an error.
const dispatch::OwnedVtable kCarryTable =
    CarryMakeTable({{core::kSlotDelete, &guest::Thunk<&CarryableCharacter::DeletingDestructor, Thiscall>},
                    {core::kSlotUpdate, &guest::Thunk<&CarryableCharacter::UpdateFrame, Thiscall>},
                    {core::kSlotContact, &guest::Thunk<&CarryableCharacter::AttachTo, Thiscall>},
                    {kCharSlotHit, &guest::Thunk<&CarryableCharacter::OnHit, Thiscall>},
                    {core::kSlotAttachment, &guest::Thunk<&CarryableCharacter::GetCarry, Thiscall>}},
                   std::make_integer_sequence<uint32_t, 44>());

}  // namespace

uint32_t CarryableCharacterVtable() { return kCarryTable.address(); }

uint32_t CarryableCharacter::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t heading, uint32_t properties) {
  members::kCharacterConstruct(c, self, name, x, y, z, heading, properties);
  // Stored after the base constructor has run, so that from here on virtual calls reach this
  // class's slots.
  Carry(self).base.base.vtable = CarryableCharacterVtable();
  world::kMemberDConstruct(c, CarryMember(self));
  Carry(self).carrySoundTimer = 0;
  Carry(self).carrySoundStarted = 0;
  // The loop names are 32 bytes apart: loopA takes the first, loopB the one at +32.
  audio::kSoundRefConstruct(c, self + uint32_t(offsetof(CarryableCharacter, loopA)), kCarryableSoundBank,
                          kCarryableLoops);
  audio::kSoundRefConstruct(c, self + uint32_t(offsetof(CarryableCharacter, loopB)), kCarryableSoundBank,
                          kCarryableLoops + 32);
  // The flags are read and written back with one bit added, so those already set survive: 0x5
  // becomes 0x7.
  const uint32_t flags = CharSlot<uint32_t(uint32_t)>(c, CarryMember(self), kCarrySlotFlags);
  CharSlot<void(uint32_t, uint32_t)>(c, CarryMember(self), kCarrySlotSetFlags, flags | kCarryFlagBit);
  CharChangeMask(c, self, 0, 0, 0, kCarryHighClear);
  CharChangeMask(c, self, 0, 0, kCarryHighFirst, 0);
  CharChangeMask(c, self, 0, 0, kCarryHighSecond, 0);
  // The loop is drawn once here, and UpdateFrame only reads the choice.
  Carry(self).useLoopA = CarryCoinFlip(c) ? 1 : 0;
  return self;
}
GUEST_ROUTINE(kCarryableConstructAt, CarryableCharacter::Construct, Thiscall);

// Takes the parts down in the reverse of the order Construct built them, with the base last
// because the members lie inside the same object.
void CarryableCharacter::Destroy(X86Context& c, uint32_t self) {
  Carry(self).base.base.vtable = CarryableCharacterVtable();
  kCarrySoundRefStopForward(c, self + uint32_t(offsetof(CarryableCharacter, loopB)));
  kCarrySoundRefStopForward(c, self + uint32_t(offsetof(CarryableCharacter, loopA)));
  world::kMemberDDestroy(c, CarryMember(self));
  members::kCharacterDestroy(c, self);
}
GUEST_ROUTINE(kCarryableDestroyAt, CarryableCharacter::Destroy, Thiscall);

uint32_t CarryableCharacter::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 asks for the memory to be freed as well. The address returned afterwards is only a
  // number then, not a usable object.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kCarryableDeletingDestructorAt, CarryableCharacter::DeletingDestructor, Thiscall);

uint32_t CarryableCharacter::GetCarry(uint32_t self) { return CarryMember(self); }
GUEST_ROUTINE(kCarryableGetCarryAt, CarryableCharacter::GetCarry, Thiscall);

// The order within a frame is sound loop, carry calls, the check for defeat, then the base update.
// The carried state is read once at the top, so the whole frame works with one answer.
void CarryableCharacter::UpdateFrame(X86Context& c, uint32_t self) {
  const bool carried = CarryCarried(c, self);
  const uint32_t loop =
      self + uint32_t(Carry(self).useLoopA ? offsetof(CarryableCharacter, loopA) : offsetof(CarryableCharacter, loopB));
  // Play or Stop is called on every frame, not just when the script changes. The second script is
  // asked about only if the first is not running.
  if (kCharacterIsRunningNamedScript(c, self, kCarryableScripts) || kCharacterIsRunningNamedScript(c, self, kCarryableScripts + 32)) {
    audio::kSoundRefPlay(c, loop, self);
  } else {
    audio::kSoundRefStop(c, loop);
  }
  if (Carry(self).carrySoundStarted || carried) {
    const math::Vec3f p = Carry(self).base.base.position;
    if (!Carry(self).carrySoundStarted) {
      // No later code in the class clears this flag, so the first call sounds once per object; a
      // second pickup does not repeat it.
      Carry(self).carrySoundStarted = 1;
      audio::kPlaySoundByNameAt(c, kCarryableSoundBank, kCarryableCallSound, p.x, p.y, p.z, 1.0f);
      Carry(self).carrySoundTimer = 0;
    }
    if (carried) {
      // Counts carried frames only and is not reset when the character is put down, so the count
      // goes on at the next pickup.
      Carry(self).carrySoundTimer += 1;
      // The first call's frame already counts as 1, so the earliest repeat is 120 frames later, at
      // 121. The coin is drawn only after the other two tests pass; if it fails, the timer keeps
      // running and a later interval tries again.
      if (Carry(self).carrySoundTimer > kCarryCallGap && kIsClockOnInterval(c, 1.0f) && CarryCoinFlip(c)) {
        const math::Vec3f q = Carry(self).base.base.position;
        audio::kPlaySoundByNameAt(c, kCarryableSoundBank, kCarryableCallSound, q.x, q.y, q.z, 1.0f);
        Carry(self).carrySoundTimer = 0;
      }
    }
  }
  const uint32_t last = core::kObjectHandleGet(c, kLastCreatedCharacter);
  // The handle can resolve to 0, so that is ruled out before the state mask is read. The kill
  // comes before the base update of the same frame.
  if (last != 0 && (uint32_t(core::kGetStateMask(c, last)) & kCarryDefeated) != 0) CarryKillSelf(c, self);
  // Applied again each frame, ahead of the base update, with the same arguments as in Construct.
  CharChangeMask(c, self, 0, 0, kCarryHighFirst, 0);
  members::kUpdateFrame(c, self);
}
GUEST_ROUTINE(kCarryableUpdateFrameAt, CarryableCharacter::UpdateFrame, Thiscall);

void CarryableCharacter::OnHit(X86Context& c, uint32_t self, uint32_t record) {
  // While carried, the hit ends here and the base never sees the record.
  if (CarryCarried(c, self)) return;
  if (core::kObjectHandleGet(c, record + kCarryHitAttacker) == kCarryGetBeamDevice(c)) {
    // The amount is overwritten in the caller's record before the base reads it. With 40 health
    // and a margin of 10 the hit becomes 50, more than the character has left.
    memory::StoreF32(record + kCarryHitAmount, float(fpu::Round(c, CarryHealth(c, self) + kCarryableKillMargin())));
  }
  members::kTakeHit(c, self, record);
}
GUEST_ROUTINE(kCarryableOnHitAt, CarryableCharacter::OnHit, Thiscall);

void CarryableCharacter::AttachTo(X86Context& c, uint32_t self, uint32_t a, uint32_t b) {
  const uint32_t carry = CharMember(c, self, core::kSlotAttachment);
  // Both conditions are needed: the member's slot 8 answers yes and b is 0. The damage is dealt
  // before the event is passed on, and the base receives the event in either case.
  if (CharSlot<uint8_t(uint32_t)>(c, carry, kCarrySlotHangs) != 0 && b == 0) CarryKillSelf(c, self);
  members::kPostEvent(c, self, a, b);
}
GUEST_ROUTINE(kCarryableAttachToAt, CarryableCharacter::AttachTo, Thiscall);

}  // namespace characters
