// NpcType05's hit handler: the health floor of each phase that sends it home for its second
// phase, the finishing hit of the second phase, the defeat and its reward.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type05.h"
#include "title/characters/npc_type05_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/damage/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

constexpr uint32_t kN5DamageZeroVector = 0x2AFA3C;
constexpr uint32_t kN5DamageScriptA = 0x1C7D94, kN5DamageScriptB = 0x1C7D7C;
constexpr uint32_t kN5DamageRewardTable = 0x1B4CC8, kN5DamageRewardColumn = 0x1B8DF8;
constexpr uint32_t kN5DamageHasEntrySlot = 14;
// Slots on the health member, not on the character; N5DamageVital fetches that member first.
constexpr uint32_t kN5DamageCurrentSlot = 9, kN5DamageMaximumSlot = 7;

double N5DamageVital(X86Context& c, uint32_t self, uint32_t slot) {
  return CharSlot<double(uint32_t)>(c, CharMember(c, self, kCharSlotHealth), slot);
}

// The reward the text database keeps under the character's name; 0 without an entry.
int32_t N5DamageReward(X86Context& c, uint32_t self) {
  const uint32_t name = memory::Ref<core::GameObject>(self).name;
  guest::StackFrame frame(c);
  // The results are held in the order table, name, column, which is the order the has-entry call
  // takes them, though they are filled in reverse.
  const uint32_t r1 = frame.Alloc(8), r2 = frame.Alloc(8), r3 = frame.Alloc(8);
  script::kKeyedLookupSingletonLookup(c, r3, kN5DamageRewardColumn);
  script::kKeyedLookupSingletonLookup(c, r2, name);
  script::kKeyedLookupSingletonLookup(c, r1, kN5DamageRewardTable);
  const uint32_t db = core::kTextDatabaseInstance(c);
  const uint32_t found = CharSlot<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, db, kN5DamageHasEntrySlot, r1, r2, r3);
  // Only the low byte carries the boolean result, so the upper bits are masked off before the
  // test.
  if ((found & 0xFF) == 0) return 0;
  return mainloop::kTextDatabaseGetIntByKeys(c, kN5DamageRewardTable, name, kN5DamageRewardColumn);
}

}  // namespace

// Edits the record in place before passing it on: damage is the float at +8, flags are at +16 and
// a vector is at +20.
void NpcType05::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  bool finish = false, clamped = false;
  if (N5(self).state == 9 || N5(self).secondPhase != 0) {
    // An ignored hit returns here with the record untouched and kTakeHit never reached. The
    // threshold is compared with the damage before the scaling below.
    if (N5(self).phase != 1 || memory::LoadF32(record + 8) < N3F<0x1BA3BC>()) return;
    finish = true;
  }
  if ((memory::Load32(record + 16) & 0x10) != 0) {
    memory::StoreF32(record + 8, float(fpu::Round(c, double(memory::LoadF32(record + 8)) * N3F<0x1B4990>())));
  }
  // Clears bits 26 to 30 and keeps the rest: 0x84000010 becomes 0x80000010.
  memory::Store32(record + 16, memory::Load32(record + 16) & 0x83FFFFFF);
  memory::Ref<math::Vec3f>(record + 20) = memory::Ref<math::Vec3f>(kN5DamageZeroVector);
  // The chance is rolled first, so even a finishing hit uses a roll; a second roll picks between
  // the two scripts.
  if (kCharPercentChance(c, 50) != 0 && CharacterAIModeBelow7(c, self) && !finish) {
    CharacterStartNamedScript(c, self, kCharPercentChance(c, 50) != 0 ? kN5DamageScriptA : kN5DamageScriptB);
  }
  const double current = N5DamageVital(c, self, kN5DamageCurrentSlot);
  const double maximum = N5DamageVital(c, self, kN5DamageMaximumSlot);
  // Health fraction the hit would leave: 300 current, 100 damage and 400 maximum give 0.5. Each
  // step is rounded separately.
  const double f = fpu::Round(c, fpu::Round(c, current - memory::LoadF32(record + 8)) / maximum);
  double t = 0.0;
  bool defeat = finish;
  // The test is strict, so landing exactly on the floor does not clamp. A finishing hit skips the
  // floor.
  if (N5(self).phase == 1 && f < N3F<0x1B49C0>()) {
    if (!finish) {
      clamped = true;
      t = N3F<0x1B49C0>();
    }
  } else if (N5(self).phase == 0 && f < N3F<0x1B5918>()) {
    clamped = true;
    t = N3F<0x1B5918>();
  }
  double n = 0.0;
  if (clamped) {
    // Damage that leaves health exactly at the floor: with 300 current, 400 maximum and a floor of
    // 0.25 for illustration, n is 200.
    n = fpu::Round(c, current - fpu::Round(c, t * maximum));
    EnterState9(c, self, 0);
  }
  if (defeat) {
    EnterState11(c, self);
    const int32_t reward = N5DamageReward(c, self);
    const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
    // Called even when the reward is 0.
    damage::kSpawnRewardPickups(c, p.x, p.y, p.z, reward);
  }
  // Must precede kTakeHit, which receives the record and would otherwise see the full damage.
  if (clamped) memory::StoreF32(record + 8, float(n));
  members::kTakeHit(c, self, record);
}
GUEST_ROUTINE(0x11C8BB, NpcType05::ReceiveDamage, guest::Thiscall);

}  // namespace characters
