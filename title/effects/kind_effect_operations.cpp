/*
 * Emits the particles, sprites and bursts of the kind classes along their path and at their end,
 * and applies their hits. An operation loads the guest position and direction, derives points and
 * velocities through the steps helpers and random draws, and hands them to a spawner with the
 * address of an effect template. Small helpers at the top hold the shared shapes, such as the
 * three-phase Blast and the damage call. The ground-burst members also share a light inside the
 * kind object, which is refreshed at the start, moved by the steps and unlinked on impact. Draws
 * happen in statement order, so moving a line can change what later draws yield.
 */
#include "title/effects/kind_effect_operations.h"

#include "title/core/game_object.h"
#include "title/effects/ballistic_sprays.h"
#include "title/effects/effect_spawner_steps.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;
using steps::R;

// K(a): the title's float constant at image address a.
template <uint32_t A>
double KindK() {
  // Widening the float to double is exact, so callers can calculate in double and narrow where a
  // float is stored or passed.
  return guest::ImageConstant<float, A>()();
}

constexpr Entry<0x75087, Thiscall,
                void(uint32_t self, float x, float y, float z, float radius, float value, int32_t red, int32_t green,
                     int32_t blue, int32_t unused, uint32_t type)>
    kKopGridNodeRefresh;
constexpr Entry<0x33278, Cdecl,
                void(uint32_t owner, float a, int32_t b, float cc, int32_t d, int32_t e, int32_t f)>
    kKopAttachSegmentDamage;
// The scatter component's attach: the target, the value, and two further values that this
// caller leaves at 0.

constexpr uint32_t kGameObjectTypeRecord = 0x1DCEC4;
constexpr uint32_t kHeroTypeRecord = 0x1DD738;
// Counted from the hero pointer that the cast returns, whereas the stance word below is counted
// from the target itself.
constexpr uint32_t kHeroMarkedByte = 978;
constexpr uint32_t kTargetStanceWord = 1872;
// Addresses of words that hold a texture; Sprite loads the word at the time of the call.
constexpr uint32_t kTextureWordA = 0x2C2FD8;
constexpr uint32_t kTextureWordB = 0x2AFAC8;
constexpr uint32_t kDebrisName = 0x1C4F70;
constexpr int32_t kDebrisKind = 24;
// Stride of the player slot array, followed by the offsets of the hero and session pointers within
// one slot.
constexpr uint32_t kKopPlayerSlotBytes = 184;
constexpr uint32_t kKopPlayerSlotHero = 0x6C;
constexpr uint32_t kKopPlayerSlotSession = 0x70;
// Virtual table indices. Slots 4, 14 and 34 are called on game objects; 5 and 8 are called on the
// motion object that slot 34 returns.
constexpr uint32_t kKopSetRadiusSlot = 4;
constexpr uint32_t kKopSetScaleSlot = 14;
constexpr uint32_t kKopMotionSlot = 34;
constexpr uint32_t kKopMotionVelocitySlot = 5;
constexpr uint32_t kKopMotionLimitSlot = 8;

uint32_t KopOwner(uint32_t self) { return memory::Load32(self + offsetof(components::KindObject, owner)); }
// The variant is the value 1 exactly; other nonzero words count as the ordinary kind.
bool KopVariant(uint32_t self) { return memory::Load32(self + kKindVariantWord) == 1; }
float KopDamage(uint32_t self) {
  return memory::LoadF32(memory::Load32(self + offsetof(components::KindObject, properties)) + 8);
}
Vec3f KopNoVelocity() { return steps::LoadVec(steps::kNoVelocity); }

// The object supplies the table and is also passed as the first argument, so Sig must begin with a
// uint32_t for it and args must leave it out.
template <class Sig, class... A>
auto KopSlot(X86Context& c, uint32_t object, uint32_t slot, A... args) {
  return guest::CallAt<Thiscall, Sig>(c, core::VirtualSlot(object, slot), object, args...);
}

void Points(X86Context& c, const Vec3f& p, double size, int32_t count, int32_t steps, uint32_t def, const Vec3f& v) {
  components::kSpawnEffectPoints(c, p.x, p.y, p.z, float(size), count, steps, def, v.x, v.y, v.z);
}
void Scaled(X86Context& c, const Vec3f& p, double size, uint32_t def, const Vec3f& v) {
  kSpawnScaledEffect(c, p.x, p.y, p.z, float(size), def, v.x, v.y, v.z);
}
// The texture comes in as the address of its word, not as its value.
void Sprite(X86Context& c, const Vec3f& p, double bias, double size, int32_t red, int32_t green, int32_t blue,
            int32_t alpha, uint32_t textureWord, int32_t rotation, int32_t flags) {
  audio::kQueueSprite(c, p.x, p.y, p.z, float(bias), float(size), red, green, blue, alpha, memory::Load32(textureWord),
                  rotation, flags);
}
// The game clock times a factor, kept as an Angle16.
int32_t TickAngle(uint32_t factor) { return int32_t((uint32_t(state::GameTick) * factor) & 0xFFFF); }

// Remainders 0 to 24 pass, 25 out of 100. The draw is made whatever the outcome.
bool Chance25(X86Context& c) { return steps::Draw16(c) % 100 <= 24; }

// D^ * k: a normalised copy of the direction, scaled.
Vec3f Forward(X86Context& c, uint32_t direction, double k) {
  return steps::Scale(c, steps::NormalizedCopy(c, steps::LoadVec(direction)), k);
}
// A point offset from p by a fresh random vector times r; DirectionAt differs in the helper that
// supplies the vector. The callers also use it with a velocity as p, to scatter that velocity.
Vec3f SphereAt(X86Context& c, const Vec3f& p, double r) { return steps::AddScaled(c, p, steps::Sphere(c), r); }
Vec3f DirectionAt(X86Context& c, const Vec3f& p, double r) { return steps::AddScaled(c, p, steps::Direction(c), r); }
// Draws through DrawObjectSeedPointInSphere and not through steps::Sphere, so the two are not
// interchangeable without changing the sequence of draws.
Vec3f OBall(X86Context& c, double r) { return steps::Scale(c, DrawObjectSeedPointInSphere(c), r); }
Vec3f KopUpward(Vec3f v) {
  // Mirrors a falling vector instead of clamping it, so its length stays the same: (1, 2, -3)
  // becomes (1, 2, 3).
  if (v.z < 0.0f) v.z = -v.z;
  return v;
}

uint32_t HitShape(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amount, uint32_t stop,
                  uint32_t flags) {
  const float damage = KopDamage(self);
  // The same damage serves as both bounds. The target goes before the attacker here, the other way
  // round from the hit members' parameters.
  return mainloop::kApplyDamage(c, target, attacker, damage, damage, flags, 0, amount, stop, 0);
}

void TurnOwner(X86Context& c, uint32_t owner) {
  // Keeps the low 16 bits of the heading. The sum below is not wrapped, so 0xFFFF becomes 67035
  // when it is handed to slot 2.
  const int32_t heading = int32_t(KopSlot<uint32_t(uint32_t)>(c, owner, core::kSlotHeading) & 0xFFFF);
  KopSlot<void(uint32_t, int32_t)>(c, owner, 2, heading + 1500);
}
void SetOwnerMotionLimit(X86Context& c, uint32_t owner, double limit) {
  // The limit belongs to the motion object, which has to be fetched from the owner first.
  const uint32_t motion = KopSlot<uint32_t(uint32_t)>(c, owner, kKopMotionSlot);
  KopSlot<void(uint32_t, float)>(c, motion, kKopMotionLimitSlot, float(limit));
}

// The three phases of a blast: a shell thrown outward, rising puffs and smoke.
struct BlastLook {
  // Counts and sizes of one blast, filled by position in the callers, so the order of the fields
  // matters.
  int32_t shells;
  double shellRadius, shellSpeed;
  int32_t puffs;
  // A puff's distance factor is a random value times puffSpread plus puffBase; puffSpeed scales
  // its velocity separately.
  double puffSpread, puffBase, puffSpeed;
  int32_t smokes;
  double smokeSpread;
};
void Blast(X86Context& c, const Vec3f& p, const BlastLook& look) {
  for (int32_t i = 0; i < look.shells; ++i) {
    const Vec3f u = steps::Scale(c, steps::Ball(c), look.shellRadius);
    // The velocity reuses the offset's own direction, so a shell flies along the line from the
    // centre to its start. An offset of (0, 3, 4) gives (0, 0.6, 0.8) times shellSpeed.
    const Vec3f w = steps::Scale(c, steps::DividedByLength(c, u), look.shellSpeed);
    const Vec3f at = steps::Add(c, p, u);
    // The age is drawn after the position, so the shells of one blast do not start at the same
    // stage.
    const float preAge = float(R(c, double(steps::Draw16(c)) * KindK<0x1B83E4>()));
    steps::Emit(c, 0x4501F0, at, w, preAge);
  }
  for (int32_t i = 0; i < look.puffs; ++i) {
    // This draw comes before the one for the point. Swapping them would change both values.
    const double t = R(c, R(c, components::kObjectRandomFloat(c) * look.puffSpread) + look.puffBase);
    Vec3f at = steps::Add(c, p, OBall(c, t));
    // Moves just the height, by a second random amount plus a constant; x and y stay as drawn.
    at.z = float(R(c, double(at.z) + R(c, R(c, components::kObjectRandomFloat(c) * KindK<0x1B3E48>()) +
                                             KindK<0x1B7F50>())));
    // The start point may lie on either side of the centre, but the velocity never points down.
    steps::Emit(c, 0x2C1E48, at, KopUpward(OBall(c, look.puffSpeed)));
  }
  for (int32_t i = 0; i < look.smokes; ++i) {
    const Vec3f at = steps::Add(c, p, OBall(c, look.smokeSpread));
    // Smoke draws a new speed factor for each particle, where the puffs use the fixed puffSpeed.
    const double s = R(c, R(c, components::kObjectRandomFloat(c) * KindK<0x1B4A68>()) + KindK<0x1B4FF8>());
    steps::Emit(c, 0x450248, at, KopUpward(OBall(c, s)));
  }
}

}  // namespace

uint32_t KindRandomInUnitSphere(X86Context& c, uint32_t out) {
  // Writes the vector to the caller's guest address and returns that same address.
  memory::Ref<Vec3f>(out) = DrawObjectSeedPointInSphere(c);
  return out;
}
GUEST_ROUTINE(0xE7C95, KindRandomInUnitSphere, guest::Cdecl);

// ---- the effects along the path and at the end ----

void EffectPointsForwardTriple(X86Context& c, uint32_t, uint32_t position, uint32_t direction, uint32_t) {
  const Vec3f p = steps::LoadVec(position);
  const Vec3f v = Forward(c, direction, KindK<0x1B49F4>());
  for (int i = 0; i < 3; ++i) Points(c, p, KindK<0x1B49D8>(), 12, 26, 0x44FDD0, v);
}
GUEST_ROUTINE(0xE7EE3, EffectPointsForwardTriple, guest::Thiscall);

void EffectShellForward(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  const Vec3f p = steps::LoadVec(position);
  const Vec3f v = Forward(c, direction, KindK<0x1B4A68>());
  // The start point is drawn anew in each pass while the velocity is shared, so the three
  // particles move in parallel.
  for (int i = 0; i < 3; ++i) steps::Emit(c, 0x44FDD0, DirectionAt(c, p, KindK<0x1B4A0C>()), v);
}
GUEST_ROUTINE(0xE7F71, EffectShellForward, guest::Thiscall);

// Sprites back along the motion, shrinking; the first is always queued.
void EffectSpriteTrail(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  const Vec3f p = steps::LoadVec(position);
  const Vec3f v = Forward(c, direction, KindK<0x1B4A68>());
  float f = 0.0f;
  do {
    // Size and position both follow f: at f = 0.5 the sprite is half the full size and lies half
    // of v behind the point.
    const double size = R(c, KindK<0x1B8490>() * R(c, 1.0 - f));
    Sprite(c, steps::AddScaled(c, p, v, -double(f)), KindK<0x1B4A68>(), size, 0, 50, 100, 20, kTextureWordA, 0, 6);
    // f is narrowed to float after each step, and that rounded value decides when the loop ends.
    f = float(R(c, double(f) + KindK<0x1B4A24>()));
  } while (f < 1.0f);
}
GUEST_ROUTINE(0xE8057, EffectSpriteTrail, guest::Thiscall);

void EffectPointsStillTriple(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p = steps::LoadVec(position);
  for (int i = 0; i < 3; ++i) Points(c, p, KindK<0x1B49D8>(), 12, 26, 0x44FDD0, KopNoVelocity());
}
GUEST_ROUTINE(0xE816D, EffectPointsStillTriple, guest::Thiscall);

void EffectPointsForwardByVariant(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  const Vec3f p = steps::LoadVec(position);
  const Vec3f v = Forward(c, direction, KindK<0x1B4FD4>());
  // The variant changes the size, the count and the steps; template and velocity are the same in
  // both branches.
  if (KopVariant(self))
    Points(c, p, KindK<0x1B49D8>(), 12, 20, 0x44FE28, v);
  else
    Points(c, p, KindK<0x1B4DF0>(), 8, 14, 0x44FE28, v);
}
GUEST_ROUTINE(0xE81B0, EffectPointsForwardByVariant, guest::Thiscall);

void EffectShellOrLineByVariant(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  const Vec3f p = steps::LoadVec(position);
  if (KopVariant(self)) {
    // Variant 1 sets the owner's radius from the kind object's class float each time this effect
    // runs, and then returns without drawing the line.
    KopSlot<void(uint32_t, float)>(c, KopOwner(self), kKopSetRadiusSlot, memory::LoadF32(self + kKindClassFloat));
    for (int i = 0; i < 3; ++i) steps::Emit(c, 0x44FE28, DirectionAt(c, p, KindK<0x1B49FC>()), KopNoVelocity());
    return;
  }
  // Normalised, so e is a true distance along the path.
  const Vec3f n = steps::NormalizedCopy(c, steps::LoadVec(direction));
  float e = 0.0f;
  for (int i = 0; i < 10; ++i) {
    // e starts at 0, so the first of the ten points is the position itself.
    const Vec3f at = steps::AddScaled(c, p, n, e);
    steps::EmitStill(c, 0x44FE80, at);
    // Passes 5 to 9 add a second template at the same point, so the far half of the line has both.
    if (i > 4) steps::EmitStill(c, 0x44FED8, at);
    e = float(R(c, double(e) + KindK<0x1B4944>()));
  }
}
GUEST_ROUTINE(0xE824C, EffectShellOrLineByVariant, guest::Thiscall);

void EffectPointsStillByVariant(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  const Vec3f p = steps::LoadVec(position);
  if (KopVariant(self))
    Points(c, p, KindK<0x1B4FD0>(), 15, 30, 0x44FE28, KopNoVelocity());
  else
    Points(c, p, KindK<0x1B49D8>(), 12, 26, 0x44FE28, KopNoVelocity());
}
GUEST_ROUTINE(0xE83BD, EffectPointsStillByVariant, guest::Thiscall);

uint32_t HitDamageMarked(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amount,
                         uint32_t stop) {
  uint32_t flags = 0;
  // Bit 20 of the state mask is tested before the cast, so the cast is made for variant 1 and
  // marked states alone.
  if (KopVariant(self) && (uint32_t(core::kGetStateMask(c, target)) & 0x100000)) {
    const uint32_t hero = crt::kDynamicCast(c, target, 0, kGameObjectTypeRecord, kHeroTypeRecord, 0);
    // The cast gives 0 when the target is not of the hero type, and the flags then stay 0.
    if (hero && memory::Load8(hero + kHeroMarkedByte)) flags = 0x40000000;
  }
  return HitShape(c, self, attacker, target, amount, stop, flags);
}
GUEST_ROUTINE(0xE840A, HitDamageMarked, guest::Thiscall);

void EffectPointsForwardSingle(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  const Vec3f p = steps::LoadVec(position);
  Points(c, p, KindK<0x1B4FD8>(), 12, 20, 0x44FF30, Forward(c, direction, KindK<0x1B4FD4>()));
}
GUEST_ROUTINE(0xE8483, EffectPointsForwardSingle, guest::Thiscall);

void EffectRotatingSpray(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  const Vec3f p = steps::LoadVec(position);
  const Vec3f d = steps::LoadVec(direction);
  guest::StackFrame frame(c);
  // The matrix and both vectors lie on the guest stack because the math routines take guest
  // addresses.
  const uint32_t m = frame.Alloc(48);
  math::kSetFromDirection(c, m, p.x, p.y, p.z, d.x, d.y, d.z, 1.0f);
  // The angle moves on by 1000 per clock tick, so a full turn of 65536 takes about 66 ticks.
  const int32_t a = TickAngle(1000);
  auto local = frame.New<Vec3f>();
  // A unit circle in the local x-z plane. The matrix built from the direction then carries it into
  // the world, so the spray turns as the effect travels.
  local->x = float(math::kCosAngle16(c, a));
  local->y = 0.0f;
  local->z = float(math::kSinAngle16(c, a));
  auto w = frame.New<Vec3f>();
  math::kTransformVector(c, w.address, m, local.address);
  const Vec3f velocity = steps::Scale(c, *w, KindK<0x1B4FE8>());
  // The one velocity is used for both templates in both passes; just the start points are
  // scattered.
  for (int i = 0; i < 2; ++i) {
    steps::Emit(c, 0x44FF30, DirectionAt(c, p, KindK<0x1B49FC>()), velocity);
    steps::Emit(c, 0x44FF88, DirectionAt(c, p, KindK<0x1B4DF0>()), velocity);
  }
}
GUEST_ROUTINE(0xE8509, EffectRotatingSpray, guest::Thiscall);

void EffectSpinSpriteFast(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  Sprite(c, steps::LoadVec(position), KindK<0x1B49F4>(), KindK<0x1B58EC>(), 200, 20, 20, 14, kTextureWordB,
         TickAngle(1000), 7);
}
GUEST_ROUTINE(0xE86BE, EffectSpinSpriteFast, guest::Thiscall);

void EffectPointsStillSingle(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  Points(c, steps::LoadVec(position), KindK<0x1B4FD0>(), 15, 30, 0x44FF30, KopNoVelocity());
}
GUEST_ROUTINE(0xE870C, EffectPointsStillSingle, guest::Thiscall);

// ---- the ground-burst class ----

void GroundBurstStart(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, uint32_t) {
  Ptr<GroundBurstKind> k = self;
  const Vec3f p = steps::LoadVec(position);
  // Nonzero turns on the start sound here and also picks the second set of templates in
  // GroundBurstStep.
  if (k->soundAndPalette) {
    static constexpr uint32_t kStartSounds[3] = {0x1C4F48, 0x1C4F38, 0x1C4F28};
    // The remainder is 0, 1 or 2, which matches the three entries of the table.
    const uint32_t item = kStartSounds[steps::Draw16(c) % 3];
    audio::kPlaySoundByNameAt(c, 0x1C4F18, item, p.x, p.y, p.z, 1.0f);
  }
  const Vec3f v = Forward(c, direction, KindK<0x1B4DF0>());
  Points(c, p, KindK<0x1B4DF0>(), 12, 40, 0x44FFE0, v);
  Points(c, p, KindK<0x1B4DF0>(), 12, 40, 0x450038, v);
  // The light is part of the kind object and is passed by its guest address. GroundBurstStep moves
  // it later and GroundBurstImpact unlinks it.
  kKopGridNodeRefresh(c, self + offsetof(GroundBurstKind, light), p.x, p.y, p.z, float(KindK<0x1B4B3C>()), 1.0f,
                      176, 40, 20, 35, 0);
}
GUEST_ROUTINE(0xE8747, GroundBurstStart, guest::Thiscall);

void GroundBurstStep(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  Ptr<GroundBurstKind> k = self;
  const Vec3f p = steps::LoadVec(position);
  // The light follows the floor under the point, not the height of the effect itself.
  const double h = core::kFloorHeightAt(c, memory::Load32(0x2AFD54), p.x, p.y, p.z, float(KindK<0x1B7AD0>()));
  k->light.x = p.x;
  k->light.y = p.y;
  k->light.z = float(R(c, h + KindK<0x1B4FE8>()));
  // Called after the three coordinates are stored, so that the grid works with the new position.
  core::kCellGridMove(c, self + offsetof(GroundBurstKind, light));
  const Vec3f v = Forward(c, direction, KindK<0x1B4FD4>());
  // One test picks all three templates, so the two sets never mix.
  const bool second = k->soundAndPalette != 0;
  const uint32_t a = second ? 0x4500E8 : 0x44FFE0;
  const uint32_t b = second ? 0x450198 : 0x450090;
  const uint32_t cc = second ? 0x450140 : 0x450038;
  for (int pass = 0; pass < 3; ++pass) {
    double r = KindK<0x1B49FC>();
    // Remainders 0 to 4, 5 draws in 100, use the other radius.
    if (steps::Draw16(c) % 100 <= 4) r = KindK<0x1B4FD4>();
    Vec3f at = DirectionAt(c, p, r);
    // Computed before the point is shifted by v, since it depends on the offset from p. All three
    // emissions of the pass share it.
    const Vec3f w = steps::Scale(c, steps::Sub(c, p, at), KindK<0x1B4A04>());
    steps::Emit(c, a, at, w);
    // Puts the second particle v behind the first.
    at = steps::Sub(c, at, v);
    steps::Emit(c, b, at, w);
    // Has a scattered start point of its own but keeps the velocity of the pair above.
    steps::Emit(c, cc, DirectionAt(c, p, KindK<0x1B4788>()), w);
  }
}
GUEST_ROUTINE(0xE887D, GroundBurstStep, guest::Thiscall);

void GroundBurstImpact(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  // 44 shells, 11 puffs and 17 smokes. EffectBlastSmall runs the same phases with 20, 5 and 8.
  Blast(c, steps::LoadVec(position),
        {44, KindK<0x1C4F58>(), KindK<0x1BD078>(), 11, KindK<0x1B8494>(), KindK<0x1B7F50>(), KindK<0x1B8494>(), 17,
         R(c, KindK<0x1B4FD4>() * KindK<0x1B4788>())});
  // Takes the light out of the list it is linked into; the steps must not move it after this.
  core::kUnlinkListNode(c, self + offsetof(GroundBurstKind, light));
}
GUEST_ROUTINE(0xE8BA5, GroundBurstImpact, guest::Thiscall);

// ---- further members ----

void EffectSpinSpriteSlow(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  // At 250 per tick the sprite turns at a quarter of the fast one's rate, a full turn in about 262
  // ticks.
  Sprite(c, steps::LoadVec(position), KindK<0x1B49F4>(), KindK<0x1C4F5C>(), 176, 40, 20, 24, kTextureWordA,
         TickAngle(250), 7);
}
GUEST_ROUTINE(0xE8ED3, EffectSpinSpriteSlow, guest::Thiscall);

namespace {
// Two effects of one template at the same point, the first moving forward and the second, of
// another size, standing still.
void ScaledPair(X86Context& c, uint32_t position, uint32_t direction, uint32_t def) {
  const Vec3f p = steps::LoadVec(position);
  Scaled(c, p, KindK<0x1C0814>(), def, Forward(c, direction, KindK<0x1B4FD4>()));
  Scaled(c, p, KindK<0x1B3D70>(), def, KopNoVelocity());
}
}  // namespace

void EffectScaledPairA(X86Context& c, uint32_t, uint32_t position, uint32_t direction, uint32_t) {
  ScaledPair(c, position, direction, 0x4502F8);
}
GUEST_ROUTINE(0xE8F21, EffectScaledPairA, guest::Thiscall);

void EffectPuffsAndShot(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p = steps::LoadVec(position);
  for (int i = 0; i < 4; ++i) steps::EmitStill(c, 0x450350, SphereAt(c, p, KindK<0x1B4FD4>()));
  // The random vector is normalised before scaling, so the shot's direction varies while its speed
  // does not.
  const Vec3f v = steps::Scale(c, steps::NormalizedCopy(c, steps::Sphere(c)), KindK<0x1B58D8>());
  steps::Emit(c, 0x4503A8, p, v);
}
GUEST_ROUTINE(0xE8FCA, EffectPuffsAndShot, guest::Thiscall);

void EffectCrossedRings(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p = steps::LoadVec(position);
  for (int i = 0; i < 20; ++i) steps::Emit(c, 0x450400, p, steps::Scale(c, steps::Direction(c), KindK<0x1B4A68>()));
  const double k = KindK<0x1B4F3C>();
  // The angle runs from 0 to 64500 in steps of 1500, which makes 44 passes and 88 particles.
  for (int32_t a = 0; a <= 0xFFFD; a += 1500) {
    const double s = math::kSinAngle16(c, a);
    const double co = math::kCosAngle16(c, a);
    // One scattered start point serves both rings in a pass.
    const Vec3f at = SphereAt(c, p, KindK<0x1B4B34>());
    const float kc = float(R(c, k * co)), ks = float(R(c, k * s));
    // Velocities (cos, sin, sin) and (cos, -sin, sin) trace two circles in planes tilted opposite
    // ways. Where the sine is 1 they are (0, k, k) and (0, -k, k).
    steps::Emit(c, 0x450400, at, Vec3f{kc, ks, ks});
    steps::Emit(c, 0x450400, at, Vec3f{kc, float(R(c, k * -s)), ks});
  }
}
GUEST_ROUTINE(0xE90D7, EffectCrossedRings, guest::Thiscall);

uint32_t HitDamageSegment(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amount,
                          uint32_t stop) {
  // The segment is attached before the damage is applied. The flag in the next call is the one
  // HitDamageMarked sets for marked heroes.
  kKopAttachSegmentDamage(c, target, 0.0f, 60, 0.0f, 255, 100, 120);
  return HitShape(c, self, attacker, target, amount, stop, 0x40000000);
}
GUEST_ROUTINE(0xE926C, HitDamageSegment, guest::Thiscall);

void EffectScaledPairB(X86Context& c, uint32_t, uint32_t position, uint32_t direction, uint32_t) {
  ScaledPair(c, position, direction, 0x450458);
}
GUEST_ROUTINE(0xE92C4, EffectScaledPairB, guest::Thiscall);

void EffectPuffs(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p = steps::LoadVec(position);
  for (int i = 0; i < 4; ++i) steps::EmitStill(c, 0x4504B0, SphereAt(c, p, KindK<0x1B4FD4>()));
}
GUEST_ROUTINE(0xE936D, EffectPuffs, guest::Thiscall);

void EffectBurstDefault(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p = steps::LoadVec(position);
  kSpawnEffectBurst(c, p.x, p.y, p.z, float(KindK<0x1B5910>()), 0, 0, 0, 0);
}
GUEST_ROUTINE(0xE9418, EffectBurstDefault, guest::Thiscall);

uint32_t HitDamageFlagged(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amount,
                          uint32_t stop) {
  return HitShape(c, self, attacker, target, amount, stop, 0x04000000);
}
GUEST_ROUTINE(0xE9443, HitDamageFlagged, guest::Thiscall);

void EffectPointsForwardPair(X86Context& c, uint32_t, uint32_t position, uint32_t direction, uint32_t) {
  const Vec3f p = steps::LoadVec(position);
  const Vec3f n = steps::NormalizedCopy(c, steps::LoadVec(direction));
  // The unit vector is used as the velocity without scaling, and both templates share the point
  // and the velocity.
  Points(c, p, KindK<0x1B4944>(), 15, 50, 0x450560, n);
  Points(c, p, KindK<0x1B4944>(), 15, 50, 0x4505B8, n);
}
GUEST_ROUTINE(0xE9479, EffectPointsForwardPair, guest::Thiscall);

void EffectCloudBehind(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  const Vec3f behind = steps::Sub(c, steps::LoadVec(position), Forward(c, direction, KindK<0x1B4A68>()));
  for (int i = 0; i < 8; ++i) {
    const Vec3f at = DirectionAt(c, behind, KindK<0x1B4944>());
    steps::EmitStill(c, 0x450560, at);
    // The second template lands on the same point as the first, in 25 of 100 passes. The draw is
    // made in each pass.
    if (Chance25(c)) steps::EmitStill(c, 0x4505B8, at);
  }
}
GUEST_ROUTINE(0xE94FB, EffectCloudBehind, guest::Thiscall);

void EffectSpriteBehind(X86Context& c, uint32_t, uint32_t position, uint32_t direction) {
  const Vec3f behind = steps::Sub(c, steps::LoadVec(position), Forward(c, direction, KindK<0x1B4A68>()));
  Sprite(c, behind, KindK<0x1B4A68>(), KindK<0x1C4F60>(), 176, 100, 50, 24, kTextureWordB, TickAngle(250), 7);
}
GUEST_ROUTINE(0xE9607, EffectSpriteBehind, guest::Thiscall);

void EffectBlastSmall(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  Blast(c, steps::LoadVec(position),
        {20, KindK<0x1C4F68>(), KindK<0x1C4F64>(), 5, KindK<0x1BA71C>(), KindK<0x1B4FE8>(), KindK<0x1BA71C>(), 8,
         R(c, KindK<0x1B4FD4>() * KindK<0x1B5910>())});
}
GUEST_ROUTINE(0xE96BF, EffectBlastSmall, guest::Thiscall);

// Rising puffs, then a push for every player whose hero stands within reach (in x and y).
void EffectRisingPuffsPush(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p = steps::LoadVec(position);
  for (int i = 0; i < 5; ++i) {
    Vec3f at = steps::Add(c, p, steps::Sphere(c));
    Vec3f v = steps::Scale(c, steps::Sphere(c), KindK<0x1B4B2C>());
    // The constant is added to the random z after scaling, so x and y keep their spread and the
    // height gets a bias.
    v.z = float(R(c, double(v.z) + KindK<0x1B4A68>()));
    steps::Emit(c, 0x450610, at, v);
    at = SphereAt(c, p, KindK<0x1B4FE8>());
    v = steps::Scale(c, steps::Sphere(c), KindK<0x1B49F4>());
    v.z = float(R(c, double(v.z) + KindK<0x1B4FE8>()));
    steps::Emit(c, 0x450668, at, v);
  }
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  for (int32_t i = 0; i < state::PlayerCount; ++i) {
    // Slots lie 184 bytes apart, so player 2's slot starts at byte 368 of the array.
    const uint32_t slot = state::kPlayerSlots + kKopPlayerSlotBytes * uint32_t(i);
    if (!platform::kIsPlayerSlotAiDriven(c, i)) continue;
    const uint32_t hero = memory::Load32(slot + kKopPlayerSlotHero);
    // A slot without a hero has no position to ask for, so it is passed over before the virtual
    // call.
    if (!hero) continue;
    *d = steps::Sub(c, steps::LoadVec(KopSlot<uint32_t(uint32_t)>(c, hero, core::kSlotPosition)), p);
    // Compares squared values, so no root is needed and the constant is the reach squared: offsets
    // of 3 and 4 are compared as 25. A hero exactly at the reach is left out.
    if (!(KindK<0x1BEF34>() > R(c, R(c, double(d->x) * d->x) + R(c, double(d->y) * d->y)))) continue;
    const uint32_t session = memory::Load32(slot + kKopPlayerSlotSession);
    // Receives the guest address of d, the offset from the effect to the hero, including its z
    // although the test above ignores it.
    KopSlot<void(uint32_t, uint32_t, float)>(c, session, 12, d.address, float(KindK<0x1B49C0>()));
  }
}
GUEST_ROUTINE(0xE99DD, EffectRisingPuffsPush, guest::Thiscall);

// Shards of one template (chosen once), and now and then a few debris effect objects.
void EffectShardsWithDebris(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  const Vec3f p = steps::LoadVec(position);
  const Vec3f v = Forward(c, direction, KindK<0x1B4E0C>());
  const uint32_t choice = steps::Draw16(c) % 100;
  for (int i = 0; i < 10; ++i) {
    const Vec3f at = SphereAt(c, p, KindK<0x1B4B34>());
    // Scatters around v instead of a point, so the shards share a main direction with small
    // differences.
    const Vec3f velocity = SphereAt(c, v, KindK<0x1B4FD4>());
    // The choice is made once before the loop: a draw of 0 to 19 gives one template to the ten
    // shards, 20 to 99 the other.
    steps::Emit(c, choice < 20 ? 0x4506C0 : 0x450718, at, velocity);
  }
  // Remainders 0, 1 and 2 go on, 3 in 100.
  if (steps::Draw16(c) % 100 >= 3) return;
  // Yields 0 to 4, so there may be no debris even after the test above has passed.
  const int32_t n = int32_t(steps::Draw16(c) % 5);
  for (int32_t i = 0; i < n; ++i) {
    // The scattered vector is normalised and scaled, which gives the debris objects one speed in
    // slightly different directions.
    const Vec3f w = steps::Scale(c, steps::NormalizedCopy(c, SphereAt(c, v, KindK<0x1B4FD4>())), KindK<0x1B59A8>());
    const uint32_t block = core::kOperatorNew(c, 208);
    // The constructor is skipped when the allocation gives 0.
    if (block) components::kEffectObjectConstructAt(c, block, KopOwner(self), p.x, p.y, p.z, w.x, w.y, w.z, kDebrisKind, kDebrisName);
    // Drawn even when the allocation failed, so the random sequence does not depend on it.
    const uint32_t r = steps::Draw16(c);
    if (block)
      KopSlot<void(uint32_t, float)>(c, block, kKopSetScaleSlot,
                                     float(R(c, R(c, double(r) * KindK<0x1C4F6C>()) + KindK<0x1B49C0>())));
  }
}
GUEST_ROUTINE(0xE9BD5, EffectShardsWithDebris, guest::Thiscall);

void StartSetOwnerLimit(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t) {
  SetOwnerMotionLimit(c, KopOwner(self), KindK<0x1C4F90>());
}
GUEST_ROUTINE(0xE9E46, StartSetOwnerLimit, guest::Thiscall);

void EffectPuffsTurnOwner(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  const Vec3f behind = steps::Sub(c, steps::LoadVec(position), Forward(c, direction, KindK<0x1B4FD4>()));
  for (int i = 0; i < 4; ++i) steps::EmitStill(c, 0x450770, SphereAt(c, behind, KindK<0x1B49E0>()));
  // Turns the owner on every run, so repeated calls make it curve by 1500 at a time.
  TurnOwner(c, KopOwner(self));
}
GUEST_ROUTINE(0xE9E65, EffectPuffsTurnOwner, guest::Thiscall);

// A hero standing guard and facing the effect turns it away: no damage, and the effect stops.
uint32_t HitDamageOrDeflect(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amount,
                            uint32_t stop) {
  const uint32_t owner = KopOwner(self);
  // The tests run from left to right, so the stance is read only with state bit 20 set, and the
  // angle is asked for only in stance 15.
  if ((uint32_t(core::kGetStateMask(c, target)) & 0x100000) && memory::Load32(target + kTargetStanceWord) == 15 &&
      components::kFacingAngleToPoint(c, target, KopSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition)) < 60) {
    guest::StackFrame frame(c);
    auto d = frame.New<Vec3f>();
    const uint32_t motion = KopSlot<uint32_t(uint32_t)>(c, owner, kKopMotionSlot);
    KopSlot<uint32_t(uint32_t, uint32_t)>(c, motion, kKopMotionVelocitySlot, d.address);
    *d = steps::NormalizedCopy(c, *d);
    const double m = KindK<0x1B47FC>();
    d->x = float(R(c, double(d->x) * m));
    d->y = float(R(c, double(d->y) * m));
    // The height is scaled like x and y and then has a further constant subtracted, so the new
    // velocity is not just a multiple of the old one.
    d->z = float(R(c, R(c, double(d->z) * m) - KindK<0x1B4990>()));
    // Calls slot 4 of the kind object itself with the owner's position and the new velocity. d
    // must still be alive here, since its address is passed.
    KopSlot<void(uint32_t, uint32_t, uint32_t)>(c, self, 4, KopSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition),
                                                d.address);
    // The caller may pass 0 for stop, so it is tested first. The amount is not written on this
    // path.
    if (stop) memory::Store8(stop, 1);
    return 0;
  }
  const uint32_t render = KopSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
  // The word from render slot 3 is the argument of slot 1, whose answer becomes the value of the
  // scatter component.
  const uint32_t word = KopSlot<uint32_t(uint32_t, uint32_t)>(c, render, 3, 300u);
  const uint32_t value = KopSlot<uint32_t(uint32_t, uint32_t)>(c, render, 1, word);
  // Attached before the damage, and only on the path where the hit is not turned away.
  components::kAttachModelScatterComponent(c, target, value, 0.0f, 0.0f);
  return HitShape(c, self, attacker, target, amount, stop, 0);
}
GUEST_ROUTINE(0xE9F6A, HitDamageOrDeflect, guest::Thiscall);

void EffectShrinkTurnOwner(X86Context& c, uint32_t self, uint32_t position, uint32_t) {
  const uint32_t owner = KopOwner(self);
  // What is left of the scale after this step. The value below decides whether the owner still
  // acts.
  double t = R(c, KopSlot<double(uint32_t)>(c, owner, core::kSlotScale) - KindK<0x1B5958>());
  if (t > 0.0) {
    SetOwnerMotionLimit(c, owner, KindK<0x1B7B18>());
    const Vec3f p = steps::LoadVec(position);
    for (int i = 0; i < 2; ++i) steps::EmitStill(c, 0x450820, SphereAt(c, p, KindK<0x1B4FD4>()));
    TurnOwner(c, owner);
  } else {
    // The scale never goes below 0: with 0.1 left and a step of 0.25 it would be -0.15. The owner
    // gets no puffs, turn or motion limit in that case.
    t = 0.0;
  }
  // Runs on both paths, so the final 0 is written as well.
  KopSlot<void(uint32_t, float)>(c, owner, kKopSetScaleSlot, float(t));
}
GUEST_ROUTINE(0xEA08D, EffectShrinkTurnOwner, guest::Thiscall);

void EffectSpraySphere(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p = steps::LoadVec(position);
  for (int i = 0; i < 6; ++i) {
    const Vec3f at = SphereAt(c, p, KindK<0x1B4DF0>());
    steps::Emit(c, 0x450878, at, steps::Scale(c, steps::Sphere(c), KindK<0x1B49F4>()));
    // Placed at the centre itself, unlike the moving particle above, so six of them pile up on one
    // point.
    steps::EmitStill(c, 0x4508D0, p);
  }
  for (int i = 0; i < 20; ++i) {
    const Vec3f at = SphereAt(c, p, KindK<0x1B4DF0>());
    steps::Emit(c, 0x450980, at, steps::Scale(c, steps::Sphere(c), KindK<0x1B49F4>()));
  }
}
GUEST_ROUTINE(0xEA17B, EffectSpraySphere, guest::Thiscall);

void EffectRadialSpray(X86Context& c, uint32_t, uint32_t position, uint32_t) {
  const Vec3f p = steps::LoadVec(position);
  for (int i = 0; i < 50; ++i) {
    // Normalised before scaling, so the fifty particles leave the centre at one speed in random
    // directions.
    const Vec3f n = steps::Scale(c, steps::NormalizedCopy(c, steps::Sphere(c)), KindK<0x1B6168>());
    steps::Emit(c, 0x450928, p, n);
    // Shares the start and velocity of the particle above, so the two travel together.
    if (Chance25(c)) steps::Emit(c, 0x450980, p, n);
  }
}
GUEST_ROUTINE(0xEA30E, EffectRadialSpray, guest::Thiscall);

}  // namespace effects
