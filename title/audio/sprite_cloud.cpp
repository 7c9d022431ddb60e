/*
 * Keeps a ring of short-lived sprites around a level object and queues them for drawing. Tick is
 * the one step of the simulation: it may add a sprite, may push a quarter of the records sideways,
 * then moves and ages the live ones and retires the expired. Construct runs Tick for about a
 * lifetime before the object is listed, and Update runs it while a player is near. Draw changes no
 * cloud state; it derives position, colour, size and angle from each sprite's age and the shared
 * tick counter.
 */
#include "title/audio/sprite_cloud.h"

#include "host/runtime/fpu.h"
#include "title/audio/samples.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kCloudStateBits = 0x04040200;
constexpr int32_t kCloudSpriteMode = 5;
constexpr int32_t kCloudTicksPerSecond = 60;

SpriteCloud& CloudAt(uint32_t self) { return memory::Ref<SpriteCloud>(self); }
uint16_t NextRecord(uint32_t i) { return uint16_t((i + 1) % kSpriteCloudRing); }

// The result is in age units, not seconds: a step of 10, 60 ticks and a lifetime of 4.0 give 2400,
// which a sprite reaches after 240 ticks. Ages are 16-bit, so the life has to stay below 32768.
double CloudLife(const X86Context& c, const SpriteCloud& k) {
  return fpu::Round(c, double(k.ageStep * kCloudTicksPerSecond) * double(k.lifetime));
}

double CloudFraction(X86Context& c, uint32_t self) {
  return fpu::Round(c, core::kNextRandomFloat(c, self) - double(kCloudRandomCentre()));
}

uint32_t CloudPosition(X86Context& c, uint32_t self) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(self, core::kSlotPosition), self);
}

void Birth(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  uint32_t v = frame.Alloc(12);
  core::kRandomPointInUnitSphere(c, self, v);
  SpriteCloud& k = CloudAt(self);
  // One record stays empty, because head equal to tail already means an empty ring. The random
  // point has been drawn by now, so a refused birth still advances the object's generator.
  if (NextRecord(k.tail) == k.head) return;
  CloudSprite& s = k.sprites[k.tail];
  s.age = 0;
  for (uint32_t axis = 0; axis < 2; ++axis) {
    double d = fpu::Round(c, double(memory::LoadF32(v + 4 * axis)) * double(k.spread));
    int16_t offset = int16_t(fpu::Truncate(fpu::Round(c, d * double(kCloudOffsetScale()))));
    (axis == 0 ? s.x : s.y) = offset;
  }
  s.driftX = int16_t(fpu::Truncate(fpu::Round(c, CloudFraction(c, self) * double(k.driftScale))));
  s.driftY = int16_t(fpu::Truncate(fpu::Round(c, CloudFraction(c, self) * double(k.driftScale))));
  k.tail = NextRecord(k.tail);
}

void Nudge(X86Context& c, uint32_t self) {
  SpriteCloud& k = CloudAt(self);
  int32_t angle = core::kNextRandom(c, self);
  int16_t ax = int16_t(fpu::Truncate(fpu::Round(c, math::kCosAngle16(c, angle) * double(k.nudgeStrength))));
  int16_t ay = int16_t(fpu::Truncate(fpu::Round(c, math::kSinAngle16(c, angle) * double(k.nudgeStrength))));
  uint32_t group = uint32_t(core::kNextRandom(c, self)) & 3;
  for (uint32_t i = k.head; i != k.tail; i = NextRecord(i)) {
    // Groups go by record number, not by age. As 100 is a multiple of 4, every fourth record stays
    // in one group across the wrap from 99 to 0.
    if ((i & 3) != group) continue;
    k.sprites[i].driftX = int16_t(k.sprites[i].driftX + ax);
    k.sprites[i].driftY = int16_t(k.sprites[i].driftY + ay);
  }
  // The jitter keeps nudges from falling on an even beat: with a period of 31, a draw of 0.8125
  // and a centre of 0.5, 9.6875 truncates to 9 and the next nudge is due 40 ticks on.
  int32_t jitter = fpu::Truncate(fpu::Round(c, CloudFraction(c, self) * double(k.nudgePeriod)));
  k.nextNudge = k.tickCounter + k.nudgePeriod + jitter;
}

void Tick(X86Context& c, uint32_t self) {
  SpriteCloud& k = CloudAt(self);
  // The interval is a divisor and must not be zero. With 12, a draw of 24 gives a birth and a draw
  // of 1 does not. The newborn is moved and aged by the loop below in this same tick.
  if ((uint32_t(core::kNextRandom(c, self)) & 0xFFFF) % uint32_t(int32_t(k.birthInterval)) == 0) Birth(c, self);
  if (k.nudgePeriod > 0 && k.tickCounter >= k.nextNudge) Nudge(c, self);
  double life = CloudLife(c, k);
  for (uint32_t i = k.head; i != k.tail; i = NextRecord(i)) {
    CloudSprite& s = k.sprites[i];
    s.x = int16_t(s.x + s.driftX);
    s.y = int16_t(s.y + s.driftY);
    s.age = int16_t(s.age + k.ageStep);
    // Births go in at the tail and all sprites age by the same step, so the oldest sit at the head
    // and expire first. Moving the head on is therefore enough to drop them, and the walk goes on
    // from i.
    if (double(s.age) >= life) k.head = NextRecord(k.head);
  }
  k.tickCounter += 1;
}

}  // namespace

uint32_t SpriteCloud::Construct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t, uint32_t) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, 0);
  SpriteCloud& k = CloudAt(self);
  k.base.vtable = kSpriteCloudVtable;
  // With both counters at zero the first pre-warm tick is already due a nudge, which then sets the
  // time of the next.
  k.nextNudge = 0;
  k.tickCounter = 0;
  k.sprite = SpriteCloudImage.Get();
  const int32_t start[4] = {10, 10, 10, 196}, end[4] = {10, 10, 10, 0};
  for (uint32_t i = 0; i < 4; ++i) {
    k.startColour[i] = start[i];
    k.endColour[i] = end[i];
  }
  k.startSize = 1230;
  k.endSize = 19260;
  k.ageStep = 10;
  k.driftScale = 2;
  k.nudgeStrength = 2;
  k.birthInterval = 12;
  k.spinRate = 133;
  k.lifetime = kCloudLifetime();
  k.spread = kCloudSpread();
  k.zOffset = kCloudZOffset();
  k.nudgePeriod = 31;
  // Pre-warm: the cloud starts as full as a lifetime of ticks makes it.
  int32_t n = fpu::Truncate(fpu::Round(c, double(k.lifetime) * double(kAudioFrameRate())));
  // The ring and the tunables above must be set before the first Tick, which reads them.
  k.head = k.tail = 0;
  for (int32_t i = 0; i < n; ++i) Tick(c, self);
  uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | kCloudStateBits, uint32_t(mask >> 32));
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(kConstructSpriteCloudAt, SpriteCloud::Construct, guest::Thiscall);

void SpriteCloud::Update(X86Context& c, uint32_t self) {
  uint32_t position = CloudPosition(c, self);
  // Away from players the tick counter stops too, so ages, spin and the next nudge resume where
  // they were.
  if (kIsNearAnyPlayer(c, position, kCloudRadius())) Tick(c, self);
}
GUEST_VIRTUAL(kSpriteCloudVtable, core::kSlotUpdate, SpriteCloud::Update, guest::Thiscall);

void SpriteCloud::Draw(X86Context& c, uint32_t self) {
  uint32_t position = CloudPosition(c, self);
  if (!kIsNearAnyPlayer(c, position, kCloudRadius())) return;
  SpriteCloud& k = CloudAt(self);
  if (k.head == k.tail) return;
  double life = CloudLife(c, k), unit = kCloudUnit();
  double px = memory::LoadF32(position), py = memory::LoadF32(position + 4), pz = memory::LoadF32(position + 8);
  for (uint32_t i = k.head; i != k.tail; i = NextRecord(i)) {
    const CloudSprite& s = k.sprites[i];
    double t = fpu::Round(c, double(s.age) / life);
    float x = float(fpu::Round(c, fpu::Round(c, double(s.x) * unit) + px));
    float y = float(fpu::Round(c, fpu::Round(c, double(s.y) * unit) + py));
    // Age also lifts the sprite: at a unit of 0.01, an age of 1200 adds 12 to the height.
    float z = float(fpu::Round(c, fpu::Round(c, fpu::Round(c, double(s.age) * unit) + pz) + double(k.zOffset)));
    int32_t colour[4];
    for (uint32_t j = 0; j < 4; ++j)
      colour[j] = fpu::Truncate(
          fpu::Round(c, double(k.startColour[j]) + fpu::Round(c, double(k.endColour[j] - k.startColour[j]) * t)));
    float size = float(fpu::Round(c, double(k.startSize) + fpu::Round(c, double(k.endSize - k.startSize) * t)));
    // The product is taken unsigned so that it wraps on overflow instead of being undefined; the
    // remainder keeps the angle within one turn of 65536.
    int32_t angle = int32_t(uint32_t(int32_t(k.spinRate)) * uint32_t(k.tickCounter)) % 65536;
    if (i & 1) angle = -angle;
    kQueueSprite(c, x, y, z, kCloudSpriteDepth(), size, colour[0], colour[1], colour[2], colour[3], k.sprite,
                      angle, kCloudSpriteMode);
  }
}
GUEST_VIRTUAL(kSpriteCloudVtable, core::kSlotDraw, SpriteCloud::Draw, guest::Thiscall);

}  // namespace audio
