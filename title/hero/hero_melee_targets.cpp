// The hero's candidate targets for a melee move: the list is refilled around the hero, and the
// move with a given number picks the first listed object it actually reaches.

#include <bit>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/hero_small_services.h"
#include "title/hero/player_slots.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B49C8> kInReachWidth;
constexpr guest::ImageConstant<float, 0x1B4A70> kInReachWideWidth;
// Used twice: added to the hero's top in the height comparison, and passed to the rectangle test
// as its extra distance.
constexpr guest::ImageConstant<float, 0x1B4994> kInReachHeightMargin;

constexpr uint32_t kInReachList = 432;
constexpr uint32_t kInReachAnimationTable = 608;
constexpr uint32_t kInReachWideComponentType = 0x1DE5C0;
constexpr uint32_t kInReachMaskB = 22;
constexpr uint32_t kInReachPositionSlot = 1;
constexpr uint32_t kInReachRadiusSlot = 5;
constexpr uint32_t kInReachHeightSlot = 7;
constexpr uint32_t kInReachNotifySlot = 30;
constexpr uint32_t kInReachComponentListSlot = 41;
constexpr uint32_t kInReachFindComponentSlot = 2;
constexpr uint32_t kInReachNotifyCode = 3;
constexpr uint32_t kInReachRectBit = 0x2000;

// An object's first word is the address of its table, whose entries are 4 bytes each.
uint32_t InReachVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
uint32_t InReachCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, InReachVirtual(object, slot), object);
}
double InReachFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, InReachVirtual(object, slot), object);
}
// Returns a copy, so later guest calls cannot change a position that is already held.
Vec3f InReachPosition(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(InReachCall(c, object, kInReachPositionSlot));
}

}  // namespace

// Refills the list, then notifies its first object alone. The collecting width is the plain one
// unless the player's hero is number 1 and its component list has the wide type.
void HeroCharacterCollectMeleeTargets(X86Context& c, uint32_t self, float extra) {
  float width = kInReachWidth();
  if (PlayerSlotOf(Hero(self).player).heroIndex == 1) {
    const uint32_t list = InReachCall(c, self, kInReachComponentListSlot);
    if (guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, InReachVirtual(list, kInReachFindComponentSlot), list,
                                                               kInReachWideComponentType) != 0) {
      width = kInReachWideWidth();
    }
  }
  // The sum is formed in double, rounded through the FPU helper and then narrowed: 4.0 plus an
  // extra of 0.5 gives 4.5.
  const float range = float(fpu::Round(c, kGetReach(c, self) + double(extra)));
  kCollectTargetsInRange(c, self, 0, range, Hero(self).hoverMode, width, 0, kInReachMaskB, 0);
  // The head must be read after the collecting call, which replaces the list. A head of 0 means
  // nothing was in range, and then nobody is notified.
  if (const uint32_t node = memory::Load32(self + kInReachList)) {
    const uint32_t first = memory::Load32(node + 12);
    const Vec3f p = InReachPosition(c, self);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t, float, float, float, uint32_t)>(
        c, InReachVirtual(first, kInReachNotifySlot), first, kInReachNotifyCode, 0, p.x, p.y, p.z, self);
  }
}
GUEST_ROUTINE(kCollectMeleeTargetsAt, HeroCharacterCollectMeleeTargets, guest::Thiscall);

// Walks the list in its stored order and returns 0 when nothing fits. `k` indexes a table of
// 8-byte entries that begin with the reach as a float.
uint32_t HeroCharacterFindTargetInReach(X86Context& c, uint32_t self, int32_t k) {
  for (uint32_t node = memory::Load32(self + kInReachList); node != 0; node = memory::Load32(node)) {
    const uint32_t o = memory::Load32(node + 12);
    if (o == 0) continue;
    // The frame belongs to one pass of the loop, so the point and rectangle buffers are not
    // carried over to the next object.
    guest::StackFrame frame(c);
    const uint32_t point = frame.Alloc(12);
    const float reach = memory::LoadF32(memory::Load32(self + kInReachAnimationTable) + 8 * uint32_t(k));
    // The reach travels as the raw bits of the float, not as a converted integer. The point is
    // used further down by the rectangle test.
    components::kPointInFrontOfObject(c, point, self, o, std::bit_cast<uint32_t>(reach));
    const Vec3f op = InReachPosition(c, o);
    const double bottom = fpu::Round(c, double(op.z) - InReachFloat(c, o, kInReachRadiusSlot));
    const Vec3f hp = InReachPosition(c, self);
    const double top = fpu::Round(
        c, fpu::Round(c, double(hp.z) + InReachFloat(c, self, kInReachHeightSlot)) + double(kInReachHeightMargin()));
    // Touching still counts as overlap: an object at z 13 with radius 0.5 has its bottom at 12.5,
    // and a hero at z 10 with height 2 and margin 0.5 has a top of 12.5, so it is kept.
    if (bottom > top) continue;
    const Vec3f op2 = InReachPosition(c, o);
    const double oTop = fpu::Round(c, double(op2.z) + InReachFloat(c, o, kInReachHeightSlot));
    // The lower side gets no margin; the object's top merely has to reach the hero's own z.
    if (double(InReachPosition(c, self).z) > oTop) continue;
    // An object with this bit decides the search: it is returned if the point touches its
    // rectangle, otherwise the answer is 0 and later objects are not tried.
    if ((memory::Ref<core::GameObject>(o).stateMaskLow & kInReachRectBit) != 0) {
      const uint32_t rect = frame.Alloc(36);
      const uint32_t centre = InReachCall(c, o, kInReachPositionSlot);
      const float radius = float(InReachFloat(c, o, kInReachRadiusSlot));
      core::kOrientedRectConstruct(c, rect, centre, radius, o + 24, memory::Load16(o + 4));
      return math::kCircleRectTest(c, point, rect, kInReachHeightMargin()) ? o : 0;
    }
    // Without the rectangle bit, the height overlap alone is enough here.
    return o;
  }
  return 0;
}
GUEST_ROUTINE(kFindTargetInReachAt, HeroCharacterFindTargetInReach, guest::Thiscall);

}  // namespace hero
