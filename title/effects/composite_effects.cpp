/*
 * Runs one of a set of particle, sound and light recipes at a point. SpawnCompositeEffect filters
 * by view and kind, looks up the kind's body address in a guest table and builds a Composite,
 * whose Run maps that address to a recipe. Recipes are assembled from small helpers for random
 * draws, scattered centres and emission, and some read the kind again to vary their output. The
 * helpers advance shared generators, so reordering draws changes the effect, even where nothing is
 * emitted. Templates that recipes build on first use stay built for later calls.
 */
#include "title/effects/composite_effects.h"

#include <cmath>

#include "title/effects/kind_effects_second.h"
#include "title/effects/kind_fx_calls.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/effects/entries.h"
#include "title/core/missing_items.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using kindfx::K;
using kindfx::Vec3f;

// These two addresses are bound in ballistic_sprays.cpp to the unit-sphere samplers, one filling
// its argument in place and the other writing through a result pointer.
constexpr Entry<0x3EB36, Thiscall, void(uint32_t self)> kCompositeSphereInPlace;
constexpr Entry<0x3EBBC, Cdecl, uint32_t(uint32_t out)> kCompositeSphere;
constexpr Entry<0x3ECD7, Thiscall, uint32_t(uint32_t self, float x, float y, float z)> kCompositeGlowSprite;

// Image texts of the sparks' sound: the pack and the item-name format.
constexpr uint32_t kSparkSoundPack = 0x1B47DC, kSparkSoundFormat = 0x1B8468;
constexpr uint32_t kSparkSoundNameBytes = 64;

constexpr uint32_t kSparksFirstKind = 0x2C1298, kSparksOtherKinds = 0x2C12F0;
constexpr uint32_t kDiscByKind[3] = {0x2C1710, 0x2C1768, 0x2C17C0};  // kinds 13, 14, 15

// Arguments for a template's constructor: start and end values in four parts each, two sizes,
// gravity and three integers. Build passes them on in this order.
struct TemplateValues {
  int32_t start[4], end[4];
  float size0, size1, gravity;
  int32_t lifetime, kind, texture;
};

// Running one recipe at pos along dir.
struct Composite {
  // Held by reference, so a Composite must not outlive the call that made it.
  X86Context& c;
  int32_t kind;
  Vec3f pos, dir;

  // Formulas pass intermediate results through Rnd, and the nesting fixes where that happens.
  // Regrouping a sum or product can change its last bits.
  double Rnd(double v) const { return kindfx::Rnd(c, v); }
  float RndF(double v) const { return kindfx::RndF(c, v); }
  uint32_t Draw() { return kindfx::R16(c); }
  // Gives 0 to n - 1 from one draw; n must be positive, since zero would divide by zero.
  int32_t R(int32_t n) { return int32_t(Draw() % uint32_t(n)); }
  double F() { return Rnd(double(Draw()) * K<0x1B4954>()); }
  // The guest routine needs an address to write to, so the point is made in a temporary stack
  // frame and copied out.
  Vec3f S() {
    guest::StackFrame frame(c);
    auto v = frame.New<Vec3f>();
    kCompositeSphereInPlace(c, v.address);
    return *v;
  }
  Vec3f V() {
    guest::StackFrame frame(c);
    auto v = frame.New<Vec3f>();
    kCompositeSphere(c, v.address);
    return *v;
  }
  Vec3f Scale(const Vec3f& v, double k) const { return kindfx::Scale(c, v, k); }
  Vec3f Add(const Vec3f& a, const Vec3f& b) const { return kindfx::Add(c, a, b); }
  void Emit(uint32_t def, const Vec3f& p, const Vec3f& v) { kindfx::Emit(c, def, p, v); }
  void EmitStill(uint32_t def, const Vec3f& p) { kindfx::Emit(c, def, p, {0.0f, 0.0f, 0.0f}); }

  // (p - k) + R(n), x then y then z.
  float Jitter(float p, double k, int32_t n) { return RndF(Rnd(double(p) - k) + double(R(n))); }
  // Braced initialisers are evaluated from left to right, which keeps the draws in x, y, z order;
  // a plain function call would not promise that.
  Vec3f Centre(double k, int32_t n) { return {Jitter(pos.x, k, n), Jitter(pos.y, k, n), Jitter(pos.z, k, n)}; }
  Vec3f CentreFlat(double k, int32_t n, double kz, int32_t nz) {
    return {Jitter(pos.x, k, n), Jitter(pos.y, k, n), Jitter(pos.z, kz, nz)};
  }
  // With R(12) the random part runs from 0 to 11 on each axis, and the extra lift is added to z
  // after its jitter.
  Vec3f CentreRaised() {
    const double k = K<0x1B49E0>();
    const float x = Jitter(pos.x, k, 12), y = Jitter(pos.y, k, 12), z = Jitter(pos.z, k, 12);
    return {x, y, RndF(double(z) + K<0x1B4FEC>())};
  }
  // c + (R(n) - n / 2) per axis.
  Vec3f Around(const Vec3f& centre, int32_t n) {
    // For n = 24 the offset runs from -12 to 11, so the spread leans slightly to the negative
    // side.
    const int32_t half = n / 2;
    const float x = RndF(double(centre.x) + double(R(n) - half));
    const float y = RndF(double(centre.y) + double(R(n) - half));
    const float z = RndF(double(centre.z) + double(R(n) - half));
    return {x, y, z};
  }
  // The velocity is drawn before the position. One centre serves the whole cloud, and the spread
  // is applied afresh to each particle.
  void Cloud(const Vec3f& centre, int32_t count, double speed, int32_t spread, uint32_t def) {
    for (int32_t i = 0; i < count; ++i) {
      const Vec3f w = Scale(S(), speed);
      Emit(def, Around(centre, spread), w);
    }
  }
  // u with its horizontal part scaled and its height scaled and lifted.
  Vec3f Lifted(const Vec3f& u, double k, double lift) {
    return {RndF(u.x * k), RndF(u.y * k), RndF(Rnd(u.z * k) + lift)};
  }

  void ImpactCloud() {
    const Vec3f centre = CentreFlat(K<0x1B4994>(), 24, K<0x1B4FEC>(), 36);
    for (int32_t i = 0; i < 150; ++i) {
      const Vec3f w = Scale(S(), K<0x1B8460>());
      // The template chooser takes the position by address, so the point has to lie in guest
      // memory before the call.
      guest::StackFrame frame(c);
      auto p = frame.New<Vec3f>();
      *p = Around(centre, 12);
      // Chosen per particle from its own position, so one cloud can mix templates.
      const uint32_t def = components::kChooseImpactParticleTemplate(c, p.address);
      Emit(def, *p, w);
    }
  }
  // The particles all start at exactly the same centre, with no spread; the random velocity alone
  // separates them. Kind 6 uses a different speed.
  void CloudRaised() {
    const Vec3f centre = CentreRaised();
    const double speed = kind == 6 ? double(K<0x1B4E0C>()) : double(K<0x1B845C>());
    for (int32_t i = 0; i < 150; ++i) Emit(0x2C13A0, centre, Scale(S(), speed));
  }
  void CloudScattered() { Cloud(CentreRaised(), 150, K<0x1B4E0C>(), 24, 0x2C13F8); }
  void CloudLarge() { Cloud(CentreFlat(K<0x1B4994>(), 24, K<0x1B4FEC>(), 36), 300, K<0x1B8460>(), 24, 0x2C1500); }
  // The first cloud uses a centre jittered on all axes, the second its own freshly drawn raised
  // centre, so the two do not coincide.
  void TwoClouds(int32_t first, int32_t second, double secondSpeed, uint32_t defA, uint32_t defB) {
    Cloud(Centre(K<0x1B4FD4>(), 10), first, K<0x1B8444>(), 24, defA);
    Cloud(CentreRaised(), second, secondSpeed, 24, defB);
  }
  void TwoCloudsSmall() {
    TwoClouds(15, 20, K<0x1B4A6C>(), 0x2C1608, 0x2C1660);
    // Kind 11 shares this recipe with other kinds but adds five lifted particles.
    if (kind != 11) return;
    for (int32_t i = 0; i < 5; ++i) {
      const Vec3f p = Add(pos, Scale(V(), K<0x1B4FD4>()));
      Emit(0x2C16B8, p, Lifted(V(), K<0x1B5C4C>(), K<0x1B5C48>()));
    }
  }

  // Sparks thrown along a random upward direction, with one of four sounds.
  void Sparks() {
    const Vec3f centre = Centre(K<0x1B49E0>(), 12);
    Vec3f u;
    {
      guest::StackFrame frame(c);
      auto n = frame.New<Vec3f>();
      *n = S();
      // Normalised in place before lifting, so the shared direction does not depend on how close
      // the random point lay to the centre.
      math::kVec3Normalize(c, n.address);
      u = Lifted(*n, K<0x1B8480>(), K<0x1B8070>());
    }
    {
      // The low two bits give 0 to 3, so the item number runs from 1 to 4. This draw comes before
      // the particle loop and shifts what the sparks receive.
      const int32_t n = int32_t(kindfx::R16(c) & 3) + 1;
      guest::StackFrame frame(c);
      const uint32_t name = frame.Alloc(kSparkSoundNameBytes);
      crt::kSnprintf(c, name, kSparkSoundNameBytes, kSparkSoundFormat, n);
      // A name that fills the buffer may come back without a terminator, so the last byte is
      // forced to zero before the lookup reads it.
      memory::Store8(name + kSparkSoundNameBytes - 1, 0);
      kindfx::PlaySoundAt(c, core::FindExpectedSample(c, "effects", kSparkSoundPack, name), pos);
    }
    const uint32_t def = kind == 1 ? kSparksFirstKind : kSparksOtherKinds;
    for (int32_t i = 0; i < 300; ++i) {
      const Vec3f w = Scale(S(), K<0x1B8464>());
      // One fraction scales all three components of u, so a spark keeps the common direction and
      // varies in how far it is pushed along it.
      const double s = F();
      const Vec3f velocity = {RndF(double(w.x) + Rnd(s * u.x)), RndF(double(w.y) + Rnd(s * u.y)),
                              RndF(double(w.z) + Rnd(s * u.z))};
      const Vec3f q = S();
      Emit(def, Add(q, centre), velocity);
    }
  }

  // One particle at a random point of a disc-shaped volume.
  void Disc(uint32_t def) {
    const int32_t a = int32_t(Draw());
    // The radius is linear in the draw, so points lie denser near the middle of the disc than at
    // its rim.
    const double r = F();
    const double k = K<0x1B4FE8>();
    const float x = RndF(double(pos.x) + Rnd(k * Rnd(r * math::kCosAngle16(c, a))));
    const float y = RndF(double(pos.y) + Rnd(k * Rnd(r * math::kSinAngle16(c, a))));
    const float z = RndF(double(pos.z) + Rnd(Rnd(F() - K<0x1B4990>()) * k));
    // A zero template emits nothing, but the angle, radius and height have already been drawn, so
    // the generator moves on by the same amount.
    if (def) EmitStill(def, {x, y, z});
  }
  // The range test guards the table index: kind 13 reads entry 0, kind 15 entry 2, and other kinds
  // pass zero.
  void DiscByKind() { Disc(kind >= 13 && kind <= 15 ? kDiscByKind[kind - 13] : 0); }

  void Launch() {
    Vec3f u = Lifted(S(), K<0x1B5C4C>(), K<0x1B5C48>());
    Emit(0x2C1920, pos, u);
    // Drawn on each launch; about one in ten adds a second particle along the same direction at a
    // scaled speed.
    if (R(10) == 0) {
      u = Scale(u, K<0x1B4A0C>());
      Emit(0x2C1978, pos, u);
    }
  }
  void FountainPair() {
    Vec3f u = S();
    const double k = K<0x1B4FD4>();
    // The absolute value keeps the particle from starting downwards. Height is multiplied by k
    // twice and the horizontal parts once, so the two scale differently.
    Emit(0x2C1A80, pos, {RndF(u.x * k), RndF(u.y * k), RndF(Rnd(std::fabs(double(u.z)) * k) * k)});
    u = S();
    const double g = K<0x1B8440>();
    Emit(0x2C1AD8, pos, {RndF(u.x * g), RndF(u.y * g), RndF(Rnd(std::fabs(double(u.z)) * g) * K<0x1B843C>())});
  }
  // Position and velocity come from separate points of the sphere, so a puff need not move away
  // from the centre. Height is scaled a second time and then raised, in both.
  void RisingPuffs(uint32_t def) {
    const double a = K<0x1B8458>();
    for (int32_t i = 0; i < 3; ++i) {
      const Vec3f u = S();
      const Vec3f p = {RndF(double(pos.x) + Rnd(u.x * a)), RndF(double(pos.y) + Rnd(u.y * a)),
                       RndF(double(pos.z) + Rnd(Rnd(Rnd(u.z * a) * K<0x1B49DC>()) + K<0x1B8454>()))};
      const Vec3f w = S();
      const double k = K<0x1B8450>();
      const Vec3f v = {RndF(w.x * k), RndF(w.y * k), RndF(Rnd(Rnd(k * w.z) * K<0x1B844C>()) + K<0x1B8448>())};
      Emit(def, p, v);
    }
  }
  // V with its height made non-negative.
  Vec3f Upper() {
    Vec3f v = V();
    v.z = float(std::fabs(double(v.z)));
    return v;
  }
  void TwoPuffsUp() {
    for (int32_t i = 0; i < 5; ++i) {
      const Vec3f p = Add(pos, Scale(Upper(), K<0x1B7F50>()));
      const Vec3f b = Upper();
      Emit(0x2C19D0, p, Scale(b, K<0x1B4994>()));
    }
    for (int32_t i = 0; i < 5; ++i) {
      const Vec3f p = Add(pos, Scale(Upper(), K<0x1B49E0>()));
      // Uses the plain sampler, unlike the first loop; the height loses its sign in the emission
      // below instead.
      const Vec3f b = V();
      const double m = K<0x1B3E48>();
      Emit(0x2C1A28, p, {RndF(b.x * m), RndF(b.y * m), RndF(m * Rnd(K<0x1B4990>() * std::fabs(double(b.z))))});
    }
  }
  void Ball() {
    for (int32_t i = 0; i < 10; ++i) EmitStill(0x2C1B30, Add(pos, Scale(V(), K<0x1B4788>())));
  }
  void BallSpray() {
    // The first template's hundred particles are finished before the second's begin, so the two
    // take different stretches of the random sequence.
    for (uint32_t def : {0x2C1B88u, 0x2C1BE0u})
      for (int32_t i = 0; i < 100; ++i) {
        const Vec3f p = Add(pos, Scale(V(), K<0x1B4788>()));
        Emit(def, p, Scale(S(), K<0x1B4A68>()));
      }
  }
  void Shell(uint32_t def) {
    for (int32_t i = 0; i < 100; ++i) {
      // The same point gives both offset and velocity, so a particle flies straight out, faster
      // the further it starts from the centre.
      const Vec3f v = V();
      Emit(def, Add(pos, Scale(v, K<0x1B4FE8>())), Scale(v, K<0x1B58B0>()));
    }
  }

  // Three or four glow objects around the point, placed by the power seed generator.
  void GlowSprites() {
    guest::Global<uint32_t, kPowerSeedStateWord> seed;
    // A linear congruential step on unsigned 32-bit values, where wrapping is intended. The upper
    // 16 bits are returned, as the low bits of such a generator repeat with short periods.
    auto step = [&] {
      seed = seed * 1664525u + 1013904223u;
      return seed.Get() >> 16;
    };
    const int32_t n = (step() & 1) ? 4 : 3;  // bit 16 of the new state
    for (int32_t i = 0; i < n; ++i) {
      // Separate declarators are initialised in order, so x, y and z take successive states; a
      // single expression would not fix that order.
      const uint32_t s1 = step(), s2 = step(), s3 = step();
      const float x = RndF(Rnd(double(pos.x) - K<0x1B49E0>()) + double(s1 % 12));
      const float y = RndF(Rnd(double(pos.y) - K<0x1B49E0>()) + double(s2 % 12));
      // Adds 0 to 17 with nothing subtracted, so the objects never lie below the point.
      const float z = RndF(double(pos.z) + double(s3 % 18));
      // A failed allocation skips that object, but its three seed steps have been taken. The block
      // is not kept here after construction.
      if (const uint32_t block = core::kOperatorNew(c, 96)) kCompositeGlowSprite(c, block, x, y, z);
    }
  }
  void Flash() {
    kindfx::Sprite(c, pos, K<0x1B4798>(), K<0x1B8438>(), 146, 70, 201, 255, kindfx::kGlowSpriteWord, 0, 2);
    kindfx::LightFlash(c, pos, LightFlashValues(kFlashC));
  }

  // A lazily built template: its guard bit set, then the constructor with the values.
  void Build(uint32_t def, uint8_t bit, const TemplateValues& v) {
    // The bit is set before the constructor runs, and later calls return here, so the values of
    // the first call are the ones that stay.
    if (CompositeTemplateGuards & bit) return;
    CompositeTemplateGuards = uint8_t(CompositeTemplateGuards | bit);
    kDrawableDefConstruct(c, def, v.start[0], v.start[1], v.start[2], v.start[3], v.end[0], v.end[1], v.end[2],
                          v.end[3], v.size0, v.size1, v.gravity, v.lifetime, v.kind, v.texture, 0);
  }
  void BurstOwnTemplates() {
    // Bits 1, 2 and 4 belong to these templates and 8 to the cone spray. A new template needs a
    // free bit in the same byte, or it would be taken as already built.
    Build(kCompositeBurstSmoke, 1,
          {{0, 240, 0, 200}, {160, 160, 160, 170}, K<0x1B49D8>(), K<0x1B8424>(), K<0x1B8428>(), 2, 2, 2});
    Build(kCompositeBurstTrail, 2, {{0, 128, 0, 128}, {0, 16, 0, 32}, K<0x1B841C>(), K<0x1B8420>(), 0.0f, 1, 1, 6});
    Build(kCompositeBurstShell, 4, {{64, 64, 112, 257}, {16, 16, 64, 0}, K<0x1B8418>(), K<0x1B80A8>(), 0.0f, 1, 1, 2});
    kindfx::Burst(c, pos, K<0x1B4FD4>(), kCompositeBurstSmoke, kCompositeBurstTrail, kCompositeBurstShell, 0);
  }
  // Five pairs of the upward cone turned to dir; a zero dir keeps the cone's own frame (a NaN
  // component counts as not zero here).
  void ConeSpray() {
    Build(kCompositeConeSpray, 8,
          {{255, 200, 48, 176}, {-10, -10, -10, 0}, K<0x1B8410>(), K<0x1B8414>(), 0.0f, 2, 1, 1});
    guest::StackFrame frame(c);
    auto shape = frame.New<EmitterShape>();
    auto offset = frame.New<Vec3f>();
    auto velocity = frame.New<Vec3f>();
    // Shape, offset and velocity are reloaded on each round, so nothing that the cone routine or
    // the turn wrote carries over into the next pair.
    for (int32_t i = 0; i < 5; ++i) {
      *shape = kUpwardConeShape;
      *offset = {0.0f, 0.0f, 0.0f};
      *velocity = {0.0f, 0.0f, 0.0f};
      components::kRandomDirectionInCone(c, shape.address, offset.address, velocity.address);
      if (!(dir.x == 0.0f && dir.y == 0.0f && dir.z == 0.0f)) TurnToDirection(c, dir, offset.address, velocity.address);
      Emit(kCompositeConeSpray, Add(pos, *offset), *velocity);
    }
  }

  // Runs the recipe at `body`; false when the address names none of them.
  bool Run(uint32_t body) {
    // Selects by body address rather than kind, so several kinds can share a recipe through the
    // table.
    switch (body) {
      case kBodySparksLevel:
        // With a zero state word nothing is spawned, yet the result is still true; false would
        // make the caller run the address as a guest routine.
        if (memory::Load32(kCompositeLevelStateWord) != 0) Sparks();
        return true;
      case kBodySparks: Sparks(); return true;
      case kBodyImpactCloud: ImpactCloud(); return true;
      case kBodyCloudRaised: CloudRaised(); return true;
      case kBodyCloudScattered: CloudScattered(); return true;
      case kBodyGlowSprites: GlowSprites(); return true;
      case kBodyRisingPuffsA: RisingPuffs(0x2C1450); return true;
      case kBodyRisingPuffsB: RisingPuffs(0x2C14A8); return true;
      case kBodyCloudLarge: CloudLarge(); return true;
      case kBodyTwoClouds: TwoClouds(25, 80, K<0x1B4A68>(), 0x2C1558, 0x2C15B0); return true;
      case kBodyTwoCloudsSmall: TwoCloudsSmall(); return true;
      case kBodyDiscByKind: DiscByKind(); return true;
      case kBodyDiscA: Disc(0x2C1818); return true;
      case kBodyDiscB: Disc(0x2C1870); return true;
      case kBodySingle: EmitStill(0x2C18C8, pos); return true;
      case kBodyLaunch: Launch(); return true;
      case kBodyTwoPuffsUp: TwoPuffsUp(); return true;
      case kBodyFountainPair: FountainPair(); return true;
      case kBodyFlash: Flash(); return true;
      case kBodyBall: Ball(); return true;
      case kBodyBallSpray: BallSpray(); return true;
      // The direction is scaled without being normalised, so its length sets the speed, and a zero
      // direction leaves the particle still.
      case kBodyAlongDirection: Emit(0x2C1C38, pos, Scale(dir, K<0x1B4A58>())); return true;
      case kBodyBurst: kindfx::Burst(c, pos, 1.0f); return true;
      case kBodyBurstLarge: kindfx::Burst(c, pos, K<0x1B49F4>()); return true;
      case kBodyBurstOwnTemplates: BurstOwnTemplates(); return true;
      case kBodyConeSpray: ConeSpray(); return true;
      case kBodyShellA: Shell(0x2C1C90); return true;
      case kBodyShellB: Shell(0x2C1CE8); return true;
      default: return false;
    }
  }
};

}  // namespace

// Does nothing when the point fails the view test or the kind lies outside the table. The view
// test runs first, and one special kind skips it.
void SpawnCompositeEffect(X86Context& c, int32_t kind, float x, float y, float z, float dx, float dy, float dz) {
  if (kind != kCompositeAnywhereKind) {
    guest::StackFrame frame(c);
    auto at = frame.New<Vec3f>();
    *at = {x, y, z};
    if (session::kIsNearViewCentre(c, at.address) == 0) return;
  }
  // The unsigned comparison also catches kind 0: 0 - 1 becomes 0xFFFFFFFF, far above the number of
  // kinds. Valid kinds start at 1, so kind 1 reads the table's first entry.
  if (uint32_t(kind - 1) >= uint32_t(kCompositeKinds)) return;
  const uint32_t body = memory::Load32(kCompositeKindTable + 4 * uint32_t(kind - 1));
  Composite run{c, kind, {x, y, z}, {dx, dy, dz}};
  // A table entry that names no recipe is run as a routine of the same arguments.
  if (!run.Run(body))
    guest::CallAt<Cdecl, void(int32_t, float, float, float, float, float, float)>(c, body, kind, x, y, z, dx, dy, dz);
}
GUEST_ROUTINE(kSpawnCompositeEffectAt, SpawnCompositeEffect, Cdecl);

}  // namespace effects
