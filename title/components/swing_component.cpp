// The swing's update.

#include "title/components/swing_component.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/owner_effect_calls.h"
#include "title/core/object_queries.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

constexpr guest::Entry<0xCE777, Cdecl,
                       uint8_t(uint32_t object, uint32_t origin, float minimum, float maximum, int32_t heading,
                               int32_t halfArc)>
    kSwingIsObjectInArc;

constexpr guest::ImageConstant<float, 0x1B4990> kSwingHeightFraction;

// From this period on every firing sweeps; a shorter period also depends on the countdown and the
// game tick.
constexpr int32_t kSwingLongPeriod = 11;
constexpr int32_t kSwingSweepTicks = 15;
constexpr int32_t kSwingQueryCapacity = 48;
constexpr uint32_t kSwingExcludeLow = 0x4200;
// The first mask picks the bits carried over from the updated object, the second holds bits that
// are set regardless.
constexpr uint32_t kSwingOwnerHighBits = 0x1A, kSwingExcludeHigh = 0x24;
constexpr uint32_t kSwingPlayerHero = 0x100000;
// Angle units per degree: 360 degrees come to 65520, just under the 65536 of a full 16-bit range.
constexpr int32_t kSwingDegreeUnits = 182;

// A hero of the kinds 5, 7 and 8 that carries the stopping component.
bool StopsSwing(X86Context& c, uint32_t y) {
  // The checks run in order and each guards the next: the cast is made only for a marked object,
  // and the player slot is read only from a hero that is not null.
  if (!(uint32_t(FxMask(c, y)) & kSwingPlayerHero)) return false;
  const uint32_t hero = crt::kDynamicCast(c, y, 0, kSwingGameObjectType, kSwingHeroType, 0);
  if (hero == 0) return false;
  if (!kIsTypeCodeFiveSevenOrEight(c, int32_t(memory::Load32(FxPlayerSlotOf(hero))))) return false;
  return CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, FxSlot(c, y, kFxSlotList), 2, kSwingStopperType) != 0;
}

}  // namespace

// Returns true while the component lives and false once it has deleted itself. With a period of
// 12, eleven calls only count and the twelfth fires.
bool SwingComponent::Update(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t x = memory::Load32(record);
  SwingComponent& s = memory::Ref<SwingComponent>(self);
  s.counter = int32_t(uint32_t(s.counter) + 1);
  if (s.counter < s.period) return true;
  s.counter = 0;
  const int32_t heading = FxSlotAngle(c, x, kFxSlotHeading);
  guest::StackFrame frame(c);
  for (int i = 0; i < 3; ++i) {
    const int32_t n = memory::Ref<SwingComponent>(self).nodes[i];
    if (n < 0) continue;
    auto a = frame.New<Vec3f>();
    auto b = frame.New<Vec3f>();
    kGetNodeWorldPoints(c, x, n, a.address, b.address);
    CallObjectSlot<void(uint32_t, uint32_t, uint32_t)>(c, memory::Ref<SwingComponent>(self).kindObject, 2, a.address,
                                                       b.address);
  }
  SwingComponent& t = memory::Ref<SwingComponent>(self);
  t.countdown = int32_t(uint32_t(t.countdown) - 1);
  // The countdown drops at every firing, before this test. With a period of 10, a countdown of 0
  // becomes -1 and may sweep on tick 30, while 1 becomes 0 and has to wait for a later firing.
  const bool due = t.period >= kSwingLongPeriod ||
                   (state::GameTick.Get() % kSwingSweepTicks == 0 && t.countdown < 0);
  if (!due) return true;

  auto origin = frame.New<Vec3f>();
  *origin = memory::Ref<Vec3f>(FxSlot(c, x, kFxSlotPosition));
  origin->z = float(fpu::Round(c, origin->z + fpu::Round(c, FxSlotFloat(c, x, kFxSlotHeight) * kSwingHeightFraction())));
  // The query leaves out objects out of play and the updated object's own kind.
  const uint64_t saved = memory::Load64(core::kQueryExcludeMask);
  const uint32_t high = uint32_t(FxMask(c, x) >> 32);
  // The exclude mask is global, so it is saved above and put back right after the query; the arc
  // tests and hits below then run under the previous mask.
  memory::Store32(core::kQueryExcludeMask, kSwingExcludeLow);
  memory::Store32(core::kQueryExcludeMask + 4, (high & kSwingOwnerHighBits) | kSwingExcludeHigh);
  const uint32_t list = frame.Alloc(4 * kSwingQueryCapacity);
  const Vec3f p = *origin;
  // The box reaches the full range along each axis, so its corners lie farther away than the
  // range; the arc test below narrows the result.
  const double r = t.range;
  core::kQueryObjectsInBox(c, float(fpu::Round(c, p.x - r)), float(fpu::Round(c, p.y - r)), float(fpu::Round(c, p.z - r)),
                          float(fpu::Round(c, p.x + r)), float(fpu::Round(c, p.y + r)), float(fpu::Round(c, p.z + r)),
                          list, kSwingQueryCapacity);
  memory::Store64(core::kQueryExcludeMask, saved);

  // Multiplied before halving: 90 degrees give 16380, then 8190. The unsigned product avoids
  // signed overflow.
  const int32_t halfArc = int32_t(uint32_t(memory::Ref<SwingComponent>(self).arc) * uint32_t(kSwingDegreeUnits)) / 2;
  const uint32_t word = frame.Alloc(4), byte = frame.Alloc(4);
  for (int32_t i = 0; i < kSwingQueryCapacity; ++i) {
    const uint32_t y = memory::Load32(list + 4 * uint32_t(i));
    // A zero ends the list early; a full list has no terminator and ends at the capacity.
    if (y == 0) break;
    if (!kSwingIsObjectInArc(c, y, origin.address, 0.0f, memory::Ref<SwingComponent>(self).range, heading, halfArc))
      continue;
    if (StopsSwing(c, y)) {
      // Objects earlier in the list have already been hit, the stopping hero is not. The component
      // is gone after this call, so nothing may read self again.
      DeleteComponent(c, self);
      return false;
    }
    CallObjectSlot<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        c, memory::Ref<SwingComponent>(self).kindObject, 5, x, y, word, byte);
  }
  return true;
}
GUEST_ROUTINE(0x2676F, SwingComponent::Update, Thiscall);

}  // namespace components
