// The damage records that reach the hero: summed with their flags and the direction they came
// from until the next step consumes them, and offered to the computer's controller.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/math/vector.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Both addresses are guest routines called with the C convention. The angle routine takes y before
// x, so the call in OnDamage passes dy first.
constexpr Entry<0x140460, Cdecl, int32_t(int32_t player)> kDamageReturnsOne;
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kDamageAtan2Angle16;

constexpr uint32_t kRecordAttacker = 4;
constexpr uint32_t kRecordAmount = 8;
constexpr uint32_t kRecordFlags = 16;
// This bit is tested in the record's flags, while kHitMaskBit has the same value but is set in the
// hero's low state mask. The two are independent and must not be merged.
constexpr uint32_t kNoDirectionBit = 0x400000;
constexpr uint32_t kHitMaskBit = 0x400000;
constexpr uint32_t kHitDirection = 514;
constexpr uint32_t kLastAttacker = 516;
constexpr uint32_t kIgnoreCountdown = 958;
constexpr uint32_t kAttackerReferrers = 32;
constexpr uint32_t kOptionText = 0x2C44D9;
constexpr uint32_t kOptionTextIgnoring = 0x1BAA84;
constexpr uint32_t kIgnoreWord = 0x2C44F4;
constexpr uint32_t kIgnoreHalfWord = 0x2C4898;
constexpr uint32_t kFlashByte = 0x2C4519;
constexpr uint32_t kPlayerHitWords = 0x2C4430;
constexpr uint32_t kDamageListSlot = 41;
constexpr uint32_t kListDamageSlot = 8;
constexpr uint32_t kDamagePositionSlot = 1;
constexpr uint32_t kAiTargetSlot = 7;
constexpr uint32_t kAiOfferSlot = 13;
constexpr uint32_t kOwnedObjectBit = 0x40000000;
constexpr uint32_t kGameObjectType = 0x1DCEC4;
constexpr uint32_t kOwnedObjectType = 0x1DE614;
constexpr uint32_t kOwnedObjectOwner = 92;
constexpr int32_t kQuarterTurn = 0x4000;
constexpr guest::ImageConstant<float, 0x1B3D48> kDamageZero;

// The object's first word points to a table of 4-byte routine addresses, so slot 41 is read 164
// bytes into that table.
uint32_t DamageVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
uint32_t DamageCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, DamageVirtual(object, slot), object);
}
// The routine returns the address of a vector. Returning by value copies it out, so the next guest
// call cannot change a position already fetched.
math::Vec3f DamagePosition(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(DamageCall(c, object, kDamagePositionSlot));
}

}  // namespace

void HeroCharacter::OnDamage(X86Context& c, uint32_t self, uint32_t record) {
  HeroCharacter& h = Hero(self);
  // Any one of these conditions drops the record before the list is told or any state changes. The
  // comparison ignores damage when the two texts are equal, which is a result of zero.
  if (h.ignoreDamage != 0 || memory::Load16(self + kIgnoreCountdown) != 0 ||
      crt::kStrcmp(c, kOptionText, kOptionTextIgnoring) == 0 || memory::Load32(kIgnoreWord) != 0 ||
      memory::Load16(kIgnoreHalfWord) != 0) {
    return;
  }
  // The list is told ahead of the countdown test below, so it also receives records that add no
  // damage.
  const uint32_t list = DamageCall(c, self, kDamageListSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, DamageVirtual(list, kListDamageSlot), list, record);

  const int32_t player = h.player;
  const float amount = memory::LoadF32(record + kRecordAmount);
  if (amount > 0.0f && PlayerSlotOf(player).health > 0.0f) {
    core::kSetStateMask(c, self, h.base.stateMaskLow | kHitMaskBit, h.base.stateMaskHigh);
  }
  const uint32_t handle = record + kRecordAttacker;
  // The record holds a handle, and its address, not its value, is passed on. A zero word means
  // there is no attacker and skips the lookup.
  const uint32_t attacker = memory::Load32(handle) != 0 ? core::kObjectHandleGet(c, handle) : 0;
  if (memory::Load8(kFlashByte) != 0 && kDamageReturnsOne(c, player) != 0) mainloop::kSetFadeOffsets(c, 64, 0, 0, 0);

  const uint32_t hitWord = kPlayerHitWords + 4 * uint32_t(player);
  // A running countdown still marks the player as hit, even for a zero amount, but leaves the sum,
  // flags, direction and last attacker as they were.
  if (PlayerSlotOf(player).countdown88 >= 1) {
    memory::Store32(hitWord, memory::Load32(hitWord) | 1);
    return;
  }
  const uint32_t flags = memory::Load32(record + kRecordFlags);
  // Records add up: 1.0 plus 2.5 gives 3.5. The sum is formed in double and rounded once through
  // the guest's floating-point state.
  h.accumulatedDamage = float(fpu::Round(c, double(h.accumulatedDamage) + amount));
  h.hitKindWord |= flags;
  if (attacker != 0) {
    if ((flags & kNoDirectionBit) == 0) {
      const math::Vec3f a = DamagePosition(c, attacker);
      const math::Vec3f p = DamagePosition(c, self);
      // The difference runs from the attacker to the hero: a hero at (5, 7) and an attacker at (2,
      // 3) give (3, 4).
      const float dx = float(fpu::Round(c, double(p.x) - a.x));
      const float dy = float(fpu::Round(c, double(p.y) - a.y));
      // An angle of 0x1000 is stored as 0x3000. The cast wraps negative results into 16 bits, so
      // 0x5000 becomes 0xF000.
      memory::Store16(self + kHitDirection, uint16_t(kQuarterTurn - kDamageAtan2Angle16(c, dy, dx)));
    }
    // The previous attacker's link is released before the same field is linked again. This also
    // happens for records without a direction.
    math::kReleaseLinks(c, self + kLastAttacker);
    core::kLinkPair(c, self + kLastAttacker, attacker + kAttackerReferrers, attacker);
  }
  // The running sum is tested, not this record's amount, so a zero record still sets the bit when
  // earlier damage is pending.
  if (h.accumulatedDamage > kDamageZero()) memory::Store32(hitWord, memory::Load32(hitWord) | 1);
  const uint32_t controller = PlayerSlotOf(player).aiController;
  if (controller != 0 && DamageCall(c, controller, kAiTargetSlot) == 0 && attacker != 0) {
    uint32_t offer = attacker;
    // An attacker with this bit is replaced by the object its handle at +92 resolves to. If the
    // cast yields zero, the attacker itself is offered.
    if ((memory::Ref<core::GameObject>(attacker).stateMaskLow & kOwnedObjectBit) != 0) {
      const uint32_t owned = crt::kDynamicCast(c, attacker, 0, kGameObjectType, kOwnedObjectType, 0);
      if (owned != 0) offer = core::kObjectHandleGet(c, owned + kOwnedObjectOwner);
    }
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, DamageVirtual(controller, kAiOfferSlot), controller, offer);
  }
}
GUEST_ROUTINE(kOnDamageAt, HeroCharacter::OnDamage, guest::Thiscall);

}  // namespace hero
