// NpcType05's drain state and its blast line: the beam held on the nearer hero until it walks
// away or the drain's limit runs out, and the line of blasts thrown along its facing.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type05.h"
#include "title/characters/npc_type05_calls.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

// The script, item and reach values are addresses in guest memory. The item word is loaded first,
// and the value found there is what the sample lookup gets.
constexpr uint32_t kN5RangedScriptBeam = 0x1C8D40;
constexpr uint32_t kN5RangedScriptBlast = 0x1C8E50;
constexpr uint32_t kN5RangedBeamEndItemWord = 0x1E6768;
// A drainLimit of exactly 900 also marks a drain that lasts only while seizing is nonzero.
constexpr int32_t kN5RangedSeizeLimit = 900;

// reach and sizes hold addresses of floats, read when the row fires. Only the first count entries
// of sizes are used, so count must match the number filled in.
struct N5RangedBlastRow {
  int32_t frame;
  uint32_t reach;
  uint32_t sizes[3];
  int count;
};
constexpr N5RangedBlastRow kN5RangedBlasts[] = {
    {30, 0x1B4A58, {0x1C8E4C}, 1},
    {38, 0x1B58D8, {0x1C8E48}, 1},
    {45, 0x1B4A70, {0x1C8E44, 0x1C8E40}, 2},
    {50, 0x1B5904, {0x1C8E3C, 0x1C8E38}, 2},
    {59, 0x1B589C, {0x1C8E34, 0x1C8E30, 0x1BA3A8}, 3},
};

// The first burst sits at position + direction * reach. Each later one starts from the previous
// burst's point and moves by a random unit direction times one scale, so the offsets add up along
// the row.
void N5RangedBlastLine(X86Context& c, uint32_t self, const N5RangedBlastRow& row) {
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12);
  const uint32_t dir = frame.Alloc(12);
  const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
  const math::Vec3f g = N5(self).blastDirection;
  const double k = memory::LoadF32(row.reach);
  math::Vec3f& q = memory::Ref<math::Vec3f>(point);
  q = {float(fpu::Round(c, p.x + fpu::Round(c, g.x * k))), float(fpu::Round(c, p.y + fpu::Round(c, g.y * k))),
       float(fpu::Round(c, p.z + fpu::Round(c, g.z * k)))};
  components::kAttachDebrisBurstComponent(c, self, 0, point, memory::LoadF32(row.sizes[0]), 1);
  for (int i = 1; i < row.count; ++i) {
    kRandomUnitDirection(c, dir);
    const math::Vec3f u = memory::Ref<math::Vec3f>(dir);
    const double s = N3F<0x1B4994>();
    math::Vec3f& m = memory::Ref<math::Vec3f>(point);
    m = {float(fpu::Round(c, m.x + fpu::Round(c, u.x * s))), float(fpu::Round(c, m.y + fpu::Round(c, u.y * s))),
         float(fpu::Round(c, m.z + fpu::Round(c, u.z * s)))};
    components::kAttachDebrisBurstComponent(c, self, 0, point, memory::LoadF32(row.sizes[i]), 1);
  }
}

}  // namespace

// Frames up to 36 only keep the target on the hero. Frame 37 starts the beam script and already
// drains, and every later frame drains before the exit tests, so the leaving frame still gets a
// beam.
void NpcType05::RunState5(X86Context& c, uint32_t self) {
  if (N5(self).stateFrames <= 36) {
    CharacterSetTargetPlayer(c, self, 3);
    return;
  }
  if (N5(self).stateFrames == 37) CharacterStartNamedScript(c, self, kN5RangedScriptBeam);
  kDrainBeam(c, self);
  const double d = DistanceToPlayerHero(c, self, 3);
  // Both comparisons are strict: with a limit of 300 the state survives frame 300 and ends on 301.
  bool leave = d > N3F<0x1B5930>() || N5(self).stateFrames > N5(self).drainLimit;
  if (N5(self).drainLimit == kN5RangedSeizeLimit && N5(self).seizing == 0) leave = true;
  if (!leave) return;
  if (N5(self).drainSound != -1) script::kStopSound(c, N5(self).drainSound);
  const uint32_t item = core::FindExpectedSample(c, "characters", kNpcType05Pack, memory::Load32(kN5RangedBeamEndItemWord));
  script::kPlaySound(c, item, self, 1.0f);
  CharacterSetAIFlag400000(c, self);
  EnterState4(c, self);
}
GUEST_ROUTINE(0x11C4F1, NpcType05::RunState5, guest::Thiscall);

// Works in two stages told apart by blastDirection.x: while it equals the stored constant the
// character is still aiming, afterwards the rows fire along the direction kept there.
void NpcType05::RunState8(X86Context& c, uint32_t self) {
  if (N5(self).blastDirection.x == N3F<0x1B3D48>()) {
    if (FacingAngleToPlayerHero(c, self, 3) <= 4 && N5(self).heldHero == 0) {
      CharacterStartNamedScript(c, self, kN5RangedScriptBlast);
      camera::kDirectionFromAngle16(c, self, N5Field(self, N5(self).blastDirection));
      // Restarting the count makes the row frames run from the moment of aiming, not from entry to
      // the state.
      N5(self).stateFrames = 0;
    } else if (N5(self).stateFrames > 90) {
      EnterState4(c, self);
    }
    return;
  }
  for (const N5RangedBlastRow& row : kN5RangedBlasts) {
    // Rows match on equality, so the count must advance by one per update; a skipped number would
    // drop its row. The last row, 59, fires before the exit at 60.
    if (N5(self).stateFrames == row.frame) N5RangedBlastLine(c, self, row);
  }
  if (N5(self).stateFrames >= 60) EnterState2(c, self, 1);
}
GUEST_ROUTINE(0x11D108, NpcType05::RunState8, guest::Thiscall);

}  // namespace characters
