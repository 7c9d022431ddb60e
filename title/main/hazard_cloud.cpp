// The hazard cloud: construction, its particle ring and its destruction.
#include "title/main/hazard_cloud.h"

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/trap.h"
#include "title/core/progress.h"
#include "title/libs/entries.h"
#include "title/main/frame.h"
#include "title/main/game_state.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"

namespace mainloop {

GUEST_IMAGE_VALUE(float, kHazardDriftSpeed, 0x1B7E40);
GUEST_IMAGE_VALUE(float, kHazardNodeLift, 0x1B7F50);
GUEST_IMAGE_VALUE(float, kHazardEndSize, 0x1B7F10);
GUEST_IMAGE_VALUE(float, kHazardSmallLifetime, 0x1B7F00);
GUEST_IMAGE_VALUE(float, kHazardAltLifetime, 0x1B7EFC);
GUEST_IMAGE_VALUE(float, kHazardStartSize, 0x1B7F28);
GUEST_IMAGE_VALUE(float, kHazardAlpha, 0x1B7F2C);
GUEST_IMAGE_VALUE(float, kHazardHotThird, 0x1B7F30);
GUEST_IMAGE_VALUE(float, kHazardThirdFade, 0x1B7F34);
GUEST_IMAGE_VALUE(float, kHazardHotSecond, 0x1B7F38);
GUEST_IMAGE_VALUE(float, kHazardSecondFade, 0x1B7F3C);
GUEST_IMAGE_VALUE(float, kHazardHotFirst, 0x1B7F40);
GUEST_IMAGE_VALUE(float, kHazardFirstFade, 0x1B7F44);
GUEST_IMAGE_VALUE(float, kHazardColourBase, 0x1B7F48);
GUEST_IMAGE_VALUE(float, kHazardCoreHeatSize, 0x1B7F4C);
GUEST_IMAGE_VALUE(float, kHazardCoreSize, 0x1B5898);
GUEST_IMAGE_VALUE(float, kHazardFadeStep, 0x1B7F24);
GUEST_IMAGE_VALUE(float, kHazardLifetimeFactor, 0x1B7F20);
GUEST_IMAGE_VALUE(float, kHazardGridHeat, 0x1B7F1C);
GUEST_IMAGE_VALUE(float, kHazardGridBase, 0x1B7F18);
GUEST_IMAGE_VALUE(float, kHazardSpread, 0x1B7F14);

namespace {

using guest::Cdecl;
using guest::Thiscall;

// Declared beside other families that read them.
constexpr guest::ImageConstant<float, 0x1B4E0C> kHazardScale;
constexpr guest::ImageConstant<float, 0x1B4990> kHazardHalf;
constexpr guest::ImageConstant<float, 0x1B478C> kHazardNodeRadius;
constexpr guest::ImageConstant<float, 0x1B4FF8> kHazardNeighbourReach;
constexpr guest::ImageConstant<float, 0x1B4A94> kHazardLargeLifetime;
constexpr guest::ImageConstant<float, 0x1B4994> kHazardCoreLift;
constexpr guest::ImageConstant<float, 0x1B4FF0> kHazardCoreDepth;
constexpr guest::ImageConstant<float, 0x1B7B38> kHazardParticleScale;
constexpr guest::ImageConstant<float, 0x1B4944> kHazardTwo;
constexpr guest::ImageConstant<float, 0x1B4FD4> kHazardParticleDepth;
// Address of a word that holds the texture, not the texture itself; Draw loads the word when it
// queues the sprite.
constexpr uint32_t kHazardCoreTexture = 0x2C2FD8;
constexpr uint32_t kHazardParticleTexture = 0x2C2FC4;
constexpr guest::ImageConstant<float, 0x1B479C> kHazardRampStep;
constexpr guest::ImageConstant<float, 0x1B4948> kHazardDriftPeriod;
constexpr guest::ImageConstant<float, 0x1B49C8> kHazardHeatFloor;
constexpr guest::ImageConstant<float, 0x1B4FF4> kHazardHeatJump;
constexpr guest::ImageConstant<float, 0x1B4B34> kHazardEmitCount;
constexpr guest::ImageConstant<float, 0x1B4FB4> kHazardRiseFloor;
constexpr guest::ImageConstant<float, 0x1B4A0C> kHazardSideScale;
constexpr guest::ImageConstant<float, 0x1B47B0> kHazardPushScale;
constexpr guest::ImageConstant<float, 0x1B4788> kHazardDamage;
constexpr uint32_t kHazardSmokeTemplate = 0x2AFE10;
constexpr uint32_t kHazardSparkTemplate = 0x2AFEC0;
// Byte stride of the player slot table that HazardDamagePass indexes by player number.
constexpr uint32_t kHazardPlayerSlotSize = 184;
constexpr uint32_t kHazardRingTag = 0x1B7F04;
constexpr uint32_t kHazardNeighbourType = 0x1DE2BC;

HazardCloudRecord& Cloud(uint32_t self) { return memory::Ref<HazardCloudRecord>(self); }

// The title's (int) conversion; values outside the 32-bit range become 0.
int32_t HazardTruncate(double v) {
  // Written as a negated test so that NaN, which fails both comparisons, also gives 0. A value
  // such as -2147483648.5 passes, since it truncates to the smallest int.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
  return fpu::Truncate(v);
}

// The random value's low 16 bits taken without sign, modulo n.
uint32_t HazardRandomMod(X86Context& c, uint32_t self, uint32_t n) {
  // The mask keeps the dividend from being negative: a random -1 counts as 65535, and modulo 300
  // that is 135. n must not be zero.
  return (uint32_t(core::kNextRandom(c, self)) & 0xFFFF) % n;
}

// Colour and alpha conversion of the draw: truncation, 0x80000000 when out of range.
int32_t HazardColour(double v) {
  // Same limits as HazardTruncate, and NaN lands here too, but the result is the smallest int
  // instead of 0.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return int32_t(0x80000000u);
  return fpu::Truncate(v);
}

double HazardMin1(double v) { return v > 1.0 ? 1.0 : v; }

// A ring entry takes 10 bytes. The index must lie between 0 and capacity - 1; NextIndex keeps it
// there.
HazardParticle& Particle(uint32_t self, int32_t index) {
  return memory::Ref<HazardParticle>(Cloud(self).ring + 10 * uint32_t(index));
}

// Wraps at the end of the ring: with a capacity of 100, slot 99 is followed by slot 0.
int32_t NextIndex(uint32_t self, int32_t index) {
  const int32_t next = index + 1;
  return next >= Cloud(self).capacity ? 0 : next;
}

}  // namespace

// Picks a new drift from the angle and adds it to part of the live particles, whose velocities
// therefore build up over several calls instead of being replaced.
void HazardCloud::SetDrift(X86Context& c, uint32_t self, int16_t angle) {
  guest::StackFrame frame(c);
  auto direction = frame.New<math::Vec3f>();
  *direction = {float(math::kCosAngle16(c, angle)), float(math::kSinAngle16(c, angle)), 0.0f};
  math::kVec3Normalize(c, direction.address);
  const math::Vec3f d = *direction;
  const double speed = kHazardDriftSpeed();
  // Particle velocities are whole 16-bit units, so the fraction is cut off towards zero.
  Cloud(self).driftX = int16_t(fpu::Truncate(fpu::Round(c, double(d.x) * speed)));
  Cloud(self).driftY = int16_t(fpu::Truncate(fpu::Round(c, double(d.y) * speed)));
  const int32_t r = core::kNextRandom(c, self) & 3;
  for (int32_t i = Cloud(self).tail; i != Cloud(self).head; i = NextIndex(self, i)) {
    // Pushes the slots whose low two bits match the random r, about a quarter of them; r = 2 picks
    // slots 2, 6, 10 and so on.
    if ((i & 3) != r) continue;
    HazardParticle& p = Particle(self, i);
    p.vx = int16_t(p.vx + Cloud(self).driftX);
    p.vy = int16_t(p.vy + Cloud(self).driftY);
  }
}
GUEST_ROUTINE(0x3B148, HazardCloud::SetDrift, Thiscall);

// Fills the slot at head and then moves head on. Equal head and tail mean an empty ring, so one
// slot always stays free and a capacity of 100 holds 99 particles.
void HazardCloud::EmitParticle(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  const double a = fpu::Round(c, double(Cloud(self).intensity) * double(Cloud(self).base.word8));
  // The point is drawn before the test for a full ring, so a dropped particle has already used it
  // up.
  core::kRandomPointInUnitSphere(c, self, point.address);
  const int32_t head = Cloud(self).head;
  const int32_t next = NextIndex(self, head);
  if (next == Cloud(self).tail) return;  // full: the new particle is dropped
  const math::Vec3f p = *point;
  const double m = kHazardScale();
  HazardParticle& particle = Particle(self, head);
  // Offsets are stored relative to the cloud in small 16-bit units; Draw scales them back and adds
  // the cloud's position.
  particle.x = int16_t(HazardTruncate(fpu::Round(c, fpu::Round(c, double(p.x) * a) * m)));
  particle.y = int16_t(HazardTruncate(fpu::Round(c, fpu::Round(c, double(p.y) * a) * m)));
  // Age doubles as height, since Draw turns it into the z offset. Starting it at the absolute z of
  // the random point puts the particle at or above the cloud's position, and a higher start also
  // means an earlier end.
  particle.age = int16_t(HazardTruncate(fpu::Round(c, fpu::Round(c, double(p.z < 0 ? -p.z : p.z) * a) * m)));
  const double half = kHazardHalf(), speed = kHazardDriftSpeed();
  const double rx = core::kNextRandomFloat(c, self);
  Particle(self, head).vx = int16_t(HazardTruncate(fpu::Round(c, fpu::Round(c, rx - half) * speed)));
  const double ry = core::kNextRandomFloat(c, self);
  Particle(self, head).vy = int16_t(HazardTruncate(fpu::Round(c, fpu::Round(c, ry - half) * speed)));
  // Moved last, once the slot is completely filled.
  Cloud(self).head = int16_t(next);
}
GUEST_ROUTINE(0x3B20C, HazardCloud::EmitParticle, Thiscall);

// Moves each live particle by its velocity and ages it. Update calls this even after the cloud's
// lifetime has run out, so that the remaining particles drain away.
void HazardCloud::MoveParticles(uint32_t self) {
  const int16_t limit = int16_t(fpu::Truncate(Cloud(self).particleLifetime));
  for (int32_t i = Cloud(self).tail; i != Cloud(self).head; i = NextIndex(self, i)) {
    HazardParticle& p = Particle(self, i);
    p.x = int16_t(p.x + p.vx);
    p.y = int16_t(p.y + p.vy);
    // With a limit of 700, a particle that starts at age 0 reaches it on its 100th pass.
    p.age = int16_t(p.age + 7);
    // Slots are given up only at the tail, so an expired particle moves the tail on by one
    // whichever slot it occupies. At most one step is taken per visited slot, so the tail can
    // reach head but not pass it.
    if (p.age >= limit) Cloud(self).tail = int16_t(NextIndex(self, Cloud(self).tail));
  }
}
GUEST_ROUTINE(0x3B2F8, HazardCloud::MoveParticles, Thiscall);

// Shared by both ways of creating a cloud. It reads large and altLifetime, so these must be set
// before the call; values it writes itself, such as endSize or driftFrozen, can be overridden only
// after it.
void HazardCloud::Init(X86Context& c, uint32_t self) {
  HazardCloudRecord& h = Cloud(self);
  h.base.rectAngle = 0;
  h.base.word8 = kHazardScale();
  h.base.drawRadius = 60;
  h.head = h.tail = 0;
  // A random start between 0 and 299 keeps clouds made together from changing drift in step.
  h.driftTimer = float(HazardRandomMod(c, self, 300));
  // -1 stands for no time limit: Update neither counts it down nor changes the intensity.
  Cloud(self).lifetime = -1;
  Cloud(self).endSize = kHazardEndSize();
  Cloud(self).driftFrozen = 0;
  Cloud(self).intensity = Cloud(self).emission = 1.0f;
  // The bits are added to those already set. One of them, 0x200, makes HazardDamagePass skip an
  // object, so clouds do not damage one another.
  core::kSetStateMask(c, self, Cloud(self).base.stateMaskLow | 0x40200, Cloud(self).base.stateMaskHigh);
  SetDrift(c, self, int16_t(Cloud(self).base.rectAngle));
  core::kEnterListState10(c, self);
  // A small cloud uses the ring inside its own record, while a large one allocates 250 entries of
  // 10 bytes. Destroy decides by the same flag whether to free the ring, so large must not change
  // after this point.
  if (!Cloud(self).large) {
    Cloud(self).capacity = 100;
    Cloud(self).ring = self + offsetof(HazardCloudRecord, inlineRing);
    Cloud(self).lifetimeBase = Cloud(self).altLifetime ? kHazardAltLifetime() : kHazardSmallLifetime();
  } else {
    Cloud(self).capacity = 250;
    Cloud(self).ring = core::kAllocWithTag(c, 2500, kHazardRingTag);
    Cloud(self).lifetimeBase = kHazardLargeLifetime();
  }
}
GUEST_ROUTINE(0x3B3AE, HazardCloud::Init, Thiscall);

// Builds a cloud from explicit values, then looks at its surroundings: other clouds nearby can
// lose their grid nodes, and a crowded place shortens the new cloud's life.
uint32_t HazardCloud::Construct(X86Context& c, uint32_t self, float x, float y, float z, float lifetimeBase,
                                int32_t lifetime, float endSizeFactor, uint32_t owner, uint8_t attach) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, 0);
  // Set after the base constructor, so that virtual calls from here on reach the cloud's own
  // methods.
  Cloud(self).base.vtable = kHazardCloudVtable;
  const float nodeZ = float(fpu::Round(c, double(z) + double(kHazardNodeLift())));
  kGridNodeSet(c, self + offsetof(HazardCloudRecord, gridNode), x, y, nodeZ, kHazardNodeRadius(), 1.0f, 255,
                     128, 0, 0, 0);
  math::kObjectHandleInit(c, self + offsetof(HazardCloudRecord, owner));
  Cloud(self).large = 0;
  Cloud(self).altLifetime = 0;
  Init(c, self);
  // Replaces the value that Init has just chosen, so it has to come after that call.
  Cloud(self).lifetimeBase = lifetimeBase;
  Cloud(self).lifetime = lifetime;
  // Scales the default from Init instead of replacing it: a factor of 2 doubles the final particle
  // size.
  Cloud(self).endSize = float(fpu::Round(c, double(Cloud(self).endSize) * double(endSizeFactor)));
  math::kObjectHandleSet(c, self + offsetof(HazardCloudRecord, owner), owner);
  Cloud(self).active = 1;
  // With attach set, the new cloud gives up its own node and the loop below leaves those of its
  // neighbours alone; without it, the neighbours' nodes go and this one stays.
  if (attach) core::kUnlinkListNode(c, self + offsetof(HazardCloudRecord, gridNode));

  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(128 * 4);
  const math::Vec3f p = Cloud(self).base.position;
  const double reach = kHazardNeighbourReach();
  core::kQueryObjectsInBox(c, float(fpu::Round(c, p.x - reach)), float(fpu::Round(c, p.y - reach)),
                           float(fpu::Round(c, p.z - reach)), float(fpu::Round(c, p.x + reach)),
                           float(fpu::Round(c, p.y + reach)), float(fpu::Round(c, p.z + reach)), found, 128);
  int32_t neighbours = 0;
  for (uint32_t i = 0; i < 128; ++i) {
    const uint32_t other = memory::Load32(found + 4 * i);
    // A zero word ends the list early; a full buffer has none, so the loop also stops at 128.
    if (other == 0) break;
    if (other == self) continue;
    // The type must be checked first, because the offset of gridNode means something only in an
    // object of that type.
    if (!attach && crt::kTypeInfoEquals(c, crt::kTypeIdOfObject(c, other), kHazardNeighbourType))
      core::kUnlinkListNode(c, other + offsetof(HazardCloudRecord, gridNode));
    ++neighbours;
  }
  // Takes four or more other objects of any type; a lifetime of 600 then becomes 300.
  if (neighbours > 3) Cloud(self).lifetime = runtime::DivideSigned(c, Cloud(self).lifetime, 2);
  return self;
}
GUEST_ROUTINE(0x3BEF5, HazardCloud::Construct, Thiscall);

namespace {

// Asks the object through its virtual position slot, which returns an address, and copies the
// vector found there.
math::Vec3f HazardPosition(X86Context& c, uint32_t object) {
  const uint32_t p = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, core::kSlotPosition), object);
  return memory::Ref<math::Vec3f>(p);
}

// A point of the cloud: its position plus a random point in the unit ball times the spread.
math::Vec3f HazardSpreadPoint(X86Context& c, uint32_t self, uint32_t scratch) {
  using fpu::Round;
  const math::Vec3f at = HazardPosition(c, self);
  core::kRandomPointInUnitSphere(c, self, scratch);
  const math::Vec3f p = memory::Ref<math::Vec3f>(scratch);
  const double r = Cloud(self).base.word8, k = Cloud(self).intensity, s = kHazardSpread();
  // The product is rounded after each factor; multiplying the factors together first could change
  // the last bits of the result.
  auto axis = [&](float v) { return Round(c, Round(c, Round(c, double(v) * r) * k) * s); };
  return {float(Round(c, at.x + axis(p.x))), float(Round(c, at.y + axis(p.y))), float(Round(c, at.z + axis(p.z)))};
}

// Visits the objects in a box around the cloud. Its half-size is word8 times intensity, so the
// reach shrinks as the cloud fades.
void HazardDamagePass(X86Context& c, uint32_t self) {
  using fpu::Round;
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(128 * 4);
  auto direction = frame.New<math::Vec3f>();
  const double k = Round(c, double(Cloud(self).base.word8) * double(Cloud(self).intensity));
  const math::Vec3f at = HazardPosition(c, self);
  core::kQueryObjectsInBox(c, float(Round(c, at.x - k)), float(Round(c, at.y - k)), float(Round(c, at.z - k)),
                           float(Round(c, at.x + k)), float(Round(c, at.y + k)), float(Round(c, at.z + k)), found, 128);
  const float f = kHazardDamage();
  for (uint32_t i = 0; i < 128; ++i) {
    const uint32_t q = memory::Load32(found + 4 * i);
    if (q == 0) break;
    if (q == self) continue;
    const core::GameObject& target = memory::Ref<core::GameObject>(q);
    if (target.stateMaskLow & 0x200) continue;
    // Only objects with this bit are treated as players, with the player index read at byte 872.
    if (target.stateMaskLow & 0x100000) {
      const int32_t player = int32_t(memory::Load32(q + 872));
      if (platform::kIsPlayerSlotAiDriven(c, player) == 1) {
        const math::Vec3f qp = HazardPosition(c, q), cp = HazardPosition(c, self);
        *direction = {float(Round(c, double(qp.x) - cp.x)), float(Round(c, double(qp.y) - cp.y)),
                      float(Round(c, double(qp.z) - cp.z))};
        const uint32_t session = memory::Load32(state::kPlayerSlots + kHazardPlayerSlotSize * uint32_t(player) + 0x70);
        // For an AI-driven player, the object stored at 0x70 of the player's slot receives the
        // vector from the cloud to the target, with its full length kept.
        guest::CallAt<Thiscall, void(uint32_t, uint32_t, float)>(c, core::VirtualSlot(session, 12), session,
                                                                 direction.address, kHazardPushScale());
      }
    }
    // Fetched again for each target, so a change to the handle during the pass counts from the
    // next target on.
    const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(HazardCloudRecord, owner));
    // With an owner, the owner's virtual slot 42 decides whether the target is hurt, and the owner
    // is passed as the source. Without one, the target needs a bit of 0x18 in its high mask, and
    // the cloud itself is the source.
    if (owner != 0 && owner != core::kNullGameObject) {
      if (guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, core::VirtualSlot(owner, 42), owner, q) != 0)
        kApplyDamage(c, q, owner, f, f, 0x806030, 0, 0, 0, 0);
    } else if (memory::Ref<core::GameObject>(q).stateMaskHigh & 0x18) {
      kApplyDamage(c, q, self, f, f, 0x806030, 0, 0, 0, 0);
    }
  }
}

}  // namespace

// Runs one step of the cloud: lifetime and intensity, drift, a possible new particle, particle
// movement, then heat, effects and damage while it burns. Retirement comes last, so nothing
// touches the cloud after it.
void HazardCloud::Update(X86Context& c, uint32_t self) {
  using fpu::Round;
  // When this returns false the whole step is skipped, so the lifetime stands still as well.
  if (!core::kUpdateActivationByDistance(c, self, 720)) return;
  Cloud(self).drawSkipped = 0;
  const uint32_t node = self + offsetof(HazardCloudRecord, gridNode);
  if (Cloud(self).lifetime != -1) {
    if (Cloud(self).lifetime == 0) {
      // Runs again on each update while old particles drain, so the unlink call has to accept a
      // node that is already out of its list.
      core::kUnlinkListNode(c, node);
    } else if (--Cloud(self).lifetime == 0) {
      core::kUnlinkListNode(c, node);
    } else if (Cloud(self).lifetime > 119) {
      const double v = Round(c, double(Cloud(self).intensity) + kHazardRampStep());
      Cloud(self).intensity = float(v > 1.0 ? 1.0 : v);
    } else {
      const double v = Round(c, double(Cloud(self).intensity) - kHazardFadeStep());
      Cloud(self).intensity = float(v < 0.0 ? 0.0 : v);
    }
  }
  if (!Cloud(self).driftFrozen) {
    Cloud(self).driftTimer = float(Round(c, double(Cloud(self).driftTimer) + 1.0));
    if (Cloud(self).driftTimer > kHazardDriftPeriod()) {
      // The random value is cut to 16 bits, so the new drift can point in any direction.
      SetDrift(c, self, int16_t(core::kNextRandom(c, self)));
      Cloud(self).driftTimer = 0.0f;
    }
  }
  // About one update in 14 adds a particle, and none is added once the lifetime has reached 0.
  if (Cloud(self).lifetime != 0 && HazardRandomMod(c, self, 14) == 0) {
    // Both values are renewed before each emission, so they are set by the time the ring holds a
    // particle.
    Cloud(self).particleLifetime = float(Round(c, double(Cloud(self).lifetimeBase) * kHazardLifetimeFactor()));
    Cloud(self).inverseLifetime = float(Round(c, 1.0 / double(Cloud(self).particleLifetime)));
    EmitParticle(c, self);
  }
  MoveParticles(self);
  if (Cloud(self).active && Cloud(self).lifetime != 0) {
    const double floor = kHazardHeatFloor();
    // Heat sinks by a fixed step until it is clamped to the floor, which makes this exact
    // comparison work. From there a one in ten chance lifts it again, so the cloud flares up
    // irregularly.
    if (Cloud(self).heat != float(floor)) {
      const double v = Round(c, double(Cloud(self).heat) - kHazardTwo());
      Cloud(self).heat = float(v < floor ? floor : v);
    } else if (HazardRandomMod(c, self, 10) == 0) {
      Cloud(self).heat = float(Round(c, double(Cloud(self).heat) + kHazardHeatJump()));
    }
    // The node's radius grows with each jump in heat and shrinks with the cloud's intensity.
    const double s = Round(c, Round(c, Round(c, double(Cloud(self).heat) * kHazardGridHeat()) + kHazardGridBase()) *
                           double(Cloud(self).intensity));
    const float inverse = float(Round(c, 1.0 / s));
    GridNode& grid = memory::Ref<GridNode>(node);
    grid.radius = grid.radiusAgain = float(s);
    grid.inverseRadiusSquared = grid.inverseRadiusSquaredAgain = inverse;

    guest::StackFrame frame(c);
    auto scratch = frame.New<math::Vec3f>(), position = frame.New<math::Vec3f>();
    auto velocity = frame.New<math::Vec3f>();
    // Truncated, so a product of 2.9 emits 2 puffs and anything below 1 emits none.
    const int32_t n = fpu::Truncate(Round(c, Round(c, double(Cloud(self).intensity) * double(Cloud(self).emission)) *
                                          kHazardEmitCount()));
    for (int32_t i = 0; i < n; ++i) {
      *position = HazardSpreadPoint(c, self, scratch.address);
      core::kRandomPointInUnitSphere(c, self, velocity.address);
      const double speed = kHazardParticleDepth();
      math::Vec3f v = *velocity;
      v = {float(Round(c, v.x * speed)), float(Round(c, v.y * speed)), float(Round(c, v.z * speed))};
      // Turns downward motion around, so smoke moves up or level: a z of -0.3 becomes 0.3.
      if (v.z < 0) v.z = -v.z;
      *velocity = v;
      script::kEmit(c, kHazardSmokeTemplate, position.address, velocity.address, 0.0f);
    }
    if (HazardRandomMod(c, self, 33) == 0) {
      // If kHazardTwo is 2, an intensity of 1 gives two sparks, 0.7 gives one and anything below
      // 0.5 gives none.
      const int32_t m = fpu::Truncate(Round(c, double(Cloud(self).intensity) * kHazardTwo()));
      for (int32_t i = 0; i < m; ++i) {
        math::Vec3f p = HazardSpreadPoint(c, self, scratch.address);
        p.z = float(Round(c, double(p.z) + kHazardCoreLift()));
        *position = p;
        core::kRandomPointInUnitSphere(c, self, velocity.address);
        math::Vec3f v = *velocity;
        // The rise gets its minimum before the sideways parts are scaled and the vector is
        // normalised, so these steps shape the direction alone. The random factor afterwards sets
        // the speed.
        if (v.z < kHazardRiseFloor()) v.z = kHazardRiseFloor();
        v.x = float(Round(c, double(v.x) * kHazardSideScale()));
        v.y = float(Round(c, double(v.y) * kHazardSideScale()));
        *velocity = v;
        math::kVec3Normalize(c, velocity.address);
        const double scale = Round(c, core::kNextRandomFloat(c, self) * double(kHazardScale()));
        v = *velocity;
        *velocity = {float(Round(c, v.x * scale)), float(Round(c, v.y * scale)), float(Round(c, v.z * scale))};
        script::kEmit(c, kHazardSparkTemplate, position.address, velocity.address, 0.0f);
      }
    }
    // Depends on the shared tick, so all clouds updated in that tick run their damage pass
    // together.
    if (runtime::RemainderSigned(c, int32_t(GameTick), 12) == 0) HazardDamagePass(c, self);
  }
  // The cloud outlives its lifetime until the ring is empty, so its last particles can fade out. A
  // lifetime of -1 never gets here.
  if (Cloud(self).lifetime == 0 && Cloud(self).head == Cloud(self).tail) core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(0x3B4A9, HazardCloud::Update, Thiscall);

// Queues one sprite for the burning core and one for each live particle, going from the oldest
// slot to the newest. The cloud's record is only read.
void HazardCloud::Draw(X86Context& c, uint32_t self) {
  using fpu::Round;
  const math::Vec3f pos = Cloud(self).base.position;
  const double heat = Cloud(self).heat, intensity = Cloud(self).intensity;
  // The same condition under which Update keeps the heat changing; without it the core is left out
  // and the particles are darker.
  const bool hot = Cloud(self).active && Cloud(self).lifetime != 0;
  if (hot && !Cloud(self).drawSkipped) {
    const double size = Round(c, Round(c, Round(c, heat * kHazardCoreHeatSize()) + kHazardCoreSize()) * intensity);
    audio::kQueueSprite(c, pos.x, pos.y, float(Round(c, pos.z + double(kHazardCoreLift()))), kHazardCoreDepth(),
                       float(size), 185, 104, 81, 110, memory::Load32(kHazardCoreTexture), 0, 6);
  }
  const double scale = kHazardParticleScale();
  const double c28 = kHazardStartSize(), c2c = kHazardAlpha(), c48 = kHazardColourBase();
  // Each tick adds 179 to the angle modulo 65536, and the address in the sum gives different
  // clouds different angles. The product is unsigned, so it wraps without undefined behaviour.
  const int32_t spin = runtime::RemainderSigned(
      c, int32_t((self + uint32_t(int32_t(GameTick))) * 179u), 65536);
  for (int32_t i = Cloud(self).tail; i != Cloud(self).head; i = NextIndex(self, i)) {
    const HazardParticle p = Particle(self, i);
    const float wx = float(Round(c, pos.x + Round(c, p.x * scale)));
    const float wy = float(Round(c, pos.y + Round(c, p.y * scale)));
    const float wz = float(Round(c, pos.z + Round(c, p.age * scale)));
    // The share of its life a particle has used up, at most 1: age 350 with a lifetime of 700
    // gives 0.5.
    double h = HazardMin1(Round(c, p.age * double(Cloud(self).inverseLifetime)));
    // Given a factor of 2, particles of a large cloud are fully grown and faded at half their
    // life: 0.3 counts as 0.6, and 0.5 or more as 1.
    if (Cloud(self).large) h = HazardMin1(Round(c, h * kHazardTwo()));
    // Runs in a straight line from the start size at h = 0 to endSize at h = 1.
    const double size = Round(c, c28 + Round(c, Round(c, double(Cloud(self).endSize) - c28) * h));
    // Odd and even slots turn in opposite directions; a particle keeps its slot, so it keeps its
    // direction too.
    const int32_t rotation = (i & 1) ? -spin : spin;
    // Falls evenly to 0 at h = 1, so a particle is already invisible if it stays in the ring
    // beyond its lifetime.
    const int32_t alpha = HazardColour(Round(c, c2c - Round(c, c2c * h)));
    const double n1 = Round(c, c48 - Round(c, double(kHazardFirstFade()) * h));
    const double n2 = Round(c, c48 - Round(c, double(kHazardSecondFade()) * h));
    const double n3 = Round(c, c48 - Round(c, double(kHazardThirdFade()) * h));
    double first, second, third;
    if (hot) {
      // The particle's height measured against heat times intensity. At the bottom m is 0 and u is
      // 1, which gives the full hot colour; from m = 1 upwards the plain faded colour is left.
      const double m = HazardMin1(Round(c, Round(c, scale * p.age) / Round(c, heat * intensity)));
      const double u = Round(c, 1.0 - m);
      first = Round(c, n1 + Round(c, u * Round(c, kHazardHotFirst() - n1)));
      second = Round(c, n2 + Round(c, u * Round(c, kHazardHotSecond() - n2)));
      third = Round(c, n3 + Round(c, u * Round(c, kHazardHotThird() - n3)));
    } else {
      // A cold cloud shows the faded colours scaled down by this factor, with no hot colour mixed
      // in.
      const double half = kHazardHalf();
      first = Round(c, half * n1);
      second = Round(c, half * n2);
      third = Round(c, half * n3);
    }
    audio::kQueueSprite(c, wx, wy, wz, kHazardParticleDepth(), float(size), HazardColour(first),
                       HazardColour(second), HazardColour(third), alpha, memory::Load32(kHazardParticleTexture),
                       rotation, 1);
  }
}
GUEST_ROUTINE(0x3BBC7, HazardCloud::Draw, Thiscall);

// Builds a cloud from a property set. A property that is absent leaves the value from Init in
// place, which is why most of them are tested before they are read.
uint32_t HazardCloud::CreateFromProperties(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                           uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  Cloud(self).base.vtable = kHazardCloudVtable;
  const uint32_t node = self + offsetof(HazardCloudRecord, gridNode);
  const float nodeZ = float(fpu::Round(c, double(z) + double(kHazardNodeLift())));
  kGridNodeSet(c, node, x, y, nodeZ, kHazardNodeRadius(), 0.0f, 255, 128, 0, uint32_t(-16), 0);
  math::kObjectHandleInit(c, self + offsetof(HazardCloudRecord, owner));
  math::kObjectHandleSet(c, self + offsetof(HazardCloudRecord, owner), 0);
  auto has = [&](uint32_t key) { return core::kFindProperty(c, self, key, 0) != 0; };
  auto integer = [&](uint32_t key) { return core::kGetPropertyInt(c, self, key, 0); };
  auto real = [&](uint32_t key) {
    return float(core::kFindPropertyFloatIn(c, Cloud(self).base.properties, key, 0));
  };
  // These two must be read before Init, which chooses the ring and the lifetime from them.
  if (has(0x1B7F7C)) Cloud(self).large = uint8_t(integer(0x1B7F7C));
  if (has(0x1B7F70)) Cloud(self).altLifetime = uint8_t(integer(0x1B7F70));
  Init(c, self);
  // From here on the properties override what Init wrote; read any earlier, they would be lost.
  if (has(0x1B7F64)) Cloud(self).driftFrozen = uint8_t(integer(0x1B7F64));
  if (has(0x1B3D88)) Cloud(self).base.word8 = real(0x1B3D88);
  if (has(0x1B7F5C)) Cloud(self).emission = real(0x1B7F5C);
  if (has(0x1B7F54)) {
    Cloud(self).active = uint8_t(integer(0x1B7F54));
    // An inactive cloud leaves the grid and burns no more, but Update still emits and moves its
    // particles.
    if (Cloud(self).active == 0) core::kUnlinkListNode(c, node);
  } else {
    Cloud(self).active = 1;
  }
  return self;
}
GUEST_ROUTINE(0x3C0ED, HazardCloud::CreateFromProperties, Thiscall);

void HazardCloud::Destroy(X86Context& c, uint32_t self) {
  // Set back to the cloud's own table, as C++ destructors do, so virtual calls during the teardown
  // stay at this class.
  Cloud(self).base.vtable = kHazardCloudVtable;
  // Only a large cloud owns a separate ring; the small one lies inside the record and goes with
  // it.
  if (Cloud(self).large) core::kMemFreeUncounted(c, Cloud(self).ring);
  math::kReleaseLinks(c, self + offsetof(HazardCloudRecord, owner));
  // The node is part of the record, so it must leave the grid before the memory is released, or
  // the list would point into freed memory.
  core::kUnlinkListNode(c, self + offsetof(HazardCloudRecord, gridNode));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x3B373, HazardCloud::Destroy, Thiscall);

uint32_t HazardCloud::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of flags asks for the memory to be freed too. The address returned must then no longer
  // be used as an object.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x3C0D1, HazardCloud::DeletingDestructor, Thiscall);

}  // namespace mainloop
