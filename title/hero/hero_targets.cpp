// The objects a hero's attacks and powers may reach: a ray query ahead of the hero, filtered
// by state, distance and height, kept in the hero's target list in the order found.

#include <array>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/hero/hero_character.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/world/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// A requested range below this value is replaced by the default one.
constexpr guest::ImageConstant<float, 0x1B4790> kTargetsSmallestRange;
constexpr guest::ImageConstant<float, 0x1B478C> kTargetsDefaultRange;
constexpr guest::ImageConstant<float, 0x1B49DC> kTargetsCentreHeight;
constexpr guest::ImageConstant<float, 0x1B3E48> kTargetsHeightAllowance;
// Byte offset of the target list inside the hero.
constexpr uint32_t kTargetList = 432;
// Byte offset, inside a target, of the list that receives the other end of the link.
constexpr uint32_t kTargetReferrers = 32;
constexpr uint32_t kTargetsPositionSlot = 1;
constexpr uint32_t kTargetsRadiusSlot = 5;
constexpr uint32_t kTargetsHeightSlot = 7;
constexpr uint32_t kTargetsExcludedLow = 0x900200;
constexpr uint32_t kTargetsExcludedHigh = 0x20;
constexpr uint32_t kTargetsRequiredLow = 0x80000000;
constexpr size_t kTargetsMax = 256;

uint32_t TargetsVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

Vec3f TargetsPosition(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(
      guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, TargetsVirtual(object, kTargetsPositionSlot), object));
}

double TargetsFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, TargetsVirtual(object, slot), object);
}

}  // namespace

// Works in three stages: the ray query fills a temporary list, the filters copy accepted objects
// to an array, and the array is linked into the hero's list. The list therefore changes only at
// the start and at the end.
void HeroCharacter::CollectTargetsInRange(X86Context& c, uint32_t self, uint32_t, float distance, uint8_t heightTest,
                                          float range, uint32_t maskA, uint32_t maskB, uint8_t requireBit) {
  // The comparison is strict, so a range equal to the smallest one is kept. With limits 1 and 7, a
  // range of 0.5 becomes 7.
  if (kTargetsSmallestRange() > range) range = kTargetsDefaultRange();
  // Emptied before the query, so the list is left empty when nothing qualifies.
  math::kReleaseLinks(c, self + kTargetList);
  Vec3f centre = TargetsPosition(c, self);
  const double height = TargetsFloat(c, self, kTargetsHeightSlot);
  // The ray starts at a fraction of the hero's height: z 10, height 2 and a factor of 0.5 give 11.
  centre.z = float(fpu::Round(c, centre.z + fpu::Round(c, double(kTargetsCentreHeight()) * height)));

  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(4);
  // The query links its results onto this head, which has to start as an empty list.
  memory::Store32(found, 0);
  world::kCastRayAtObjectsDefault(c, centre.x, centre.y, centre.z, int32_t(int16_t(Hero(self).base.rectAngle)), distance, range, maskA,
                  maskB, found, 0, 0.0f, 1);

  std::array<uint32_t, kTargetsMax> targets{};
  size_t count = 0;
  bool dropped = false;
  const uint32_t cursor = frame.Alloc(sizeof(core::LinkCursor));
  const uint32_t offset = frame.New<Vec3f>().address;
  core::kLinkCursorFirst(c, cursor, found, 0, 0);
  // The cursor advances in the loop header, so each continue below still moves to the next node.
  for (uint32_t node; (node = memory::Ref<core::LinkCursor>(cursor).node.prev) != 0; core::kLinkCursorNext(c, cursor)) {
    const uint32_t o = memory::Ref<core::LinkNode>(node).value;
    if (o == 0 || o == self) continue;
    const core::GameObject& g = memory::Ref<core::GameObject>(o);
    if ((g.stateMaskLow & kTargetsExcludedLow) != 0 || (g.stateMaskHigh & kTargetsExcludedHigh) != 0) continue;
    if (requireBit != 0 && (g.stateMaskLow & kTargetsRequiredLow) == 0) continue;
    const Vec3f at = TargetsPosition(c, o);
    const Vec3f hero = TargetsPosition(c, self);
    // With z set to zero the length is purely horizontal; height is judged only by the optional
    // test below.
    memory::Ref<Vec3f>(offset) = {float(fpu::Round(c, double(at.x) - hero.x)),
                                  float(fpu::Round(c, double(at.y) - hero.y)), 0.0f};
    const double h = math::kVec3Length(c, offset);
    // Measures to the target's edge. At distance 5, a centre at 5.5 passes with radius 0.6 but not
    // with 0.5. The negated comparison also drops NaN.
    if (!(fpu::Round(c, h - TargetsFloat(c, o, kTargetsRadiusSlot)) < distance)) continue;
    if (heightTest != 0) {
      const double top = fpu::Round(c, at.z + TargetsFloat(c, o, kTargetsHeightSlot));
      // Only targets too far below are dropped. With the hero at z 10 and an allowance of 3, a top
      // of 6.5 fails and a top of 7 stays.
      if (top < fpu::Round(c, double(hero.z) - kTargetsHeightAllowance())) continue;
    }
    // The title's array has no bound; candidates past its size are dropped.
    if (count == kTargetsMax) {
      dropped = true;
      continue;
    }
    targets[count++] = o;
  }
  core::kLinkCursorEnd(c, cursor);
  if (dropped) {
    // The message is printed once per run, however often the limit is passed.
    static bool logged = false;
    if (!logged) log::Print(log::kInfo, "hero targets: more than 256 candidates in range; the rest are left out");
    logged = true;
  }
  // Linked from last to first so that the finished list reads in the order found.
  for (size_t k = count; k-- > 0;) {
    core::kLinkPair(c, self + kTargetList, targets[k] + kTargetReferrers, targets[k]);
  }
  math::kReleaseLinks(c, found);
}
GUEST_ROUTINE(kCollectTargetsInRangeAt, HeroCharacter::CollectTargetsInRange, guest::Thiscall);

}  // namespace hero
