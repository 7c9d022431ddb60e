// NpcType09's summon state: the summoning animation, the circle spawned at its moment in front
// of NpcType09 (or, for a phase change, at the arena's point), the push on heroes near that
// point, and up to three ground marks along its facing, drawn as models in their dust.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type09.h"
#include "title/characters/npc_type09_calls.h"
#include "title/characters/npc_type09_values.h"
#include "title/characters/summon_circle.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

using guest::Thiscall;

// The circle's own definition name, which makes the spawn hook build one.
constexpr uint32_t kN9SummonCircleName = 0x1C4660;
// Passed to the free-spot search: the near value is tried first and the far one only if that
// fails, both with the same clearance.
constexpr int32_t kN9SummonNearSearch = 12, kN9SummonFarSearch = 200, kN9SummonClearance = 60;
constexpr uint32_t kN9SummonRadiusSlot = 5;
constexpr uint32_t kN9SummonHeroPush = 12;
constexpr int32_t kN9SummonWorldNode = 16;
// Bounds the loops over the marks array; Update stops adding markers once the third mark is due.
constexpr int32_t kN9SummonMaxMarks = 3;
constexpr int32_t kN9SummonDustPerMark = 5;

// Called with a definition name, a position and a heading; the result is used as the new object's
// guest address, with 0 meaning none was made.
inline constexpr guest::Entry<0x59653, guest::Cdecl,
                              uint32_t(uint32_t name, float x, float y, float z, int32_t heading, uint32_t extra)>
    kN9SummonInvokeEventHook;

// Gives a live view of the state in guest memory, so each call sees values that an earlier step or
// a called routine has just written.
NpcType09SummonState& N9Summon(uint32_t self) { return memory::Ref<NpcType09SummonState>(self); }
math::Vec3f& N9SummonVec(uint32_t at) { return memory::Ref<math::Vec3f>(at); }
uint32_t N9SummonPointAt(uint32_t self) { return self + offsetof(NpcType09SummonState, point); }
uint32_t N9SummonMatrixAt(uint32_t self) { return self + offsetof(NpcType09SummonState, markMatrix); }

math::Vec3f N9SummonFacing(X86Context& c, uint32_t owner) {
  guest::StackFrame frame(c);
  auto f = frame.New<math::Vec3f>();
  camera::kDirectionFromAngle16(c, owner, f.address);
  return *f;
}

// The marker test answers 0 for a marker that has fired, hence the comparison with zero. Callers
// check that the marker itself is nonzero first.
bool N9SummonMarkerFired(X86Context& c, uint32_t self, uint32_t marker) {
  const uint32_t owner = N9Owner(self);
  return animation::kAnimationPlayerTestMarker(c, N10Player(c, owner), N9Summon(self).animation, marker, 1) == 0;
}

// The circle comes at its moment: its mode and flag from the state, set on the floor at the
// point, kept by NpcType09 as its mode asks.
void N9SummonSpawn(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  NpcType09SummonState& s = N9Summon(self);
  // A copy, because the state's own point gets a new height below while the floor query still
  // needs the original coordinates.
  const math::Vec3f p = s.point;
  const int32_t heading = int32_t(N10Heading(c, owner));
  // Headings are 16-bit angles, where a full turn is 0x10000, so adding 0x4000 turns the circle a
  // quarter turn from the owner's heading.
  const uint32_t circle = kN9SummonInvokeEventHook(c, kN9SummonCircleName, p.x, p.y, p.z, heading + 0x4000, 0);
  // Without a spawn hook there is no circle to set up.
  if (circle == 0) return;
  // Written before the circle's radius slot is called, so that call already sees the new mode.
  memory::Ref<SummonCircle>(circle).mode = s.mode;
  const double radius = CharSlot<double(uint32_t)>(c, circle, kN9SummonRadiusSlot);
  // The floor height goes into the state's point and not just to the circle, so later updates aim
  // and measure from the point on the floor as well.
  N9Summon(self).point.z =
      float(core::kFloorHeightAt(c, memory::Load32(kN9LevelWord), p.x, p.y, p.z, float(radius)));
  CharSlot<void(uint32_t, uint32_t)>(c, circle, kCharSlotSetPosition, N9SummonPointAt(self));
  memory::Ref<SummonCircle>(circle).phaseSummon = N9Summon(self).phaseSummon;
  const int32_t mode = N9Summon(self).mode;
  // The mode decides which link of the owner holds the circle: a minion wave uses summonedB, twin
  // beams and the vortex share summonedA, and gather makes it the move goal for the approach that
  // Update requests at the end. Other modes leave all three links alone.
  if (mode == kSummonMinionWave) math::kObjectHandleSet(c, owner + offsetof(NpcType09, summonedB), circle);
  if (mode == kSummonTwinBeams || mode == kSummonVortex) math::kObjectHandleSet(c, owner + offsetof(NpcType09, summonedA), circle);
  if (mode == kSummonGather) members::kSetTargetObject(c, owner + offsetof(NpcType09, moveGoal), circle);
  if (mode == kSummonTwinBeams) {
    CharSlot<void(uint32_t, int32_t)>(c, owner, kCharSlotSetHeading, int32_t(N10Heading(c, owner)) + 0x4000);
  }
}

// Each update, a hero standing near the spawn point is pushed off it.
void N9SummonPushHeroes(X86Context& c, uint32_t self) {
  for (uint32_t i = 0; i < 2; ++i) {
    if (!platform::kIsPlayerSlotAiDriven(c, int32_t(i))) continue;
    const uint32_t hero = PlayerHero(i);
    // An active slot without a hero has nobody to push.
    if (hero == 0) continue;
    guest::StackFrame frame(c);
    auto offset = frame.New<math::Vec3f>();
    // The offset runs from the point to the hero, so pushing along it leads away from the point.
    const math::Vec3f h = N10Position(c, hero), p = N9Summon(self).point;
    *offset = {float(fpu::Round(c, double(h.x) - p.x)), float(fpu::Round(c, double(h.y) - p.y)),
               float(fpu::Round(c, double(h.z) - p.z))};
    // The length is taken over x and y only, so a hero above or below the point still counts as
    // near. A hero exactly at the limit is not pushed.
    if (core::kVec2fLength(c, offset.address) < double(kN9FarDistance())) {
      CharSlot<void(uint32_t, uint32_t, float)>(c, hero, kN9SummonHeroPush, offset.address, kN9PushStrength());
    }
  }
}

// A ground mark: the first from NpcType09's own matrix, the others a step further along its facing.
void N9SummonPlaceMark(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  NpcType09SummonState& s = N9Summon(self);
  // Update raises the count before calling, so k is the number of the new mark starting from 1,
  // and mark k is stored at index k - 1.
  const int32_t k = s.markCount;
  if (k == 1) {
    guest::StackFrame frame(c);
    const uint32_t scale = frame.Alloc(48), world = frame.Alloc(48);
    math::kMatrix43SetIdentity(c, scale);
    // The scale matrix starts as identity and so has no translation of its own; the position in
    // the product comes from the world matrix.
    math::kMatrix33Scale(c, scale, kN9MarkScale());
    core::kGetWorldMatrix(c, world, owner, kN9SummonWorldNode);
    math::kMatrix43Multiply(c, N9SummonMatrixAt(self), scale, world);
    // The translation is the fourth row, nine floats in, and 9 * 4 gives the offset of 36 bytes.
    // It becomes the position of the first mark.
    N9Summon(self).marks[0] = N9SummonVec(N9SummonMatrixAt(self) + 36);
    return;
  }
  const math::Vec3f f = N9SummonFacing(c, owner);
  // For k = 2 this reads marks[0] and the result goes to marks[1]; for k = 3 it reads marks[1] and
  // fills marks[2]. The facing is read anew for each mark, so a turn in between bends the row.
  const math::Vec3f prev = N9Summon(self).marks[k - 2];
  const double step = kN9MarkStep();
  // Only x and y advance. The height is taken from the first mark, so all the marks lie level
  // whatever the facing's z.
  N9Summon(self).marks[k - 1] = {float(fpu::Round(c, prev.x + fpu::Round(c, f.x * step))),
                                 float(fpu::Round(c, prev.y + fpu::Round(c, f.y * step))),
                                 N9Summon(self).marks[0].z};
}

// Five puffs of dust around each mark, spread across the facing only.
void N9SummonDust(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  const math::Vec3f f = N9SummonFacing(c, owner);
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12), at = frame.Alloc(12);
  // Runs on every update, so three marks give 3 * 5 = 15 puffs each time. With no mark placed yet
  // the loop does nothing.
  for (int32_t i = 0; i < N9Summon(self).markCount && i < kN9SummonMaxMarks; ++i) {
    for (int32_t k = 0; k < kN9SummonDustPerMark; ++k) {
      float r[3];
      // Scales a random draw and shifts it down by one, so that components can be negative: with a
      // scale of 2, a draw of 0.25 would give -0.5. Each puff uses three draws, in the order x, y,
      // z.
      for (float& x : r) x = float(fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * kN9DustRandomScale()) - 1.0));
      N9SummonVec(v) = {r[0], r[1], r[2]};
      math::kVec3fNormalize(c, v, v);
      const double step = kN9MarkStep();
      const math::Vec3f n = N9SummonVec(v);
      const math::Vec3f sv = {float(fpu::Round(c, n.x * step)), float(fpu::Round(c, n.y * step)),
                              float(fpu::Round(c, n.z * step))};
      // The dot product measures how much of the scaled random vector lies along the facing.
      // Taking that part away below leaves the sideways rest: (3, 4, 0) with facing (1, 0, 0) has
      // 3 along it, so the puff is moved by (0, 4, 0).
      const double along = fpu::Round(
          c, fpu::Round(c, fpu::Round(c, double(sv.x) * f.x) + fpu::Round(c, double(sv.y) * f.y)) +
                 fpu::Round(c, double(sv.z) * f.z));
      const math::Vec3f m = N9Summon(self).marks[i];
      N9SummonVec(at) = {float(fpu::Round(c, fpu::Round(c, double(m.x) + sv.x) - fpu::Round(c, f.x * along))),
                         float(fpu::Round(c, fpu::Round(c, double(m.y) + sv.y) - fpu::Round(c, f.y * along))),
                         float(fpu::Round(c, fpu::Round(c, double(m.z) + sv.z) - fpu::Round(c, f.z * along)))};
      script::kEmit(c, kN9DustEmitter, at, kN9CommonParticleVector, 0.0f);
    }
  }
}

}  // namespace

// Has to be called before the state is entered, because Enter chooses the summon point by mode.
// Update, the spawn and Exit read the same field later.
void NpcType09SummonState::SetMode(uint32_t self, int32_t mode) { N9Summon(self).mode = mode; }
GUEST_ROUTINE(kNpcType09SummonSetModeAt, NpcType09SummonState::SetMode, Thiscall);

void NpcType09SummonState::Enter(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  const uint32_t animation = core::FindExpectedAnimation(c, "characters", kN9PackName, kN9SummonAnimation);
  N9Summon(self).animation = animation;
  // The fraction of the length is dropped; Update leaves the state once the game tick reaches this
  // value.
  N9Summon(self).endTick = state::GameTick.Get() + int32_t(animation::kAnimationLength(c, animation));
  animation::kAnimationPlayerPlay(c, N10Player(c, owner), animation, kN9Blend(), kN9Blend(), 0);
  // The returned marker is kept so Update can poll it; a zero here means there is nothing left to
  // wait for.
  N9Summon(self).markerA = animation::kAnimationClipAddMarker(c, animation, kN9SpawnTime(), 3);
  // Hits are ignored from here on. Exit lifts this again, except in gather mode, where it carries
  // over into the approach.
  N9(owner).ignoreHits = 1;
  N9Summon(self).markerB = animation::kAnimationClipAddMarker(c, animation, kN9FirstMarkTime(), 3);
  // Without this reset the marks of an earlier summon would be drawn and dusted again before the
  // first new one is placed.
  N9Summon(self).markCount = 0;

  const math::Vec3f f = N9SummonFacing(c, owner);
  // The draw is raised by one before scaling: a draw of 0.5 puts the point at 1.5 times the far
  // distance ahead of the owner.
  const double distance = fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) + 1.0) * kN9FarDistance());
  const math::Vec3f o = N10Position(c, owner);
  math::Vec3f p = {float(fpu::Round(c, o.x + fpu::Round(c, f.x * distance))),
                   float(fpu::Round(c, o.y + fpu::Round(c, f.y * distance))),
                   float(fpu::Round(c, o.z + fpu::Round(c, f.z * distance)))};
  if (N9Summon(self).mode != kSummonGather) {
    guest::StackFrame frame(c);
    auto first = frame.New<math::Vec3f>();
    auto second = frame.New<math::Vec3f>();
    const uint32_t found = frame.Alloc(4);
    // Cleared before the search because the flag is read back afterwards to see whether a spot was
    // found.
    memory::Store32(found, 0);
    core::kFindFreeSpotNear(c, first.address, p.x, p.y, p.z, kN9SummonNearSearch, kN9SummonClearance, found, 0);
    // Taken over even when the near search failed, so the far search starts from this result and
    // not from the point first computed.
    p = *first;
    if (memory::Load8(found) == 0) {
      core::kFindFreeSpotNear(c, second.address, p.x, p.y, p.z, kN9SummonFarSearch, kN9SummonClearance, found, 0);
      if (memory::Load8(found) != 0) {
        p = *second;
        const math::Vec3f now = N10Position(c, owner);
        // The far spot may lie well off the original facing, so the owner is turned to it at once,
        // by the angle of the y and x differences.
        const int32_t heading = kCharAtan2Angle16(c, float(fpu::Round(c, double(p.y) - now.y)),
                                                  float(fpu::Round(c, double(p.x) - now.x)));
        CharSlot<void(uint32_t, int32_t)>(c, owner, kCharSlotSetHeading, heading);
      } else {
        // No room anywhere near: the summon is given up at the next switch.
        N9Request(owner, 0);
      }
    }
  } else {
    // The zero height is provisional; the spawn replaces it with the floor height at that place.
    p = {kN9ArenaX(), kN9ArenaY(), 0.0f};
  }
  // Stored on every path, also when no spot was found, because Update goes on turning to it and
  // measuring heroes against it until the state is left.
  N9Summon(self).point = p;
}
GUEST_ROUTINE(kNpcType09SummonEnterAt, NpcType09SummonState::Enter, Thiscall);

void NpcType09SummonState::Update(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  {
    guest::StackFrame frame(c);
    auto d = frame.New<math::Vec3f>();
    const math::Vec3f o = N10Position(c, owner), p = N9Summon(self).point;
    *d = {float(fpu::Round(c, double(p.x) - o.x)), float(fpu::Round(c, double(p.y) - o.y)),
          float(fpu::Round(c, double(p.z) - o.z))};
    math::kVec3fNormalize(c, d.address, d.address);
    NpcType09::TurnTowardsDirection(c, owner, d->x, d->y, d->z, 1.0f);
  }
  if (N9Summon(self).markerA != 0 && N9SummonMarkerFired(c, self, N9Summon(self).markerA)) {
    // Cleared before spawning, so one summon makes at most one circle.
    N9Summon(self).markerA = 0;
    N9SummonSpawn(c, self);
  }
  N9SummonPushHeroes(c, self);
  if (N9Summon(self).markerB != 0 && N9SummonMarkerFired(c, self, N9Summon(self).markerB)) {
    // The marks chain through a single marker field. Mark 1 arms the marker for mark 2 at the
    // first mark time, mark 2 arms the one for mark 3 at the second, and mark 3 sets the field to
    // 0 and ends the chain.
    const int32_t k = N9Summon(self).markCount + 1;
    N9Summon(self).markCount = k;
    if (k > 2) {
      N9Summon(self).markerB = 0;
    } else {
      const float time = k == 1 ? kN9MarkTime1() : kN9MarkTime2();
      N9Summon(self).markerB = animation::kAnimationClipAddMarker(c, N9Summon(self).animation, time, 3);
    }
    // Comes after the new count is stored, since the placement works out its index from it.
    N9SummonPlaceMark(c, self);
  }
  if (state::GameTick.Get() >= N9Summon(self).endTick) {
    if (N9Summon(self).mode != kSummonGather) {
      N9Request(owner, 0);
    } else {
      // Gather goes on to the approach state. Its mode is set before the request, so entering it
      // picks walk animation B, which belongs to any nonzero mode.
      NpcType09ApproachState::SetMode(c, owner + offsetof(NpcType09, approachState), 1);
      N9(owner).holdDecisions = 1;
      N9(owner).ignoreHits = 1;
      N9Request(owner, kN9ApproachState);
    }
  }
  // Last in the update, so a mark placed just above gets its dust in the same update.
  N9SummonDust(c, self);
}
GUEST_ROUTINE(kNpcType09SummonUpdateAt, NpcType09SummonState::Update, Thiscall);

uint32_t NpcType09SummonState::Exit(X86Context&, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  // In gather mode the flag stays set, because the approach that follows is meant to run with hits
  // still ignored.
  if (N9Summon(self).mode != kSummonGather) N9(owner).ignoreHits = 0;
  // The spawn copies this flag to the circle, so it holds for one summon and has to be set again
  // for the next phase change.
  N9Summon(self).phaseSummon = 0;
  return 0;
}
GUEST_ROUTINE(kNpcType09SummonExitAt, NpcType09SummonState::Exit, Thiscall);

void NpcType09SummonState::Draw(X86Context& c, uint32_t self) {
  const uint32_t matrix = N9SummonMatrixAt(self);
  for (int32_t i = 0; i < N9Summon(self).markCount && i < kN9SummonMaxMarks; ++i) {
    const math::Vec3f m = N9Summon(self).marks[i];
    // All marks share the matrix built for the first one. Only its translation row is overwritten,
    // so each model keeps the first mark's rotation and scale, and after drawing the matrix holds
    // the last mark's position.
    N9SummonVec(matrix + 36) = m;
    core::kDrawModel(c, N9Summon(self).markModelA, N9Summon(self).markModelB, m.x, m.y, m.z, 1, matrix, 0,
                       0xFFFFFFFFu, 0xFFFFFFFFu);
  }
}
GUEST_ROUTINE(kNpcType09SummonDrawAt, NpcType09SummonState::Draw, Thiscall);

}  // namespace characters
