// The effect routines and the effects by number.
#include "title/components/effect_routines.h"

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/components/effect_support.h"
#include "title/components/entries.h"
#include "title/components/segment_effects.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/core/missing_items.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Only the lowest bit is used, to let the ring of PuffAndEvenRing through on even ticks.
constexpr guest::Global<int32_t, 0x2AFD58> kEffectsGameTick;
constexpr Entry<0x453C2, Cdecl, void(float strength, int32_t flag)> kEffectsRumbleAllPlayers;

// Rounds one intermediate result as the context's x87 state asks. Each product and sum is rounded
// on its own, so merging or reordering the steps can change the last bits of a result.
double Rnd(const X86Context& c, double v) { return fpu::Round(c, v); }

// A 16-bit draw of the shared generator, as an unsigned number.
uint32_t Draw16(X86Context& c) { return math::kRandomNext(c) & 0xFFFF; }

// Returns a copy, so later writes to the guest vector do not move a burst that is under way.
Vec3f Load(uint32_t at) { return memory::Ref<Vec3f>(at); }

// p + v × k, one x87 step per product and sum.
Vec3f AddScaled(const X86Context& c, const Vec3f& p, const Vec3f& v, double k) {
  return {float(Rnd(c, double(p.x) + Rnd(c, double(v.x) * k))), float(Rnd(c, double(p.y) + Rnd(c, double(v.y) * k))),
          float(Rnd(c, double(p.z) + Rnd(c, double(v.z) * k)))};
}

// One of two sound names of the effects bank, even odds, at the position.
void PlayOneOfTwo(X86Context& c, uint32_t names, const Vec3f& at) {
  // The two names lie 16 bytes apart; remainders 0 to 49 take the first and 50 to 99 the second.
  const uint32_t name = Draw16(c) % 100 < 50 ? names : names + 16;
  const uint32_t item = core::FindExpectedSample(c, "components", kEffectsBankName, name);
  audio::kPlaySoundAtAt6C759(c, item, at.x, at.y, at.z, 1.0f);
}

// A cube vector flattened by `side` and lifted, emitted as a spark; one in ten also echoes.
void SparkWithEcho(X86Context& c, uint32_t spark, const Vec3f& at, double side, double lift) {
  // The draws come in a fixed order, vector first and echo chance second; changing it would shift
  // the results of all later draws from the generator.
  Vec3f v = DrawRandomVector<kRandomInUnitCubeAt>(c);
  v.x = float(Rnd(c, double(v.x) * side));
  v.y = float(Rnd(c, double(v.y) * side));
  // The lift is added after the scaling, so `side` does not affect it.
  v.z = float(Rnd(c, Rnd(c, double(v.z) * side) + lift));
  EmitParticle(c, spark, at, v);
  if (Draw16(c) % 10 == 0) {
    const double echo = kEchoFactor();
    // The echo starts from the finished velocity, lift included, and leaves from the same point:
    // with a factor of 0.5 it flies the same way at half the speed.
    v = {float(Rnd(c, double(v.x) * echo)), float(Rnd(c, double(v.y) * echo)), float(Rnd(c, double(v.z) * echo))};
    EmitParticle(c, kEchoTemplate, at, v);
  }
}

void PuffPoints(X86Context& c, uint32_t position, float size, float lift, uint32_t names) {
  const Vec3f p = Load(position);
  kSpawnEffectPoints(c, p.x, p.y, p.z, size, 20, 20, kPuffTemplate, 0.0f, 0.0f, lift);
  PlayOneOfTwo(c, names, p);
}

// The sparks of effects 2 to 4: ten passes of two emissions.
void EffectSparks(X86Context& c, uint32_t position, double speed) {
  // Each pass draws one vector and one upward push and emits the same particle twice, so the ten
  // passes give 20 particles in 10 directions.
  const Vec3f p = Load(position);
  for (int pass = 0; pass < 10; ++pass) {
    const Vec3f r = DrawRandomVector<kRandomInUnitSphereAt>(c);
    const uint32_t u = Draw16(c);
    const Vec3f v{float(Rnd(c, double(r.x) * speed)), float(Rnd(c, double(r.y) * speed)),
                  float(Rnd(c, Rnd(c, double(r.z) * speed) + Rnd(c, double(u) * kEffectSparkUpward())))};
    EmitParticle(c, kEffectSparkTemplate, p, v);
    EmitParticle(c, kEffectSparkTemplate, p, v);
  }
}

// The bound is inclusive: 7 lets the remainders 0 to 7 through, 8 in 100, and 0 still lets 1 in
// 100 through. One draw is used up whatever the answer.
bool Percent(X86Context& c, uint32_t atMost) { return Draw16(c) % 100 <= atMost; }

void PuffAndEvenRing(X86Context& c, uint32_t position) {
  SpawnPuffEffect(c, position, 0.0f);
  if ((kEffectsGameTick.Get() & 1) == 0) EmitRing(c, position, kEffectRingSpeed());
}

// A slot is free when its 32-bit word is zero; the comparison adds 1 for each such slot.
uint32_t FreeDelayedCallSlots(uint32_t manager) {
  uint32_t free = 0;
  for (uint32_t i = 0; i < kSlotEntryCapacity; ++i)
    free += memory::Load32(manager + offsetof(SegmentEffectManager, slotEntries) + 4 * i) == 0;
  return free;
}

// Hands the coordinates over by value, so the caller may change `at` for its next call.
void Later(X86Context& c, uint32_t manager, uint32_t routine, int32_t delay, float value, const Vec3f& at) {
  kAddSlotEntry(c, manager, routine, delay, value, at.x, at.y, at.z, 0);
}

// Rumble and two segment effects come at once; everything after that is queued on the manager as
// delayed calls, with `top` climbing as the calls are added.
void StrikeSequence(X86Context& c, uint32_t position) {
  kEffectsRumbleAllPlayers(c, kStrikeRumble(), 0);
  const Vec3f p = Load(position);
  // AddSegmentEffect takes guest addresses, so the upper end point has to live in guest memory,
  // not in a host variable.
  guest::StackFrame frame(c);
  auto top = frame.New<Vec3f>();
  *top = p;
  top->z = float(Rnd(c, double(p.z) + kStrikeH1()));
  AddSegmentEffect(c, position, top.address, 180);
  AddSegmentEffect(c, position, top.address, 120);
  const uint32_t manager = GetSegmentEffectManager(c);
  // Without a manager the rumble and the two AddSegmentEffect calls have already been made; only
  // the delayed part is skipped.
  if (!manager) return;
  // The 23 calls are 15 pairs, 1 + 3 puffs, 3 more pairs and 1 cue; a change to the sequence has
  // to change the constant too. Too few slots only cause a message, printed once, and the calls
  // below are still attempted.
  if (FreeDelayedCallSlots(manager) < uint32_t(kStrikeDelayedCalls)) {
    static bool logged = false;
    if (!logged) log::Print(log::kInfo, "effects: too few delayed-call slots for a strike; its later bursts are dropped");
    logged = true;
  }
  // Delays 0, 15, ... 210 make 15 calls, all at the first height.
  for (int32_t delay = 0; delay <= 210; delay += 15)
    Later(c, manager, kEmitRandomEffectPairAt, delay, kStrikeP1(), *top);
  top->z = float(Rnd(c, double(top->z) + kStrikeH2()));
  Later(c, manager, kSpawnPuffEffectSizedAt, 2, kStrikeP2(), *top);
  // Height builds up, since z starts from its previous value: the puffs lie H1 plus two, three and
  // four times H2 above p. The sideways shift is taken afresh from p each time and does not build
  // up.
  for (int32_t delay : {4, 9, 15}) {
    const uint32_t u1 = Draw16(c);
    top->x = float(Rnd(c, double(p.x) + Rnd(c, double(u1) * kStrikeW())));
    const uint32_t u2 = Draw16(c);
    top->y = float(Rnd(c, double(p.y) + Rnd(c, double(u2) * kStrikeW())));
    top->z = float(Rnd(c, double(top->z) + kStrikeH2()));
    Later(c, manager, kSpawnPuffEffectSizedAt, delay, kStrikeP2(), *top);
  }
  top->z = float(Rnd(c, double(top->z) + kStrikeH1()));
  // These pairs keep x and y of the last puff. Delay 12 is queued after delay 15, so the order of
  // adding is not the order of the delays.
  for (int32_t delay : {12, 17, 18}) Later(c, manager, kEmitRandomEffectPairAt, delay, kStrikeP3(), *top);
  // The cue sounds at the original position, not at the raised one; PlayCueSoundAt ignores the
  // value passed along.
  Later(c, manager, kPlayCueSoundAtAt, 25, kStrikeCueParam(), p);
}

}  // namespace

void EmitConeSpray(X86Context& c, uint32_t position, float size) {
  // Truncates toward zero and then keeps 16 bits, because the cone records consist of 16-bit
  // words.
  const int16_t h = int16_t(fpu::Truncate(Rnd(c, double(size) * kConeFactor1())));
  const int16_t f = int16_t(fpu::Truncate(Rnd(c, double(size) * kConeFactor2())));
  guest::StackFrame frame(c);
  const uint32_t cone1 = frame.Alloc(26), cone2 = frame.Alloc(26);
  // Word i lies at byte 2i of the 26-byte record. The two cones swap the products: h fills words 3
  // and 4 of the first and 8 to 10 of the second, f words 10 and 11 of the first and 3 and 4 of
  // the second.
  const int16_t first[13] = {0, 0, 0, h, h, 0, 0, 0, 0, 0, f, f, 0};
  const int16_t second[13] = {0, 0, 0, f, f, 0, 0, 0, h, h, h, 0, 0};
  for (uint32_t i = 0; i < 13; ++i) {
    memory::Store16(cone1 + 2 * i, uint16_t(first[i]));
    memory::Store16(cone2 + 2 * i, uint16_t(second[i]));
  }
  auto offset = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  const Vec3f p = Load(position);
  for (int pass = 0; pass < 25; ++pass) {
    // Both cones share one offset and one velocity, so each particle has to be emitted before the
    // next call overwrites them. The 25 passes give 50 particles.
    kRandomDirectionInCone(c, cone1, offset.address, velocity.address);
    EmitParticle(c, kConeSprayTemplateA, AddScaled(c, p, *offset, 1.0), *velocity);
    kRandomDirectionInCone(c, cone2, offset.address, velocity.address);
    EmitParticle(c, kConeSprayTemplateB, AddScaled(c, p, *offset, 1.0), *velocity);
  }
}
GUEST_ROUTINE(kEmitConeSprayAt, EmitConeSpray, guest::Cdecl);

// The float is unused but keeps the common (position, float) shape. Size, lift, reach and sound
// draw in that order.
void SpawnPuffEffect(X86Context& c, uint32_t position, float) {
  // Maps a draw to base + draw × factor: with a factor of 1/65536 and a base of 0.5, a draw of
  // 32768 gives a size of 1.0.
  const float size = float(Rnd(c, Rnd(c, double(Draw16(c)) * kPuffSizeFactor()) + kPuffSizeBase()));
  const float lift = float(Rnd(c, Rnd(c, double(Draw16(c)) * kPuffLiftFactor()) + kPuffLiftBase()));
  const Vec3f p = Load(position);
  const Vec3f point = AddScaled(c, p, DrawRandomVector<kRandomInUnitSphereAt>(c), kPuffReach());
  kSpawnEffectPoints(c, point.x, point.y, point.z, size, 10, 30, kPuffTemplate, 0.0f, 0.0f, lift);
  // The burst is moved by a random offset, but its sound stays at the given position.
  PlayOneOfTwo(c, kPuffSoundNames, p);
}
GUEST_ROUTINE(kSpawnPuffEffectAt, SpawnPuffEffect, guest::Cdecl);

void SpawnPuffEffectSized(X86Context& c, uint32_t position, float size) {
  PuffPoints(c, position, size, kPuffSizedLift(), kPuffSizedSoundNames);
}
GUEST_ROUTINE(kSpawnPuffEffectSizedAt, SpawnPuffEffectSized, guest::Cdecl);

void SpawnPuffEffectFixed(X86Context& c, uint32_t position, float) {
  PuffPoints(c, position, kPuffFixedSize(), kPuffSizedLift(), kPuffFixedSoundNames);
}
GUEST_ROUTINE(kSpawnPuffEffectFixedAt, SpawnPuffEffectFixed, guest::Cdecl);

void EmitRing(X86Context& c, uint32_t position, float speed) {
  const Vec3f p = Load(position);
  // Both ends are included, so 0 to 64000 in steps of 2000 makes 33 particles, all with the same
  // upward speed.
  for (int32_t angle = 0; angle <= 64000; angle += 2000) {
    const double cosine = math::kCosAngle16(c, angle), sine = math::kSinAngle16(c, angle);
    const Vec3f v{float(Rnd(c, double(speed) * cosine)), float(Rnd(c, double(speed) * sine)),
                  float(Rnd(c, double(speed) * kRingLift()))};
    EmitParticle(c, kRingTemplate, p, v);
  }
}
GUEST_ROUTINE(kEmitRingAt, EmitRing, guest::Cdecl);

void EmitScatter(X86Context& c, uint32_t position, int32_t count, float radius) {
  const float r = float(Rnd(c, double(radius) * kScatterSpread()));
  for (int32_t i = 0; i < count; ++i) {
    // Starts from the given position each time, so the points do not wander; only x and y are
    // spread, within ±r. A count of zero or less emits nothing.
    Vec3f point = Load(position);
    point.x = float(Rnd(c, double(point.x) + kRandomFloatInRange(c, -r, r)));
    point.y = float(Rnd(c, double(point.y) + kRandomFloatInRange(c, -r, r)));
    for (int k = 0; k < 2; ++k) SparkWithEcho(c, kScatterSparkTemplate, point, kScatterSide(), kScatterLift());
  }
}
GUEST_ROUTINE(kEmitScatterAt, EmitScatter, guest::Cdecl);

// The size counts twice, as the number of points and as the radius they are spread over. With a
// density of 4, a size of 1.5 gives 6 points; a product below 1 gives none.
void EmitRandomEffectPair(X86Context& c, uint32_t position, float size) {
  const int32_t n = fpu::Truncate(Rnd(c, double(size) * kPairDensity()));
  const Vec3f p = Load(position);
  for (int32_t i = 0; i < n; ++i) {
    const Vec3f point = AddScaled(c, p, DrawRandomVector<kRandomInUnitSphereAt>(c), size);
    for (int k = 0; k < 2; ++k) SparkWithEcho(c, kPairSparkTemplate, point, kPairSide(), kPairLift());
  }
}
GUEST_ROUTINE(kEmitRandomEffectPairAt, EmitRandomEffectPair, guest::Cdecl);

void EmitBlast(X86Context& c, uint32_t position, float scale) {
  const Vec3f p = Load(position);
  audio::kPlaySoundByNameAt(c, kEffectsBankName, kBlastSoundName, p.x, p.y, p.z, 1.0f);
  const double s = scale;
  guest::StackFrame frame(c);
  auto direction = frame.New<Vec3f>();
  for (int i = 0; i < 6; ++i) {
    Vec3f cube = DrawRandomVector<kRandomInUnitCubeAt>(c);
    const double reach = Rnd(c, s * kBlastA());
    cube = {float(Rnd(c, double(cube.x) * reach)), float(Rnd(c, double(cube.y) * reach)), float(Rnd(c, double(cube.z) * reach))};
    *direction = cube;
    // Normalizes a guest copy for the flight direction, while `cube` keeps its length as the
    // starting offset. Each spark thus flies straight away from the centre.
    math::kVec3Normalize(c, direction.address);
    const double speed = Rnd(c, s * kBlastB());
    const Vec3f v{float(Rnd(c, double(direction->x) * speed)), float(Rnd(c, double(direction->y) * speed)),
                  float(Rnd(c, double(direction->z) * speed))};
    const float param = float(Rnd(c, double(Draw16(c)) * kBlastC()));
    EmitParticle(c, kBlastSparkTemplate, AddScaled(c, p, cube, 1.0), v, param);
  }
  // The subtraction makes a negative factor raise the count: scale 1 with factor -4 gives 1 + 4 =
  // 5, and a product that truncates to 0 leaves 1.
  const int32_t debris = 1 - fpu::Truncate(Rnd(c, s * kBlastD()));
  for (int32_t i = 0; i < debris; ++i) {
    const double u = kObjectRandomFloat(c);
    const double r = Rnd(c, Rnd(c, Rnd(c, u * kBlastE()) + kBlastA()) * s);
    Vec3f point = AddScaled(c, p, DrawRandomVector<kSeedRandomInUnitSphereAt>(c), r);
    const double u2 = kObjectRandomFloat(c);
    // This extra height is not multiplied by the scale, unlike the radius r above.
    point.z = float(Rnd(c, double(point.z) + Rnd(c, Rnd(c, u2 * kBlastF()) + kBlastG())));
    const Vec3f sphere = DrawRandomVector<kSeedRandomInUnitSphereAt>(c);
    const double k = Rnd(c, s * kBlastE());
    Vec3f v{float(Rnd(c, double(sphere.x) * k)), float(Rnd(c, double(sphere.y) * k)), float(Rnd(c, double(sphere.z) * k))};
    // Mirrors downward velocities, so no debris starts out falling.
    if (v.z < 0.0f) v.z = -v.z;
    EmitParticle(c, kBlastDebrisTemplate, point, v);
  }
  const int32_t smoke = 2 - fpu::Truncate(Rnd(c, s * kBlastH()));
  for (int32_t i = 0; i < smoke; ++i) {
    const Vec3f point = AddScaled(c, p, DrawRandomVector<kSeedRandomInUnitSphereAt>(c), Rnd(c, double(kBlastI()) * s));
    const double u = kObjectRandomFloat(c);
    const Vec3f sphere = DrawRandomVector<kSeedRandomInUnitSphereAt>(c);
    // Smoke speed does not depend on the scale; only the smoke's count and radius do.
    const double k = Rnd(c, Rnd(c, u * kBlastB()) + kBlastJ());
    Vec3f v{float(Rnd(c, double(sphere.x) * k)), float(Rnd(c, double(sphere.y) * k)), float(Rnd(c, double(sphere.z) * k))};
    if (v.z < 0.0f) v.z = -v.z;
    EmitParticle(c, kBlastSmokeTemplate, point, v);
  }
}
GUEST_ROUTINE(kEmitBlastAt, EmitBlast, guest::Cdecl);

void PlayCueSoundAt(X86Context& c, uint32_t position, float) {
  const Vec3f p = Load(position);
  audio::kPlaySoundByNameAt(c, kEffectsBankName, kCueSoundName, p.x, p.y, p.z, 1.0f);
}
GUEST_ROUTINE(kPlayCueSoundAtAt, PlayCueSoundAt, guest::Cdecl);

// Numbers outside 1 to 5 do nothing. In 2 to 4 the sprays, chance tests and sparks draw in the
// order written, so moving a line changes the random results after it.
void SpawnEffectById(X86Context& c, uint32_t position, int32_t number) {
  switch (number) {
    case 1:
      EmitConeSpray(c, position, 1.0f);
      return;
    case 2:
      EmitConeSpray(c, position, kEffectSprayS2());
      if (Percent(c, 7)) EmitConeSpray(c, position, kEffectSprayX());
      EffectSparks(c, position, kEffectSparkS1());
      return;
    case 3:
      EmitConeSpray(c, position, kEffectSprayS3());
      if (Percent(c, 7)) EmitConeSpray(c, position, kEffectSprayX());
      if (Percent(c, 0)) PuffAndEvenRing(c, position);
      EffectSparks(c, position, kEffectSparkS1());
      return;
    case 4:
      EmitConeSpray(c, position, kEffectSprayS4());
      if (Percent(c, 7)) EmitConeSpray(c, position, kEffectSprayY());
      if (Percent(c, 3)) PuffAndEvenRing(c, position);
      EffectSparks(c, position, kEffectSparkS2());
      return;
    case 5:
      StrikeSequence(c, position);
      return;
    default:
      return;
  }
}
GUEST_ROUTINE(kSpawnEffectByIdAt, SpawnEffectById, guest::Cdecl);

}  // namespace components
