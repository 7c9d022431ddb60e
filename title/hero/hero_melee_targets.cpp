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

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kGetReachAt, Thiscall, double(uint32_t self)> kMeleeGetReach;
constexpr Entry<kCollectTargetsInRangeAt, Thiscall,
                void(uint32_t self, uint32_t unused, float distance, uint8_t heightTest, float range, uint32_t maskA,
                     uint32_t maskB, uint8_t requireBit)>
    kMeleeCollectInRange;
constexpr Entry<0x24ADB, Cdecl, uint32_t(uint32_t out, uint32_t object, uint32_t other, uint32_t key)>
    kMeleePointInFront;
constexpr Entry<0x2BE1A, Thiscall, uint32_t(uint32_t self, uint32_t centre, float extra, uint32_t halfExtents, uint32_t angle)>
    kMeleeOrientedRect;
constexpr Entry<0x3909B, Cdecl, bool(uint32_t circle, uint32_t rect, float extra)> kMeleeSegmentTest;

constexpr guest::ImageConstant<float, 0x1B49C8> kMeleeWidth;
constexpr guest::ImageConstant<float, 0x1B4A70> kMeleeWideWidth;
constexpr guest::ImageConstant<float, 0x1B4994> kMeleeHeightMargin;

constexpr uint32_t kMeleeList = 432;
constexpr uint32_t kMeleeAnimationTable = 608;
constexpr uint32_t kMeleeWideComponentType = 0x1DE5C0;
constexpr uint32_t kMeleeMaskB = 22;
constexpr uint32_t kMeleePositionSlot = 1;
constexpr uint32_t kMeleeRadiusSlot = 5;
constexpr uint32_t kMeleeHeightSlot = 7;
constexpr uint32_t kMeleeNotifySlot = 30;
constexpr uint32_t kMeleeComponentListSlot = 41;
constexpr uint32_t kMeleeFindComponentSlot = 2;
constexpr uint32_t kMeleeNotifyCode = 3;
constexpr uint32_t kMeleeRectBit = 0x2000;

uint32_t MeleeVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
uint32_t MeleeCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, MeleeVirtual(object, slot), object);
}
double MeleeFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, MeleeVirtual(object, slot), object);
}
Vec3f MeleePosition(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(MeleeCall(c, object, kMeleePositionSlot));
}

}  // namespace

void HeroCharacterCollectMeleeTargets(X86Context& c, uint32_t self, float extra) {
  float width = kMeleeWidth();
  if (PlayerSlotOf(Hero(self).player).heroIndex == 1) {
    const uint32_t list = MeleeCall(c, self, kMeleeComponentListSlot);
    if (guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, MeleeVirtual(list, kMeleeFindComponentSlot), list,
                                                               kMeleeWideComponentType) != 0) {
      width = kMeleeWideWidth();
    }
  }
  const float range = float(fpu::Round(c, kMeleeGetReach(c, self) + double(extra)));
  kMeleeCollectInRange(c, self, 0, range, Hero(self).hoverMode, width, 0, kMeleeMaskB, 0);
  if (const uint32_t node = memory::Load32(self + kMeleeList)) {
    const uint32_t first = memory::Load32(node + 12);
    const Vec3f p = MeleePosition(c, self);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t, float, float, float, uint32_t)>(
        c, MeleeVirtual(first, kMeleeNotifySlot), first, kMeleeNotifyCode, 0, p.x, p.y, p.z, self);
  }
}
GUEST_ROUTINE(kCollectMeleeTargetsAt, HeroCharacterCollectMeleeTargets, guest::Thiscall);

uint32_t HeroCharacterFindTargetInReach(X86Context& c, uint32_t self, int32_t k) {
  for (uint32_t node = memory::Load32(self + kMeleeList); node != 0; node = memory::Load32(node)) {
    const uint32_t o = memory::Load32(node + 12);
    if (o == 0) continue;
    guest::StackFrame frame(c);
    const uint32_t point = frame.Alloc(12);
    const float reach = memory::LoadF32(memory::Load32(self + kMeleeAnimationTable) + 8 * uint32_t(k));
    kMeleePointInFront(c, point, self, o, std::bit_cast<uint32_t>(reach));
    const Vec3f op = MeleePosition(c, o);
    const double bottom = fpu::Round(c, double(op.z) - MeleeFloat(c, o, kMeleeRadiusSlot));
    const Vec3f hp = MeleePosition(c, self);
    const double top = fpu::Round(
        c, fpu::Round(c, double(hp.z) + MeleeFloat(c, self, kMeleeHeightSlot)) + double(kMeleeHeightMargin()));
    if (bottom > top) continue;
    const Vec3f op2 = MeleePosition(c, o);
    const double oTop = fpu::Round(c, double(op2.z) + MeleeFloat(c, o, kMeleeHeightSlot));
    if (double(MeleePosition(c, self).z) > oTop) continue;
    if ((memory::Ref<core::GameObject>(o).stateMaskLow & kMeleeRectBit) != 0) {
      const uint32_t rect = frame.Alloc(36);
      const uint32_t centre = MeleeCall(c, o, kMeleePositionSlot);
      const float radius = float(MeleeFloat(c, o, kMeleeRadiusSlot));
      kMeleeOrientedRect(c, rect, centre, radius, o + 24, memory::Load16(o + 4));
      return kMeleeSegmentTest(c, point, rect, kMeleeHeightMargin()) ? o : 0;
    }
    return o;
  }
  return 0;
}
GUEST_ROUTINE(kFindTargetInReachAt, HeroCharacterFindTargetInReach, guest::Thiscall);

}  // namespace hero
