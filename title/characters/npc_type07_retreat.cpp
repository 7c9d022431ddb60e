// NpcType07's two fixed sequences: the retreat beside the ball field (glide, charge-up lines,
// channel, release of the field back into the ball) and the phase change (a 170-frame
// transformation that heals it to full and, into phase two, raises the shield and puts the
// ball into play).

#include "title/characters/npc_type07.h"

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type07_ball.h"
#include "title/characters/npc_type07_calls.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// UpdatePhaseChange polls this from frame 171 on and leaves for EnterReposition once it answers
// true, unless phase 4 has already ended the sequence.
constexpr Entry<0x10E9CB, Cdecl, bool(uint32_t character)> kN7RetreatTrackerHasBit100;
constexpr Entry<kNpcType07BallConstructAt, Thiscall, uint32_t(uint32_t self, float x, float y, float z)>
    kN7RetreatBallConstruct;

// Virtual slot numbers on the character, called through CharSlot; a wrong number would call a
// different method with the same float argument.
constexpr uint32_t kN7RetreatSetHeightSlot = 6, kN7RetreatSetScaleSlot = 14;
constexpr int32_t kN7RetreatHands[2] = {9, 19};
// The glide limit is compared with <=, so frame 259 still glides and frame 260 changes state. The
// charge, channel and release-end limits are compared with >= and act on the very frame they name.
constexpr int32_t kN7RetreatGlideFrames = 259, kN7RetreatChargeFrames = 60;
constexpr int32_t kN7RetreatChannelFrames = 720, kN7RetreatFinalChannelFrames = 60;
constexpr int32_t kN7RetreatReleaseAt = 60, kN7RetreatReleaseEnds = 120;
constexpr int32_t kN7RetreatChangeAt = 170, kN7RetreatChangeGiveUp = 600;

NpcType07& N7T(uint32_t self) { return memory::Ref<NpcType07>(self); }
Vec3f N7TPosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(CharMember(c, object, kCharSlotPosition)); }
// Returns null when no field is attached; callers test the pointer before they touch the field's
// flags.
NpcType07BallField* N7TField(uint32_t self) {
  const uint32_t f = N7T(self).ballField;
  return f != 0 ? &memory::Ref<NpcType07BallField>(f) : nullptr;
}

// The slot takes a guest address, not a value, so the point is first copied into a guest stack
// frame that lives for the length of the call.
void N7TMoveTo(X86Context& c, uint32_t self, const Vec3f& p) {
  guest::StackFrame frame(c);
  auto at = frame.New<Vec3f>();
  *at = p;
  CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotSetPosition, at.address);
}
void N7TSetHeight(X86Context& c, uint32_t self, float h) {
  CharSlot<void(uint32_t, float)>(c, self, kN7RetreatSetHeightSlot, h);
}
// Works from savedHeight and leaves it unchanged, because UpdateChannel needs the original value
// to undo the change. A saved height of 4 with a factor of 1.5 gives 6.
float N7TChargeHeight(X86Context& c, uint32_t self) {
  return float(fpu::Round(c, double(N7T(self).savedHeight) * kNpcType07ChargeHeightFactor()));
}
// Does nothing without a grid. Stopping keeps the old stamp; starting stamps the current GameTick,
// so the flag should be raised through here and not written by hand.
void N7TGrid(uint32_t self, bool running) {
  const uint32_t grid = N7T(self).arenaGrid;
  if (grid == 0) return;
  memory::Ref<ArenaGrid>(grid).running = running ? 1 : 0;
  if (running) memory::Ref<ArenaGrid>(grid).stampTick = state::GameTick;
}
void N7TBurst(X86Context& c, const Vec3f& p) {
  effects::kSpawnEffectBurst(c, p.x, p.y, p.z, kNpcType07BurstSize(), 0, 0, 0, 0);
}
// base x (1 - t) + base x g x t
float N7TGrow(const X86Context& c, float base, double t) {
  // Each product and sum is rounded on its own, so merging the steps could change the last bits of
  // the result. With base 2, growth 1.25 and t 0.5 the parts are 1 and 1.25, giving 2.25.
  const double a = fpu::Round(c, double(base) * fpu::Round(c, 1.0 - t));
  const double b = fpu::Round(c, fpu::Round(c, double(base) * kNpcType07PhaseGrowth()) * t);
  return float(fpu::Round(c, a + b));
}

}  // namespace

// Fixes both ends of the glide once, so UpdateRetreat can place the character from the frame count
// alone. With no field it leaves state, flags and scripts as they were.
void NpcType07::EnterRetreat(X86Context& c, uint32_t self) {
  const uint32_t field = N7T(self).ballField;
  if (field == 0) return;  // the retreat point is measured from the field
  N7T(self).stateFrames = 0;
  N7T(self).state = kN7StateRetreat;
  kCharacterClearTargetMode(c, self);
  kCharacterSetTargetPlayer(c, self, -1);
  kCharacterSetAIFlag400000(c, self);
  kCharacterStartNamedScript(c, self, kNpcType07RetreatScript);
  // Stays set through the glide, charge-up and channel, until UpdateRelease clears it at its frame
  // 120.
  N7T(self).holdPose = 1;
  N7T(self).retreatRequest = 0;
  N7T(self).contactDamageOn = 0;
  const Vec3f p = N7TPosition(c, self);
  N7T(self).retreatStart = p;
  const Vec3f f = N7TPosition(c, field);
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  auto scratch = frame.New<Vec3f>();
  *d = {float(fpu::Round(c, double(p.x) - f.x)), float(fpu::Round(c, double(p.y) - f.y)), 0.0f};
  // The vector is normalised in place, and the lines below read the result back from d. Its z was
  // set to 0, so the direction is purely horizontal.
  math::kVec3fNormalize(c, d.address, scratch.address);
  // The direction runs from the field to the character, so this heading turns its back on the
  // field.
  CharSlot<void(uint32_t, int32_t)>(c, self, kCharSlotSetHeading, kCharAtan2Angle16(c, d->y, d->x));
  // The point lies this far from the field along that direction, at the field's own height. A
  // character at (3, 4, 2), a field at (0, 0, 1) and a distance of 8 give (0.6, 0.8) and then
  // (4.8, 6.4, 1).
  const double r = kNpcType07RetreatDistance();
  N7T(self).retreatPoint = {float(fpu::Round(c, f.x + fpu::Round(c, d->x * r))),
                            float(fpu::Round(c, f.y + fpu::Round(c, d->y * r))),
                            float(fpu::Round(c, f.z + fpu::Round(c, d->z * r)))};
}
GUEST_ROUTINE(kNpcType07EnterRetreatAt, NpcType07::EnterRetreat, Thiscall);

// Entered from UpdateRetreat outside the final stage. It makes the character vulnerable, weakens
// the field, raises the height and stops the grid, all of which the channel then inherits.
void NpcType07::EnterChargeUp(X86Context& c, uint32_t self) {
  N7T(self).stateFrames = 0;
  N7T(self).state = kN7StateChargeUp;
  N7T(self).vulnerable = 1;
  if (NpcType07BallField* f = N7TField(self)) f->weak = 1;
  N7TSetHeight(c, self, N7TChargeHeight(c, self));
  const float s = kNpcType07BeamParticleSize();
  effects::kDrawableDefReinit(c, kNpcType07BeamTemplate, 255, 50, 0, 20, 255, 50, 0, 20, s, s, 0.0f, 0, 1, 6, 0);
  {
    guest::StackFrame frame(c);
    auto a = frame.New<Vec3f>();
    auto b = frame.New<Vec3f>();
    // The call fills two vectors and only the second is kept. It is sampled once, from the first
    // hand, and UpdateChargeUp uses it for both hands, so the two lines stay parallel even if the
    // pose moves.
    components::kGetNodeWorldPoints(c, self, kN7RetreatHands[0], a.address, b.address);
    N7T(self).chargeDirection = *b;
  }
  N7TGrid(self, false);
}
GUEST_ROUTINE(kNpcType07EnterChargeUpAt, NpcType07::EnterChargeUp, Thiscall);

// Sets only the state, counter and script. Vulnerability, the weak field, the charge height and
// the stopped grid must already be in place, which is why UpdateRetreat sets them itself when it
// skips the charge-up.
void NpcType07::EnterChannel(X86Context& c, uint32_t self) {
  N7T(self).stateFrames = 0;
  N7T(self).state = kN7StateChannel;
  kCharacterSetAIFlag400000(c, self);
  kCharacterStartNamedScript(c, self, kNpcType07ChannelScript);
}
GUEST_ROUTINE(kNpcType07EnterChannelAt, NpcType07::EnterChannel, Thiscall);

void NpcType07::EnterPhaseChange(X86Context& c, uint32_t self) {
  N7T(self).stateFrames = 0;
  N7T(self).state = kN7StatePhaseChange;
  // Raised on entry, so UpdatePhaseChange tests the phase being entered, not the one being left.
  N7T(self).phase += 1;
  N7T(self).vulnerable = 0;
  N7T(self).contactDamageOn = 0;
  N7TGrid(self, false);
  kCharacterClearTargetMode(c, self);
  kCharacterSetTargetPlayer(c, self, -1);
  kCharacterSetAIFlag400000(c, self);
  kCharacterStartNamedScript(c, self, kNpcType07PhaseChangeScript);
  // UpdatePhaseChange clears this bit itself only on its phase 4 exit, just before EnterEngage.
  kSetStateMaskBit39(c, self, 1);
}
GUEST_ROUTINE(kNpcType07EnterPhaseChangeAt, NpcType07::EnterPhaseChange, Thiscall);

void NpcType07::UpdateRetreat(X86Context& c, uint32_t self) {
  // t is not clamped. At a rate of 0.005 the retreat point is reached at frame 200, and frame 260
  // gives 1.3, so a glide from the origin to (10, -20, 4) ends at (13, -26, 5.2). The next states
  // then move the character to retreatPoint.
  const double t = fpu::Round(c, double(N7T(self).stateFrames) * kNpcType07RetreatRate());
  const double u = fpu::Round(c, 1.0 - t);
  const Vec3f a = N7T(self).retreatStart, b = N7T(self).retreatPoint;
  N7TMoveTo(c, self, {float(fpu::Round(c, fpu::Round(c, a.x * u) + fpu::Round(c, b.x * t))),
                      float(fpu::Round(c, fpu::Round(c, a.y * u) + fpu::Round(c, b.y * t))),
                      float(fpu::Round(c, fpu::Round(c, a.z * u) + fpu::Round(c, b.z * t)))});
  if (N7T(self).stateFrames <= kN7RetreatGlideFrames) return;
  // The final stage goes straight to the channel. UpdateChargeUp never runs on this route, so no
  // minion type or spawn count is set here.
  if (N7T(self).finalStage) {
    N7T(self).vulnerable = 1;
    if (NpcType07BallField* f = N7TField(self)) f->weak = 1;
    N7TSetHeight(c, self, N7TChargeHeight(c, self));
    N7TGrid(self, false);
    EnterChannel(c, self);
  } else {
    EnterChargeUp(c, self);
  }
}
GUEST_ROUTINE(kNpcType07UpdateRetreatAt, NpcType07::UpdateRetreat, Thiscall);

void NpcType07::UpdateChargeUp(X86Context& c, uint32_t self) {
  N7TMoveTo(c, self, N7T(self).retreatPoint);
  // Length is a multiple of chargeDirection, which is not normalised. With a growth of 0.125,
  // frame 8 draws one full direction vector and frame 60 draws 7.5 of them.
  const double length = fpu::Round(c, double(N7T(self).stateFrames) * kNpcType07ChargeLineGrowth());
  const Vec3f d = N7T(self).chargeDirection;
  for (const int32_t node : kN7RetreatHands) {
    guest::StackFrame frame(c);
    auto p = frame.New<Vec3f>();
    components::kGetNodeWorldPosition(c, self, node, p.address);
    const Vec3f a = *p;
    kN7EmitBeamParticleLine(c, a,
                            {float(fpu::Round(c, a.x + fpu::Round(c, d.x * length))),
                             float(fpu::Round(c, a.y + fpu::Round(c, d.y * length))),
                             float(fpu::Round(c, a.z + fpu::Round(c, d.z * length)))});
  }
  if (N7T(self).stateFrames >= kN7RetreatChargeFrames) {
    // Moves 16 bytes into the minion name table, to the entry that reads npc07_minion_b. Type and
    // count are set before the channel starts.
    N7T(self).spawnTypeName = kNpcType07MinionTypes + 16;
    N7T(self).spawnsLeft = 3;
    EnterChannel(c, self);
  }
}
GUEST_ROUTINE(kNpcType07UpdateChargeUpAt, NpcType07::UpdateChargeUp, Thiscall);

void NpcType07::UpdateChannel(X86Context& c, uint32_t self) {
  N7TMoveTo(c, self, N7T(self).retreatPoint);
  // The short final-stage channel matches its missing charge-up.
  const int32_t frames = N7T(self).finalStage ? kN7RetreatFinalChannelFrames : kN7RetreatChannelFrames;
  if (N7T(self).stateFrames < frames) return;
  N7T(self).stateFrames = 0;
  N7T(self).state = kN7StateRelease;
  kCharacterSetAIFlag400000(c, self);
  kCharacterStartNamedScript(c, self, kNpcType07ReleaseScript);
  // Undoes the charge height set before the channel. Release has no Enter method of its own, so
  // its whole setup, counter reset included, happens here.
  N7TSetHeight(c, self, N7T(self).savedHeight);
  N7TGrid(self, true);
}
GUEST_ROUTINE(kNpcType07UpdateChannelAt, NpcType07::UpdateChannel, Thiscall);

void NpcType07::UpdateRelease(X86Context& c, uint32_t self) {
  // An equality test, so the request is raised on one frame only, and only if an update runs with
  // the counter at exactly 60.
  if (N7T(self).stateFrames == kN7RetreatReleaseAt) {
    if (NpcType07BallField* f = N7TField(self)) f->releaseRequest = 1;
  }
  if (N7T(self).stateFrames >= kN7RetreatReleaseEnds) {
    N7T(self).holdPose = 0;
    EnterEngage(c, self);
  }
}
GUEST_ROUTINE(kNpcType07UpdateReleaseAt, NpcType07::UpdateRelease, Thiscall);

// Runs in three steps by frame: growth or tint up to 170, the one-time change at exactly 170, and
// the exit test from 171. Frame 170 does both of the first two, in that order.
void NpcType07::UpdatePhaseChange(X86Context& c, uint32_t self) {
  const int32_t frames = N7T(self).stateFrames;
  if (frames <= kN7RetreatChangeAt) {
    // Not clamped either: at 1/160 per frame, frame 170 gives 1.0625, so the last size is slightly
    // past the growth factor. A base scale of 2 with growth 1.25 ends at 2.53125.
    const double t = fpu::Round(c, double(frames) * kNpcType07PhaseChangeRate());
    if (N7T(self).phase == 4) {
      // The fraction is dropped, not rounded: with a factor of 8, frame 90 gives 4.5 and stores 4,
      // and frame 170 gives 8.5 and stores 8.
      N7T(self).tintColour = fpu::Truncate(fpu::Round(c, double(kNpcType07BurstSize()) * t));
    } else {
      CharSlot<void(uint32_t, float)>(c, self, kN7RetreatSetScaleSlot, N7TGrow(c, N7T(self).baseScale, t));
      N7TSetHeight(c, self, N7TGrow(c, N7T(self).baseHeight, t));
      CharSlot<void(uint32_t, float)>(c, self, core::kSlotSetRadius, N7TGrow(c, N7T(self).baseRadius, t));
    }
  }
  if (frames == kN7RetreatChangeAt) {
    CharSlot<void(uint32_t, float)>(c, CharMember(c, self, kCharSlotHealth), kN7VitalsSet,
                                    float(N7MaxHealth(c, self)));
    N7TGrid(self, true);
    kCharacterSetAIFlag400000(c, self);
    kCharacterSetTargetScript(c, self, kNpcType07RoamTracker);
    if (N7T(self).phase == 2) {
      N7T(self).shieldUp = 1;
      audio::kSoundRefPlay(c, self + offsetof(NpcType07, shieldSound), self);
      audio::kPlaySoundByName(c, kNpcType07SoundBank, kNpcType07ShieldRaiseSound, self, 1.0f);
      // Read after the growth step has set the height on this same frame, so later retreats
      // restore the grown height and not the old one.
      N7T(self).savedHeight = float(CharSlot<double(uint32_t)>(c, self, core::kSlotHeight));
      {
        guest::StackFrame frame(c);
        auto point = frame.New<Vec3f>();
        *point = {0.0f, kNpcType07BurstSize(), 0.0f};
        kCharacterGoToPoint(c, self, point.address, kNpcType07AITiming());
      }
      const Vec3f ballPoint = {kNpcType07BallX(), kNpcType07BallY(), kNpcType07BallZ()};
      N7TBurst(c, ballPoint);
      if (const uint32_t prop = N7T(self).ballProp) {
        // The prop's position must be read before the prop is retired on the next line.
        N7TBurst(c, N7TPosition(c, prop));
        core::kGameObjectRetire(c, prop);
      }
      uint32_t ball = core::kOperatorNew(c, kNpcType07BallSize);
      // The constructor runs only on a successful allocation. On failure ball stays 0, which Roam
      // reads as no ball in play.
      if (ball != 0) ball = kN7RetreatBallConstruct(c, ball, ballPoint.x, ballPoint.y, ballPoint.z);
      N7T(self).ball = ball;
    } else {
      N7T(self).finalArmed = 1;
    }
  }
  if (N7T(self).stateFrames >= kN7RetreatChangeAt + 1) {
    // Phase 4 ends at once on frame 171. Other phases wait for the tracker's bit, and from frame
    // 601 they move on without it, so a walk that never finishes cannot hold the sequence.
    if (N7T(self).phase == 4) {
      N7T(self).vulnerable = 1;
      kSetStateMaskBit39(c, self, 0);
      EnterEngage(c, self);
    } else if (kN7RetreatTrackerHasBit100(c, self) || N7T(self).stateFrames > kN7RetreatChangeGiveUp) {
      EnterReposition(c, self);
    }
  }
}
GUEST_ROUTINE(kNpcType07UpdatePhaseChangeAt, NpcType07::UpdatePhaseChange, Thiscall);

}  // namespace characters
