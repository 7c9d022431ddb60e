// NpcType06's summoning waves (state 4), and the marked triple slam: the marker that follows the
// target (state 5) and the three strikes at the points it left behind (state 6).

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/characters/npc_type06.h"
#include "title/characters/npc_type06_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Runs states 4 to 6 of NpcType06 as a cycle timed by stateFrames, which the Enter functions here
// set back to zero. State 4 releases spawns and escorts on fixed frames, waits until few enough
// are left, then picks state 4, 5 or 7 by phase and wave. State 5 swings a marker around the
// target; state 6 samples that marker into three impact points and strikes each one 40 frames
// later. Strike reports a hit on NpcType06 through slamInterrupted, which sends state 6 to state
// 7; otherwise slamCycles decides between another slam and the next wave.
constexpr guest::Entry<0x453C2, Cdecl, void(float strength, int32_t flag)> kN6RumbleAllPlayers;
constexpr guest::Entry<0xCFD57, Cdecl,
                void(uint32_t attacker, float amount, uint32_t kind, float range, float angleDegrees, float offset,
                     float height)>
    kN6DamageObjectsAround;
constexpr guest::Entry<0x59653, Cdecl,
                uint32_t(uint32_t name, float x, float y, float z, int32_t heading, uint32_t properties)>
    kN6InvokeEventHook;
constexpr guest::Entry<0x12251D, Thiscall, uint32_t(uint32_t self)> kN6SpawnConstruct;

constexpr uint32_t kN6WavesPack = 0x1C8FC8;
constexpr uint32_t kN6SpawnSize = 1056;
constexpr uint32_t kN6EscortType = 0x1C53D4;
constexpr uint32_t kN6PatchList = 0x2AFD54;
// Distance between the two hero words that UpdateState5 compares the target with: 0x44A944 -
// 0x44A88C = 184 bytes.
constexpr uint32_t kN6WavesHeroStride = 0x44A944 - 0x44A88C;
constexpr uint32_t kN6ScriptSummon = 0x1C9390;
constexpr uint32_t kN6CueSummon = 0x1C9384;
constexpr uint32_t kN6CueFirstSummon = 0x1C9378;
constexpr uint32_t kN6ScriptCharge = 0x1C8FA0;
constexpr uint32_t kN6ScriptSlam = 0x1C92BC;
constexpr uint32_t kN6CueFirstSlam = 0x1C8F94;
constexpr uint32_t kN6ChargeSound = 0x1C92D0;
constexpr uint32_t kN6DebrisItem2 = 0x1C92F8;
constexpr uint32_t kN6WavesDebrisItem = 0x1C92EC;
constexpr uint32_t kN6TempObjectVtable = 0x1BBC94;
constexpr uint32_t kN6SlamKind = 0x12000020;
// Frames of state 5 at which the three centres begin to emit; each then goes on until the state
// ends at frame 138.
constexpr int32_t kN6ChargeFrames[3] = {48, 66, 77};
// Frames of state 6 at which the strikes land. Each point is taken 40 frames earlier, so at frames
// 50, 80 and 110.
constexpr int32_t kN6StrikeFrames[3] = {90, 120, 150};
constexpr uint32_t kN6MarkerSoundOffset = offsetof(NpcType06Marker, sound);

uint32_t N6WavesHero(uint32_t i) { return memory::Load32(kPlayerHeroWord + kN6WavesHeroStride * i); }

// One row of the wave table: (spawns, escorts, spawns done, escorts done).
struct N6Wave {
  int32_t spawns, escorts;
  // A kind with no units must start as done: the loops in UpdateState4 set these flags at their
  // last unit, so with a count of zero they would never set them and the state could not end.
  uint8_t spawnsDone, escortsDone;
};
// Takes the wave number from before EnterState4 raises it, so the first wave is 0. Phases 1 and 2
// ignore the number and repeat the same row.
N6Wave N6WaveFor(int32_t phase, int32_t wave) {
  if (phase == 1) return {10, 0, 0, 1};
  if (phase == 2) return {25, 0, 0, 1};
  if (phase == 3) {
    if (wave == 0) return {10, 3, 0, 0};
    if (wave == 1 || wave == 2) return {0, 6, 1, 0};
  }
  // Any other pair makes nothing and counts as finished, so UpdateState4 goes straight to its
  // check of the living.
  return {0, 0, 1, 1};
}

// A hero that can anchor an escort: present, standing and not an active player slot.
bool N6Anchors(X86Context& c, uint32_t i) {
  const uint32_t hero = N6WavesHero(i);
  // The zero test comes first so that N6IsOut is not asked about an empty slot.
  return hero != 0 && !N6IsOut(c, hero) && platform::kIsPlayerSlotAiDriven(c, int32_t(i)) == 0;
}

// Tries the two hero slots in random order and falls back to slot 0 when neither qualifies, then
// looks for a place near that hero. After ten rejected places it gives up without an escort; the
// caller still counts that one as made.
void N6PlaceEscort(X86Context& c, uint32_t self) {
  const uint32_t a = kCharPercentChance(c, 50) != 0 ? 0 : 1;
  const uint32_t b = 1 - a;
  uint32_t hero;
  if (N6Anchors(c, a))
    hero = N6WavesHero(a);
  else if (N6Anchors(c, b))
    hero = N6WavesHero(b);
  else
    hero = N6WavesHero(0);
  const math::Vec3f p = N6Vec(N6Position(c, hero));
  for (int32_t attempt = 0; attempt < 10; ++attempt) {
    const int32_t angle = int32_t(uint32_t(core::kNextRandom(c, self)) & 0xFFFF);
    // x and y get separate random factors, so the point need not lie on the ray of the angle.
    // Angle, f1 and f2 are drawn in this order, and changing it would give other places from the
    // same random sequence.
    const double f1 = core::kNextRandomFloat(c, self);
    const double radius = N6F<0x1B49E0>();
    const float x = float(fpu::Round(double(p.x) + fpu::Round(radius * fpu::Round(f1 * math::kCosAngle16(c, angle)))));
    const double f2 = core::kNextRandomFloat(c, self);
    const float y = float(fpu::Round(double(p.y) + fpu::Round(radius * fpu::Round(f2 * math::kSinAngle16(c, angle)))));
    const float z = N6F<0x1B9568>();
    // The floor height is used just to accept or reject the place; the escort is created at the
    // fixed z, not at h.
    const double h = core::kFloorHeightAt(c, memory::Load32(kN6PatchList), x, y, z, N6F<0x1B5214>());
    if (h >= N6F<0x1C9370>() && h <= N6F<0x1B4A68>()) {
      const uint32_t escort = kN6InvokeEventHook(c, kN6EscortType, x, y, z, 0, 0);
      // Without an object from the hook there is nothing to mark.
      if (escort != 0) CharChangeMask(c, escort, 0, 0, 0x800, 0);
      return;
    }
  }
}

void N6Emit(X86Context& c, uint32_t point, uint32_t velocity) { script::kEmit(c, NpcType06SlamTemplate, point, velocity, 0.0f); }

}  // namespace

// Looks up the wave with the old summonWave and stores the raised one, so while state 4 runs the
// first wave has summonWave 1.
void NpcType06::EnterState4(X86Context& c, uint32_t self) {
  NpcType06& n = N6(self);
  const int32_t a = n.phase, b = n.summonWave;
  n.summonWave = b + 1;
  n.state = 4;
  n.stateFrames = 0;
  const N6Wave w = N6WaveFor(a, b);
  n.spawnsToMake = w.spawns;
  n.escortsToMake = w.escorts;
  n.spawnsDone = w.spawnsDone;
  n.escortsDone = w.escortsDone;
}
GUEST_ROUTINE(0x1203EB, NpcType06::EnterState4, guest::Thiscall);

void NpcType06::UpdateState4(X86Context& c, uint32_t self) {
  // The third wave of phase 3 releases its six escorts quickly, on frames 190, 196 and so on to
  // 220. With a step of 63 six escorts take until frame 505.
  const int32_t step = N6(self).phase == 3 && N6(self).summonWave == 3 ? 6 : 63;
  const int32_t frames = N6(self).stateFrames;
  if (frames == 60) {
    kCharacterStartNamedScript(c, self, kN6ScriptSummon);
    NpcType06PlayCue(c, kN6CueSummon);
    if (N6(self).phase == 1 && N6(self).summonWave == 1 && IsPlayer0HeroStanding(c))
      NpcType06PlayCue(c, kN6CueFirstSummon);
  }
  // Slides the drawing along x: out over 40 frames, held until k = 130, back over the next 20. The
  // offset is cleared first on each pass, so from k = 150 (frame 210) it stays zero.
  if (frames >= 60) {
    N6(self).drawOffset = {};
    const int32_t k = frames - 60;
    const double v = N6F<0x1C9374>();
    if (k < 40)
      N6(self).drawOffset.x = float(fpu::Round(v * fpu::Round(double(k) * N6F<0x1B83E0>())));
    else if (k < 130)
      N6(self).drawOffset.x = float(v);
    else if (k < 150)
      N6(self).drawOffset.x = float(fpu::Round(
          v * fpu::Round(double(N6F<0x1B3D70>()) - fpu::Round(double(k - 130) * N6F<0x1B4A20>()))));
  }
  for (int32_t i = 0; i < N6(self).spawnsToMake; ++i) {
    // The match is exact, so stateFrames has to pass through each of these values. Ten spawns come
    // on frames 190 to 280, twenty-five on 190 to 430.
    if (N6(self).stateFrames != 190 + 10 * i) continue;
    const uint32_t spawn = core::kOperatorNew(c, kN6SpawnSize);
    if (spawn != 0) kN6SpawnConstruct(c, spawn);
    // Set even when the allocation failed, so a missing spawn does not hold up the wave.
    if (i == N6(self).spawnsToMake - 1) N6(self).spawnsDone = 1;
  }
  for (int32_t j = 0; j < N6(self).escortsToMake; ++j) {
    if (N6(self).stateFrames != 190 + step * j) continue;
    N6PlaceEscort(c, self);
    if (j == N6(self).escortsToMake - 1) N6(self).escortsDone = 1;
  }
  if (N6(self).spawnsDone == 0 || N6(self).escortsDone == 0) return;
  // The living are counted at intervals of the clock, not on each frame, so the next state may
  // begin a little after the limit is met.
  if (!kIsClockOnInterval(c, N6F<0x1B4990>())) return;
  const int32_t s = NpcType06SpawnCount;
  const int32_t e = CountLivingEscorts(c, self);
  const int32_t phase = N6(self).phase, wave = N6(self).summonWave;
  struct Row {
    int32_t phase, wave, spawns, escorts, action;  // action: 5, 7, 4 or 0 none
  };
  // Spawns and escorts are the most that may still be alive for the fight to move on. Phases 1 and
  // 2 have no row for wave 2 because action 5 raises summonWave past it. The last row admits six
  // escorts, as many as that wave makes.
  constexpr Row kRows[] = {{1, 1, 1, 0, 5}, {1, 3, 3, 0, 7}, {2, 1, 5, 0, 5}, {2, 3, 8, 0, 7},
                           {3, 1, 3, 0, 4}, {3, 2, 0, 0, 4}, {3, 3, 0, 6, 7}};
  // Without a matching row the action stays 0: once nothing is alive slamCycles is cleared, but
  // the state does not change.
  Row row{phase, wave, 0, 0, 0};
  for (const Row& r : kRows)
    if (r.phase == phase && r.wave == wave) row = r;
  if (s > row.spawns || e > row.escorts) return;
  // Has to come before EnterState5, which reads the count to recognise the first slam and then
  // raises it.
  N6(self).slamCycles = 0;
  if (row.action == 5) {
    EnterState5(c, self);
    // The extra step makes the next EnterState4 look up wave 2 and store 3, which is the second
    // row of phases 1 and 2. Action 4 needs none, since EnterState4 raises the number itself.
    ++N6(self).summonWave;
  } else if (row.action == 7) {
    EnterState7(c, self);
  } else if (row.action == 4) {
    EnterState4(c, self);
  }
}
GUEST_ROUTINE(0x123A1F, NpcType06::UpdateState4, guest::Thiscall);

void NpcType06::EnterState5(X86Context& c, uint32_t self) {
  N6(self).stateFrames = 0;
  N6(self).state = 5;
  kCharacterStartNamedScript(c, self, kN6ScriptCharge);
  N6(self).drawOffset = {};
  kN6TargetRandomInactiveHero(c, self);
  // Without a marker its steps are left out.
  const uint32_t marker = N6(self).marker;
  if (marker != 0) memory::Ref<NpcType06Marker>(marker).mode = 0;
  // Both ends of the track start at the target, so the marker's path stands still there until the
  // next segment begins.
  N6(self).markerFrom = N6Vec(N6Position(c, kCharacterGetTarget(c, self)));
  N6(self).markerTo = N6Vec(N6Position(c, kCharacterGetTarget(c, self)));
  const int32_t r = N6(self).slamCycles;
  N6(self).slamCycles = r + 1;
  if (r == 0 && N6(self).phase == 1) NpcType06PlayCue(c, kN6CueFirstSlam);
}
GUEST_ROUTINE(0x120478, NpcType06::EnterState5, guest::Thiscall);

// Moves the marker along straight segments of 15 ticks, from markerFrom to markerTo. The ticks
// come from a global counter and not from stateFrames, so a segment can already be under way when
// a state begins.
void NpcType06::UpdateMarkerTrack(X86Context& c, uint32_t self) {
  const int32_t k = int32_t(memory::Load32(0x2AFD58)) % 15;
  const double b = fpu::Round(double(k) * N6F<0x1B5924>());
  const double one = N6F<0x1B3D70>();
  if (k == 0) {
    NpcType06& n = N6(self);
    // The old end becomes the new start before the end is replaced. As b is 0 on this tick, the
    // marker continues from that point without a jump.
    n.markerFrom = n.markerTo;
    N6(self).markerTo = N6Vec(N6Position(c, kCharacterGetTarget(c, self)));
    const double x = core::kNextRandomFloat(c, self);
    // Turns the random draw into a signed distance, so the new end can fall on either side of the
    // target.
    const double h = fpu::Round(double(N6F<0x1B7F50>()) * fpu::Round(fpu::Round(2.0 * x) - one));
    guest::StackFrame frame(c);
    auto d = frame.New<math::Vec3f>();
    auto u = frame.New<math::Vec3f>();
    const math::Vec3f& from = N6(self).markerFrom;
    const math::Vec3f& to = N6(self).markerTo;
    *d = {float(fpu::Round(double(to.x) - from.x)), float(fpu::Round(double(to.y) - from.y)), 0.0f};
    const double l2 = fpu::Round(fpu::Round(fpu::Round(double(d->x) * d->x) + fpu::Round(double(d->y) * d->y)) +
                                 fpu::Round(double(d->z) * d->z));
    // With the target exactly on the old end there is no direction to normalize, so the x axis
    // stands in.
    if (l2 == 0.0) *d = {float(one), 0.0f, 0.0f};
    math::kVec3fNormalize(c, d.address, u.address);
    // Shifts the end at right angles to the path, by (u.y, -u.x) times h. For a path along +x, u
    // is (1, 0), so x stays and y changes by -h. The marker thus weaves instead of running
    // straight at the target.
    N6(self).markerTo.x = float(fpu::Round(double(N6(self).markerTo.x) + fpu::Round(double(u->y) * h)));
    N6(self).markerTo.y = float(fpu::Round(double(N6(self).markerTo.y) - fpu::Round(double(u->x) * h)));
  }
  const uint32_t marker = N6(self).marker;
  if (marker == 0) return;
  const double keep = fpu::Round(one - b);
  const math::Vec3f& from = N6(self).markerFrom;
  const math::Vec3f& to = N6(self).markerTo;
  memory::Ref<NpcType06Marker>(marker).position = {
      float(fpu::Round(fpu::Round(from.x * keep) + fpu::Round(to.x * b))),
      float(fpu::Round(fpu::Round(from.y * keep) + fpu::Round(to.y * b))),
      float(fpu::Round(fpu::Round(from.z * keep) + fpu::Round(to.z * b)))};
}
GUEST_ROUTINE(0x120997, NpcType06::UpdateMarkerTrack, guest::Thiscall);

void NpcType06::UpdateState5(X86Context& c, uint32_t self) {
  const uint32_t target = kCharacterGetTarget(c, self);
  // Picks a new target when the present one is neither of the two player heroes.
  if (target != memory::Load32(0x44A88C) && target != memory::Load32(0x44A944)) kN6TargetRandomHero(c, self);
  const int32_t frames = N6(self).stateFrames;
  if (frames >= 15) UpdateMarkerTrack(c, self);
  // Fixed points in the arena; the position of NpcType06 is not added to them.
  const math::Vec3f centres[3] = {{N6F<0x1B4FEC>(), 0.0f, N6F<0x1C92E8>()},
                                  {0.0f, N6F<0x1B4FF8>(), N6F<0x1C92E4>()},
                                  {0.0f, N6F<0x1B590C>(), N6F<0x1C92E4>()}};
  guest::StackFrame frame(c);
  auto r1 = frame.New<math::Vec3f>();
  auto r2 = frame.New<math::Vec3f>();
  auto velocity = frame.New<math::Vec3f>();
  auto point = frame.New<math::Vec3f>();
  for (uint32_t i = 0; i < 3; ++i) {
    if (kN6ChargeFrames[i] > frames) continue;
    const int32_t u = frames - kN6ChargeFrames[i];
    if (u == 0) audio::kPlaySoundByName(c, kN6WavesPack, kN6ChargeSound, self, N6F<0x1B3D70>());
    math::Vec3f centre = centres[i];
    // The centre moves along z in proportion to the frames since it began to emit. The centre that
    // starts at frame 48 has moved 12 steps by frame 60.
    centre.z = float(fpu::Round(double(centre.z) + fpu::Round(double(u) * N6F<0x1B4B2C>())));
    for (int32_t k = 0; k < 10; ++k) {
      core::kRandomPointInUnitSphere(c, self, r1.address);
      // q is subtracted from the z part here, while UpdateState6 adds the same constant, so before
      // scaling the two streams lean opposite ways.
      const double s = N6F<0x1B49F4>(), q = N6F<0x1B4944>();
      *velocity = {float(fpu::Round(r1->x * s)), float(fpu::Round(r1->y * s)),
                   float(fpu::Round(fpu::Round(double(r1->z) - q) * s))};
      core::kRandomPointInUnitSphere(c, self, r2.address);
      const double w = N6F<0x1B4B34>();
      *point = {float(fpu::Round(centre.x + fpu::Round(r2->x * w))), float(fpu::Round(centre.y + fpu::Round(r2->y * w))),
                float(fpu::Round(centre.z + fpu::Round(r2->z * w)))};
      N6Emit(c, point.address, velocity.address);
    }
  }
  if (frames == 60) {
    // Snaps the track back to the target after UpdateMarkerTrack has run for this frame, so the
    // marker appears on the target and not at the point it had wandered to unseen.
    N6(self).markerFrom = N6Vec(N6Position(c, kCharacterGetTarget(c, self)));
    N6(self).markerTo = N6Vec(N6Position(c, kCharacterGetTarget(c, self)));
    const uint32_t marker = N6(self).marker;
    if (marker != 0) {
      memory::Ref<NpcType06Marker>(marker).visible = 1;
      audio::kSoundRefPlay(c, marker + kN6MarkerSoundOffset, marker);
      memory::Ref<NpcType06Marker>(marker).position = N6(self).markerFrom;
    }
  }
  if (frames == 90) kCharacterStartNamedScript(c, self, kN6ScriptSlam);
  if (frames >= 138) EnterState6(c, self);
}
GUEST_ROUTINE(0x121B1D, NpcType06::UpdateState5, guest::Thiscall);

void NpcType06::EnterState6(X86Context& c, uint32_t self) {
  N6(self).stateFrames = 0;
  N6(self).state = 6;
  const uint32_t marker = N6(self).marker;
  // Cleared before the test for a marker, so an interruption from an earlier slam does not carry
  // over when there is none.
  N6(self).slamInterrupted = 0;
  if (marker == 0) return;
  memory::Ref<NpcType06Marker>(marker).mode = 1;
  kCharacterCheckPlayersInRange(c, marker, N6F<0x1C8FB8>(), N6F<0x1B3D70>());
}
GUEST_ROUTINE(0x120529, NpcType06::EnterState6, guest::Thiscall);

void NpcType06::UpdateState6(X86Context& c, uint32_t self) {
  // Runs before the loop so that the impact points are taken from this frame's marker position.
  UpdateMarkerTrack(c, self);
  const uint32_t marker = N6(self).marker;
  for (uint32_t i = 0; i < 3; ++i) {
    const int32_t t = kN6StrikeFrames[i];
    const int32_t frames = N6(self).stateFrames;
    const uint32_t q = self + offsetof(NpcType06, impactPoints) + 12 * i;
    if (frames == t - 40) {
      // Fixes the point for this strike while the marker moves on, which gives the target 40
      // frames to leave it. Without a marker the stored point stays as it was.
      if (marker != 0) N6Vec(q) = memory::Ref<NpcType06Marker>(marker).position;
    } else if (frames > t - 40 && frames < t) {
      guest::StackFrame frame(c);
      auto r1 = frame.New<math::Vec3f>();
      auto r2 = frame.New<math::Vec3f>();
      auto velocity = frame.New<math::Vec3f>();
      auto point = frame.New<math::Vec3f>();
      for (int32_t k = 0; k < 20; ++k) {
        core::kRandomPointInUnitSphere(c, self, r1.address);
        const double a = N6F<0x1B4A68>(), qq = N6F<0x1B4944>();
        *velocity = {float(fpu::Round(r1->x * a)), float(fpu::Round(r1->y * a)),
                     float(fpu::Round(fpu::Round(double(r1->z) + qq) * a))};
        core::kRandomPointInUnitSphere(c, self, r2.address);
        const math::Vec3f& base = N6Vec(q);
        // The height offset shrinks as the strike nears, from 39 steps on the first frame of the
        // stream to 1 on the last, so the particles close in on the impact point.
        const double lift = fpu::Round(double(t - frames) * N6F<0x1B4E0C>());
        const double w = N6F<0x1B4B2C>();
        *point = {float(fpu::Round(base.x + fpu::Round(r2->x * w))), float(fpu::Round(base.y + fpu::Round(r2->y * w))),
                  float(fpu::Round(fpu::Round(base.z + lift) + fpu::Round(r2->z * w)))};
        N6Emit(c, point.address, velocity.address);
      }
    } else if (frames == t) {
      Strike(c, self, q);
    }
  }
  const int32_t frames = N6(self).stateFrames;
  auto hide = [&] {
    if (marker == 0) return;
    memory::Ref<NpcType06Marker>(marker).visible = 0;
    audio::kSoundRefStop(c, marker + kN6MarkerSoundOffset);
  };
  // Hides the marker and stops its sound after frame 60. It keeps moving unseen, and the second
  // and third points are still taken from it at frames 80 and 110.
  if (frames > 60) hide();
  // The last strike lands on frame 150, so its result is acted on from frame 151.
  if (frames <= 150) return;
  hide();
  const int32_t cycles = N6(self).slamCycles, phase = N6(self).phase;
  // An interruption wins over the count of slams. Otherwise phase 1 returns to the waves after
  // three slams and phase 2 after four, both at once; any other case waits until frame 211 and
  // slams again.
  if (N6(self).slamInterrupted != 0)
    EnterState7(c, self);
  else if (cycles >= 3 && (phase == 1 || (phase == 2 && cycles != 3)))
    EnterState4(c, self);
  else if (frames >= 211)
    EnterState5(c, self);
}
GUEST_ROUTINE(0x121D79, NpcType06::UpdateState6, guest::Thiscall);

// Shows the bursts, deals area damage through a temporary object placed at the point, and throws
// debris if NpcType06 itself was hit. point is a guest address, not a value.
void NpcType06::Strike(X86Context& c, uint32_t self, uint32_t point) {
  const math::Vec3f q = N6Vec(point);
  const float e = N6F<0x1B4A58>();
  effects::kSpawnEffectBurst(c, q.x, q.y, q.z, e, 0, 0, 0, 1);
  effects::kSpawnEffectBurst(c, q.x, q.y, float(fpu::Round(double(q.z) + N6F<0x1B4B3C>())), e, 0, 0, 0, 0);
  effects::kSpawnEffectBurst(c, q.x, q.y, float(fpu::Round(double(q.z) + N6F<0x1B4A30>())), e, 0, 0, 0, 1);
  kN6RumbleAllPlayers(c, N6F<0x1B4A68>(), 0);
  // Cleared just before the damage call and read just after it, so a hit left from an earlier
  // strike is not counted again.
  N6(self).hitBySlam = 0;
  guest::StackFrame frame(c);
  // The temporary object lives in this stack frame, so it must be destroyed by hand before the
  // function returns and the frame is given back.
  const uint32_t temp = frame.Alloc(sizeof(core::GameObject));
  core::kConstructDefault(c, temp, 0);
  memory::Store32(temp, kN6TempObjectVtable);
  core::kSetPosition(c, temp, point);
  kN6DamageObjectsAround(c, temp, N6F<0x1B8498>(), kN6SlamKind, N6F<0x1B5928>(), N6F<0x1B9568>(), 0.0f,
                         N6F<0x1BBD94>());
  if (N6(self).hitBySlam != 0) {
    // Stays set for the rest of state 6: a hit on the first strike still lets the other two land
    // before state 7 begins.
    N6(self).slamInterrupted = 1;
    const math::Vec3f p = N6Vec(N6Position(c, self));
    effects::kSpawnEffectBurst(c, p.x, p.y, float(fpu::Round(double(p.z) + N6F<0x1B7F50>())), e, 0, 0, 0, 0);
    const math::Vec3f& home = N6Vec(NpcType06Home);
    auto r = frame.New<math::Vec3f>();
    for (int32_t pass = 0; pass < 15; ++pass) {
      const int32_t angle = int32_t(uint32_t(core::kNextRandom(c, self)) & 0xFFFF);
      const double g = N6F<0x1B7AD0>();
      // The radius is fixed and just the angle is random, so the pieces start on a circle around
      // NpcType06Home and not around the impact.
      const double ox = fpu::Round(g * math::kCosAngle16(c, angle));
      const double oy = fpu::Round(g * math::kSinAngle16(c, angle));
      // Gives a part group from 1 to 5.
      const uint32_t n = (uint32_t(core::kNextRandom(c, self)) & 0xFFFF) % 5 + 1;
      uint64_t mask = core::kModelPartMask(c, N6(self).debrisModel, n);
      // Makes one piece for each set bit of the mask, so each piece shows a single part. Bit 33,
      // for example, is passed as low word 0 and high word 2. A failed allocation skips that piece
      // alone.
      for (uint32_t i = 0; mask != 0; ++i, mask >>= 1) {
        if ((mask & 1) == 0) continue;
        uint32_t piece = core::kOperatorNew(c, 568);
        if (piece == 0) continue;
        const uint64_t only = uint64_t(1) << i;
        piece = components::kConstructUnposed(c, piece, float(fpu::Round(home.x + ox)), float(fpu::Round(home.y + oy)), home.z,
                               kN6WavesPack, kN6WavesDebrisItem, kN6DebrisItem2, uint32_t(only), uint32_t(only >> 32),
                               33070, 0, 1.0f);
        if (piece == 0) continue;
        core::kRandomPointInUnitSphere(c, self, r.address);
        const double s = N6F<0x1B6718>();
        memory::Ref<float>(piece + 244) = float(fpu::Round(r->x * s));
        memory::Ref<float>(piece + 248) = float(fpu::Round(r->y * s));
        components::kUpdateTransform(c, piece, 584);
      }
    }
  }
  core::kGameObjectDestroy(c, temp);
}

}  // namespace characters
