// NpcType02's frame step (activation near a player, the members' frame record, the colour fade,
// and the turn and move it applies itself, with a turn script once it has turned far enough), its
// per-frame update with the state switches of its behaviour sets, the second form's ambient
// effects and the search for the arena's props, and its message handler.

#include <emmintrin.h>

#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/libs/entries.h"
#include "title/world/object_frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

// The two turn scripts are chosen by the sign of the accumulated turn: a positive sum starts this
// one, a negative sum the next.
constexpr uint32_t kN2ScriptTurnPositive = 0x1C7E28;
constexpr uint32_t kN2ScriptTurnNegative = 0x1C7E38;
// 30 degrees in Angle16 units.
constexpr int32_t kN2TurnScriptAngle = 5461;
// Loaded into turnScriptTimer when a turn script starts. The accumulator is zeroed at the same
// moment, so a further script needs a fresh 5462 units of turn.
constexpr int32_t kN2TurnScriptFrames = 60;
// Slot numbers, not byte offsets: CharMember calls the slot on the character and works with the
// member object it answers.
constexpr uint32_t kN2SlotMotion = 34;
constexpr uint32_t kN2SlotStepSink = 36;
constexpr uint32_t kN2SlotAttachment = 37;

constexpr uint32_t kN2ScriptReset = 0x1C7E50;
constexpr uint32_t kN2HeroesAvailable = 0x2C2F94;
constexpr uint32_t kN2SpriteWord = 0x2C2FD8;
constexpr uint32_t kN2AmbientSparks = 0x453DE8;
constexpr uint32_t kN2AmbientDust = 0x453CE0;
constexpr uint32_t kN2EmptyName = 0x1BA3D0;
// Counted in entries, not bytes. It sizes the guest buffer (4 * 128 = 512 bytes) and also limits
// the query and the loop over its results, so a separate number in one of those places could
// overrun the buffer.
constexpr int32_t kN2PropListSize = 128;
// The image's jump tables of the first two switches.
constexpr uint32_t kN2Set1Table = 0x115FBB;
// Set 1's table covers states 0 to 7, set 2's covers 0 to 8. A count above the table's real length
// would make N2RunTableHandler read labels past its end.
constexpr uint32_t kN2Set1Count = 8;
constexpr uint32_t kN2Set2Table = 0x11601E;
constexpr uint32_t kN2Set2Count = 9;

inline constexpr guest::Entry<0x1111D2, guest::Thiscall, void(uint32_t prop)> kN2PropCreateDisplayObject;

// The handlers of the first two sets, by the state whose table entry names them first.
void N2RunTableHandler(X86Context& c, uint32_t self, uint32_t table, uint32_t count, uint8_t flag) {
  // The unsigned cast lets one comparison reject negative states too: -1 becomes 0xFFFFFFFF, which
  // is above either count.
  const uint32_t state = uint32_t(N2(self).state);
  if (state >= count) return;
  const uint32_t label = memory::Load32(table + 4 * state);
  // Finds the first entry with the same label, so states that share a label share a handler. The
  // search needs no bound because it matches at handler == state at the latest. If entry 3 holds
  // entry 1's label, state 3 gives handler 1 and runs ChooseAttack.
  uint32_t handler = 0;
  while (memory::Load32(table + 4 * handler) != label) ++handler;
  switch (handler) {
    case 0: NpcType02::StateWait(c, self, flag); break;
    case 1: NpcType02::ChooseAttack(c, self, flag); break;
    case 2: NpcType02::StateReturnHome(c, self, flag); break;
    case 3: NpcType02::StateChargedShots(c, self); break;
    case 4: NpcType02::StateRingWaves(c, self); break;
    case 5: NpcType02::StateTwinBeams(c, self); break;
    case 6: NpcType02::StateBeamFan(c, self); break;
    // Reached through set 2 alone, because set 1's count keeps the handler at 7 or below. Handler
    // 7 has no case and does nothing.
    case 8: NpcType02::StateGroundWave(c, self); break;
    default: break;
  }
}

// The second form's sparks, dust and glow around the character.
void N2AmbientEffects(X86Context& c, uint32_t self) {
  const float f1 = N1F<0x1B4FE8>(), f2 = N1F<0x1B4948>(), f3 = N1F<0x1B49F4>(), f4 = N1F<0x1B4FF8>();
  guest::StackFrame frame(c);
  auto a = frame.New<math::Vec3f>();
  auto b = frame.New<math::Vec3f>();
  auto v = frame.New<math::Vec3f>();
  auto at = frame.New<math::Vec3f>();
  auto dx = [&c](float x, double k) { return float(fpu::Round(c, double(x) * k)); };
  // Remainders 0 to 19 pass, so about one call in five adds a segment. The draws are taken in
  // sequence, so moving one changes which number feeds which value.
  if (int32_t(uint16_t(core::kNextRandom(c, self))) % 100 <= 19) {
    core::kRandomPointInUnitSphere(c, self, a.address);
    const math::Vec3f ra = *a;
    const double rf = core::kNextRandomFloat(c, self);
    *a = {dx(ra.x, f1), dx(ra.y, f1), float(fpu::Round(c, f2 + fpu::Round(c, f3 * rf)))};
    core::kRandomPointInUnitSphere(c, self, b.address);
    const math::Vec3f rb = *b;
    *b = {dx(rb.x, f4), dx(rb.y, f4), 0.0f};
    // Gives 15 to 49; a draw of 34 becomes 34 % 35 + 15 = 49. The two end points go to kAddSegment
    // as plain offsets, while the particle points below have the character's position added.
    const int32_t n = int32_t(uint16_t(core::kNextRandom(c, self))) % 35 + 15;
    components::kAddSegment(c, components::kGetSegmentEffectManager(c), b.address, a.address, uint32_t(n), 100, N1F<0x1B4A68>(),
                  N1F<0x1B4990>(), 255, 100, 120, self);
    // A second draw, nested in the first: about two in five of the segments also throw five sparks
    // from their upper end, a.
    if (int32_t(uint16_t(core::kNextRandom(c, self))) % 100 <= 39) {
      const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
      *at = {float(fpu::Round(c, double(p.x) + a->x)), float(fpu::Round(c, double(p.y) + a->y)),
             float(fpu::Round(c, double(p.z) + a->z))};
      for (int i = 0; i < 5; ++i) {
        core::kRandomPointInUnitSphere(c, self, v.address);
        const math::Vec3f r = *v;
        *v = {dx(r.x, f3), dx(r.y, f3), dx(r.z, f3)};
        script::kEmit(c, kN2AmbientSparks, at.address, v.address, 0.0f);
      }
    }
    // The burst at the lower end sits at height 0 whatever the character's own z is; only x and y
    // follow the character.
    const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
    *at = {float(fpu::Round(c, double(p.x) + b->x)), float(fpu::Round(c, double(p.y) + b->y)), 0.0f};
    for (int i = 0; i < 10; ++i) {
      // One random vector serves both the dust and the spark. Adding f1 to the scaled z shifts it
      // upward: with f1 = 2 a z of 0.5 becomes 0.5 * 2 + 2 = 3, and a z of -1 becomes 0.
      core::kRandomPointInUnitSphere(c, self, v.address);
      const math::Vec3f r = *v;
      *v = {dx(r.x, f1), dx(r.y, f1), float(fpu::Round(c, fpu::Round(c, double(r.z) * f1) + f1))};
      script::kEmit(c, kN2AmbientDust, at.address, v.address, 0.0f);
      script::kEmit(c, kN2AmbientSparks, at.address, v.address, 0.0f);
    }
  }
  // The glow lies outside the chance test, so it is queued on each call, at a newly jittered point
  // around the character.
  core::kRandomPointInUnitSphere(c, self, v.address);
  const math::Vec3f e = *v;
  const double k = N1F<0x1B4DF0>();
  const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
  const float sx = float(fpu::Round(c, p.x + fpu::Round(c, e.x * k)));
  const float sy = float(fpu::Round(c, p.y + fpu::Round(c, e.y * k)));
  float sz = float(fpu::Round(c, p.z + fpu::Round(c, e.z * k)));
  sz = float(fpu::Round(c, double(sz) + N1F<0x1B4A6C>()));
  // Two sprites share x and y; the second is f4 lower. With a raised height of 40 and f4 = 5 they
  // are drawn at 40 and 35.
  for (int i = 0; i < 2; ++i) {
    audio::kQueueSprite(c, sx, sy, sz, N1F<0x1B4FD4>(), N1F<0x1C4F60>(), 100, 100, 200, 72, memory::Load32(kN2SpriteWord),
                   0, 2);
    sz = float(fpu::Round(c, double(sz) - f4));
  }
}

// Looks once a frame for the four props around the home point until all four are found.
void N2FindProps(X86Context& c, uint32_t self) {
  const math::Vec3f h = N2(self).homePosition;
  const double r = N1F<0x1B8490>();
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kN2PropListSize);
  // The box reaches r to either side of the home position on each axis: a home x of 100 with r =
  // 40 searches from 60 to 140.
  core::kQueryObjectsInBox(c, float(fpu::Round(c, h.x - r)), float(fpu::Round(c, h.y - r)), float(fpu::Round(c, h.z - r)),
                       float(fpu::Round(c, h.x + r)), float(fpu::Round(c, h.y + r)), float(fpu::Round(c, h.z + r)), list,
                       kN2PropListSize);
  uint32_t found = 0;
  for (int32_t i = 0; i < kN2PropListSize && N2(self).propsFound == 0; ++i) {
    const uint32_t o = memory::Load32(list + 4 * uint32_t(i));
    // A zero entry ends the walk, even if later entries are filled.
    if (o == 0) break;
    const uint32_t prop = N2AsProp(c, o);
    if (prop == 0 || memory::Load32(N2PropHandle(found)) != 0) continue;
    NpcType02RememberProp(c, prop);
    kN2PropCreateDisplayObject(c, prop);
    found += 1;
    // Setting the flag ends this loop through its condition and keeps UpdateBehaviour from
    // searching again.
    if (found == 4) N2(self).propsFound = 1;
  }
}

// The radius's truncation: 0x80000000 for what does not fit in 32 bits.
int32_t N2TruncateRadius(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }

}  // namespace

// Builds one motion record on the guest stack and passes it through the members in a fixed order.
// They fill in the displacement and turn, the character applies them, and the step sink gets the
// finished record last. Moving the heading or move calls earlier would apply values that the
// members have not written yet.
void NpcType02::StepFrame(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto record = frame.New<world::MotionStep>();
  auto radiusRead = frame.New<float>();
  record->object = self;
  memory::Store32(record.address + 4, memory::Load32(0x1B3D70));
  record->displacement = {0.0f, 0.0f, 0.0f};
  record->turn = 0;
  record->flags = 0;
  // The activation bit is sampled on both sides of the distance update, because the record reports
  // the change and not the state: 1 for just activated, 2 for just deactivated, 0 for no change.
  const uint32_t before = uint32_t(core::kGetStateMask(c, self)) & 0x10;
  const uint32_t goal = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsGoal);
  double radius = CharSlot<double(uint32_t)>(c, goal, 9);
  *radiusRead = float(radius);
  const float minimum = N1F<0x1B4A94>();
  // Written as a negated comparison so that a NaN radius also falls back to the minimum.
  if (!(radius > minimum)) radius = minimum;
  core::kUpdateActivationByDistance(c, self, N2TruncateRadius(radius));
  const uint32_t after = uint32_t(core::kGetStateMask(c, self)) & 0x10;
  if (before != 0 && after == 0) record->flags = 2;
  if (before == 0 && after != 0) record->flags = 1;

  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kN2SlotMotion), 1, record.address);
  world::kDimRenderPartColors(c, self);
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotParts), 1, record.address);
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotComponents), 7, record.address);
  // A nonzero answer leaves heading, position and accumulator alone for this frame; the sink below
  // still receives the record.
  if (CharSlot<uint32_t(uint32_t)>(c, CharMember(c, self, kN2SlotAttachment), 9) == 0) {
    // In state 7 or a higher AI mode the turn is still applied below but is not counted towards a
    // turn script.
    if (kCharacterAIModeBelow2(c, self) && N2(self).state != 7) {
      N2(self).turnAccumulator += record->turn;
      uint32_t script = 0;
      // The limit itself does not trigger: 5461 keeps accumulating, 5462 starts the script.
      // Opposite turns cancel in the sum.
      if (N2(self).turnAccumulator > kN2TurnScriptAngle) {
        script = kN2ScriptTurnPositive;
      } else if (N2(self).turnAccumulator < -kN2TurnScriptAngle) {
        script = kN2ScriptTurnNegative;
      }
      if (script != 0) {
        kCharacterStartNamedScript(c, self, script);
        N2(self).turnAccumulator = 0;
        N2(self).turnScriptTimer = kN2TurnScriptFrames;
      }
    }
    // The slot answers 16 unsigned bits that must be read as signed: 0xFF00 is -256, so a turn of
    // 0x100 gives heading 0.
    const int32_t heading = int16_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading));
    CharSlot<void(uint32_t, int32_t)>(c, self, kCharSlotSetHeading, heading + record->turn);
    // Offset 8 is the record's displacement, after the object and the unit word.
    core::kMoveWithCollision(c, self, record.address + 8, 0, 0, 0, 0);
  }
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kN2SlotStepSink), 5, record.address);
}
GUEST_ROUTINE(0x1116D6, NpcType02::StepFrame, guest::Thiscall);

void NpcType02::UpdateBehaviour(X86Context& c, uint32_t self) {
  StepFrame(c, self);
  // Counted before the handlers run, so a state whose timer was set to 0 sees 1 on its first call.
  // The state handlers do their setup at that value.
  N2(self).stateTimer += 1;
  N2(self).behaviourSetTimer += 1;
  // Returns before the handlers, the ambient effects and the prop search. The reset is done only
  // when leaving a nonzero state; otherwise the script would restart each frame and previousState
  // would be overwritten with 0.
  if (int32_t(memory::Load32(kN2HeroesAvailable)) <= 0) {
    if (N2(self).state != 0) {
      kCharacterStartNamedScript(c, self, kN2ScriptReset);
      kCharacterSetTargetPlayer(c, self, -1);
      N2(self).previousState = N2(self).state;
      N2(self).state = 0;
      N2(self).stateTimer = 0;
    }
    return;
  }
  switch (N2(self).behaviourSet) {
    case 0: StartPhase(c, self); break;
    case 1: RunStateSet1(c, self); break;
    case 2: RunStateSet2(c, self); break;
    case 3: RunStateSet3(c, self); break;
    default: break;
  }
  // Tested after the switch, so a state handler that changes the form or the state mask takes
  // effect in the same frame.
  if (N2(self).secondForm != 0 && (uint32_t(core::kGetStateMask(c, self)) & kStateOut) == 0) N2AmbientEffects(c, self);
  if (N2(self).propsFound == 0) N2FindProps(c, self);
}
GUEST_ROUTINE(0x116091, NpcType02::UpdateBehaviour, guest::Thiscall);

// The last argument is the flag handed to StateWait, ChooseAttack and StateReturnHome; set 2
// passes 0 through the same code.
void NpcType02::RunStateSet1(X86Context& c, uint32_t self) { N2RunTableHandler(c, self, kN2Set1Table, kN2Set1Count, 1); }
GUEST_ROUTINE(0x115F7D, NpcType02::RunStateSet1, guest::Thiscall);

void NpcType02::RunStateSet2(X86Context& c, uint32_t self) { N2RunTableHandler(c, self, kN2Set2Table, kN2Set2Count, 0); }
GUEST_ROUTINE(0x115FDB, NpcType02::RunStateSet2, guest::Thiscall);

// Unlike the first two sets this one switches on the state directly, without a table. States
// without a case, such as 2 and 7, do nothing while the timers keep running.
void NpcType02::RunStateSet3(X86Context& c, uint32_t self) {
  switch (N2(self).state) {
    case 0: StateWait(c, self, 0); break;
    case 1: StateCloseRange(c, self); break;
    case 3: StateChargedShots(c, self); break;
    // The state timer serves as the throw's frame number here, whereas StateBeamFan passes
    // decisionTimer and 0.
    case 9: OnThrowFrame(c, self, N2(self).stateTimer, 1); break;
    case 11: StateResume(c, self); break;
    case 12: StateDefeated(c, self); break;
    case 10: StateTransform(c, self); break;
    default: break;
  }
}
GUEST_ROUTINE(0x116042, NpcType02::RunStateSet3, guest::Thiscall);

void NpcType02::HandleMessage(X86Context& c, uint32_t self, uint32_t code, uint32_t object) {
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(20);
  effects::kRefRecordConstruct(c, record, self, code, object);
  // The broadcast comes before the filter, so members hear of messages the character itself
  // ignores.
  world::kBroadcastToMembers(c, self, record);
  // A null object stops here, which also protects the name read in the loop.
  bool stop = object == 0 || ((core::kGetStateMask(c, object) >> 32) & 0x2) == 0;
  // Objects held in one of the four prop handles are ignored, as are objects whose name matches
  // the text at kN2EmptyName without regard to case.
  for (uint32_t i = 0; i < 4 && !stop; ++i) {
    if (core::kObjectHandleGet(c, N2PropHandle(i)) == object) stop = true;
    else if (crt::kStricmp(c, memory::Load32(object + 44), kN2EmptyName) == 0) stop = true;
  }
  if (!stop && kCharacterAIModeBelow7(c, self)) {
    kCharacterSetTargetObject(c, self, object);
    kCharacterStartPlayerScript(c, self, 2);
    N2(self).retargetPending = 1;
  }
  // Reached on both outcomes; an early return above would skip releasing the record's links.
  math::kReleaseLinks(c, record + 8);
}
GUEST_ROUTINE(0x115EDE, NpcType02::HandleMessage, guest::Thiscall);

}  // namespace characters
