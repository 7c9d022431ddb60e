// SpriteRowsCompanion: construction, the sprite rows and the trail rows with their fade.

#include "title/world/sprite_rows_companion.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/listed_world_object.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Draws four stacked rows across an owner object, as sprites in Update and as trail pairs in
// UpdateTrailRows. Both find the row's two ends from the owner's position, its side direction and
// its half width, then step downwards. The owner's mode steers both: 2 draws nothing, and 1 drops
// calls at random while the trail update counts down and fades. Brightness is the shared state:
// UpdateTrailRows writes it and Update reads it.
constexpr uint32_t kRowsSpriteTexture = 0x2C2FD8;
constexpr int32_t kRowsCountdown = 90;
constexpr uint32_t kRowsOwnerHeightSlot = 7;

constexpr guest::Entry<0x131CB8, Cdecl, uint8_t(int32_t percent)> kRowsPercentChance;

constexpr guest::ImageConstant<float, 0x1B3D70> kRowsOne;
constexpr guest::ImageConstant<float, 0x1B4E60> kRowsSpriteAlpha;
constexpr guest::ImageConstant<float, 0x1B4A0C> kRowsStep;
constexpr guest::ImageConstant<float, 0x1B4A68> kRowsSpriteDepth;
constexpr guest::ImageConstant<float, 0x1B7F10> kRowsSpriteSize;
constexpr guest::ImageConstant<float, 0x1B4A20> kRowsSpriteSpacing;
constexpr guest::ImageConstant<float, 0x1B4A48> kRowsFade;
constexpr guest::ImageConstant<float, 0x1B671C> kRowsTrailReach;
constexpr guest::ImageConstant<float, 0x1B4A70> kRowsTrailAlpha;
constexpr guest::ImageConstant<float, 0x1B4FD4> kRowsTrailParam;

SpriteRowsCompanion& Rows(uint32_t self) { return memory::Ref<SpriteRowsCompanion>(self); }
ListedWorldObject& RowsOwner(uint32_t owner) { return memory::Ref<ListedWorldObject>(owner); }
// Asks the owner through its virtual slot 7 on each call, with no cached value. The result serves
// both as the lift of the first row and as the base of the row spacing.
double RowsOwnerSlot7(X86Context& c, uint32_t owner) {
  return WorldSlot<double(uint32_t)>(c, owner, kRowsOwnerHeightSlot);
}

// Row 0's pair or one of the others: created when it is not active, then moved.
void RowsTrail(X86Context& c, uint32_t handleAt, const math::Vec3f& a, const math::Vec3f& b, int32_t alpha) {
  // The handle is kept in guest memory at handleAt, so a replacement pair is remembered for the
  // next call. A new pair is moved right away as well, since alpha is passed only by the move.
  if (!components::kIsTrailPairActive(c, memory::Load32(handleAt)))
    memory::Store32(handleAt, components::kCreateTrailPair(c, a.x, a.y, a.z, b.x, b.y, b.z, 900, 32, kRowsTrailParam(), 1.0f,
                                                   0xFFFFFFF6));
  components::kMoveTrailPair(c, memory::Load32(handleAt), a.x, a.y, a.z, b.x, b.y, b.z, alpha, 900);
}

}  // namespace

// The owner must already be constructed, because its position, height and the word at +24 are read
// here. Zero handles make the trail rows start without a pair.
uint32_t SpriteRowsCompanion::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  SpriteRowsCompanion& r = Rows(self);
  r.owner = owner;
  r.vtable = kSpriteRowsCompanionVtable;
  r.rows[2] = r.rows[1] = r.rows[0] = 0;  // the float 0.0
  const math::Vec3f p = WorldPosition(c, owner);
  r.top = float(fpu::Round(c, double(p.z) + RowsOwner(owner).base.objectHeight));
  r.base = WorldPosition(c, owner).z;
  r.word28 = 0;
  r.word32 = 1;
  // Copied as raw bits, with no conversion.
  r.extent = memory::Load32(owner + 24);
  r.byte40 = 1;
  r.row0 = 0;
  r.countdown = kRowsCountdown;
  r.brightness = kRowsOne();
  core::kMarkUnculled(c, owner);
  return self;
}
GUEST_ROUTINE(0xF9D01, SpriteRowsCompanion::Construct, Thiscall);

void SpriteRowsCompanion::Update(X86Context& c, uint32_t self) {
  // R rounds after each arithmetic step, so merging or reordering steps can change the last bits
  // of a result.
  const auto R = [&](double v) { return fpu::Round(c, v); };
  const uint32_t o = Rows(self).owner;
  const int32_t m = RowsOwner(o).mode;
  if (m == 2) return;
  // The chance call is made in mode 1 only; a nonzero result skips this draw.
  if (m == 1 && kRowsPercentChance(c, 75) != 0) return;
  math::Vec3f p = WorldPosition(c, o), q = WorldPosition(c, o);
  const double w = RowsOwner(o).base.rectHalfSize[0];
  guest::StackFrame frame(c);
  const uint32_t sAt = frame.Alloc(12);
  components::kSideDirectionFromAngle16(c, o, sAt);
  const math::Vec3f s = LevelVec(sAt);
  // p moves out to one side by the half width and q to the other, which puts the owner's position
  // midway between them.
  p.x = float(R(p.x + R(s.x * w)));
  p.y = float(R(p.y + R(s.y * w)));
  components::kSideDirectionFromAngle16(c, o, sAt);
  const math::Vec3f s2 = LevelVec(sAt);
  q.x = float(R(q.x - R(s2.x * w)));
  q.y = float(R(q.y - R(s2.y * w)));
  p.z = float(R(R(p.z + R(s.z * w)) + RowsOwnerSlot7(c, o)));
  q.z = float(R(R(q.z - R(s2.z * w)) + RowsOwnerSlot7(c, o)));
  const int32_t alpha = WorldTruncate32(R(double(Rows(self).brightness) * kRowsSpriteAlpha()));
  const double step = R(RowsOwnerSlot7(c, o) * kRowsStep());
  const double dx = R(double(q.x) - p.x), dy = R(double(q.y) - p.y);
  for (int row = 0; row < 4; ++row) {
    // Taken afresh for each row, since p.z and q.z are rounded separately as they step down. dx
    // and dy do not change between rows.
    const double dz = R(double(q.z) - p.z);
    float t = 0.0f;
    do {
      audio::kQueueSprite(c, float(R(p.x + R(dx * t))), float(R(p.y + R(dy * t))), float(R(p.z + R(dz * t))),
                       kRowsSpriteDepth(), kRowsSpriteSize(), 150, 50, 200, alpha,
                       memory::Load32(kRowsSpriteTexture), 0, 6);
      // The first sprite sits at p, and drawing stops before t reaches 1. With a spacing of 0.25,
      // for example, a row has four sprites.
      t = float(R(double(t) + kRowsSpriteSpacing()));
    } while (t < 1.0f);
    p.z = float(R(p.z - step));
    q.z = float(R(q.z - step));
  }
}
GUEST_ROUTINE(0xF9D82, SpriteRowsCompanion::Update, Thiscall);

void SpriteRowsCompanion::UpdateTrailRows(X86Context& c, uint32_t self) {
  const auto R = [&](double v) { return fpu::Round(c, v); };
  SpriteRowsCompanion& r = Rows(self);
  const uint32_t o = r.owner;
  const int32_t m = RowsOwner(o).mode;
  if (m == 2) return;
  if (m == 1) {
    // From 90, ninety calls in mode 1 bring the count to 0 and the next one requests mode 2. m was
    // read earlier, so the current call carries on as mode 1.
    if (--r.countdown < 0) kSetObjectMode(c, o, 2);
    // Comes before the random skip, so the fade advances at the same pace on calls that draw
    // nothing.
    r.brightness = float(R(double(r.countdown) * kRowsFade()));
    if (kRowsPercentChance(c, 75) != 0) return;
  }
  const math::Vec3f p = WorldPosition(c, o), q = WorldPosition(c, o);
  const double reach = kRowsTrailReach();
  guest::StackFrame frame(c);
  const uint32_t sAt = frame.Alloc(12);
  const double w = RowsOwner(o).base.rectHalfSize[0];
  components::kSideDirectionFromAngle16(c, o, sAt);
  const math::Vec3f s = LevelVec(sAt);
  // As in Update, but the half width is also multiplied by reach.
  math::Vec3f a{float(R(p.x + R(R(s.x * w) * reach))), float(R(p.y + R(R(s.y * w) * reach))),
                float(R(p.z + R(R(s.z * w) * reach)))};
  const double w2 = RowsOwner(o).base.rectHalfSize[0];
  components::kSideDirectionFromAngle16(c, o, sAt);
  const math::Vec3f s2 = LevelVec(sAt);
  math::Vec3f b{float(R(q.x - R(R(s2.x * w2) * reach))), float(R(q.y - R(R(s2.y * w2) * reach))),
                float(R(q.z - R(R(s2.z * w2) * reach)))};
  a.z = float(R(a.z + RowsOwnerSlot7(c, o)));
  b.z = float(R(b.z + RowsOwnerSlot7(c, o)));
  const int32_t alpha = WorldTruncate32(R(double(r.brightness) * kRowsTrailAlpha()));
  RowsTrail(c, self + offsetof(SpriteRowsCompanion, row0), a, b, alpha);
  const double step = R(RowsOwnerSlot7(c, o) * kRowsStep());
  for (uint32_t i = 0; i < 3; ++i) {
    b.z = float(R(b.z - step));
    // Both ends of the three lower rows take the height of b, so these rows are level even when
    // the first one slants.
    a.z = b.z;
    // Each row has its own handle, four bytes apart, so a row whose pair has ended is recreated
    // without touching the others.
    RowsTrail(c, self + offsetof(SpriteRowsCompanion, rows) + 4 * i, a, b, alpha);
  }
}
GUEST_ROUTINE(0xFF3B3, SpriteRowsCompanion::UpdateTrailRows, Thiscall);

}  // namespace world
