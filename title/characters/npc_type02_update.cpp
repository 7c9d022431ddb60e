// NpcType02's frame step: activation near a player, the members' frame record, the colour fade,
// and the turn and move it applies itself, with a turn script once it has turned far enough.

#include <emmintrin.h>

#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/world/object_frame.h"

namespace characters {
namespace {

constexpr uint32_t kN2ScriptTurnPositive = 0x1C7E28;
constexpr uint32_t kN2ScriptTurnNegative = 0x1C7E38;
// 30 degrees in Angle16 units.
constexpr int32_t kN2TurnScriptAngle = 5461;
constexpr int32_t kN2TurnScriptFrames = 60;
constexpr uint32_t kN2SlotMotion = 34;
constexpr uint32_t kN2SlotStepSink = 36;
constexpr uint32_t kN2SlotAttachment = 37;

// The radius's truncation: 0x80000000 for what does not fit in 32 bits.
int32_t N2TruncateRadius(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }

}  // namespace

void NpcType02::StepFrame(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto record = frame.New<world::MotionStep>();
  auto radiusRead = frame.New<float>();
  record->object = self;
  memory::Store32(record.address + 4, memory::Load32(0x1B3D70));
  record->displacement = {0.0f, 0.0f, 0.0f};
  record->turn = 0;
  record->flags = 0;
  const uint32_t before = uint32_t(kWorldGetStateMask(c, self)) & 0x10;
  const uint32_t goal = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsGoal);
  double radius = CharSlot<double(uint32_t)>(c, goal, 9);
  *radiusRead = float(radius);
  const float minimum = N1F<0x1B4A94>();
  if (!(radius > minimum)) radius = minimum;
  kN2UpdateActivation(c, self, N2TruncateRadius(radius));
  const uint32_t after = uint32_t(kWorldGetStateMask(c, self)) & 0x10;
  if (before != 0 && after == 0) record->flags = 2;
  if (before == 0 && after != 0) record->flags = 1;

  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kN2SlotMotion), 1, record.address);
  kN2DimRenderPartColors(c, self);
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotParts), 1, record.address);
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotComponents), 7, record.address);
  if (CharSlot<uint32_t(uint32_t)>(c, CharMember(c, self, kN2SlotAttachment), 9) == 0) {
    if (kN2AIModeBelow2(c, self) && N2(self).state != 7) {
      N2(self).turnAccumulator += record->turn;
      uint32_t script = 0;
      if (N2(self).turnAccumulator > kN2TurnScriptAngle) {
        script = kN2ScriptTurnPositive;
      } else if (N2(self).turnAccumulator < -kN2TurnScriptAngle) {
        script = kN2ScriptTurnNegative;
      }
      if (script != 0) {
        kN2StartNamedScript(c, self, script);
        N2(self).turnAccumulator = 0;
        N2(self).turnScriptTimer = kN2TurnScriptFrames;
      }
    }
    const int32_t heading = int16_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading));
    CharSlot<void(uint32_t, int32_t)>(c, self, kCharSlotSetHeading, heading + record->turn);
    kN2MoveWithCollision(c, self, record.address + 8, 0, 0, 0, 0);
  }
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kN2SlotStepSink), 5, record.address);
}
GUEST_ROUTINE(0x1116D6, NpcType02::StepFrame, guest::Thiscall);

}  // namespace characters
