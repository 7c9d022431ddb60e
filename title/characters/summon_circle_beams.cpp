// SummonCircle's twin beams: every ten ticks a ray along the circle's heading and one the
// other way hurt what they meet; every frame a band of particles with sparks along the facing.

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/trap.h"
#include "title/characters/npc_type01.h"
#include "title/characters/summon_circle.h"
#include "title/components/damage_event.h"
#include "title/components/entries.h"
#include "title/components/object_routines.h"
#include "title/core/link_pairs.h"
#include "title/effects/particle_emission.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Takes the displacement as a guest address, so callers keep that vector in a stack frame rather
// than in a host local.
constexpr Entry<0x5C83C, Cdecl,
                uint32_t(uint32_t object, uint32_t displacement, float third, uint32_t flag, uint32_t contact,
                         uint32_t quiet)>
    kSummonBeamMoveWithCollision;

// The first step already uses one of the 600: it stores 599, so the mode ends in the 600th step.
constexpr int32_t kSummonTimedModeFrames = 600;
constexpr int32_t kSummonBeamTickInterval = 10;
// Low and high word of one 64-bit mask; they are stored four bytes apart, low word first.
constexpr uint32_t kSummonBeamExcludeLow = 0x800200, kSummonBeamExcludeHigh = 0x20;
constexpr uint32_t kSummonBeamMaxHits = 10;
constexpr uint32_t kSummonBeamDamageKind = 48;
constexpr uint32_t kSummonBeamSoundFrames = 120;
constexpr int kSummonBeamBandParticles = 12;
constexpr uint32_t kSummonVortexDamageKind = 160;
constexpr uint32_t kSummonVortexHero = 0x100000;
constexpr uint32_t kSummonVortexListed = 0x10;
constexpr int kSummonVortexInner = 30, kSummonVortexOuter = 70;
// The hero's player-slot number, the player objects of the two slots and their push slot.
constexpr uint32_t kSummonVortexHeroPlayerIndex = 872;
constexpr uint32_t kSummonVortexPlayerObjects = 0x44A890, kSummonVortexPlayerStride = 184;
constexpr uint32_t kSummonVortexPush = 12;
// Slots of the vital statistics and of the render part.
constexpr uint32_t kSummonVortexVitalsCurrent = 9;
// Slot 9 appears here and among the vitals, but it is called on a different object each time, so
// the two constants cannot stand in for each other.
constexpr uint32_t kSummonVortexColour = 9, kSummonVortexSetColour = 10;

SummonCircle& BeamCircle(uint32_t self) { return memory::Ref<SummonCircle>(self); }

// Each product is formed in double, passed through fpu::Round and only then narrowed to float.
// Folding two scalings into one, or keeping the result in double, can change the last bits of a
// position.
math::Vec3f BeamScaled(const X86Context& c, const math::Vec3f& v, double k) {
  return {float(fpu::Round(c, double(v.x) * k)), float(fpu::Round(c, double(v.y) * k)),
          float(fpu::Round(c, double(v.z) * k))};
}

}  // namespace

// The countdown both timed attack modes start with: -1 starts the 600 frames, 1 ends them
// (the rest of the step still runs in that frame).
void SummonCircleTimedCountdown(X86Context& c, uint32_t self) {
  // Any negative value counts as not started. From -1 the stored values run 599, 598 and so on
  // down to 1, and the step that finds 1 stores 0 and ends the mode.
  const int32_t was = BeamCircle(self).countdown;
  if (was < 0) {
    BeamCircle(self).countdown = kSummonTimedModeFrames - 1;
    return;
  }
  // Stored before kEndMode runs, so the end handler sees 0 and anything it writes to the countdown
  // is not overwritten here.
  BeamCircle(self).countdown = was - 1;
  if (was == 1) kEndMode(c, self);
}

// Damage and particles run at different rates. The two ray casts depend on the global tick, while
// the band below is emitted in every step, including the one in which the countdown ends the mode.
void SummonCircle::UpdateTwinBeams(X86Context& c, uint32_t self) {
  SummonCircleTimedCountdown(c, self);
  guest::StackFrame frame(c);
  // The global tick decides, not the countdown, so the first hit can come up to nine ticks after
  // the mode starts.
  if (runtime::RemainderSigned(c, int32_t(state::GameTick), kSummonBeamTickInterval) == 0) {
    const uint16_t heading = world::WorldSlot<uint16_t(uint32_t)>(c, self, core::kSlotHeading);
    const uint32_t mask = frame.Alloc(8);
    const uint32_t hits = frame.Alloc(4);
    for (uint32_t pass = 0; pass < 2; ++pass) {
      // A full turn is 65536 units, so the second pass adds half a turn and the cast to 16 bits
      // wraps it: heading 0xC000 gives 0x14000, which becomes 0x4000.
      const uint16_t angle = uint16_t(heading + pass * 0x8000);
      memory::Store32(mask, kSummonBeamExcludeLow);
      memory::Store32(mask + 4, kSummonBeamExcludeHigh);
      // Each pass starts from an empty list head. An object met by both rays is therefore hurt
      // once per pass.
      memory::Store32(hits, 0);
      // The exclude mask applies to queries until it is popped. Push and pop have to stay paired
      // closely around the cast, or the damage calls below would run with the mask still in force.
      core::kPushQueryExcludeMask(c, mask);
      const math::Vec3f p = world::WorldPosition(c, self);
      const float radius = float(world::WorldSlot<double(uint32_t)>(c, self, core::kSlotRadius));
      components::kCastRayAtObjects(c, p.x, p.y, p.z, angle, kSummonCircleBeamLength(), kSummonCircleBeamWidth(), 0,
                                  kSummonBeamMaxHits, hits, 0, radius, 0, 0, 0);
      core::kPopQueryExcludeMask(c);
      // The next link is read after the body has run, so the links must stay intact until
      // kReleaseLinks gives them back.
      for (uint32_t node = memory::Load32(hits); node != 0; node = memory::Ref<core::LinkNode>(node).next) {
        const uint32_t object = memory::Ref<core::LinkNode>(node).value;
        mainloop::kApplyDamage(c, object, self, kSummonCircleBeamDamage(), kSummonCircleBeamDamage(),
                               kSummonBeamDamageKind, 0, 0, 0, 0);
        components::kAttachLoopSoundComponent(c, object, kSummonBeamSoundFrames, 0);
      }
      // Has to happen inside the pass: the next one sets the head to 0, and the links of this one
      // could then no longer be reached.
      math::kReleaseLinks(c, hits);
    }
  }

  auto side = frame.New<math::Vec3f>();
  auto facing = frame.New<math::Vec3f>();
  components::kSideDirectionFromAngle16(c, self, side.address);
  camera::kDirectionFromAngle16(c, self, facing.address);
  const math::Vec3f s = *side;
  const math::Vec3f f = *facing;
  const double height =
      fpu::Round(c, double(kSummonCircleBandHeight()) * world::WorldSlot<double(uint32_t)>(c, self, core::kSlotHeight));
  const double width =
      fpu::Round(c, double(kSummonCircleBandWidth()) * world::WorldSlot<double(uint32_t)>(c, self, core::kSlotRadius));
  const math::Vec3f position = world::WorldPosition(c, self);
  // The band is not centred on the circle but moved along its side direction by a fixed offset.
  const math::Vec3f shift = BeamScaled(c, s, kSummonCircleBandOffset());
  const math::Vec3f base = {float(fpu::Round(c, double(position.x) + shift.x)),
                            float(fpu::Round(c, double(position.y) + shift.y)),
                            float(fpu::Round(c, double(position.z) + shift.z))};
  auto point = frame.New<math::Vec3f>();
  auto velocity = frame.New<math::Vec3f>();
  auto tilt = frame.New<math::Vec3f>();
  // The flag is global and is set to 1 at the end, not put back to its earlier value. An early
  // return between the two writes would leave it cleared for later emissions.
  effects::EmissionCullFlag = 0;
  for (int i = 0; i < kSummonBeamBandParticles; ++i) {
    // The height is drawn before the sideways place. Swapping the two draws would hand the same
    // random numbers to different axes.
    const double h = fpu::Round(c, height * core::kNextRandomFloat(c, self));
    const double r = core::kNextRandomFloat(c, self);
    // Turns a draw from 0 to 1 into a signed distance to either side of the base: with width 4, a
    // draw of 0.25 gives -2 and 0.75 gives 2.
    const double w = fpu::Round(c, width * fpu::Round(c, fpu::Round(c, 2.0 * r) - 1.0));
    const math::Vec3f across = BeamScaled(c, s, w);
    *point = {float(fpu::Round(c, double(base.x) + across.x)), float(fpu::Round(c, double(base.y) + across.y)),
              float(fpu::Round(c, fpu::Round(c, double(base.z) + across.z) + h))};
    script::kEmit(c, kSummonCircleBeamBandEmitter, point.address, kNpcZeroVector, 0.0f);
    // Particles 0, 4 and 8 stay plain. The other nine add four sparks and two flares each, so a
    // frame emits 12 band particles, 36 sparks and 18 flares.
    if (i % 4 == 0) continue;
    const math::Vec3f v = BeamScaled(c, f, kSummonCircleSparkSpeed());
    *velocity = v;
    script::kEmit(c, kSummonCircleSparkEmitter, point.address, velocity.address, 0.0f);
    *velocity = {-v.x, -v.y, -v.z};
    script::kEmit(c, kSummonCircleSparkEmitter, point.address, velocity.address, 0.0f);
    SummonCircleRandomDirection(c, tilt.address);
    // A scaled random direction minus the spark velocity gives a vector that leans away from the
    // straight backward line, so the second pair of sparks leaves at a slightly different angle
    // each time.
    const math::Vec3f t = BeamScaled(c, *tilt, kSummonCircleSparkTilt());
    *tilt = {float(fpu::Round(c, double(t.x) - v.x)), float(fpu::Round(c, double(t.y) - v.y)),
             float(fpu::Round(c, double(t.z) - v.z))};
    // The unit vector is read back from tilt. Whatever this call leaves in velocity does not
    // matter, because it is overwritten before the next emission.
    math::kVec3fNormalize(c, tilt.address, velocity.address);
    const math::Vec3f u = BeamScaled(c, *tilt, kSummonCircleSparkSpeed());
    *velocity = u;
    script::kEmit(c, kSummonCircleSparkEmitter, point.address, velocity.address, 0.0f);
    *velocity = {-u.x, -u.y, -u.z};
    script::kEmit(c, kSummonCircleSparkEmitter, point.address, velocity.address, 0.0f);
    *velocity = v;
    // Velocity last held the tilted pair, so it is set back to the straight one: the flares follow
    // the facing, not the tilt.
    script::kEmit(c, kSummonCircleFlareEmitter, point.address, velocity.address, 0.0f);
    *velocity = {-v.x, -v.y, -v.z};
    script::kEmit(c, kSummonCircleFlareEmitter, point.address, velocity.address, 0.0f);
  }
  effects::EmissionCullFlag = 1;
}
GUEST_ROUTINE(kSummonCircleUpdateTwinBeamsAt, SummonCircle::UpdateTwinBeams, Thiscall);

// One cast collects the victims, then each is handled by its distance: inside the core it is
// damaged, and within the pull range it is also tinted and moved. This runs every step, without
// the ten-tick interval of the beams.
void SummonCircle::UpdateVortex(X86Context& c, uint32_t self) {
  SummonCircleTimedCountdown(c, self);
  effects::EmissionCullFlag = 0;
  {
    // The block ends this stack frame before the emit helpers below open their own.
    guest::StackFrame frame(c);
    const uint32_t mask = frame.Alloc(8);
    const uint32_t hits = frame.Alloc(4);
    memory::Store32(mask, kSummonBeamExcludeLow);
    memory::Store32(mask + 4, kSummonBeamExcludeHigh);
    memory::Store32(hits, 0);
    core::kPushQueryExcludeMask(c, mask);
    const math::Vec3f p = world::WorldPosition(c, self);
    const uint16_t heading = world::WorldSlot<uint16_t(uint32_t)>(c, self, core::kSlotHeading);
    components::kCastRayAtObjects(c, p.x, p.y, p.z, heading, kSummonCircleVortexReach(), kSummonCircleVortexReach(), 0,
                                kSummonBeamMaxHits, hits, 0, 0.0f, 0, 0, 0);
    core::kPopQueryExcludeMask(c);
    auto offset = frame.New<math::Vec3f>();
    auto move = frame.New<math::Vec3f>();
    auto away = frame.New<math::Vec3f>();
    for (uint32_t node = memory::Load32(hits); node != 0; node = memory::Ref<core::LinkNode>(node).next) {
      const uint32_t victim = memory::Ref<core::LinkNode>(node).value;
      const math::Vec3f at = world::WorldPosition(c, victim);
      const math::Vec3f own = world::WorldPosition(c, self);
      *offset = {float(fpu::Round(c, double(at.x) - own.x)), float(fpu::Round(c, double(at.y) - own.y)),
                 float(fpu::Round(c, double(at.z) - own.z))};
      // Only x and y count for the distance, while offset keeps its z for the later move.
      const double planar = mainloop::kVec2fNorm(c, offset.address);
      // The core grows with the victim's own radius, so a large creature is caught from further
      // out.
      const double reach = fpu::Round(
          c, world::WorldSlot<double(uint32_t)>(c, victim, core::kSlotRadius) + double(kSummonCircleCoreMargin()));
      const bool hero = (uint32_t(core::kGetStateMask(c, victim)) & kSummonVortexHero) != 0;
      const double share = hero ? kRoundingHalf() : kSummonCircleOtherShare();
      if (reach > planar) {
        const uint32_t vitals = world::WorldMember(c, victim, world::kSlotHitPoints);
        const double current = world::WorldSlot<double(uint32_t)>(c, vitals, kSummonVortexVitalsCurrent);
        // The damage is a share of the current value, not of a maximum, so repeated hits shrink:
        // with a share of 0.5, a value of 100 loses 50 and then 25.
        const float amount = float(fpu::Round(c, share * current));
        mainloop::kApplyDamage(c, victim, self, amount, amount, kSummonVortexDamageKind, 0, 0, 0, kNpcZeroVector);
        // A hero in the core ends the vortex in the next frame, hurt or not.
        if ((uint32_t(core::kGetStateMask(c, victim)) & kSummonVortexHero) != 0) BeamCircle(self).countdown = 1;
      }
      // Full strength inside the core, falling off linearly outside it. With a ramp of 0.1, a
      // victim 5 units beyond reach gets 0.5; one inside reach comes out above 1 and is held to 1.
      double pull = fpu::Round(c, 1.0 - fpu::Round(c, fpu::Round(c, planar - reach) * kSummonCirclePullRamp()));
      if (pull > 1.0) pull = 1.0;
      // Written as a negated comparison, so a NaN pull is skipped too. A skipped victim keeps its
      // colour and place, but damage from the core has already been applied.
      if (!(pull > double(kSummonCirclePullThreshold()))) continue;
      // The state is read again because kApplyDamage may have run since hero was taken.
      if ((uint32_t(core::kGetStateMask(c, victim)) & kSummonVortexHero) != 0) {
        const int32_t player = int32_t(memory::Load32(victim + kSummonVortexHeroPlayerIndex));
        // Only heroes in AI-driven slots get this extra push.
        if (platform::kIsPlayerSlotAiDriven(c, player) != 0) {
          // The player objects lie 184 bytes apart: slot 0 is read at 0x44A890, slot 1 at
          // 0x44A948.
          const uint32_t session = memory::Load32(kSummonVortexPlayerObjects + kSummonVortexPlayerStride * uint32_t(player));
          *away = {-offset->x, -offset->y, -offset->z};
          // The vector passed is the negated offset, which points from the victim to the circle:
          // victim at x 5 and circle at x 2 give offset 3 and a push of -3.
          world::WorldSlot<void(uint32_t, uint32_t, float)>(c, session, kSummonVortexPush, away.address,
                                                            kSummonCircleHeroPush());
        }
      }
      // The bit test keeps a victim that is already listed from being entered again on every step
      // of the pull.
      if ((uint32_t(core::kGetStateMask(c, victim)) & kSummonVortexListed) == 0)
        core::kEnterListState10(c, victim);
      const uint32_t part = world::WorldMember(c, victim, world::kSlotRenderPart);
      const uint32_t colour = world::WorldSlot<uint32_t(uint32_t)>(c, part, kSummonVortexColour);
      // The tint follows the pull: a tint alpha of 128 at pull 0.5 gives 64. As pull is at most 1,
      // the constant is also the upper limit.
      const int32_t alpha = fpu::Truncate(fpu::Round(c, double(kSummonCircleTintAlpha()) * pull));
      // Only the top byte is replaced; the low 24 bits keep the colour the part already has.
      world::WorldSlot<void(uint32_t, uint32_t)>(c, part, kSummonVortexSetColour,
                                                 (colour & 0xFFFFFFu) | (uint32_t(alpha) << 24));
      *move = BeamScaled(c, BeamScaled(c, *offset, pull), kSummonCirclePullScale());
      // The offset points outward from the circle, so the sign of kSummonCirclePullScale decides
      // whether the victim moves in or out. The step grows with both distance and pull.
      kSummonBeamMoveWithCollision(c, victim, move.address, 0.0f, 0, 0, 0);
    }
    math::kReleaseLinks(c, hits);
  }
  // The three helpers leave the cull flag alone and rely on it being 0 here. Together they emit
  // 30, 70 and 12 particles a step.
  SummonCircleEmitSwirl(c, self, kSummonCircleInnerSwirlEmitter, kSummonCircleGatherDistance(), kSummonVortexInner);
  SummonCircleEmitSwirl(c, self, kSummonCircleOuterSwirlEmitter, kSummonCircleOuterDistance(), kSummonVortexOuter);
  SummonCircleEmitBand(c, self, kSummonCircleVortexBandEmitter);
  effects::EmissionCullFlag = 1;
}
GUEST_ROUTINE(kSummonCircleUpdateVortexAt, SummonCircle::UpdateVortex, Thiscall);

}  // namespace characters
