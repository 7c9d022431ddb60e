// The force barrier: the looping sound, the push of the heroes in its strip, the contact
// damage, the switch and the red lines of its draw.

#include "title/world/force_barrier.h"

#include "host/runtime/fpu.h"
#include "title/state/session.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The strip starts kBarrierStripOffset behind the barrier and runs kBarrierStripLength along its
// facing. The half width is stored squared, so Update can compare squared distances without a
// root.
constexpr guest::ImageConstant<float, 0x1C69AC> kBarrierStripLength;
constexpr guest::ImageConstant<float, 0x1BD464> kBarrierHalfWidthSquared;
constexpr guest::ImageConstant<float, 0x1B8418> kBarrierStripOffset;
constexpr guest::ImageConstant<float, 0x1B83D0> kBarrierPush;
constexpr guest::ImageConstant<float, 0x1B49F4> kBarrierDamage;
constexpr guest::ImageConstant<float, 0x1B4944> kBarrierLineOffset;
constexpr guest::ImageConstant<float, 0x1B5904> kBarrierLineHeight;
constexpr guest::ImageConstant<float, 0x1B47FC> kBarrierMinusOne;
constexpr guest::ImageConstant<float, 0x1B7B0C> kBarrierSpreadFar;
constexpr guest::ImageConstant<float, 0x1B49E0> kBarrierSpreadNear;

// Addresses of words that the constructor copies bit for bit into the object. kBarrierHeightWord
// is the same image word as kBarrierLineHeight, so a change there alters both the object's extent
// and the height of the drawn lines.
constexpr uint32_t kBarrierExtentWord = 0x1B7AD0, kBarrierHeightWord = 0x1B5904, kBarrierHalfSizeA = 0x1B4994,
                   kBarrierHalfSizeB = 0x1B4B3C;
constexpr uint32_t kBarrierPack = 0x1C69B0, kBarrierLoop = 0x1C69BC, kBarrierOff = 0x1C69CC;
// Byte offsets inside a player slot; slots lie 184 bytes apart.
constexpr uint32_t kBarrierSlotHero = 0x6C, kBarrierSlotSession = 0x70;
// Index of the virtual method in the hero's own vtable, not an offset.
constexpr uint32_t kBarrierHeroPush = 12;
constexpr uint32_t kBarrierTouchable = 0x100000, kBarrierDefeated = 0x800000;

ForceBarrier& Barrier(uint32_t self) { return memory::Ref<ForceBarrier>(self); }
// Rounds one intermediate result according to the context's FPU state. The nesting of these calls
// fixes where rounding happens, so merging or reordering steps can change the low bits of a
// result.
double BarrierR(const X86Context& c, double v) { return fpu::Round(c, v); }

// Both ends get the same red with alpha 128, so the colour does not fade along the line.
void BarrierLine(X86Context& c, const math::Vec3f& a, const math::Vec3f& b) {
  effects::kQueueLine(c, a.x, a.y, a.z, b.x, b.y, b.z, 255, 0, 0, 128, 255, 0, 0, 128, 0);
}

// p + w, component by component.
math::Vec3f BarrierOffset(const X86Context& c, const math::Vec3f& p, const math::Vec3f& w) {
  return {float(BarrierR(c, double(p.x) + w.x)), float(BarrierR(c, double(p.y) + w.y)),
          float(BarrierR(c, double(p.z) + w.z))};
}

// Lines between two node points a and b, each shifted by a random direction across the
// facing: the side direction scaled by a draw of `spread` plus `shift`, and a random height.
void BarrierBand(X86Context& c, uint32_t self, const math::Vec3f& a, const math::Vec3f& b, double spread,
                 double shift, const math::Vec3f& side, uint32_t scratch) {
  const double k = kBarrierLineOffset();
  for (int i = 0; i < 25; ++i) {
    // Each line takes two random numbers, the sideways one first; swapping them would give
    // different lines from the same sequence. With spread 2 and shift -1, a draw of 0.75 gives 0.5
    // across, and a second draw of 0.25 gives -0.5 up.
    const double r = BarrierR(c, spread * core::kNextRandomFloat(c, self));
    const double across = BarrierR(c, r + shift);
    const double up = BarrierR(c, BarrierR(c, 2.0 * core::kNextRandomFloat(c, self)) - 1.0);
    // v refers to guest memory that the normalising call overwrites in place, so w has to be
    // computed after that call.
    math::Vec3f& v = memory::Ref<math::Vec3f>(scratch);
    v = {float(BarrierR(c, side.x * across)), float(BarrierR(c, side.y * across)), float(up)};
    math::kVec3fNormalize(c, scratch, scratch);
    const math::Vec3f w = {float(BarrierR(c, v.x * k)), float(BarrierR(c, v.y * k)), float(BarrierR(c, v.z * k))};
    // The same offset is added at both ends, which keeps every line parallel to the one from a to
    // b.
    BarrierLine(c, BarrierOffset(c, a, w), BarrierOffset(c, b, w));
  }
}

// Returns a copy, so the same scratch buffer can serve for the next node.
math::Vec3f BarrierNode(X86Context& c, uint32_t self, int32_t node, uint32_t scratch) {
  core::kGetNodePoint(c, scratch, self, node);
  return memory::Ref<math::Vec3f>(scratch);
}

}  // namespace

uint32_t ForceBarrier::Construct(X86Context& c, uint32_t self, uint32_t name, uint32_t heading, uint32_t position,
                                 uint32_t properties) {
  const math::Vec3f p = memory::Ref<math::Vec3f>(position);
  kGroupObjectConstruct(c, self, name, p.x, p.y, p.z, properties);
  // Only marks the sound as not started; the first active Update looks it up and plays it.
  Barrier(self).sound = -1;
  Barrier(self).soundItem = 0;
  // Stored after the base constructor has run, so the object ends up with this class's vtable
  // whatever the base wrote there.
  memory::Store32(self, kForceBarrierVtable);
  Barrier(self).active = 1;
  core::kSetIndexedShort4(c, self, heading);
  core::kEnterListState10(c, self);
  const uint64_t mask = core::kGetStateMask(c, self);
  // The mask has 64 bits, passed as two halves. Existing bits are kept and one is added in each
  // half: low 0x10000 becomes 0x12000, high 2 becomes 0x22.
  core::kSetStateMask(c, self, uint32_t(mask) | 0x2000, uint32_t(mask >> 32) | 0x20);
  memory::Store32(self + 8, memory::Load32(kBarrierExtentWord));
  memory::Store32(self + 12, memory::Load32(kBarrierHeightWord));
  memory::Store32(self + 24, memory::Load32(kBarrierHalfSizeA));
  memory::Store32(self + 28, memory::Load32(kBarrierHalfSizeB));
  memory::Store8(self + 16, 72);
  memory::Store8(self + 17, 201);
  return self;
}
GUEST_ROUTINE(0xFC641, ForceBarrier::Construct, Thiscall);

void ForceBarrier::Update(X86Context& c, uint32_t self) {
  // Runs even while the barrier is switched off; the sound and the push below do not.
  core::kUpdateActivationByDistance(c, self, 600);
  if (Barrier(self).active == 0) return;
  // soundItem doubles as the mark that the loop was started. If the sample is not found it stays 0
  // and the search is repeated on the next Update.
  if (Barrier(self).soundItem == 0) {
    Barrier(self).soundItem = core::FindExpectedSample(c, "objects", kBarrierPack, kBarrierLoop);
    if (Barrier(self).soundItem != 0) {
      const math::Vec3f p = WorldPosition(c, self);
      Barrier(self).sound = audio::kPlaySoundAtAt6C759(c, Barrier(self).soundItem, p.x, p.y, p.z, 1.0f);
      script::kHoldSound(c, Barrier(self).sound);
    }
  }
  guest::StackFrame frame(c);
  auto facing = frame.New<math::Vec3f>();
  auto side = frame.New<math::Vec3f>();
  camera::kDirectionFromAngle16(c, self, facing.address);
  const math::Vec3f d = memory::Ref<math::Vec3f>(facing.address);
  const double fo = kBarrierStripOffset();
  // Adding this to the hero's relative position moves the origin to the rear end of the strip.
  // With offset 2, length 10 and a facing along +x, the strip covers x from -2 to 8.
  const double ox = BarrierR(c, d.x * fo), oy = BarrierR(c, d.y * fo);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t slot = state::kPlayerSlots + 184 * i;
    if (memory::Load32(slot + kBarrierSlotSession) == 0) continue;
    const uint32_t hero = memory::Load32(slot + kBarrierSlotHero);
    // A taking-part slot without a hero has nobody to push.
    if (hero == 0) continue;
    if (uint32_t(core::kGetStateMask(c, hero)) & kBarrierDefeated) continue;
    const math::Vec3f b = WorldPosition(c, self);
    const math::Vec3f h = WorldPosition(c, hero);
    const double rx = BarrierR(c, BarrierR(c, double(h.x) - b.x) + ox);
    const double ry = BarrierR(c, BarrierR(c, double(h.y) - b.y) + oy);
    // Distance along the facing from the rear end of the strip; both ends count as inside. A hero
    // at (3, 1) with offset 2 has rx = 5 and t = 5. Height is not considered.
    const double t = BarrierR(c, BarrierR(c, rx * d.x) + BarrierR(c, ry * d.y));
    if (t < 0.0 || t > kBarrierStripLength()) continue;
    // What remains after removing the part along the facing is the distance from the centre line.
    // Here the limit is exclusive: with a squared half width of 4, a hero 2 units to the side is
    // outside.
    const double ax = BarrierR(c, rx - BarrierR(c, d.x * t)), ay = BarrierR(c, ry - BarrierR(c, d.y * t));
    if (!(BarrierR(c, BarrierR(c, ax * ax) + BarrierR(c, ay * ay)) < kBarrierHalfWidthSquared())) continue;
    // Computed again for each hero, because the flip below overwrites the vector in guest memory.
    components::kSideDirectionFromAngle16(c, self, side.address);
    math::Vec3f& s = memory::Ref<math::Vec3f>(side.address);
    // Turns the side direction towards the hero's own side, so the push leads away from the centre
    // line. For side (0, -1, 0) and a hero at y = 1 the product is -1 and the side becomes (0, 1,
    // 0). A hero exactly on the line gives 0 and keeps the side as computed.
    if (BarrierR(c, BarrierR(c, s.x * rx) + BarrierR(c, s.y * ry)) < 0.0) {
      const double m = kBarrierMinusOne();
      s = {float(BarrierR(c, s.x * m)), float(BarrierR(c, s.y * m)), float(BarrierR(c, s.z * m))};
    }
    WorldSlot<void(uint32_t, uint32_t, float)>(c, hero, kBarrierHeroPush, side.address, kBarrierPush());
  }
}
GUEST_ROUTINE(0xFCAFC, ForceBarrier::Update, Thiscall);

// Switching on sets just the flag; the loop starts with the next Update, because switching off
// cleared soundItem. Switching off does not check the current state, so a repeated call stops
// handle -1 and plays the off sound again.
void ForceBarrier::SetActive(X86Context& c, uint32_t self, uint32_t on) {
  if (on != 0) {
    Barrier(self).active = 1;
    return;
  }
  script::kStopSound(c, Barrier(self).sound);
  Barrier(self).sound = -1;
  Barrier(self).soundItem = 0;
  const uint32_t item = core::FindExpectedSample(c, "objects", kBarrierPack, kBarrierOff);
  const math::Vec3f p = WorldPosition(c, self);
  audio::kPlaySoundAtAt6C759(c, item, p.x, p.y, p.z, 1.0f);
  Barrier(self).active = 0;
}
GUEST_ROUTINE(0xFCD3A, ForceBarrier::SetActive, Thiscall);

// Needs an active barrier and a non-null object whose mask has the 0x100000 bit. The null test
// comes before the mask is read, and the unnamed word is ignored.
void ForceBarrier::Touch(X86Context& c, uint32_t self, uint32_t, uint32_t object) {
  if (Barrier(self).active == 0 || object == 0) return;
  if ((uint32_t(core::kGetStateMask(c, object)) & kBarrierTouchable) == 0) return;
  // The same constant is passed for both damage amounts, so the hit has no range.
  mainloop::kApplyDamage(c, object, self, kBarrierDamage(), kBarrierDamage(), 128, 0, 0, 0, 0);
}
GUEST_ROUTINE(0xFCDA8, ForceBarrier::Touch, Thiscall);

void ForceBarrier::Draw(X86Context& c, uint32_t self) {
  if (Barrier(self).active == 0) return;
  // Nothing is drawn unless the low mask half has bit 0x10.
  if ((uint32_t(core::kGetStateMask(c, self)) & 0x10) == 0) return;
  guest::StackFrame frame(c);
  const uint32_t node = frame.Alloc(12), d = frame.Alloc(12), side = frame.Alloc(12);
  const double k = kBarrierLineOffset(), hz = kBarrierLineHeight();
  // Four nodes with 25 lines each: 100 upright lines.
  for (int32_t n = 3; n <= 6; ++n) {
    core::kGetNodePoint(c, node, self, n);
    const math::Vec3f at = memory::Ref<math::Vec3f>(node);
    for (int i = 0; i < 25; ++i) {
      kRandomDirection(c, d);
      // Flattened before normalising, so the starting points lie at distance k from the node and
      // at its height: (0, 3, 4) becomes (0, 3, 0) and then (0, 1, 0).
      memory::StoreF32(d + 8, 0.0f);
      math::kVec3fNormalize(c, d, d);
      const math::Vec3f u = memory::Ref<math::Vec3f>(d);
      const math::Vec3f p = BarrierOffset(c, at, {float(BarrierR(c, u.x * k)), float(BarrierR(c, u.y * k)),
                                                  float(BarrierR(c, u.z * k))});
      BarrierLine(c, p, {p.x, p.y, float(BarrierR(c, double(p.z) + hz))});
    }
  }
  const math::Vec3f n0 = BarrierNode(c, self, 0, node), n1 = BarrierNode(c, self, 1, node);
  components::kSideDirectionFromAngle16(c, self, side);
  const math::Vec3f s = memory::Ref<math::Vec3f>(side);
  // A draw is doubled and shifted by minus one, so the lines fall on both sides of the line
  // between nodes 0 and 1.
  BarrierBand(c, self, n0, n1, 2.0, kBarrierMinusOne(), s, d);
  const math::Vec3f n2 = BarrierNode(c, self, 2, node), n7 = BarrierNode(c, self, 7, node);
  // Here the draw is added to a fixed distance: with 0.25 and 0.5, a draw of 0.75 gives 0.6875
  // across.
  BarrierBand(c, self, n2, n7, kBarrierSpreadNear(), kBarrierSpreadFar(), s, d);
}
GUEST_ROUTINE(0xFC6E8, ForceBarrier::Draw, Thiscall);

}  // namespace world
