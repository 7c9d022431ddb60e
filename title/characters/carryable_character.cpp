// CarryableCharacter: construction and teardown, its attachment member, the per-frame update
// with its sound loop, calls while carried and the follow into defeat, its hits and its attach.

#include "title/characters/carryable_character.h"

#include <utility>

#include "host/runtime/fpu.h"

#include "title/characters/beam_device.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_factory.h"
#include "title/characters/character_routines.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x1087B8, Thiscall,
                uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                         uint32_t properties)>
    kCarryCharacterConstruct;
constexpr Entry<0x10894B, Thiscall, void(uint32_t self)> kCarryCharacterDestroy;
constexpr Entry<0x1089A4, Thiscall, void(uint32_t self)> kCarryCharacterUpdateFrame;
constexpr Entry<0x108A5F, Thiscall, void(uint32_t self, uint32_t record)> kCarryCharacterTakeHit;
constexpr Entry<0x1095B7, Thiscall, void(uint32_t self, uint32_t a, uint32_t b)> kCarryCharacterAttachTo;
constexpr Entry<0x105EDC, Thiscall, uint32_t(uint32_t self)> kCarryMemberDConstruct;
constexpr Entry<0x105EFD, Thiscall, void(uint32_t self)> kCarryMemberDDestroy;
constexpr Entry<0x6B45E, Thiscall, uint32_t(uint32_t self, uint32_t packName, uint32_t soundName)>
    kCarrySoundRefConstruct;
constexpr Entry<0x6CBEE, Thiscall, void(uint32_t self, uint32_t emitter)> kCarrySoundRefPlay;
constexpr Entry<0x6CC26, Thiscall, void(uint32_t self)> kCarrySoundRefStop;
constexpr Entry<dispatch::TitleEntry(13, 0x905), Thiscall, void(uint32_t self)> kCarrySoundRefStopForward;
constexpr Entry<0x6CB92, Cdecl,
                int32_t(uint32_t packName, uint32_t soundName, float x, float y, float z, float volume)>
    kCarryPlaySoundByNameAt;
// CharacterIsRunningNamedScript: whether the character's behaviour runs that script.
constexpr Entry<0x10F2B0, Cdecl, bool(uint32_t character, uint32_t name)> kCarryRunningScriptIs;
constexpr Entry<0x10EBC7, Cdecl, bool(float interval)> kCarryIsClockOnInterval;
constexpr Entry<0xE7AED, Cdecl, uint32_t()> kCarryRandomNext;
constexpr Entry<0x48E4A, Cdecl,
                void(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t kind, uint32_t a,
                     uint32_t b, uint32_t cc, uint32_t d)>
    kCarryApplyDamage;
constexpr Entry<kGetBeamDeviceAt, Cdecl, uint32_t()> kCarryGetBeamDevice;

constexpr uint32_t kCarryFlagBit = 0x2;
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
bool CarryCarried(X86Context& c, uint32_t self) {
  return CharSlot<uint8_t(uint32_t)>(c, CarryMember(self), kCarrySlotAttached) != 0;
}
bool CarryCoinFlip(X86Context& c) { return kCarryRandomNext(c) % 100 < kCarryHalf; }
double CarryHealth(X86Context& c, uint32_t self) {
  return CharSlot<double(uint32_t)>(c, CharMember(c, self, kCharSlotHealth), 9);
}
// The character deals itself its whole current health.
void CarryKillSelf(X86Context& c, uint32_t self) {
  const float low = float(CarryHealth(c, self));
  const float high = float(CarryHealth(c, self));
  kCarryApplyDamage(c, self, self, low, high, 0, 0, 0, 0, 0);
}

// Slots the class replaces; the others tail-jump to the character's table in the image.
template <uint32_t Slot>
void CarryForwardToCharacterSlot(X86Context& c) {
  dispatch::JumpIndirect(c, memory::Load32(members::kCharacterVtable + 4 * Slot));
}
using CarryOwnSlots = std::initializer_list<std::pair<uint32_t, HostFunction>>;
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
  kCarryCharacterConstruct(c, self, name, x, y, z, heading, properties);
  Carry(self).base.base.vtable = CarryableCharacterVtable();
  kCarryMemberDConstruct(c, CarryMember(self));
  Carry(self).carrySoundTimer = 0;
  Carry(self).carrySoundStarted = 0;
  kCarrySoundRefConstruct(c, self + uint32_t(offsetof(CarryableCharacter, loopA)), kCarryableSoundBank,
                          kCarryableLoops);
  kCarrySoundRefConstruct(c, self + uint32_t(offsetof(CarryableCharacter, loopB)), kCarryableSoundBank,
                          kCarryableLoops + 32);
  const uint32_t flags = CharSlot<uint32_t(uint32_t)>(c, CarryMember(self), kCarrySlotFlags);
  CharSlot<void(uint32_t, uint32_t)>(c, CarryMember(self), kCarrySlotSetFlags, flags | kCarryFlagBit);
  CharChangeMask(c, self, 0, 0, 0, kCarryHighClear);
  CharChangeMask(c, self, 0, 0, kCarryHighFirst, 0);
  CharChangeMask(c, self, 0, 0, kCarryHighSecond, 0);
  Carry(self).useLoopA = CarryCoinFlip(c) ? 1 : 0;
  return self;
}
GUEST_ROUTINE(kCarryableConstructAt, CarryableCharacter::Construct, Thiscall);

void CarryableCharacter::Destroy(X86Context& c, uint32_t self) {
  Carry(self).base.base.vtable = CarryableCharacterVtable();
  kCarrySoundRefStopForward(c, self + uint32_t(offsetof(CarryableCharacter, loopB)));
  kCarrySoundRefStopForward(c, self + uint32_t(offsetof(CarryableCharacter, loopA)));
  kCarryMemberDDestroy(c, CarryMember(self));
  kCarryCharacterDestroy(c, self);
}
GUEST_ROUTINE(kCarryableDestroyAt, CarryableCharacter::Destroy, Thiscall);

uint32_t CarryableCharacter::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) kWorldOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kCarryableDeletingDestructorAt, CarryableCharacter::DeletingDestructor, Thiscall);

uint32_t CarryableCharacter::GetCarry(uint32_t self) { return CarryMember(self); }
GUEST_ROUTINE(kCarryableGetCarryAt, CarryableCharacter::GetCarry, Thiscall);

void CarryableCharacter::UpdateFrame(X86Context& c, uint32_t self) {
  const bool carried = CarryCarried(c, self);
  const uint32_t loop =
      self + uint32_t(Carry(self).useLoopA ? offsetof(CarryableCharacter, loopA) : offsetof(CarryableCharacter, loopB));
  if (kCarryRunningScriptIs(c, self, kCarryableScripts) || kCarryRunningScriptIs(c, self, kCarryableScripts + 32)) {
    kCarrySoundRefPlay(c, loop, self);
  } else {
    kCarrySoundRefStop(c, loop);
  }
  if (Carry(self).carrySoundStarted || carried) {
    const math::Vec3f p = Carry(self).base.base.position;
    if (!Carry(self).carrySoundStarted) {
      Carry(self).carrySoundStarted = 1;
      kCarryPlaySoundByNameAt(c, kCarryableSoundBank, kCarryableCallSound, p.x, p.y, p.z, 1.0f);
      Carry(self).carrySoundTimer = 0;
    }
    if (carried) {
      Carry(self).carrySoundTimer += 1;
      if (Carry(self).carrySoundTimer > kCarryCallGap && kCarryIsClockOnInterval(c, 1.0f) && CarryCoinFlip(c)) {
        const math::Vec3f q = Carry(self).base.base.position;
        kCarryPlaySoundByNameAt(c, kCarryableSoundBank, kCarryableCallSound, q.x, q.y, q.z, 1.0f);
        Carry(self).carrySoundTimer = 0;
      }
    }
  }
  const uint32_t last = kWorldHandleGet(c, kLastCreatedCharacter);
  if (last != 0 && (uint32_t(kWorldGetStateMask(c, last)) & kCarryDefeated) != 0) CarryKillSelf(c, self);
  CharChangeMask(c, self, 0, 0, kCarryHighFirst, 0);
  kCarryCharacterUpdateFrame(c, self);
}
GUEST_ROUTINE(kCarryableUpdateFrameAt, CarryableCharacter::UpdateFrame, Thiscall);

void CarryableCharacter::OnHit(X86Context& c, uint32_t self, uint32_t record) {
  if (CarryCarried(c, self)) return;
  if (kWorldHandleGet(c, record + kCarryHitAttacker) == kCarryGetBeamDevice(c)) {
    memory::StoreF32(record + kCarryHitAmount, float(fpu::Round(c, CarryHealth(c, self) + kCarryableKillMargin())));
  }
  kCarryCharacterTakeHit(c, self, record);
}
GUEST_ROUTINE(kCarryableOnHitAt, CarryableCharacter::OnHit, Thiscall);

void CarryableCharacter::AttachTo(X86Context& c, uint32_t self, uint32_t a, uint32_t b) {
  const uint32_t carry = CharMember(c, self, core::kSlotAttachment);
  if (CharSlot<uint8_t(uint32_t)>(c, carry, kCarrySlotHangs) != 0 && b == 0) CarryKillSelf(c, self);
  kCarryCharacterAttachTo(c, self, a, b);
}
GUEST_ROUTINE(kCarryableAttachToAt, CarryableCharacter::AttachTo, Thiscall);

}  // namespace characters
