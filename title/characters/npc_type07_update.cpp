// NpcType07's per-frame operation: the work of every frame (timers, the fight's start, music,
// the final stage, death, the held pose, the phase-change and retreat triggers, the grid and
// the shield), then the handler of the state it is in.

#include "title/characters/npc_type07.h"

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type07_calls.h"
#include "title/characters/summon_circle.h"
#include "title/components/damage_event.h"
#include "title/state/frame.h"
#include "title/world/object_frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Both routines are called at fixed guest addresses; the shockwave uses the first at its warning
// frame and the second as its ring appears.
constexpr Entry<0x10F597, Cdecl, void(uint32_t character, float range)> kN7UpdNotifyPlayersInRange;
constexpr Entry<0x453C2, Cdecl, void(float strength, int32_t flag)> kN7UpdRumbleAllPlayers;

constexpr uint32_t kN7UpdMotionSlot = 34;
constexpr uint32_t kN7UpdListRateSlot = 12;
// The steering member's setters of its mask and its two values.
constexpr uint32_t kN7UpdGoalMask = 6, kN7UpdGoalValueA = 8, kN7UpdGoalValueB = 12;
constexpr uint32_t kN7UpdSteeringMask = 0xFFFE;
constexpr int32_t kN7UpdFightStarts = 41;
constexpr uint32_t kN7UpdScreenButtons = 0x1000;
constexpr uint32_t kN7UpdGateDamageKind = 0x02000000;
constexpr uint32_t kN7UpdContactDamageKind = 0x10000000;
constexpr int32_t kN7UpdRingFirst = 70, kN7UpdRingLast = 84;
// Angles are 16-bit, with 65536 to a full turn. Steps of 1000 up to 65533 give 66 points, 0 to
// 65000, and the last gap back to angle 0 is only 536.
constexpr int32_t kN7UpdRingStep = 1000, kN7UpdRingEnd = 0xFFFD;
constexpr int32_t kN7UpdWarningFrame = 50;
constexpr int32_t kN7UpdChargeContactOn = 37, kN7UpdChargeContactOff = 80;

NpcType07& N7U(uint32_t self) { return memory::Ref<NpcType07>(self); }

math::Vec3f N7UPosition(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(CharMember(c, object, kCharSlotPosition));
}

// health < maximum x fraction, each read afresh.
bool N7UHealthBelowShare(X86Context& c, uint32_t self, double share) {
  // The comparison is strict: with a maximum of 400 and a share of 0.5 the limit is 200, so 199
  // passes and 200 does not.
  const double h = N7CurrentHealth(c, self);
  return h < fpu::Round(c, N7MaxHealth(c, self) * share);
}

// Does nothing when no grid is held. Stopping the grid passes no stamp, so its start tick is left
// as it was.
void N7UGrid(X86Context&, uint32_t self, bool running, bool stamp) {
  const uint32_t grid = N7U(self).arenaGrid;
  if (grid == 0) return;
  ArenaGrid& g = memory::Ref<ArenaGrid>(grid);
  g.running = running ? 1 : 0;
  if (stamp) g.stampTick = state::GameTick;
}

// Runs for a single frame, because its last step moves the state on to waiting for the players;
// running it again would build a second prop.
void N7UInit(X86Context& c, uint32_t self) {
  N7U(self).savedHeight = float(CharSlot<double(uint32_t)>(c, self, core::kSlotHeight));
  N7U(self).baseScale = float(CharSlot<double(uint32_t)>(c, self, core::kSlotScale));
  N7U(self).baseRadius = float(CharSlot<double(uint32_t)>(c, self, core::kSlotRadius));
  N7U(self).baseHeight = float(CharSlot<double(uint32_t)>(c, self, core::kSlotHeight));
  components::kAttachBlockComponent(c, self);
  uint32_t prop = core::kOperatorNew(c, kNpcType07BallPropSize);
  if (prop != 0)
    prop = kN7BallPropConstruct(c, prop, kNpcType07PropX(), kNpcType07PropY(), kNpcType07PropZ());
  N7U(self).ballProp = prop;
  auto goal = [&] { return CharMember(c, CharMember(c, self, kCharSlotParts), kPartsGoal); };
  CharSlot<void(uint32_t, uint32_t)>(c, goal(), kN7UpdGoalMask, kN7UpdSteeringMask);
  CharSlot<void(uint32_t, float)>(c, goal(), kN7UpdGoalValueA, kNpcType07MovementValue());
  CharSlot<void(uint32_t, float)>(c, goal(), kN7UpdGoalValueB, kNpcType07AITiming());
  kN7NotifyLinkedObjects(c, self, 0);
  N7U(self).stateFrames = 0;
  N7U(self).vulnerable = 0;
  N7U(self).state = kN7StateAwaitPlayers;
}

// Holds until both player slots are filled and both heroes have x strictly below the entry line.
// Starting the intro does not change the state: UpdateCommon does that when introTimer reaches 41.
void N7UAwaitPlayers(X86Context& c, uint32_t self) {
  bool in[2] = {};
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t hero = PlayerHero(i);
    in[i] = hero != 0 && N7UPosition(c, hero).x < kNpcType07EntryLine();
  }
  // introTimer is negative until the intro begins, so this test lets the gate break once, although
  // this handler keeps running for the frames that follow.
  if (!in[0] || !in[1] || N7U(self).introTimer >= 0) return;
  N7U(self).introTimer = 0;
  guest::StackFrame frame(c);
  auto found = frame.New<uint32_t[3]>();
  core::kCollectObjectsByName(c, kNpcType07GateName, found.address, 2);
  // Only the first object found is damaged. With none, the damage and the burst are skipped, but
  // the intro has still begun and the linked objects are still told.
  if (const uint32_t gate = memory::Load32(found.address)) {
    const float g = kNpcType07GateDamage();
    mainloop::kApplyDamage(c, gate, 0, g, g, kN7UpdGateDamageKind, 0, 0, 0, 0);
    const math::Vec3f p = N7UPosition(c, gate);
    effects::kSpawnEffectBurst(c, p.x, p.y, p.z, kNpcType07BurstSize(), 0, 0, 0, 0);
  }
  kN7NotifyLinkedObjects(c, self, 1);
}

// A non-zero result from kN7Roam ends the frame before the change to roaming is considered, even
// when the count is long past. Otherwise phase 1 goes at once, and other phases stay at 479 frames
// and go at 480.
void N7UEngage(X86Context& c, uint32_t self) {
  if (kN7Roam(c, self) != 0) return;
  if (N7U(self).stateFrames > 479 || N7U(self).phase == 1) {
    N7U(self).stateFrames = 0;
    N7U(self).state = kN7StateRoam;
    kCharacterSetTargetScript(c, self, kNpcType07RoamTracker);
    kCharacterSetAIFlag400000(c, self);
  }
}

// Goes back to engaging at once if the engage script is on the tracker. Otherwise it waits for
// frame 11 and then returns only if the target is the null object or one of the heroes and the
// hold script is not on; another target keeps it here.
void N7UReposition(X86Context& c, uint32_t self) {
  if (kN7TrackerScriptIs(c, self, kNpcType07EngageTracker)) {
    NpcType07::EnterEngage(c, self);
    return;
  }
  if (N7U(self).stateFrames <= 10) return;
  const uint32_t target = kCharacterGetTarget(c, self);
  if (target != core::kNullGameObject && target != PlayerHero(0) && target != PlayerHero(1)) return;
  if (!kN7TrackerScriptIs(c, self, kNpcType07RepositionHoldTracker)) NpcType07::EnterEngage(c, self);
}

// The ring's centre: ahead of and beside the character, raised.
math::Vec3f N7URingCentre(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto ahead = frame.New<math::Vec3f>();
  auto side = frame.New<math::Vec3f>();
  auto scratch = frame.New<math::Vec3f>();
  const math::Vec3f p = N7UPosition(c, self);
  // Both directions are read from ahead and side after normalising, so this relies on the
  // normalise call working in place; scratch only receives its second result.
  camera::kDirectionFromAngle16(c, self, ahead.address);
  math::kVec3fNormalize(c, ahead.address, scratch.address);
  components::kSideDirectionFromAngle16(c, self, side.address);
  math::kVec3fNormalize(c, side.address, scratch.address);
  const double f = kNpcType07ShockwaveForward(), s = kNpcType07ShockwaveSide();
  const math::Vec3f a = *ahead, b = *side;
  math::Vec3f centre;
  centre.x = float(fpu::Round(c, fpu::Round(c, p.x + fpu::Round(c, a.x * f)) + fpu::Round(c, b.x * s)));
  centre.y = float(fpu::Round(c, fpu::Round(c, p.y + fpu::Round(c, a.y * f)) + fpu::Round(c, b.y * s)));
  centre.z = float(fpu::Round(c, fpu::Round(c, fpu::Round(c, p.z + fpu::Round(c, a.z * f)) + fpu::Round(c, b.z * s)) +
                                    double(kNpcType07ShockwaveHeight())));
  return centre;
}

// One call is one frame of the attack: a warning at frame 50, a growing ring on frames 70 to 84,
// then a wait until the full count sends the character back to engaging.
void N7UShockwave(X86Context& c, uint32_t self) {
  const int32_t f = N7U(self).stateFrames;
  if (f == kN7UpdWarningFrame) kN7UpdNotifyPlayersInRange(c, self, kNpcType07WarningRange());
  if (f >= kN7UpdRingFirst && f <= kN7UpdRingLast) {
    if (f == kN7UpdRingFirst) kN7UpdRumbleAllPlayers(c, kNpcType07RumbleStrength(), 1);
    const double r = fpu::Round(c, double(f - kN7UpdRingFirst) * kNpcType07RingGrowth());
    const math::Vec3f centre = N7URingCentre(c, self);
    guest::StackFrame frame(c);
    auto point = frame.New<math::Vec3f>();
    for (int32_t a = 0; a <= kN7UpdRingEnd; a += kN7UpdRingStep) {
      point->x = float(fpu::Round(c, centre.x + fpu::Round(c, r * math::kCosAngle16(c, a))));
      point->y = float(fpu::Round(c, centre.y + fpu::Round(c, r * math::kSinAngle16(c, a))));
      point->z = float(fpu::Round(c, centre.z + fpu::Round(c, r * kNpcType07RingRise())));
      script::kEmit(c, kNpcType07RingTemplate, point.address, kNpcType07SharedVelocity, 0.0f);
    }
    // The ring is drawn on each of its frames, but a hero inside it is hurt only on frames that
    // fall on the interval.
    if (kIsClockOnInterval(c, kNpcType07ShockwaveDamageInterval())) {
      // Distances are compared squared, in x and y only. The whole disc counts, not just its edge,
      // and a hero exactly on the radius is hit.
      const double r2 = fpu::Round(c, r * r);
      for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t hero = PlayerHero(i);
        if (hero == 0) continue;
        const math::Vec3f h = N7UPosition(c, hero);
        const double dx = fpu::Round(c, double(h.x) - centre.x), dy = fpu::Round(c, double(h.y) - centre.y);
        if (fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)) > r2) continue;
        // The height above the centre, less an allowance, must not exceed the limit: 3 above with
        // an allowance of 1 and a limit of 2 still hits. There is no lower bound, so a hero far
        // below is hit too.
        const double rise =
            fpu::Round(c, fpu::Round(c, double(h.z) - centre.z) - double(kNpcType07ShockwaveAllowance()));
        if (rise > double(kNpcType07ShockwaveHeightLimit())) continue;
        const float d = kNpcType07ContactDamage();
        mainloop::kApplyDamage(c, hero, self, d, d, kN7UpdContactDamageKind, 0, 0, 0, 0);
      }
    }
  }
  if (N7U(self).stateFrames >= kNpcType07ShockwaveFrames()) NpcType07::EnterEngage(c, self);
}

}  // namespace

// Order matters here. Timers go first so that later tests see this frame's count, and death is
// decided before the steps meant for a living character.
void NpcType07::UpdateCommon(X86Context& c, uint32_t self) {
  // Stopping the sound on each frame outside the beam state means that no way out of the beam has
  // to silence it itself.
  if (N7U(self).state != kN7StateBeam) audio::kSoundRefStop(c, self + offsetof(NpcType07, beamSound));
  UpdateTimers(c, self);
  {
    guest::StackFrame frame(c);
    auto v = frame.New<math::Vec3f>();
    // Drops the horizontal part of the motion and keeps the vertical, before the object frame is
    // updated: (7, 8, -9) becomes (0, 0, -9).
    members::kGetVector(c, CharMember(c, self, kN7UpdMotionSlot), v.address);
    v->x = 0.0f;
    v->y = 0.0f;
    members::kSetVector(c, CharMember(c, self, kN7UpdMotionSlot), self, v.address);
  }
  // An equality, so it holds for the single frame on which the timer reaches 41. EnterEngage takes
  // the character out of the waiting state here.
  if (N7U(self).introTimer == kN7UpdFightStarts) {
    script::kRequestModalScreen(c, kNpcType07FightScreen, 1, 0, kN7UpdScreenButtons);
    EnterEngage(c, self);
    N7UGrid(c, self, true, true);
    N7U(self).vulnerable = 1;
    N7PlayTheme(c, kNpcType07FightMusic, 0, kNpcType07FightHeroMusic);
    CharChangeMask(c, self, 0, kN7StatePendingBit, 0, 0);
    N7U(self).pendingCountdown = 0;
  }
  if (N7U(self).phase == 3) {
    // The music needs a fall through the middle: health must first be seen above the share to arm
    // it, then below it on a later frame. A phase 3 that begins below the share stays silent until
    // health has risen above it.
    if (N7U(self).phase3Armed) {
      if (N7UHealthBelowShare(c, self, kNpcType07MidpointFactor()) && !N7U(self).phase3MusicDone) {
        N7PlayTheme(c, kNpcType07Phase3Music, 0, kNpcType07Phase3HeroMusic);
        N7U(self).phase3MusicDone = 1;
      }
    } else {
      const double h = N7CurrentHealth(c, self);
      if (h > fpu::Round(c, N7MaxHealth(c, self) * double(kNpcType07MidpointFactor())) && !N7U(self).phase3MusicDone)
        N7U(self).phase3Armed = 1;
    }
  }
  {
    guest::StackFrame frame(c);
    auto step = frame.New<world::MotionStep>();
    step->object = self;
    step->scale = 1.0f;
    step->displacement = {0.0f, 0.0f, 0.0f};
    step->turn = 0;
    step->pad22 = 0;
    step->flags = 0;
    mainloop::kUpdateObjectFrame(c, self, step.address);
  }
  if (!N7U(self).finalStage && N7U(self).finalArmed && N7U(self).phase == 4 &&
      N7UHealthBelowShare(c, self, kNpcType07MidpointFactor())) {
    N7U(self).finalStage = 1;
    N7UGrid(c, self, false, false);
  }
  // The state test keeps EnterDead from running again on later frames, when the out bit may still
  // be set.
  if ((uint32_t(core::kGetStateMask(c, self)) & kStateOut) != 0 && N7U(self).state != kN7StateDead) EnterDead(c, self);
  kN7UpdateFightEvents(c, self);
  if (N7U(self).state == kN7StateDead) return;
  CharSlot<void(uint32_t, float)>(c, CharMember(c, self, kCharSlotComponents), kN7UpdListRateSlot, 1.0f);
  {
    guest::StackFrame frame(c);
    auto at = frame.New<math::Vec3f>();
    *at = N7UPosition(c, self);
    const int32_t heading = CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading);
    if (N7U(self).holdPose) {
      CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotSetPosition, at.address);
      CharSlot<void(uint32_t, int32_t)>(c, self, kCharSlotSetHeading, heading);
    }
  }
  if ((N7U(self).phase == 1 || N7U(self).phase == 3) &&
      N7CurrentHealth(c, self) < double(kNpcType07PhaseChangeHealth()))
    kN7EnterPhaseChange(c, self);
  if ((uint32_t(core::kGetStateMask(c, kCharacterGetTarget(c, self))) & kStateOut) != 0) kCharacterPickNearestPlayer(c, self);
  // A request made during a held pose is left set here, so it can still be answered on a later
  // frame.
  if (N7U(self).retreatRequest && !N7U(self).holdPose) kN7EnterRetreat(c, self);
  if (const uint32_t grid = N7U(self).arenaGrid) kN7ArenaGridUpdate(c, grid, N7U(self).phase);
  kN7CheckShieldBreak(c, self);
}
GUEST_ROUTINE(kNpcType07UpdateCommonAt, NpcType07::UpdateCommon, Thiscall);

// The state is read after UpdateCommon, so a state entered there has its handler run in the same
// frame: when the fight starts, N7UEngage runs at once.
void NpcType07::UpdateFrame(X86Context& c, uint32_t self) {
  UpdateCommon(c, self);
  switch (N7U(self).state) {
    case kN7StateInit: N7UInit(c, self); break;
    case kN7StateAwaitPlayers: N7UAwaitPlayers(c, self); break;
    case kN7StateEngage: N7UEngage(c, self); break;
    case kN7StateRoam: kN7Roam(c, self); break;
    case kN7StateReposition: N7UReposition(c, self); break;
    case kN7StateShockwave: N7UShockwave(c, self); break;
    case kN7StateAttackA:
      if (N7U(self).stateFrames >= kNpcType07AttackAFrames()) EnterEngage(c, self);
      break;
    case kN7StateAttackB:
      if (N7U(self).stateFrames >= kNpcType07AttackBFrames()) EnterEngage(c, self);
      break;
    case kN7StateCharge:
      if (N7U(self).stateFrames == kN7UpdChargeContactOn) N7U(self).contactDamageOn = 1;
      if (N7U(self).stateFrames == kN7UpdChargeContactOff) N7U(self).contactDamageOn = 0;
      if (N7U(self).stateFrames >= kNpcType07ChargeFrames()) EnterEngage(c, self);
      break;
    case kN7StateBeam: kN7UpdateBeam(c, self); break;
    case kN7StateRetreat: kN7UpdateRetreat(c, self); break;
    case kN7StateChargeUp: kN7UpdateChargeUp(c, self); break;
    case kN7StateChannel: kN7UpdateChannel(c, self); break;
    case kN7StateRelease: kN7UpdateRelease(c, self); break;
    case kN7StatePhaseChange: kN7UpdatePhaseChange(c, self); break;
    default: break;  // the dead state and any number above it do nothing more
  }
}
GUEST_ROUTINE(kNpcType07UpdateFrameAt, NpcType07::UpdateFrame, Thiscall);

}  // namespace characters
