// Power 77's dash steps: the move, the contact test of node 1 of the hero's model, the blast
// that grows around the contact point and strikes what stands within it, and the trail the
// dash leaves with its bursts of ground particles.

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power77.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// The steps reach one another through their bound entries instead of direct C++ calls, so whatever
// is bound at an address gets the call. The tests use this to put fakes at StrikeObject,
// DealDamage and BeginRecovery.
constexpr Entry<kPower77StrikeObjectAt, Thiscall, void(uint32_t self, uint32_t object)> kP77dStrikeObject;
constexpr Entry<kPower77DealDamageAt, Thiscall, void(uint32_t self, uint32_t object, float scale)> kP77dDealDamage;
constexpr Entry<kPower77BeginRecoveryAt, Thiscall, void(uint32_t self)> kP77dBeginRecovery;

// These are virtual table indexes, so each has to match the layout of the object it is used on:
// kP77dPartModelSlot belongs to the render part, the others to the owner or to an object that was
// hit.
constexpr uint32_t kP77dMoveToSlot = 0, kP77dPositionSlot = 1, kP77dRadiusSlot = 5, kP77dHeightSlot = 7,
                   kP77dRenderPartSlot = 38, kP77dPartModelSlot = 1, kP77dComponentsSlot = 41, kP77dHeadingSlot = 3;
// The component list's answer to a step: the factor it scales the step by.
constexpr uint32_t kP77dStepFactorSlot = 13;
// The first three are byte offsets into the owner, kP77dPowerName one into the power's descriptor.
constexpr uint32_t kP77dPack = 608, kP77dAnimationPlayer = 164, kP77dSizeByte = 17, kP77dPowerName = 260;
// The names lie 32 bytes apart, so 192 is entry 6 of kPower77Names and 224 is entry 7.
constexpr uint32_t kP77dContactSound = kPower77Names + 192, kP77dBlastSound = kPower77Names + 224;
// Either bit is enough: TestContact passes over such an object and DealDamage leaves it unharmed.
constexpr uint32_t kP77dUntouchable = 0x800000 | 0x40000000;
constexpr uint32_t kP77dQueryCategory = 18;
// EmitTrail tests 39 with <= and 40 with >=, so its early and late stretches meet without a gap;
// change the two together.
constexpr int32_t kP77dContactNode = 1, kP77dEarlyTrailSteps = 39, kP77dBurstSteps = 40;

Power77Instance& P77d(uint32_t self) { return memory::Ref<Power77Instance>(self); }
uint32_t P77dOwner(uint32_t self) { return P77d(self).base.owner; }
uint32_t P77dStats(uint32_t self) { return P77d(self).base.descriptor + offsetof(PowerDescriptor, stats); }
// Stat lookups and the rumble take this level, not the stored base.level.
int32_t P77dLevel(X86Context& c, uint32_t self) { return mainloop::kEffectivePowerLevel(c, P77d(self).base.level); }
Vec3f P77dPosition(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(PowerCallSlot(c, object, kP77dPositionSlot));
}
// Stays silent when the lookup returns 0.
void P77dPlayOwnerSound(X86Context& c, uint32_t owner, uint32_t name) {
  const uint32_t sound = core::FindExpectedSample(c, "powers", memory::Load32(memory::Load32(owner + kP77dPack)), name);
  if (sound != 0) script::kPlaySound(c, sound, owner, 1.0f);
}

// The swept query around the owner, twice the blast's limit long, into the hit list.
void P77dSweep(X86Context& c, uint32_t self) {
  // A limit of 40 gives a length of 80, so a hit may lie well beyond the limit and both callers
  // measure the distance again. The links stay in hits until a caller releases them.
  const Vec3f at = P77dPosition(c, P77dOwner(self));
  const float length = float(fpu::Round(c, 2.0 * double(P77d(self).blastRadiusMax)));
  components::kCastRayAtObjects(c, at.x, at.y, at.z, 0, length, 0.0f, 0, kP77dQueryCategory,
                        self + offsetof(Power77Instance, hits), 0, kPower77SweepRadius(), 0, 0, 0);
}

bool P77dUntouchable(X86Context& c, uint32_t object) {
  return (core::kGetStateMask(c, object) & kP77dUntouchable) != 0;
}

}  // namespace

// lastStep and distance come from the owner's positions before and after the move, not from the
// step asked for, so a shortened move counts just what was covered. EmitTrail later uses lastStep
// as the length of its trail.
uint8_t Power77Instance::MoveHero(X86Context& c, uint32_t self) {
  // Each intermediate result is rounded on its own, so regrouping the terms or dropping a call can
  // change the last bits.
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = P77dOwner(self);
  P77d(self).lastHeroPos = P77dPosition(c, owner);
  // The called routines take vectors by guest address, so these live in a frame on the guest stack
  // and not in C++ locals.
  guest::StackFrame frame(c);
  auto step = frame.New<Vec3f>();
  *step = PowerScaled(c, PowerScaled(c, P77d(self).aimDir, P77d(self).speed), kPower77StepScale());
  // The component list is shown the step after speed and step scale are applied, and its one
  // factor scales all three components.
  const uint32_t list = PowerCallSlot(c, owner, kP77dComponentsSlot);
  const double factor = guest::CallAt<Thiscall, float(uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, PowerVirtual(list, kP77dStepFactorSlot), list, step.address, 0, 0);
  *step = PowerScaled(c, *step, factor);
  const uint32_t result = core::kMoveWithCollision(c, owner, step.address, 0, 0, 0, 0);
  auto moved = frame.New<Vec3f>();
  *moved = PowerDifference(c, P77dPosition(c, owner), P77d(self).lastHeroPos);
  P77d(self).lastStep = float(core::kVec3fLength(c, moved.address));
  P77d(self).distance = float(R(double(P77d(self).distance) + double(P77d(self).lastStep)));
  // Only bits 0 and 1 mean blocked: 1, 2 and 3 return false, while 4 still counts as a free move.
  return (result & 3) == 0;
}
GUEST_ROUTINE(kPower77MoveHeroAt, Power77Instance::MoveHero, Thiscall);

// Places node 1 for the owner's present position and heading, then walks the hits in list order up
// to the first that fits. On contact the hits stay linked, and UpdateBlast releases them on its
// first step; on a miss they are released here.
uint8_t Power77Instance::TestContact(X86Context& c, uint32_t self) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = P77dOwner(self);
  guest::StackFrame frame(c);
  auto node = frame.New<Vec3f>();
  const uint32_t model = PowerCallSlot(c, PowerCallSlot(c, owner, kP77dRenderPartSlot), kP77dPartModelSlot);
  const Vec3f at = P77dPosition(c, owner);
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, int16_t(PowerCallSlot(c, owner, kP77dHeadingSlot)),
                              owner + kP77dAnimationPlayer, kP77dContactNode, node.address, 0, 1.0f);
  const Vec3f h = *node;

  // The exclude mask covers this sweep alone and is popped before the walk, so the early return
  // below cannot leave it pushed. UpdateBlast sweeps without it.
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0x800200);
  memory::Store32(mask + 4, 0x20);
  core::kPushQueryExcludeMask(c, mask);
  P77dSweep(c, self);
  core::kPopQueryExcludeMask(c);

  const double margin = kPower77ContactHeightMargin(), reach = kPower77ContactReach();
  const uint32_t hits = self + offsetof(Power77Instance, hits);
  for (uint32_t link = memory::Load32(hits); link != 0; link = memory::Load32(link)) {
    const uint32_t object = memory::Load32(link + 12);
    if (P77dUntouchable(c, object)) continue;
    const Vec3f o = P77dPosition(c, object);
    const double height = PowerCallSlotFloat(c, object, kP77dHeightSlot);
    const double radius = PowerCallSlotFloat(c, object, kP77dRadiusSlot);
    // Both ends of the height band are included: an object at z 30 with height 10 and a margin of
    // 2 accepts a node from z 28 to 42.
    if (!(double(h.z) >= R(double(o.z) - margin) && double(h.z) <= R(R(double(o.z) + height) + margin))) continue;
    const double dx = R(double(o.x) - h.x), dy = R(double(o.y) - h.y);
    // The reach is added to the squared radius, so it is not a length: radius 3 and reach 4 give
    // 13, a contact distance of about 3.6.
    if (!(R(R(dx * dx) + R(dy * dy)) <= R(R(radius * radius) + reach))) continue;
    P77d(self).contact = 1;
    P77dPlayOwnerSound(c, owner, kP77dContactSound);
    P77d(self).contactPoint = h;
    return 1;
  }
  math::kReleaseLinks(c, hits);
  return 0;
}
GUEST_ROUTINE(kPower77TestContactAt, Power77Instance::TestContact, Thiscall);

// A radius of exactly 0 marks the first step, and the growth at the end clears that mark, so the
// strike, recovery, sound and rumble run once. Strikes are measured against blastRadiusMax at
// once; the growing radius does not choose who is hit.
void Power77Instance::UpdateBlast(X86Context& c, uint32_t self) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  if (P77d(self).blastRadius == 0.0f) {
    const uint32_t owner = P77dOwner(self);
    P77d(self).blastTick = state::GameTick;
    P77d(self).speed = float(R(double(P77d(self).speed) * double(kPower77BlastSlowdown())));
    kP77dBeginRecovery(c, self);
    const uint32_t hits = self + offsetof(Power77Instance, hits);
    // Hits kept by TestContact after a contact go before the new sweep fills the same list.
    math::kReleaseLinks(c, hits);
    P77dSweep(c, self);
    int32_t count = 0;
    {
      guest::StackFrame frame(c);
      const uint32_t handle = frame.Alloc(4);
      auto apart = frame.New<Vec3f>();
      for (uint32_t link = memory::Load32(hits); link != 0; link = memory::Load32(link)) {
        // The handle holds the object while it is struck and is released before the next pass
        // reuses its slot.
        math::kInitFrom(c, handle, memory::Load32(link + 12));
        const uint32_t object = core::kObjectHandleGet(c, handle);
        // Counts all that the sweep found, also objects beyond the limit, and the rumble grows
        // with this number.
        ++count;
        *apart = PowerDifference(c, P77dPosition(c, object), P77d(self).contactPoint);
        if (core::kVec3fLength(c, apart.address) <= double(P77d(self).blastRadiusMax)) kP77dStrikeObject(c, self, object);
        math::kReleaseLinks(c, handle);
      }
    }
    if (count > 0) math::kReleaseLinks(c, hits);
    P77dPlayOwnerSound(c, owner, kP77dBlastSound);
    const int32_t level = P77dLevel(c, self);
    // One hit at level 4 gives 0.125 + 4 x 0.0625 + 0.5 = 0.875.
    session::kRumbleAllPlayers(c,
                          float(R(R(R(double(count) * double(kPower77RumblePerHit())) +
                                    R(double(level) * double(kPower77RumblePerLevel()))) +
                                  double(kPower77RumbleBase()))),
                          0);
    const float size = float(R(double(kStatTableGetNamed02(c, P77dStats(self), level)) * double(kPower77BlastSize())));
    components::kAttachTypedComponentE(c, owner, self + offsetof(Power77Instance, contactPoint), size, kPower77BlastWidth(),
                               500, 0, kPower77BlastDef, 0);
  }
  P77d(self).blastRadius = float(R(double(P77d(self).blastRadius) + double(kPower77BlastGrowth())));
}
GUEST_ROUTINE(kPower77UpdateBlastAt, Power77Instance::UpdateBlast, Thiscall);

void Power77Instance::StrikeObject(X86Context& c, uint32_t self, uint32_t object) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  // Drawn before the shove is decided, so a strike without a shove also uses up a number. A draw
  // of 0.25 gives 8 + 0.25 x 4096 = 1032.
  const int32_t angle = int16_t(fpu::Truncate(
      R(double(kPower77InitialSpeed()) + R(double(camera::kRandomFloat(c)) * double(kPower77StrikeSpread())))));
  const double r = kRandomFloat(c, self);
  const double least =
      R(double(kStatTableGetNamed09(c, P77dStats(self), P77dLevel(c, self))) * double(kPower77ShoveChance()));
  // A higher stat makes shoves rarer, since the draw has to exceed the stat's product; an equal
  // draw does not shove.
  if (r > least) {
    guest::StackFrame frame(c);
    const uint32_t m = frame.Alloc(36);
    auto aim = frame.New<Vec3f>();
    auto turned = frame.New<Vec3f>();
    auto to = frame.New<Vec3f>();
    *aim = P77d(self).aimDir;
    math::kMatrix33SetRotationZ(c, m, angle);
    math::kTransformVector(c, turned.address, m, aim.address);
    math::kVec3fNormalize(c, turned.address, frame.Alloc(12));
    *to = PowerAddScaled(c, P77dPosition(c, object), *turned, kPower77ShoveDistance());
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(object, kP77dMoveToSlot), object, to.address);
  }
  kP77dDealDamage(c, self, object, 1.0f);
}
GUEST_ROUTINE(kPower77StrikeObjectAt, Power77Instance::StrikeObject, Thiscall);

// The amount is (base + spread x draw) x scale, passed as both ends of the damage range. The
// instance's draws run in a fixed order, the spread first and then the 0x800 flag; swapping them
// changes the outcome for the same seed.
void Power77Instance::DealDamage(X86Context& c, uint32_t self, uint32_t object, float scale) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  // Returns before any draw or roll. The state bars the damage here, not the shove that
  // StrikeObject has already made.
  if (P77dUntouchable(c, object)) return;
  const uint32_t owner = P77dOwner(self);
  const int32_t level = P77dLevel(c, self);
  const double base = kScaledValue(c, self);
  const double spread = kStatTableGetNamed06(c, P77dStats(self), level);
  const float amount = float(R(R(base + R(spread * double(kRandomFloat(c, self)))) * double(scale)));
  const uint32_t name = P77d(self).base.descriptor + kP77dPowerName;
  // The roll decides bit 0x100 alone; the proc after it is tried whatever the roll gave.
  uint32_t flags = mainloop::kRollHeroPowerChance(c, owner, name) ? 0x20010501 : 0x20010401;
  mainloop::kTryHeroPowerProc(c, object, owner, name);
  if (kRandomFloat(c, self) < kStatTableGetNamed11(c, P77dStats(self), level)) flags |= 0x800;
  mainloop::kApplyDamage(c, object, owner, amount, amount, flags, 0, 0, 0, 0);
}
GUEST_ROUTINE(kPower77DealDamageAt, Power77Instance::DealDamage, Thiscall);

void Power77Instance::EmitTrail(X86Context& c, uint32_t self) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = P77dOwner(self);
  guest::StackFrame frame(c);
  auto s = frame.New<Vec3f>();
  auto v = frame.New<Vec3f>();
  auto p = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  *s = PowerScaled(c, P77d(self).aimDir, kPower77TrailAim());
  // Normalising cancels the aim scale, so only the direction of aimDir shapes the trail's spacing.
  math::kVec3fNormalize(c, s.address, frame.Alloc(12));
  *s = PowerScaled(c, *s, kPower77InitialSpeed());
  *v = PowerScaled(c, *s, kPower77TrailStep());
  const Vec3f at = P77dPosition(c, owner);
  *p = PowerAddScaled(c, at, *v, kPower77TrailLead());
  p->z = float(R(double(p->z) + R(double(memory::Load8(owner + kP77dSizeByte)) * double(kPower77TrailRise()))));

  const double stepLength = core::kVec3fLength(c, v.address);
  double run = R(core::kVec3fLength(c, s.address) * double(kPower77TrailRun()));
  double limit = P77d(self).lastStep;
  const int32_t since = state::GameTick - P77d(self).dashStartTick;
  // After a step that covered nothing, the early dash falls back to one spacing as its limit.
  if (P77d(self).lastStep == kPower77Zero() && since <= kP77dEarlyTrailSteps) limit = stepLength;
  *velocity = PowerScaled(c, P77d(self).aimDir, kPower77TrailDrift());
  // Moves before it emits, so the first particle lies one spacing beyond the lead, and tests last,
  // so at least one appears. The loop ends because run grows by stepLength, which therefore has to
  // be above zero.
  do {
    *p = PowerAddScaled(c, *p, *v, 1.0);
    run = R(run + stepLength);
    script::kEmit(c, kPower77TrailDef, p.address, velocity.address, 0.0f);
  } while (run < limit);

  // The burst of ground particles.
  if (memory::Load8(owner + kHeroVariant) != 0) return;
  if (!(double(kPower77BurstChance()) > double(kRandomFloat(c, self)))) return;
  PowerInstance& b = P77d(self).base;
  // Advances the instance's own generator, wrapping at 32 bits. The high half gives 8 to 37
  // particles. This comes before the speed test, so a burst dropped for being slow still moves the
  // state on.
  b.random = b.random * 1664525u + 1013904223u;
  int32_t n = int32_t((b.random >> 16) % 30) + 8;
  const double speed = P77d(self).speed;
  if (since >= kP77dBurstSteps && !(speed > double(kPower77BurstLeastSpeed()))) return;
  // Even the smallest count, 8, leaves one particle after either division.
  if (speed < double(kPower77BurstSlowSpeed()))
    n /= 8;
  else if (speed < double(kPower77BurstMidSpeed()))
    n /= 5;
  auto offset = frame.New<Vec3f>();
  for (int32_t k = 0; k < n; ++k) {
    kRandomInUnitSphere(c, self, offset.address);
    // One draw scales all three components, so the offset keeps its direction and only its length
    // varies.
    const double r = kRandomFloat(c, self), spread = kPower77BurstSpread();
    const Vec3f o = *offset;
    auto along = [&](float a, float d) { return float(R(double(a) + R(R(double(d) * r) * spread))); };
    *p = {along(at.x, o.x), along(at.y, o.y), along(at.z, o.z)};
    const uint32_t ground = components::kChooseImpactParticleTemplate(c, p.address);
    script::kEmit(c, ground, p.address, velocity.address, 0.0f);
  }
}
GUEST_ROUTINE(kPower77EmitTrailAt, Power77Instance::EmitTrail, Thiscall);

}  // namespace powers
