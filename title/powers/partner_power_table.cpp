// The computer partner's power choice: 26 tuning weights per equipped power, read from the
// text database when a hero is built, and the score that sums the weights whose situation
// tests hold. No routine stamps a row's time, so the recent-use weight follows the game clock.

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power_classes.h"
#include "title/powers/power_components.h"
#include "title/state/frame.h"
#include "title/state/hero_table.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/hud/entries.h"
#include "title/powers/entries.h"

namespace powers {

using math::Vec3f;

// Two player blocks of six rows: rows 0..4 follow the slot's equipped powers, row 5 stays zero.
GUEST_DATA(kPartnerPowerTable, 0x417098, 2 * 672);

namespace {

// A row is the power id, the stamp and 26 floats, 8 + 26 * 4 = 112 bytes; six rows make the
// 672-byte block, though only the first five are ever filled.
constexpr uint32_t kPartnerBlockSize = 672, kPartnerRowSize = 112, kPartnerRows = 5, kPartnerWeights = 26;
constexpr uint32_t kPartnerRowStamp = 4, kPartnerRowWeights = 8;
constexpr uint32_t kPartnerRegistry = 0x1DF2F8, kPartnerRegistrySize = 80;
constexpr uint32_t kPartnerTableName = 0x1BA940, kPartnerKindTable = 0x1B4CC8, kPartnerKindField = 0x1BA938;
constexpr uint32_t kPartnerTypeId = 0x1DD8A4;
// Player slot fields.
constexpr uint32_t kPartnerSlotEnergy = 0x44, kPartnerSlotMaxEnergy = 0x48, kPartnerSlotPowers = 0x8C;
// Descriptor fields and slots.
constexpr uint32_t kPartnerDescriptorId = 772, kPartnerRowName = 262, kPartnerFlag1 = 861, kPartnerFlag4 = 864;
// These and the object slots below are slot numbers handed to PowerObjectSlot, not byte offsets.
constexpr uint32_t kPartnerCostSlot = 3, kPartnerTargetSlot = 6, kPartnerFlag4Slot = 8;
// Situation record fields.
constexpr uint32_t kSituationA56 = 56, kSituationA68 = 68, kSituationA72 = 72, kSituationCount = 80,
                   kSituationObjects = 84, kSituationB = 164, kSituationA168 = 168, kSituationMatch = 172,
                   kSituationA = 176, kSituationHero = 180;
// Object slots.
constexpr uint32_t kPartnerPositionSlot = 1, kPartnerBehaviourSlot = 35, kPartnerValuesSlot = 40,
                   kPartnerBehaviourSub = 6, kPartnerBehaviourBits = 8, kPartnerValueNow = 9, kPartnerValueMax = 7;
constexpr uint32_t kPartnerTextHasValueSlot = 14, kPartnerTextHasRowSlot = 17, kPartnerTextColumnSlot = 24;

constexpr guest::Entry<0x45340, guest::Cdecl, float(uint32_t key1, uint32_t key2, uint32_t key3)> kPartnerFloatByKeys;

constexpr guest::ImageConstant<float, 0x1B4994> kPartnerRadiusScale;
constexpr guest::ImageConstant<float, 0x1BA900> kPartnerNear;
constexpr guest::ImageConstant<float, 0x1BA904> kPartnerHealthShare;
constexpr guest::ImageConstant<float, 0x1BA908> kPartnerEnergyShare;
constexpr guest::ImageConstant<float, 0x1B49E8> kPartnerRecentTicks;
constexpr guest::ImageConstant<float, 0x1B4990> kPartnerHalf;
constexpr guest::ImageConstant<float, 0x1B3D48> kPartnerZero;

// Slot 1's block starts 672 bytes in, so its row 2 lies at 672 + 2 * 112 = 896.
uint32_t PartnerBlock(uint32_t slot) { return kPartnerPowerTable + kPartnerBlockSize * slot; }
uint32_t PartnerPlayerSlot(uint32_t slot) { return state::kPlayerSlotBase + state::kPlayerSlotSize * slot; }
float PartnerWeight(uint32_t row, uint32_t j) { return memory::LoadF32(row + kPartnerRowWeights + 4 * j); }
uint32_t PartnerSlotCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
double PartnerFloatCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
// The descriptor of a power id, or 0 for an id the registry does not hold.
uint32_t PartnerDescriptorOf(uint32_t id) {
  // The bound keeps the read inside the 80 entries: id 79 is the last one loaded, id 80 gives 0.
  return id < kPartnerRegistrySize ? memory::Load32(kPartnerRegistry + 4 * id) : 0;
}

}  // namespace

// Refills the block of the hero's player slot, one row per equipped power and one database column
// per weight. ScorePartnerPower and PartnerTableValue read these rows, so this has to run before
// either can find a power.
void BuildPartnerPowerTable(X86Context& c, uint32_t hero) {
  const uint32_t slot = memory::Load32(hero + kPowerHeroSlot);
  const uint32_t block = PartnerBlock(slot);
  // Clearing the whole block drops the weights of the previous hero, zeroes the stamps and keeps
  // row 5 zero, which the scorer relies on for a power that is not equipped.
  memory::FillGuest(block, 0, kPartnerBlockSize);
  for (uint32_t k = 0; k < kPartnerRows; ++k) {
    const uint32_t row = block + kPartnerRowSize * k;
    // An equipped entry is 8 bytes, the id and then the level that the scorer reads at +4.
    const uint32_t id = memory::Load32(PartnerPlayerSlot(slot) + kPartnerSlotPowers + 8 * k);
    memory::Store32(row, id);
    if (!id) continue;
    const uint32_t descriptor = PartnerDescriptorOf(id);
    // The id is already stored here, so a power without a descriptor still matches its row but has
    // only zero weights.
    if (!descriptor) continue;
    for (uint32_t j = 0; j < kPartnerWeights; ++j) {
      guest::StackFrame frame(c);
      // Room for four 8-byte keys: the table for the column query at +0, then table, row and
      // column for the value query at +8, +16 and +24.
      const uint32_t keys = frame.Alloc(32);
      const uint32_t db = core::kTextDatabaseInstance(c);
      script::kKeyedLookupSingletonLookup(c, keys, kPartnerTableName);
      // Weight j comes from whichever column the database returns for index j, so the column order
      // of the table decides what each w(j) in the scorer means.
      const uint32_t column = guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
          c, PowerObjectSlot(db, kPartnerTextColumnSlot), db, keys, j);
      const uint32_t rowName = descriptor + kPartnerRowName;
      script::kKeyedLookupSingletonLookup(c, keys + 8, kPartnerTableName);
      script::kKeyedLookupSingletonLookup(c, keys + 16, rowName);
      script::kKeyedLookupSingletonLookup(c, keys + 24, column);
      const bool has = guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
                           c, PowerObjectSlot(db, kPartnerTextHasValueSlot), db, keys + 8, keys + 16, keys + 24) != 0;
      // The value is read only after the database confirms it; a missing one becomes 0 and adds
      // nothing to the score.
      const float w = has ? kPartnerFloatByKeys(c, kPartnerTableName, rowName, column) : 0.0f;
      memory::StoreF32(row + kPartnerRowWeights + 4 * j, w);
    }
  }
}
GUEST_ROUTINE(0x6A563, BuildPartnerPowerTable, guest::Cdecl);

// Finds the power's row, adds up the weights whose tests pass against the situation record, the
// target and the player's energy, and returns the sum as an integer. Some row entries are
// thresholds rather than weights: 5, 7 and 12 are compared and not added.
int32_t ScorePartnerPower(X86Context& c, uint32_t self, uint32_t situation) {
  const uint32_t hero = memory::Load32(situation + kSituationHero);
  const uint32_t slot = memory::Load32(hero + kPowerHeroSlot);
  const uint32_t block = PartnerBlock(slot);
  const uint32_t id = memory::Load32(self + kPartnerDescriptorId);
  // Until a row matches, the zero row is used at level 0, so a power that is not equipped runs
  // every test below but its sum stays zero.
  uint32_t row = block + kPartnerRowSize * kPartnerRows;
  int32_t level = 0;
  for (uint32_t k = 0; k < kPartnerRows; ++k) {
    if (memory::Load32(block + kPartnerRowSize * k) != id) continue;
    row = block + kPartnerRowSize * k;
    level = mainloop::kEffectivePowerLevel(c, int32_t(memory::Load32(PartnerPlayerSlot(slot) + kPartnerSlotPowers + 8 * k + 4)));
    // The first match wins, so a power equipped twice is scored with the level of its earlier
    // entry.
    break;
  }
  const auto w = [row](uint32_t j) { return double(PartnerWeight(row, j)); };
  double score = w(0);
  // The sum is rounded after each weight, so changing the order of the adds can change the result.
  const auto add = [&](double v) { score = fpu::Round(c, score + v); };
  const int32_t mode = hud::kCallPlayerSlotObjectSlot4(c, int32_t(slot));
  // The indices are crossed: mode 0 takes weight 3, mode 1 takes weight 2, and other modes take
  // weight 4.
  add(mode == 0 ? w(3) : mode == 1 ? w(2) : w(4));
  const double radius =
      fpu::Round(c, double(kStatTableGetNamed00(c, self + kHeroPowerStatTable, level)) * kPartnerRadiusScale());
  // Squared once here so that the loop can compare squared distances without a square root.
  const double radius2 = fpu::Round(c, radius * radius);
  // A copy, so the calls made in the loop cannot move the position being measured from.
  const Vec3f at = memory::Ref<Vec3f>(PartnerSlotCall(c, hero, kPartnerPositionSlot));
  const int32_t listed = int32_t(memory::Load32(situation + kSituationCount));
  int32_t n = 0;
  for (int32_t k = 0; k < listed; ++k) {
    const uint32_t o = memory::Load32(situation + kSituationObjects + 4 * uint32_t(k));
    // An empty entry is skipped here but still counts in listed, which the test for four or more
    // uses.
    if (!o) continue;
    const Vec3f p = memory::Ref<Vec3f>(PartnerSlotCall(c, o, kPartnerPositionSlot));
    const double dx = fpu::Round(c, double(p.x) - at.x), dy = fpu::Round(c, double(p.y) - at.y),
                 dz = fpu::Round(c, double(p.z) - at.z);
    const double d2 = fpu::Round(c, fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)) + fpu::Round(c, dz * dz));
    // Strictly inside: with a radius of 5, an object offset by (3, 4, 0) has d2 = 25 and is not
    // counted.
    if (d2 < radius2) ++n;
  }
  // Weights 5 and 7 are the limits for n, and the two tests are independent. With w(5) = 3, w(7) =
  // 1 and n = 2, both w(6) and w(8) are added; an n equal to a limit does not pass that limit's
  // test.
  if (w(5) > double(n)) add(w(6));
  if (double(n) > w(7)) add(w(8));
  if (listed >= 4) add(w(9));
  // One add per object in range, capped at five: n = 7 adds w(10) five times.
  for (int32_t k = 0; k < n && k < 5; ++k) add(w(10));
  if (memory::Load32(situation + kSituationA168)) add(w(11));
  // Weight 12 is a limit too, scaled by the same constant as the power's radius before it is
  // compared.
  if (fpu::Round(c, w(12) * kPartnerRadiusScale()) > memory::LoadF32(situation + kSituationA56)) add(w(13));
  if (kPartnerNear() > memory::LoadF32(situation + kSituationA68)) add(w(15));
  // Kept in a variable because weight 17 depends on the same test further down.
  const bool near = kPartnerNear() > memory::LoadF32(situation + kSituationA72);
  if (near) add(w(16));
  // The power itself names its target for this hero. Without one, weights 14, 17, 18 and 20 to 23
  // are all passed over, and nothing below dereferences the zero.
  const uint32_t target = guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerObjectSlot(self, kPartnerTargetSlot), self, hero);
  if (target) {
    if (target == memory::Load32(situation + kSituationMatch)) {
      if (near) add(w(17));
      add(w(18));
    }
    const uint32_t behaviour = PartnerSlotCall(c, target, kPartnerBehaviourSlot);
    const uint32_t sub = PartnerSlotCall(c, behaviour, kPartnerBehaviourSub);
    if (PartnerSlotCall(c, sub, kPartnerBehaviourBits) & 2) add(w(14));
    {
      guest::StackFrame frame(c);
      const uint32_t keys = frame.Alloc(24);
      const uint32_t name = memory::Load32(target + 44);
      const uint32_t db = core::kTextDatabaseInstance(c);
      script::kKeyedLookupSingletonLookup(c, keys, kPartnerKindTable);
      script::kKeyedLookupSingletonLookup(c, keys + 8, name);
      script::kKeyedLookupSingletonLookup(c, keys + 16, kPartnerKindField);
      // The order of the tests matters: the row is checked, then the value, and only then is the
      // integer read, so a target the table does not list never reaches the read.
      if (guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
              c, PowerObjectSlot(db, kPartnerTextHasRowSlot), db, keys, keys + 8) &&
          guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
              c, PowerObjectSlot(db, kPartnerTextHasValueSlot), db, keys, keys + 8, keys + 16) &&
          mainloop::kTextDatabaseGetIntByKeys(c, kPartnerKindTable, name, kPartnerKindField) != 0)
        add(w(20));
    }
    if (FindPowerComponent(c, target, kPartnerTypeId)) add(w(21));
    const uint32_t values = PartnerSlotCall(c, target, kPartnerValuesSlot);
    const double now = PartnerFloatCall(c, values, kPartnerValueNow);
    const uint32_t valuesAgain = PartnerSlotCall(c, target, kPartnerValuesSlot);
    const double most = PartnerFloatCall(c, valuesAgain, kPartnerValueMax);
    // The target's share of its maximum, so 80 of 100 gives 0.8; a share equal to the limit adds
    // nothing.
    if (fpu::Round(c, now / most) > kPartnerHealthShare()) add(w(22));
    if (memory::Load8(self + kPartnerFlag1)) {
      const uint32_t a = memory::Load32(situation + kSituationA), b = memory::Load32(situation + kSituationB);
      // Both objects must be present and different.
      if (a && b && a != b) {
        add(w(23));
        // The same weight is added a second time when the state mask of a has this bit, so a w(23)
        // of 10 counts as 20.
        if (uint32_t(core::kGetStateMask(c, a)) & 0x100000) add(w(23));
      }
    }
  }
  // Nothing stamps a row's time, so this weight holds while the game clock is young.
  const float since = float(int32_t(uint32_t(state::GameTick) - memory::Load32(row + kPartnerRowStamp)));
  if (since < kPartnerRecentTicks()) add(w(19));
  // The flag is tested first, so a power without it never has slot 8 called.
  if (memory::Load8(self + kPartnerFlag4) &&
      guest::CallAt<guest::Thiscall, uint8_t(uint32_t, uint32_t)>(c, PowerObjectSlot(self, kPartnerFlag4Slot), self,
                                                                  hero))
    add(w(24));
  const double cost = guest::CallAt<guest::Thiscall, float(uint32_t, int32_t, int32_t)>(
      c, PowerObjectSlot(self, kPartnerCostSlot), self, level, int32_t(slot));
  const uint32_t player = PartnerPlayerSlot(slot);
  // The share of the maximum energy left after paying the cost: 60 energy, a cost of 45 and a
  // maximum of 100 leave 0.15. A cost above the present energy gives a negative share.
  const double left = fpu::Round(c, fpu::Round(c, double(memory::LoadF32(player + kPartnerSlotEnergy)) - cost) /
                                        double(memory::LoadF32(player + kPartnerSlotMaxEnergy)));
  if (kPartnerEnergyShare() > left) add(w(25));
  // Moves the score away from zero before the truncation, so positive and negative scores round
  // alike. With a half of 0.5, 2.6 becomes 3.1 and then 3, and -2.6 becomes -3.
  score = fpu::Round(c, score >= kPartnerZero() ? score + kPartnerHalf() : score - kPartnerHalf());
  const double t = std::trunc(score);
  // Written as a negated range test so that a NaN, which fails both comparisons, lands here with
  // the overflows. The cast below would be undefined for such values; 0x80000000 is what x86
  // stores for an invalid integer conversion.
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return int32_t(0x80000000u);
  return int32_t(t);
}
GUEST_ROUTINE(0x6A095, ScorePartnerPower, guest::Thiscall);

// Returns weight 1, which the scorer never reads. It takes no hero, so both player blocks are
// searched, slot 0 first; when both players have the power, slot 0's row answers.
float PartnerTableValue(uint32_t self) {
  const uint32_t id = memory::Load32(self + kPartnerDescriptorId);
  for (uint32_t slot = 0; slot < 2; ++slot)
    for (uint32_t k = 0; k < kPartnerRows; ++k) {
      const uint32_t row = PartnerBlock(slot) + kPartnerRowSize * k;
      if (memory::Load32(row) == id) return PartnerWeight(row, 1);
    }
  // Reached when no filled row of either block holds the id.
  return kPartnerZero();
}
GUEST_ROUTINE(0x69ECF, PartnerTableValue, guest::Thiscall);

}  // namespace powers
