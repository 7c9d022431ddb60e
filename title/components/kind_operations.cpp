// The kind classes' start, draw and finish operations, the shock callback and the registry's
// clear operation.
#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/components/effect_routines.h"
#include "title/components/effect_support.h"
#include "title/components/entries.h"
#include "title/components/kind_classes.h"
#include "title/components/kind_support.h"
#include "title/components/positioned_objects.h"
#include "title/components/segment_effects.h"
#include "title/core/progress.h"
#include "title/math/matrix.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/stand_in_templates.h"
#include "title/core/missing_items.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Factors of the kind operations and their sound names: stand-ins for the image's data.
GUEST_STAND_IN_VALUE(float, kKindSegmentParamA, 14, 0xA1400, 1.0f);
GUEST_STAND_IN_VALUE(float, kKindSegmentParamB, 14, 0xA1404, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind18HalfWidth, 14, 0xA1408, 2.0f);
GUEST_STAND_IN_VALUE(float, kKind48OffsetScale, 14, 0xA140C, 0.5f);
GUEST_STAND_IN_VALUE(float, kKind48VelocityScale, 14, 0xA1410, 0.5f);
GUEST_STAND_IN_VALUE(float, kKind48SideOffset, 14, 0xA1414, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind14Spread, 14, 0xA1418, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind14SearchRadius, 14, 0xA141C, 10.0f);
GUEST_STAND_IN_VALUE(float, kKind14Lift, 14, 0xA1420, 0.5f);
GUEST_STAND_IN_VALUE(float, kKind14PushRadius, 14, 0xA1424, 3.0f);
GUEST_STAND_IN_VALUE(float, kKind14PushScale, 14, 0xA1428, 2.0f);
GUEST_STAND_IN_VALUE(float, kKind14PushStrength, 14, 0xA142C, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind23OffsetScale, 14, 0xA1430, 1.0f);
GUEST_STAND_IN_VALUE(float, kKind23Speed, 14, 0xA1434, 1.0f);
GUEST_STAND_IN_VALUE(uint32_t, kKind23SpawnValue, 14, 0xA1438, 0u);
GUEST_STAND_IN_VALUE(float, kPlainFinishSize, 14, 0xA143C, 1.0f);
GUEST_STAND_IN_VALUE(float, kShockGrowthA, 14, 0xA1440, 1.0f);
GUEST_STAND_IN_VALUE(float, kShockGrowthB, 14, 0xA1444, 1.0f);
GUEST_STAND_IN_VALUE(float, kShockSize, 14, 0xA1448, 1.0f);
GUEST_STAND_IN_VALUE(float, kShockPairSize, 14, 0xA144C, 1.0f);
GUEST_STAND_IN_VALUE(float, kStartScaleFactor, 14, 0xA1450, 1.5f);
GUEST_STAND_IN_VALUE(float, kStartSlowFactor, 14, 0xA1454, 0.5f);
GUEST_STAND_IN_VALUE(float, kStartSlowScale, 14, 0xA1458, 1.5f);
// An integer count of ticks, because the pulse takes the remainder of the game tick by it.
GUEST_STAND_IN_VALUE(int32_t, kPulsePeriod, 14, 0xA145C, 64);
GUEST_STAND_IN_VALUE(float, kPulseFullTurn, 14, 0xA1460, 65536.0f);
// With an amplitude of 0.5 around this base of 1.0 the pulsing sprite's size runs between 0.5 and
// 1.5.
GUEST_STAND_IN_VALUE(float, kPulseBase, 14, 0xA1464, 1.0f);
GUEST_STAND_IN_VALUE(float, kPulseAmplitude, 14, 0xA1468, 0.5f);
GUEST_STAND_IN_VALUE(float, kPulseSpin, 14, 0xA146C, 1.0f);
GUEST_STAND_IN_VALUE(float, kPulseDepth, 14, 0xA1470, 1.0f);
GUEST_STAND_IN_VALUE(float, kTimerStep, 14, 0xA1474, 1.0f);
GUEST_STAND_IN_VALUE(float, kTimerLimit, 14, 0xA1478, 100.0f);
GUEST_STAND_IN_VALUE(float, kNodeTrailScale, 14, 0xA147C, 1.0f);
GUEST_STAND_IN_VALUE(float, kNodeTrailLift, 14, 0xA1480, 0.0f);
GUEST_STAND_IN_VALUE(float, kNodeTrailSpeed, 14, 0xA1484, 1.0f);
GUEST_STAND_IN_VALUE(float, kNodeTrailSpread, 14, 0xA1488, 0.5f);
GUEST_STAND_IN_VALUE(float, kNodeTrailSpread2, 14, 0xA148C, 0.25f);
GUEST_STAND_IN_VALUE(float, kNodeTrailDrift, 14, 0xA1490, 0.1f);
GUEST_STAND_IN_VALUE(float, kPointBurstFactor, 14, 0xA1494, 0.1f);
GUEST_STAND_IN_VALUE(float, kPointBurstCap, 14, 0xA1498, 5.0f);
GUEST_STAND_IN_VALUE(float, kFinishBurstSize, 14, 0xA149C, 1.0f);
GUEST_STAND_IN_VALUE(float, kFlashScale, 14, 0xA14A0, 1.0f);
GUEST_STAND_IN_VALUE(float, kFlashValue, 14, 0xA14A4, 1.0f);
// Compared with a squared distance, so 100 means a reach of 10. A new reach has to be stored
// squared.
GUEST_STAND_IN_VALUE(float, kHeroBlastRadiusSquared, 14, 0xA14A8, 100.0f);
GUEST_STAND_IN_VALUE(float, kHeroBlastHeightOffset, 14, 0xA14AC, 0.0f);
GUEST_STAND_IN_VALUE(float, kHeroBlastHeight, 14, 0xA14B0, 5.0f);
GUEST_STAND_IN_TEMPLATES(kKind48Template, 14, 0xA1500, 1);
GUEST_STAND_IN_TEMPLATES(kKind14Template, 14, 0xA1560, 1);
GUEST_STAND_IN_TEMPLATES(kKind23Template, 14, 0xA15C0, 1);
// Three templates in a row, reached in steps of kDrawableDefBytes. The first two serve the
// particles of the group, the third the still particle at the node.
GUEST_STAND_IN_TEMPLATES(kNodeTrailTemplates, 14, 0xA1620, 3);
GUEST_STAND_IN_TEMPLATES(kPointBurstTemplates, 14, 0xA1740, 2);
GUEST_STAND_IN_TEMPLATES(kFinishTemplates, 14, 0xA1800, 3);
GUEST_STAND_IN_TEXT(kKindEndSoundPack, 14, 0xA1920, "KindEndSounds");
GUEST_STAND_IN_TEXT(kKindEndSoundPack2, 14, 0xA1940, "KindEndSounds2");
// The names lie 16 bytes apart and the finish operations reach them by byte offset: +0, +16 and
// +32. A change of order or width would make them ask for another name.
GUEST_STAND_IN_TEXTS(kKindEndSoundItems, 14, 0xA1960, 16, "EndSound", "FlashEnd", "TimedEnd");

constexpr guest::Global<int32_t, 0x2AFD58> kKindOpsGameTick;
constexpr uint32_t kLevelFloorWord = 0x2AFD54;
// The stride between player slots. The hero word of player 1 is therefore at 184 + 0x6C = 292
// bytes past kPlayerSlots.
constexpr uint32_t kPlayerSlotBytes = 184;
constexpr uint32_t kPlayerSlotHero = 0x6C;
constexpr uint32_t kPlayerSlotSession = 0x70;
constexpr uint32_t kSpriteThird = kThirdSpriteImage;

// Runs on a 200-byte block that the caller has just allocated. Both callers here skip it when the
// allocation gives 0.
constexpr Entry<0x402CD, Thiscall,
                uint32_t(uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3, float a4,
                         float a5, float a6, float a7, float a8, float a9, float a10, float a11, float a12,
                         float a13)>
    kKindOpsSpawnEffectAt;
// Takes y before x, as the usual atan2 does.
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kKindOpsAtan2Angle16;

// Rounds one intermediate result according to the state in the context. The operations below call
// it after each arithmetic step, so merging two steps into one call would drop a rounding and
// could change the last bits of a result.
double KRnd(const X86Context& c, double v) { return fpu::Round(c, v); }
// Returns a copy, so later writes to the guest vector do not reach the caller's value.
Vec3f KLoad(uint32_t at) { return memory::Ref<Vec3f>(at); }
Vec3f Scaled(const X86Context& c, const Vec3f& v, double k) {
  return {float(KRnd(c, double(v.x) * k)), float(KRnd(c, double(v.y) * k)), float(KRnd(c, double(v.z) * k))};
}
Vec3f Sum(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(KRnd(c, double(a.x) + b.x)), float(KRnd(c, double(a.y) + b.y)), float(KRnd(c, double(a.z) + b.z))};
}
Vec3f Difference(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(KRnd(c, double(a.x) - b.x)), float(KRnd(c, double(a.y) - b.y)), float(KRnd(c, double(a.z) - b.z))};
}

// A normalised copy of a vector, through the title's in-place normaliser.
Vec3f Normalised(X86Context& c, const Vec3f& v) {
  // The normaliser works on a guest address, so the vector needs a place on the guest stack; the
  // frame gives it back on return.
  guest::StackFrame frame(c);
  auto copy = frame.New<Vec3f>();
  *copy = v;
  math::kVec3Normalize(c, copy.address);
  return *copy;
}

// A blue segment of the kind effects between two points, with no target.
void KindSegment(X86Context& c, const Vec3f& a, const Vec3f& b, int32_t lifetime, int32_t width) {
  // The manager reads the end points through guest addresses, hence the two temporaries. The
  // pointer from GetSegmentEffectManager is passed on without a test here.
  guest::StackFrame frame(c);
  auto pa = frame.New<Vec3f>();
  auto pb = frame.New<Vec3f>();
  *pa = a;
  *pb = b;
  SegmentEffectManager::AddSegment(c, GetSegmentEffectManager(c), pa.address, pb.address, lifetime, width,
                                   kKindSegmentParamA(), kKindSegmentParamB(), 255, 100, 120, 0);
}

uint32_t Owner(uint32_t self) { return memory::Load32(self + offsetof(KindObject, owner)); }

// Pushes at most one hero aside during the life of the effect object. A slot must pass the
// AI-driven test, hold a hero without state 0x800000, lie within kKind14PushRadius in the
// horizontal plane, and have a session whose slot 14 answers nonzero. Height plays no part in the
// distance.
void PushHeroOnce(X86Context& c, uint32_t self, const Vec3f& p) {
  Ptr<KindObject14> k = self;
  // The pushed flag is part of the loop condition, so once player 0 has been pushed player 1 is
  // not looked at, and later draws leave at once.
  for (int32_t player = 0; player < 2 && !k->pushed; ++player) {
    const uint32_t slot = state::kPlayerSlots + kPlayerSlotBytes * uint32_t(player);
    if (!platform::kIsPlayerSlotAiDriven(c, player)) continue;
    const uint32_t hero = memory::Load32(slot + kPlayerSlotHero);
    if (!hero || KindHasState(c, hero, 0x800000)) continue;
    const Vec3f h = KindPositionOf(c, hero);
    guest::StackFrame frame(c);
    auto d = frame.New<math::Vec2f>();
    *d = {float(KRnd(c, double(h.x) - p.x)), float(KRnd(c, double(h.y) - p.y))};
    // The comparison is strict and negated: a hero at exactly the radius is skipped, and so is one
    // whose distance is not a number.
    if (!(core::kVec2fLength(c, d.address) < kKind14PushRadius())) continue;
    const uint32_t session = memory::Load32(slot + kPlayerSlotSession);
    if (!platform::kIsPlayerSlotAiDriven(c, player) ||
        !(guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, core::VirtualSlot(session, 14), session)))
      continue;
    // Set only after every test has passed, so an object that finds nobody in reach tries again on
    // its next draw.
    k->pushed = 1;
    // For an offset to the hero of (2, 1), whose length 2.24 is below 3, the push is (-1, 2, 0).
    // Its dot product with the offset is 0, so the hero moves sideways and not away.
    auto push = frame.New<Vec3f>();
    *push = {float(-d->y), d->x, 0.0f};  // across the line from the effect to the hero
    math::kVec3Normalize(c, push.address);
    // Remainders 0 to 4 out of 0 to 9 double the unit push, which is about half of the draws.
    if (KindDraw16(c) % 10 < 5) *push = Scaled(c, *push, kKind14PushScale());
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, float)>(c, core::VirtualSlot(session, 12), session,
                                                            push.address, kKind14PushStrength());
  }
}

}  // namespace

// Draws a short bar across the flight path for variant 1 only. The velocity is turned by close to
// a quarter turn about axis 1 and normalised, so the bar's length does not depend on the speed.
void KindObject18Draw(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity) {
  if (Ptr<KindObject18>(self)->variant != 1) return;
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(sizeof(math::Matrix43));
  math::kMatrix43SetIdentity(c, m);
  math::kRotateAboutAxis(c, m, 1, 0x3FFF);
  auto side = frame.New<Vec3f>();
  math::kTransformVector(c, side.address, m, velocity);
  math::kVec3Normalize(c, side.address);
  const Vec3f p = KLoad(position);
  const Vec3f offset = Scaled(c, *side, kKind18HalfWidth());
  // The end points lie one offset to either side of the position; with a half width of 2.0 the bar
  // is 4.0 long.
  KindSegment(c, Sum(c, p, offset), Difference(c, p, offset), 2, 150);
}

// Emits one particle at the tip of the object and, on odd ticks, a crossbar through the same tip.
// The tip lies the object's size ahead of its position along the direction of flight.
void KindObject48Draw(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity) {
  Ptr<KindObject48> k = self;
  const Vec3f d = Normalised(c, KLoad(velocity));
  const Vec3f f = Sum(c, KLoad(position), Scaled(c, d, double(k->size)));
  guest::StackFrame frame(c);
  auto front = frame.New<Vec3f>();
  auto direction = frame.New<Vec3f>();
  *front = f;
  *direction = d;
  const uint32_t group = self + offsetof(KindObject48, particles);
  // The transform goes into the particle group before the group begins. The particle emitted below
  // gets only its small random offset, without the world position, so it relies on this placement.
  kSetTransformFromDirection(c, group, front.address, direction.address);
  kParticleGroupRefBegin(c, group);
  const Vec3f offset = Scaled(c, DrawRandomVector<kRandomVector3At>(c), kKind48OffsetScale());
  const Vec3f drift = Scaled(c, DrawRandomVector<kRandomInUnitCubeAt>(c), kKind48VelocityScale());
  EmitParticle(c, kKind48Template, offset, drift);
  // Closes the group begun above. Particles emitted after this call would no longer belong to it.
  kEndParticleGroup(c, k->particles.group);
  // Swapping x and y with one sign changed gives a horizontal perpendicular: a direction of (1, 0,
  // 0) yields (0, 1, 0). For a steep direction x and y are small, so the crossbar shrinks with
  // them.
  const Vec3f across = Scaled(c, Vec3f{float(-d.y), d.x, 0.0f}, kKind48SideOffset());
  if (kKindOpsGameTick.Get() & 1) KindSegment(c, Sum(c, f, across), Difference(c, f, across), 6, 40);
}

// Scatters particles round the position, moves the object's entry in the cell grid along with it,
// and finally tries the one-time push of a hero. The velocity is not used.
void KindObject14Draw(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  const Vec3f p = KLoad(position);
  // No group is open here, so the world position is added to each offset by hand, unlike in
  // KindObject48Draw.
  for (int i = 0; i < 10; ++i) EmitParticleStill(c, kKind14Template, Sum(c, p, Scaled(c, DrawRandomVector<kRandomInUnitSphereAt>(c), kKind14Spread())));
  // The node's coordinates are all written before kCellGridMove, which is handed only the node and
  // has to find the new place in it. Its height follows the floor plus the lift, not the height of
  // the effect.
  Ptr<KindGridNode> node = self + offsetof(KindObject14, gridNode);
  node->x = p.x;
  node->y = p.y;
  const double floor =
      core::kFloorHeightAt(c, memory::Load32(kLevelFloorWord), p.x, p.y, p.z, kKind14SearchRadius());
  node->z = float(KRnd(c, floor + kKind14Lift()));
  core::kCellGridMove(c, node.address);
  // Both ends are the same point, so every third tick leaves a segment of no length at the
  // position.
  if (kKindOpsGameTick.Get() % 3 == 0) KindSegment(c, p, p, 20, 150);
  PushHeroOnce(c, self, p);
}

// Spawns the follow-up effect objects and a burst of 50 particles once; the done flag turns later
// calls into nothing.
void KindObject23Finish(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity) {
  Ptr<KindObjectDone> k = self;
  if (k->done) return;
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  *d = Normalised(c, KLoad(velocity));
  // The direction is normalised first, so the spawned objects get the heading of the impact
  // without its speed.
  kSpawnEffectObjects(c, GetKindRegistry(c), Owner(self), position, d.address, 24, kKind23SpawnValue());
  k->done = 1;
  const Vec3f p = KLoad(position);
  for (int i = 0; i < 50; ++i) {
    const Vec3f offset = Scaled(c, DrawRandomVector<kRandomInUnitSphereAt>(c), kKind23OffsetScale());
    // A second random vector, normalised, gives each particle the same speed in a direction
    // unrelated to its offset.
    const Vec3f v = Scaled(c, Normalised(c, DrawRandomVector<kRandomInUnitSphereAt>(c)), kKind23Speed());
    EmitParticle(c, kKind23Template, Sum(c, p, offset), v);
  }
}

// A finish that needs only the position. The three zeros stand where the other finish operations
// pass their particle templates.
void PlainKindFinish(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p = KLoad(position);
  kKindSpawnEffectBurst(c, p.x, p.y, p.z, kPlainFinishSize(), 0, 0, 0, 0.0f);
}
GUEST_ROUTINE(kPlainKindFinishAt, PlainKindFinish, guest::Thiscall);

// Builds the shock at a point out of several independent effects. An allocation that fails costs
// only its own effect, and the rest still appear. The float argument is not used.
void KindShockCallback(X86Context& c, uint32_t position, float) {
  const Vec3f p = KLoad(position);
  const double growth = KRnd(c, double(kShockGrowthA()) * kShockGrowthB());
  for (int32_t i = 0; i <= 3; ++i) {
    const uint32_t object = core::kOperatorNew(c, 200);
    if (!object) continue;
    // The value i * growth tells the four objects apart: with a growth of 1.0 they get 0, 1, 2 and
    // 3.
    kKindOpsSpawnEffectAt(c, object, p.x, p.y, p.z, kShockSize(), kShockSize(), kShockSize(), 0.0f, 0.0f, 0.0f,
                          0.0f, 1.0f, 1.0f, 1.0f, float(KRnd(c, double(i) * growth)), 0.0f, 0.0f, 0.0f);
  }
  SpawnPuffEffect(c, position, 1.0f);
  if (uint32_t manager = GetSegmentEffectManager(c)) {
    // Two entries with the same callback and size that differ only in the number 3 or 9. The
    // callback is passed by its guest address.
    kAddSlotEntry(c, manager, kEmitRandomEffectPairAt, 3, kShockPairSize(), p.x, p.y, p.z, 0);
    kAddSlotEntry(c, manager, kEmitRandomEffectPairAt, 9, kShockPairSize(), p.x, p.y, p.z, 0);
  }
  if (uint32_t object = core::kOperatorNew(c, sizeof(PositionedObject))) kPositionedObjectConstruct(c, object, position, 0);
}
GUEST_ROUTINE(kKindShockCallbackAt, KindShockCallback, guest::Cdecl);

// ---- operations that several classes may share ----

void KindStartScale(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t) {
  const uint32_t owner = Owner(self);
  KindSetScale(c, owner, float(KRnd(c, KindGetScale(c, owner) * kStartScaleFactor())));
}
GUEST_ROUTINE(kKindStartScaleAt, KindStartScale, guest::Thiscall);

void KindStartSlowAndScale(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t) {
  const uint32_t owner = Owner(self);
  // Slot 34 of the owner gives the motion object, whose slot 8 takes the slowing factor. The scale
  // has a factor of its own, so the two can be tuned apart.
  const uint32_t motion = KindCallSlot(c, owner, 34);
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, core::VirtualSlot(motion, 8), motion, kStartSlowFactor());
  KindSetScale(c, owner, float(KRnd(c, KindGetScale(c, owner) * kStartSlowScale())));
}
GUEST_ROUTINE(kKindStartSlowAndScaleAt, KindStartSlowAndScale, guest::Thiscall);

// Draws one sprite whose size follows a sine of the game tick. With a period of 64, tick 16 gives
// phase 16, a quarter of the period, and angle 16384; the sine is 1 and the size 1.0 + 0.5 = 1.5.
// The object itself is not read, so all objects sharing this operation pulse in step.
void KindDrawPulseSprite(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const int32_t tick = kKindOpsGameTick.Get();
  // A period of 0 in the title's data would divide by zero; it counts as 1.
  const int32_t period = kPulsePeriod() ? kPulsePeriod() : 1;
  const int32_t phase = runtime::RemainderSigned(c, tick, period);
  // The division is done in floating point; as an integer division it would give 0 for every
  // phase.
  const int32_t angle = fpu::Truncate(KRnd(c, KRnd(c, double(phase) / double(period)) * kPulseFullTurn()));
  const float size = float(KRnd(c, double(kPulseBase()) + KRnd(c, double(kPulseAmplitude()) * math::kSinAngle16(c, angle))));
  // The multiplication is unsigned so that a large tick wraps round instead of overflowing a
  // signed number. At 512 per tick the sprite turns through 65536 units in 128 ticks.
  const int32_t spin = fpu::Truncate(KRnd(c, double(int32_t(uint32_t(tick) * 512u)) * kPulseSpin()));
  const Vec3f p = KLoad(position);
  audio::kQueueSprite(c, p.x, p.y, p.z, kPulseDepth(), size, 40, 200, 40, 128, memory::Load32(kSpriteThird), spin, 7);
}
GUEST_ROUTINE(kKindDrawPulseSpriteAt, KindDrawPulseSprite, guest::Thiscall);

// Adds one step per draw and keeps the sum in the object, where KindFinishTimedSound compares it
// with kTimerLimit. The returned value is the sum before it is narrowed to float.
double KindDrawAdvanceTimer(const X86Context& c, uint32_t self, uint32_t, uint32_t) {
  Ptr<KindObject57> k = self;
  const double t = fpu::Round(c, double(k->timer) + kTimerStep());
  k->timer = float(t);
  return t;
}

// Leaves a trail at a node of the owner's model and turns the owner along its velocity. The node
// is fetched as an offset, scaled, lowered by the lift and added to the position; that point
// places the particle group.
void KindDrawNodeTrail(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity) {
  const uint32_t owner = Owner(self);
  guest::StackFrame frame(c);
  auto node = frame.New<Vec3f>();
  const uint32_t model = KindCallSlot(c, owner, core::kSlotAnimation);
  const uint32_t nodes = KindCallSlot(c, model, 7);
  // Writes the offset of node 1 into the frame's vector, so the scaling below must come after it.
  guest::CallAt<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t)>(c, core::VirtualSlot(nodes, 10), nodes, 1,
                                                                          node.address, 0);
  const double k = kNodeTrailScale();
  node->x = float(KRnd(c, double(node->x) * k));
  node->y = float(KRnd(c, double(node->y) * k));
  node->z = float(KRnd(c, KRnd(c, double(node->z) * k) - kNodeTrailLift()));
  const Vec3f v = KLoad(velocity);
  // The trail runs against the motion, hence the negated velocity.
  const Vec3f back = Normalised(c, Vec3f{-v.x, -v.y, -v.z});
  *node = Sum(c, KLoad(position), *node);
  auto up = frame.New<Vec3f>();
  *up = {0.0f, 1.0f, 0.0f};
  const uint32_t group = self + offsetof(KindObjectParticles, particles);
  kSetTransformFromDirection(c, group, node.address, up.address);
  const Vec3f direction = Scaled(c, back, kNodeTrailSpeed());
  kParticleGroupRefBegin(c, group);
  for (int i = 0; i < 20; ++i) {
    const Vec3f a = Scaled(c, DrawRandomVector<kRandomVector3At>(c), kNodeTrailSpread());
    // Subtracting the offset from the backward direction makes the particles draw together behind
    // the object. With a direction of (-1, 0, 0) and an offset of (0, 0.5, 0) the drift is (-0.1,
    // -0.05, 0).
    EmitParticle(c, kNodeTrailTemplates, a, Scaled(c, Difference(c, direction, a), kNodeTrailDrift()));
    const Vec3f b = Scaled(c, DrawRandomVector<kRandomVector3At>(c), kNodeTrailSpread2());
    EmitParticle(c, kNodeTrailTemplates + kDrawableDefBytes, b, Scaled(c, Difference(c, direction, b), kNodeTrailDrift()));
  }
  kEndParticleGroup(c, memory::Load32(group + offsetof(ParticleGroupRef, group)));
  // Emitted after the group has ended, and so given the full world position of the node instead of
  // an offset.
  EmitParticleStill(c, kNodeTrailTemplates + 2 * kDrawableDefBytes, *node);
  KindSetHeading(c, owner, kKindOpsAtan2Angle16(c, v.y, v.x));
}

// Spawns two point effects whose spread grows with the count stored at +20, then takes the object
// out of its list. With a factor of 0.1 and a cap of 5.0, a count of 30 spreads to 3.0 and a count
// of 80 stops at 5.0.
void KindFinishPointBursts(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  const int32_t count = int32_t(memory::Load32(self + 20));
  double spread = KRnd(c, double(count) * kPointBurstFactor());
  if (spread > kPointBurstCap()) spread = kPointBurstCap();
  const Vec3f p = KLoad(position);
  const Vec3f zero = KLoad(kSharedZeroVector);
  for (uint32_t t = 0; t < 2; ++t)
    kSpawnEffectPoints(c, p.x, p.y, p.z, float(spread), 15, 20, kPointBurstTemplates + t * kDrawableDefBytes,
                              zero.x, zero.y, zero.z);
  // The list node is embedded at +24, so it has to leave the list before the object's memory is
  // released.
  core::kUnlinkListNode(c, self + 24);
}

// Plays the end sound at the owner and stops the running one. The word at +20 is a sound here but
// a count in KindFinishPointBursts, so each operation fits only classes with its own layout.
void KindFinishEndSound(X86Context& c, uint32_t self, uint32_t, uint32_t) {
  KindPlaySound(c, kKindEndSoundPack, kKindEndSoundItems, Owner(self));
  script::kStopSound(c, int32_t(memory::Load32(self + 20)));
}

// Ends with a full burst, a flash object and the second end sound. The running sound's number is
// at +28 in the classes this serves.
void KindFinishFlashBurst(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  const Vec3f p = KLoad(position);
  kKindSpawnEffectBurst(c, p.x, p.y, p.z, kFinishBurstSize(), kFinishTemplates, kFinishTemplates + kDrawableDefBytes,
                        kFinishTemplates + 2 * kDrawableDefBytes, 0.0f);
  if (uint32_t object = core::kOperatorNew(c, 200)) {
    const float s = kFlashScale(), v = kFlashValue();
    kKindOpsSpawnEffectAt(c, object, p.x, p.y, p.z, s, s, s, v, 0.0f, 0.0f, 0.0f, 0.0f, v, v, 1.0f, v, 0.0f, 0.0f);
  }
  KindPlaySound(c, kKindEndSoundPack, kKindEndSoundItems + 16, Owner(self));
  script::kStopSound(c, int32_t(memory::Load32(self + 28)));
}

// Leaves out the first of the three burst templates and plays its sound at the position, not at
// the owner.
void KindFinishTimedSound(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  const Vec3f p = KLoad(position);
  kKindSpawnEffectBurst(c, p.x, p.y, p.z, kFinishBurstSize(), 0, kFinishTemplates + kDrawableDefBytes,
                        kFinishTemplates + 2 * kDrawableDefBytes, 0.0f);
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "components", kKindEndSoundPack2, kKindEndSoundItems + 32), p.x,
                             p.y, p.z, 1.0f);
  Ptr<KindObject57> k = self;
  // A timer that has reached the limit leaves the sound alone. Counting from 0 by 1.0, that is the
  // case from the hundredth draw on.
  if (k->timer < kTimerLimit()) script::kStopSound(c, k->sound);
}

// Bursts at the position and damages each player's hero within an upright cylinder round it.
// Owner(self) is passed along with the damage, and both amounts are the same KindDamage value.
void KindFinishHeroBlast(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  const Vec3f p = KLoad(position);
  kKindSpawnEffectBurst(c, p.x, p.y, p.z, kFinishBurstSize(), 0, 0, 0, 0.0f);
  const float d = KindDamage(self);
  for (uint32_t player = 0; player < 2; ++player) {
    const uint32_t hero = memory::Load32(state::kPlayerSlots + kPlayerSlotBytes * player + kPlayerSlotHero);
    if (!hero) continue;
    const Vec3f h = KindPositionOf(c, hero);
    const double dx = KRnd(c, double(h.x) - p.x), dy = KRnd(c, double(h.y) - p.y), dz = KRnd(c, double(h.z) - p.z);
    // Both limits are inclusive: an offset of 6 and 8 gives 36 + 64 = 100 and still counts. The
    // height test bounds only how far the hero is above the point, not how far below.
    if (KRnd(c, KRnd(c, dx * dx) + KRnd(c, dy * dy)) <= kHeroBlastRadiusSquared() &&
        KRnd(c, dz - kHeroBlastHeightOffset()) <= kHeroBlastHeight())
      mainloop::kApplyDamage(c, hero, Owner(self), d, d, 0x10000000, 0, 0, 0, 0);
  }
}
GUEST_ROUTINE(kKindFinishHeroBlastAt, KindFinishHeroBlast, guest::Thiscall);

// The registry itself stays; the next kind object of each kind reads its row again.
void KindRegistryClear(X86Context& c) {
  const uint32_t registry = KindRegistryPointer.Get();
  if (!registry) return;
  for (uint32_t kind = 0; kind < kKindCount; ++kind) {
    core::kMemFreeUncounted(c, memory::Load32(registry + 4 * kind));
    // The zero is what makes CreateKindInstanceRecord read the row again; without it the next
    // object would copy from freed memory.
    memory::Store32(registry + 4 * kind, 0);
  }
}
GUEST_ROUTINE(kKindRegistryClearAt, KindRegistryClear, guest::Cdecl);

}  // namespace components
