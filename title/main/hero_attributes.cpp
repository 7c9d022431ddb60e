// A player slot's attribute values: the two tracks after the slot's powers (scaled by a factor
// the caller brings), the rank and value pair of the third, and the hero menu entry that
// refreshes that pair and hands it to the hero's parameter component.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/main/hero_table.h"
#include "title/main/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x45340, Cdecl, float(uint32_t table, uint32_t column, uint32_t row)> kAttributesGetFloatByKeys;

// The hero's parameter component, found through its component list.
constexpr uint32_t kAttributesParamType = 0x1DDC3C;
constexpr uint32_t kAttributesComponentListSlot = 41;
constexpr uint32_t kAttributesFindComponentSlot = 2;
// The parameter component's operations that take the rank and value pair.
constexpr uint32_t kParamRank1SlotA = 23;
constexpr uint32_t kParamRank1SlotB = 24;
constexpr uint32_t kParamValue1Slot = 26;
constexpr uint32_t kParamRank0SlotA = 32;
constexpr uint32_t kParamRank0SlotB = 31;
constexpr uint32_t kParamValue0Slot = 36;
constexpr uint32_t kParamClearSlot = 33;

// Tracks A, B and the rank and value pair follow the slot's n powers.
constexpr int32_t kTrackAAfterPowers = 1;
constexpr int32_t kTrackBAfterPowers = 2;
constexpr int32_t kTrackCAfterPowers = 3;

struct AttributeTrack {
  int32_t hero;
  int32_t sub;
  int32_t level;  // the sub-record's count
};

// The slot's hero and the track's sub-record with its count. A sub-record past the record
// (more powers than the record has room for, from a save) counts as not upgraded.
AttributeTrack TrackOf(X86Context& c, uint32_t slot, int32_t afterPowers) {
  const int32_t hero = int32_t(memory::Load32(slot));
  const int32_t sub = kCountPlayerSlotPowers(c, slot) + afterPowers;
  const uint32_t record = HeroRecordAt(hero);
  const int32_t level =
      record != 0 && uint32_t(sub) < kHeroSubRecordCount ? memory::Ref<HeroRecord>(record).subRecords[sub].count : 0;
  return AttributeTrack{hero, sub, level};
}

double AttributeBase(X86Context& c, uint32_t column, int32_t level) {
  return kAttributesGetFloatByKeys(c, kAttributeTable, column, UpgradeLevelKey(uint32_t(level)));
}

// factor x (base + the bonuses of prefix A when they add up above 0).
float ScaledAttribute(X86Context& c, uint32_t slot, float factor, int32_t afterPowers) {
  const AttributeTrack t = TrackOf(c, slot, afterPowers);
  double value = AttributeBase(c, kAttributeColumnA, t.level);
  if (t.level > 0) {
    const double b = HeroBonusSum(c, t.hero, t.sub, kAttributeColumnA, kBonusPrefixA);
    if (b > 0.0) value = fpu::Round(c, value + b);
  }
  return float(fpu::Round(c, double(factor) * value));
}

uint32_t AttributesVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

void HandRank(X86Context& c, uint32_t param, uint32_t op, int16_t rank) {
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, AttributesVirtual(param, op), param, rank);
}
void HandValue(X86Context& c, uint32_t param, uint32_t op, float value) {
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, AttributesVirtual(param, op), param, value);
}

}  // namespace

float HeroAttributeValueA(X86Context& c, uint32_t slot, float factor) {
  return ScaledAttribute(c, slot, factor, kTrackAAfterPowers);
}
GUEST_ROUTINE(kHeroAttributeValueAAt, HeroAttributeValueA, guest::Cdecl);

float HeroAttributeValueB(X86Context& c, uint32_t slot, float factor) {
  return ScaledAttribute(c, slot, factor, kTrackBAfterPowers);
}
GUEST_ROUTINE(kHeroAttributeValueBAt, HeroAttributeValueB, guest::Cdecl);

// The rank of the last track: negative bonuses of prefix B lower it, never below the lower
// bound; then scaled and cut to a whole number.
int32_t HeroAttributeRank(X86Context& c, uint32_t slot, int32_t flag) {
  const AttributeTrack t = TrackOf(c, slot, kTrackCAfterPowers);
  const uint32_t column = flag != 0 ? kRankColumn1 : kRankColumn0;
  double value = AttributeBase(c, column, t.level);
  if (t.level > 0) {
    const double b = HeroBonusSum(c, t.hero, t.sub, column, kBonusPrefixB);
    if (b < 0.0) value = fpu::Round(c, value + b);
  }
  const double bound = kTrackLowerBound();
  if (value < bound) value = bound;
  return fpu::Truncate(fpu::Round(c, value * double(kRankScale())));
}
GUEST_ROUTINE(kHeroAttributeRankAt, HeroAttributeRank, guest::Cdecl);

// The value of the last track on top of the slot's first (flag set) or second extra value;
// positive bonuses of prefix B raise it, never above the upper bound.
float HeroAttributeValueC(X86Context& c, uint32_t slot, int32_t flag) {
  const AttributeTrack t = TrackOf(c, slot, kTrackCAfterPowers);
  const uint32_t column = flag != 0 ? kValueColumn1 : kValueColumn0;
  double value = AttributeBase(c, column, t.level);
  const double extra = memory::LoadF32(slot + (flag != 0 ? kPlayerSlotFirstExtra : kPlayerSlotSecondExtra));
  value = fpu::Round(c, extra + value);
  if (t.level > 0) {
    const double b = HeroBonusSum(c, t.hero, t.sub, column, kBonusPrefixB);
    if (b > 0.0) value = fpu::Round(c, value + b);
  }
  const double bound = kTrackUpperBound();
  return float(value > bound ? bound : value);
}
GUEST_ROUTINE(kHeroAttributeValueCAt, HeroAttributeValueC, guest::Cdecl);

// Refreshes the slot's rank and value pair and shows it through the hero's parameter component.
// A slot without a hero character has no component to show it on.
void HeroMenuEntry(X86Context& c, uint32_t slot) {
  const uint32_t hero = memory::Load32(slot + kPlayerSlotHeroCharacter);
  if (hero == 0) return;
  const uint32_t list =
      guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, AttributesVirtual(hero, kAttributesComponentListSlot), hero);
  const uint32_t param = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, AttributesVirtual(list, kAttributesFindComponentSlot), list, kAttributesParamType);
  if (param == 0) return;
  memory::Store16(slot + kPlayerSlotRank1, uint16_t(HeroAttributeRank(c, slot, 1)));
  memory::StoreF32(slot + kPlayerSlotValue1, HeroAttributeValueC(c, slot, 1));
  memory::Store16(slot + kPlayerSlotRank0, uint16_t(HeroAttributeRank(c, slot, 0)));
  memory::StoreF32(slot + kPlayerSlotValue0, HeroAttributeValueC(c, slot, 0));
  const int16_t rank1 = int16_t(memory::Load16(slot + kPlayerSlotRank1));
  const int16_t rank0 = int16_t(memory::Load16(slot + kPlayerSlotRank0));
  HandRank(c, param, kParamRank1SlotA, rank1);
  HandRank(c, param, kParamRank1SlotB, rank1);
  HandValue(c, param, kParamValue1Slot, memory::LoadF32(slot + kPlayerSlotValue1));
  HandRank(c, param, kParamRank0SlotA, rank0);
  HandRank(c, param, kParamRank0SlotB, rank0);
  HandValue(c, param, kParamValue0Slot, memory::LoadF32(slot + kPlayerSlotValue0));
  HandValue(c, param, kParamClearSlot, 0.0f);
}
GUEST_ROUTINE(kHeroMenuEntryAt, HeroMenuEntry, guest::Cdecl);

}  // namespace mainloop
