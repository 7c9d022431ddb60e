// The damage box: its walls, the phases of its life, the damage pass and the drawing.

#include "title/world/damage_box.h"

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/world/world_calls.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using guest::Thiscall;

// Any nonzero return counts as a pass in EmitParticles.
constexpr Entry<0x131CB8, Cdecl, uint8_t(int32_t percent)> kBoxPercentChance;
constexpr Entry<0x10EBC7, Cdecl, uint8_t(float interval)> kBoxIsClockOnInterval;

// The values sit in guest memory at these addresses and are read when the call operator runs. The
// worked numbers below use what the tests plant there: a rate of 10, half width 5, half height 4,
// top 8.
constexpr guest::ImageConstant<float, 0x1B4948> kBoxFramesPerSecond;
constexpr guest::ImageConstant<float, 0x1B7AFC> kBoxHalfHeight;
constexpr guest::ImageConstant<float, 0x1B4A58> kBoxHalfWidth;
constexpr guest::ImageConstant<float, 0x1B3D70> kBoxOne;
constexpr guest::ImageConstant<float, 0x1B47FC> kBoxMinusOne;
constexpr guest::ImageConstant<float, 0x1B4A20> kBoxRowStep;
constexpr guest::ImageConstant<float, 0x1B4994> kBoxRiseLift;
// One threshold serves two phases: damage starts once the hold has passed this share and stops
// once the fade has passed it.
constexpr guest::ImageConstant<float, 0x1B4990> kBoxDamageFraction;
constexpr guest::ImageConstant<float, 0x1C5EDC> kBoxHoldLift;
constexpr guest::ImageConstant<float, 0x1B58D4> kBoxFadeShift;
constexpr guest::ImageConstant<float, 0x1B4A70> kBoxTop;
constexpr guest::ImageConstant<float, 0x1B4A0C> kBoxDamageInterval;  // also the sprite column's step
constexpr guest::ImageConstant<float, 0x1B49C8> kBoxDamage;
constexpr guest::ImageConstant<float, 0x1C5EE4> kBoxAlphaScale;
constexpr guest::ImageConstant<float, 0x1B4A6C> kBoxSpriteDepth;
constexpr guest::ImageConstant<float, 0x1C5EE0> kBoxSpriteSize;
constexpr guest::ImageConstant<float, 0x1B49BC> kBoxSpriteEnd;

constexpr uint32_t kBoxName = 0x1BAEC4;
constexpr guest::EntryAddress<0x9376B, guest::Thiscall, uint32_t(uint32_t self)> kBoxPointConstructor;
constexpr uint32_t kBoxWallTemplate = 0x4529C8;
constexpr uint32_t kBoxNoVelocity = 0x2AFA3C;
constexpr uint32_t kBoxSpriteWord = 0x2C2FD8;
constexpr uint32_t kBoxExcludeLow = 0x00800200, kBoxExcludeHigh = 0x00000034;
constexpr int32_t kBoxQueryCapacity = 32;
constexpr uint32_t kBoxHurtKind = 48;

DamageBox& Box(uint32_t self) { return memory::Ref<DamageBox>(self); }
DamageBoxWall& Wall(uint32_t w) { return memory::Ref<DamageBoxWall>(w); }

// The sign of the rate carries through: 1 second at 10 gives 10 frames, and at -10 gives -10,
// which the fade in Update relies on.
int32_t BoxFrames(const X86Context& c, double seconds, double a) { return WorldTruncate32(fpu::Round(c, seconds * a)); }

// Filters the objects in the box's square by state mask, attaches the sound component to those
// that remain, and hurts them only when the clock interval comes round.
void BoxDamagePass(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  const uint32_t found = frame.Alloc(4 * kBoxQueryCapacity);
  memory::Store32(mask, kBoxExcludeLow);
  memory::Store32(mask + 4, kBoxExcludeHigh);
  // The push and the pop must enclose the query, so that the exclusion applies to this search and
  // not to later ones.
  core::kPushQueryExcludeMask(c, mask);
  const double h = kBoxHalfWidth(), k = kBoxTop();
  const math::Vec3f lo = WorldPosition(c, self);
  const math::Vec3f hi = WorldPosition(c, self);
  // With the box at (10, 20, 30) the query runs from (5, 15, 30) to (15, 25, 38); the lower z is
  // the position itself.
  core::kQueryObjectsInBox(c, float(fpu::Round(c, lo.x - h)), float(fpu::Round(c, lo.y - h)), lo.z,
                        float(fpu::Round(c, hi.x + h)), float(fpu::Round(c, hi.y + h)), float(fpu::Round(c, hi.z + k)),
                        found, kBoxQueryCapacity);
  core::kPopQueryExcludeMask(c);
  for (int32_t i = 0; i < kBoxQueryCapacity; ++i) {
    const uint32_t o = memory::Load32(found + 4 * uint32_t(i));
    // A zero address ends the list early; a full buffer ends at the capacity instead.
    if (o == 0) break;
    const uint32_t low = uint32_t(core::kGetStateMask(c, o));
    // Bit 0x800000 rules an object out whatever else is set, so 0x900000 fails here although it
    // has the bit the next check wants, while 0x110000 passes both.
    if (low & 0x800000) continue;
    if ((low & 0x100000) == 0) continue;
    components::kAttachLoopSoundComponent(c, o, 60, 0);
    // The gate stands after the sound call, so a frame that deals no damage still attaches the
    // component.
    if (kBoxIsClockOnInterval(c, kBoxDamageInterval()))
      mainloop::kApplyDamage(c, o, self, kBoxDamage(), kBoxDamage(), kBoxHurtKind, 0, 0, 0, 0);
  }
}

}  // namespace

// Pushes the centre out from the point along the direction by halfWidth, then spreads the corners
// sideways and up and down from there. Point (10, 20, 34) with direction (1, 0, 0) gives centre
// (15, 20, 34) and, with side vector (0, -1, 0), corner 0 at (15, 15, 38).
uint32_t DamageBoxWall::Construct(X86Context& c, uint32_t self, uint32_t point, uint32_t direction, float halfWidth,
                                  float halfHeight) {
  crt::kVectorConstructorIterator(c, self + offsetof(DamageBoxWall, corners), 12, 4, kBoxPointConstructor);
  DamageBoxWall& w = Wall(self);
  w.centre = {0.0f, 0.0f, 0.0f};
  w.centre = memory::Ref<math::Vec3f>(point);
  w.halfWidth = halfWidth;
  w.halfHeight = halfHeight;
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  auto unit = frame.New<math::Vec3f>();
  auto offset = frame.New<math::Vec3f>();
  auto side = frame.New<math::Vec3f>();
  memory::Ref<math::Vec3f>(d.address) = memory::Ref<math::Vec3f>(direction);
  math::kVec3fNormalize(c, d.address, unit.address);
  // The unit vector is read back from d, not from unit, so this depends on the normalise call
  // writing to its first argument as well.
  const math::Vec3f n = memory::Ref<math::Vec3f>(d.address);
  const double hw = halfWidth;
  math::Vec3f& o = memory::Ref<math::Vec3f>(offset.address);
  o = {float(fpu::Round(c, n.x * hw)), float(fpu::Round(c, n.y * hw)), float(fpu::Round(c, n.z * hw))};
  DamageBoxWall& v = Wall(self);
  v.centre = {float(fpu::Round(c, double(v.centre.x) + o.x)), float(fpu::Round(c, double(v.centre.y) + o.y)),
              float(fpu::Round(c, double(v.centre.z) + o.z))};
  mainloop::kSideVector(c, side.address, offset.address);
  const math::Vec3f s = memory::Ref<math::Vec3f>(side.address);
  // The same half width sets both the distance from the point and the sideways reach, which is
  // what makes four such walls meet at their edges.
  const math::Vec3f sw = {float(fpu::Round(c, s.x * hw)), float(fpu::Round(c, s.y * hw)),
                          float(fpu::Round(c, s.z * hw))};
  const math::Vec3f m = v.centre;
  const double hh = halfHeight;
  for (int k = 0; k < 4; ++k) {
    // Bit 0 of k picks the side and bit 1 picks top or bottom. Draw and EmitParticles count on 0
    // and 1 being the top pair and 2 lying under 0.
    const double sign = (k & 1) ? -1.0 : 1.0;
    const double up = (k & 2) ? -hh : hh;
    math::Vec3f& corner = Wall(self).corners[k];
    corner = {float(fpu::Round(c, m.x + sign * sw.x)), float(fpu::Round(c, m.y + sign * sw.y)),
              float(fpu::Round(c, m.z + sign * sw.z))};
    corner.z = float(fpu::Round(c, corner.z + up));
  }
  Wall(self).active = 1;
  return self;
}
GUEST_ROUTINE(0xF79E3, DamageBoxWall::Construct, Thiscall);

// An active wall throws twenty particles at random places on its top edge. An inactive one goes
// down twenty rows from that edge, and each row gets a particle only if its chance passes.
void DamageBoxWall::EmitParticles(X86Context& c, uint32_t self) {
  const DamageBoxWall& w = Wall(self);
  const math::Vec3f c0 = w.corners[0], c1 = w.corners[1], c2 = w.corners[2];
  const math::Vec3f edge = {float(fpu::Round(c, double(c0.x) - c1.x)), float(fpu::Round(c, double(c0.y) - c1.y)),
                            float(fpu::Round(c, double(c0.z) - c1.z))};
  // The row spacing follows the wall's present height, since Draw moves the top corners before
  // calling here. A height of 8 and a row step of 0.125 give 1.
  const double step = fpu::Round(c, fpu::Round(c, double(c0.z) - c2.z) * kBoxRowStep());
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  math::Vec3f& p = memory::Ref<math::Vec3f>(point.address);
  if (Wall(self).active) {
    for (int i = 0; i < 20; ++i) {
      // One draw scales all three coordinates, which keeps the point on the edge: from y 15 with
      // an edge of -10, a draw of 0.25 gives 17.5.
      const float r = camera::kRandomFloat(c);
      p = {c0.x - edge.x * r, c0.y - edge.y * r, c0.z - edge.z * r};
      script::kEmit(c, kBoxWallTemplate, point.address, kBoxNoVelocity, 0.0f);
    }
    return;
  }
  for (int i = 0; i < 20; ++i) {
    // The chance comes before the random draw, so a skipped row uses up no random number.
    if (!kBoxPercentChance(c, 66)) continue;
    const float r = camera::kRandomFloat(c);
    p.x = c0.x - edge.x * r;
    p.y = c0.y - edge.y * r;
    p.z = float(fpu::Round(c, double(c0.z) - fpu::Round(c, double(i) * step)));
    script::kEmit(c, kBoxWallTemplate, point.address, kBoxNoVelocity, 0.0f);
  }
}
GUEST_ROUTINE(0xF7BB2, DamageBoxWall::EmitParticles, Thiscall);

uint32_t DamageBox::Construct(X86Context& c, uint32_t self, uint32_t position, float rise, float hold, float life,
                              float fade) {
  const math::Vec3f at = memory::Ref<math::Vec3f>(position);
  core::kGameObjectConstruct(c, self, kBoxName, at.x, at.y, at.z, 0);
  DamageBox& b = Box(self);
  b.frames = 0;
  b.wallLift = 0.0f;
  b.brightness = 0.0f;
  b.riseTime = rise;
  b.holdTime = hold;
  b.lifetime = life;
  // Stored after the base constructor, so this table is the one the finished object carries.
  memory::Store32(self, kDamageBoxVtable);
  b.damaging = 0;
  b.fadeTime = fade;
  // The lifetime is turned into frames once, here; rise, hold and fade stay in seconds and are
  // converted in each update.
  b.lifeFrames = BoxFrames(c, life, kBoxFramesPerSecond());
  core::kEnterListState10(c, self);
  const uint64_t mask = core::kGetStateMask(c, self);
  // The mask is 64 bits wide and set as two halves, so the high half is passed back unchanged.
  core::kSetStateMask(c, self, uint32_t(mask) | 0x200, uint32_t(mask >> 32));
  guest::StackFrame frame(c);
  auto p = frame.New<math::Vec3f>();
  auto direction = frame.New<math::Vec3f>();
  const math::Vec3f pos = memory::Ref<core::GameObject>(self).position;
  // The walls are centred half a height above the position, which puts their bottom edges at the
  // position's z: 30 + 4 - 4 = 30.
  memory::Ref<math::Vec3f>(p.address) = {pos.x, pos.y, float(fpu::Round(c, double(pos.z) + kBoxHalfHeight()))};
  const float one = kBoxOne(), minusOne = kBoxMinusOne();
  const math::Vec3f directions[4] = {{one, 0, 0}, {minusOne, 0, 0}, {0, one, 0}, {0, minusOne, 0}};
  for (int k = 0; k < 4; ++k) {
    const uint32_t w = core::kAllocWithTagA(c, kDamageBoxWallSize);
    // A failed allocation is not fatal: the slot is stored as 0, and Update, Draw and Destroy skip
    // it.
    if (w != 0) {
      memory::Ref<math::Vec3f>(direction.address) = directions[k];
      DamageBoxWall::Construct(c, w, p.address, direction.address, kBoxHalfWidth(), kBoxHalfHeight());
    }
    Box(self).walls[k] = w;
  }
  return self;
}
GUEST_ROUTINE(0xF7D01, DamageBox::Construct, Thiscall);

// Frees the walls the box owns before the base is destroyed, while the slots can still be read.
// The box's own memory is left to DeletingDestructor.
void DamageBox::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kDamageBoxVtable);
  for (int k = 0; k < 4; ++k)
    if (Box(self).walls[k] != 0) core::kMemFreeUncounted(c, Box(self).walls[k]);
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xF7F01, DamageBox::Destroy, Thiscall);

// Picks the phase from the frame number. With rise 1 s, hold 2 s, life 6 s and fade 1 s at rate
// 10, frames 0 to 9 rise, 10 to 29 hold, 30 to 49 match no branch and keep the last values, and 50
// to 60 fade.
void DamageBox::Update(X86Context& c, uint32_t self) {
  const int32_t frame = Box(self).frames;
  const double a = kBoxFramesPerSecond();
  const int32_t rise = BoxFrames(c, Box(self).riseTime, a);
  if (frame < rise) {
    // The branch is entered only with frame below rise, so the divisor is at least 1. Frame 5 of
    // 10 with a rise lift of 2 gives 1.
    Box(self).wallLift = float(fpu::Round(c, fpu::Round(c, double(frame) / rise) * kBoxRiseLift()));
  } else {
    // The two times are added before the conversion to frames, so their fractions count together:
    // 12.5 + 12.5 makes 25, not 24.
    const int32_t riseHold = WorldTruncate32(
        fpu::Round(c, fpu::Round(c, Box(self).riseTime * a) + fpu::Round(c, Box(self).holdTime * a)));
    if (frame < riseHold) {
      // The equality holds on one frame only, the first of the hold; with a rise of 0 that is
      // frame 0.
      if (frame == rise)
        for (uint32_t w : Box(self).walls)
          if (w != 0) Wall(w).active = 0;
      const double f = fpu::Round(c, double(frame - rise) / BoxFrames(c, Box(self).holdTime, a));
      // The comparison is strict: frame 20 gives f = 10 / 20 = 0.5 and leaves the flag alone,
      // frame 21 gives 0.55 and sets it.
      if (f > kBoxDamageFraction()) Box(self).damaging = 1;
      // Adding the rise lift makes the hold go on from where the rise ended: 0.5 * 3 + 2 = 3.5 at
      // frame 20.
      Box(self).wallLift = float(fpu::Round(c, fpu::Round(c, f * kBoxHoldLift()) + kBoxRiseLift()));
      Box(self).brightness = float(f);
    } else {
      const int32_t fade = BoxFrames(c, Box(self).fadeTime, a);
      if (frame >= Box(self).lifeFrames - fade) {
        // With a negative fade shift, subtracting the result adds the fade length back: at frame
        // 50, 50 - 60 + 10 = 0, so t starts at 0; frame 56 gives 0.6.
        const int32_t shift = BoxFrames(c, Box(self).fadeTime, kBoxFadeShift());
        // a float division: a fade of 0 frames gives an infinite t, no trap
        const double t = fpu::Round(c, double(frame - Box(self).lifeFrames - shift) / fade);
        if (t > kBoxDamageFraction()) Box(self).damaging = 0;
        const double k = kBoxTop();
        // The fade sinks from kBoxTop, not from the lift the hold left: t = 0.6 gives 8 - 4.8 =
        // 3.2.
        Box(self).wallLift = float(fpu::Round(c, k - fpu::Round(c, t * k)));
        Box(self).brightness = float(fpu::Round(c, 1.0 - t));
      }
    }
  }
  // Runs after the phase code, so a change of the flag takes effect in the same frame.
  if (Box(self).damaging) BoxDamagePass(c, self);
  Box(self).frames += 1;
  // Compared after the increment, so a life of 60 frames gets 61 updates, frames 0 to 60, before
  // the box retires.
  if (Box(self).lifeFrames < Box(self).frames) core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(0xF7F2A, DamageBox::Update, Thiscall);

void DamageBox::Draw(X86Context& c, uint32_t self) {
  for (uint32_t w : Box(self).walls) {
    if (w == 0) continue;
    // Only the top corners move; the bottom ones keep the z from construction. The lift is added
    // to the position, not to the old corner, so repeated draws do not pile up.
    Wall(w).corners[0].z = float(fpu::Round(c, double(WorldPosition(c, self).z) + Box(self).wallLift));
    Wall(w).corners[1].z = float(fpu::Round(c, double(WorldPosition(c, self).z) + Box(self).wallLift));
  }
  for (uint32_t w : Box(self).walls)
    if (w != 0) DamageBoxWall::EmitParticles(c, w);
  const uint32_t first = Box(self).walls[0];
  if (first == 0) return;  // the sprite column stands on the first wall
  const double height = fpu::Round(c, double(Wall(first).corners[0].z) - Wall(first).corners[2].z);
  // Brightness is still 0 during the rise, so the column is queued then with alpha 0.
  const int32_t alpha = WorldTruncate32(fpu::Round(c, double(kBoxAlphaScale()) * Box(self).brightness));
  double t = 0.0;
  // The end is exclusive and the body runs at least once: a step of 0.25 up to 1 gives four
  // sprites, at t = 0, 0.25, 0.5 and 0.75.
  do {
    const math::Vec3f p = WorldPosition(c, self);
    // The column stands at the box's centre; the first wall supplies just the heights, from the
    // top edge downwards.
    audio::kQueueSprite(c, p.x, p.y, float(fpu::Round(c, Wall(first).corners[0].z - fpu::Round(c, t * height))),
                    kBoxSpriteDepth(), kBoxSpriteSize(), 200, 100, 50, alpha, memory::Load32(kBoxSpriteWord), 0, 6);
    t = fpu::Round(c, t + kBoxDamageInterval());
  } while (t < kBoxSpriteEnd());
}
GUEST_ROUTINE(0xF81BB, DamageBox::Draw, Thiscall);

// Bit 0 of flags decides whether the memory is freed too. The returned address is then only a
// value and must not be read through.
uint32_t DamageBox::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xFE710, DamageBox::DeletingDestructor, Thiscall);

}  // namespace world
