// The states only NpcType02's third behaviour set runs: the close-range loop of the second form,
// the resumption after the transformation and the defeat.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

constexpr uint32_t kN2ScriptDefeat = 0x1C8794;
constexpr uint32_t kN2DefeatNameA = 0x1C497C;
constexpr uint32_t kN2DefeatNameB = 0x1BD31C;
constexpr int32_t kN2DefeatListSize = 32;
constexpr int32_t kN2CloseScriptFrames = 100;
constexpr int32_t kN2FarAttackFrames = 181;
constexpr int32_t kN2ResumeFrames = 121;

}  // namespace

// Paced by decisionTimer, which counts calls, not by stateTimer. Inside closeRange it picks a
// script; outside it waits longer and then draws an attack or engages again.
void NpcType02::StateCloseRange(X86Context& c, uint32_t self) {
  if (kCharacterAIModeBelow2(c, self)) {
    kCharacterSetAIFlag400000(c, self);
    world::kCharacterEngagePlayer(c, self, 3, 0);
  }
  N2(self).decisionTimer += 1;
  const double d = kCharacterDistanceToTarget(c, self);
  if (N2(self).closeRange > d) {
    // The timer goes on counting while the target is not faced, so the script starts on the first
    // frame that meets both conditions.
    if (N2(self).decisionTimer >= kN2CloseScriptFrames && kCharacterFacingAngleToTarget(c, self) <= 19) {
      const int32_t r = core::kNextRandom(c, self);
      N2(self).decisionTimer = 0;
      // Adds 1 or 2 to the last script modulo 3, so the same one cannot come twice running: after
      // 2 comes 0 or 1. A last value of -1 also gives 0 or 1; anything lower could make the
      // remainder negative.
      const int32_t n = ((r & 1) + N2(self).lastCloseScript + 1) % 3;
      N2(self).nextCloseScript = n;
      N2(self).lastCloseScript = n;
      kCharacterStartPlayerScript(c, self, n);
    }
    return;
  }
  if (N2(self).decisionTimer < kN2FarAttackFrames) return;
  if (d > N1F<0x1B478C>()) {
    // The cast to 16 bits keeps the value non-negative, so the remainder is 0 to 99: 40 in 100 for
    // state 9, 30 for a shot and 30 for engaging.
    const int32_t r = int32_t(uint16_t(core::kNextRandom(c, self))) % 100;
    if (r <= 39) {
      EnterState9(self);
    } else if (r <= 69) {
      EnterState3(self, 1);
    } else {
      world::kCharacterEngagePlayer(c, self, 3, 0);
      // Just this branch restarts the wait. If EnterState9 leaves the state unchanged, the next
      // frame draws again.
      N2(self).decisionTimer = 0;
    }
  } else {
    world::kCharacterEngagePlayer(c, self, 3, 0);
  }
}

void NpcType02::StateResume(X86Context& c, uint32_t self) {
  if (N2(self).stateTimer < kN2ResumeFrames) return;
  // Clears bit 0x80 of the high mask word and leaves the others: 0x81 becomes 1.
  CharChangeMask(c, self, 0, 0, 0, 0x80);
  kN2EngagePlayerDirect(c, self, 3);
  N2(self).previousState = 11;
  N2(self).state = 0;
  N2(self).stateTimer = 0;
}

void NpcType02::StateDefeated(X86Context& c, uint32_t self) {
  // Acts on frame 1 alone, so the objects around are hit once.
  if (N2(self).stateTimer != 1) return;
  kCharacterSetTargetPlayer(c, self, -1);
  kCharacterStartNamedScript(c, self, kN2ScriptDefeat);
  CharChangeMask(c, self, kStateOut, 0, 0, 0);
  const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
  // Half the edge of the box: 2 x 5 = 10 around x 10 searches 0 to 20.
  const double h = fpu::Round(c, double(N1F<0x1B3D70>()) * N1F<0x1BBD9C>());
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0x40820200);
  memory::Store32(mask + 4, 0);
  const uint32_t list = frame.Alloc(4 * kN2DefeatListSize);
  // Has to be paired with the pop after the query, or the mask would still apply to later queries.
  core::kPushQueryExcludeMask(c, mask);
  core::kQueryObjectsInBox(c, float(fpu::Round(c, p.x - h)), float(fpu::Round(c, p.y - h)), float(fpu::Round(c, p.z - h)),
                       float(fpu::Round(c, p.x + h)), float(fpu::Round(c, p.y + h)), float(fpu::Round(c, p.z + h)), list,
                       kN2DefeatListSize);
  core::kPopQueryExcludeMask(c);
  const uint32_t record = frame.Alloc(36);
  for (int32_t i = 0; i < kN2DefeatListSize; ++i) {
    const uint32_t o = memory::Load32(list + 4 * uint32_t(i));
    // A zero entry ends the list; a full list ends at its 32 entries.
    if (o == 0) break;
    const uint32_t name = memory::Load32(o + 44);
    // The comparison ignores case, and an object matching neither name is passed over.
    if (crt::kStricmp(c, name, kN2DefeatNameA) != 0 && crt::kStricmp(c, name, kN2DefeatNameB) != 0) continue;
    // One buffer serves all the hits, so the record is built and destroyed around each of them.
    math::kHitRecordConstruct(c, record, o);
    memory::StoreF32(record + 8, N1F<0x1B4A54>());
    CharSlot<void(uint32_t, uint32_t)>(c, o, kCharSlotHit, record);
    math::kHitRecordDestroy(c, record);
  }
}

}  // namespace characters
