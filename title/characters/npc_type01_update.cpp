// NpcType01's update step and state machine: the one-frame setup, home and idle, the attack
// decision, the pursuit, the state entries and the walk back home.

#include "host/runtime/dispatch.h"
#include "host/runtime/fpu.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type01_calls.h"
#include "title/core/link_pairs.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"

namespace characters {
namespace {

// The image's jump table of the state switch and the code labels its entries name.
constexpr uint32_t kN1StateJumpTable = 0x10E36A;
// Bounds the table read in Update. The state is compared as unsigned, so 11 or more and any
// negative value skip the state switch but still run the substate and closing steps.
constexpr uint32_t kN1StateCount = 11;
constexpr uint32_t kN1LabelState0 = 0x10E2C3;
constexpr uint32_t kN1LabelState2 = 0x10E2CC;
constexpr uint32_t kN1LabelState3 = 0x10E2D5;
constexpr uint32_t kN1LabelState4 = 0x10E2DE;
constexpr uint32_t kN1LabelState5 = 0x10E2E7;
constexpr uint32_t kN1LabelState6 = 0x10E2F0;
constexpr uint32_t kN1LabelState7 = 0x10E2F9;
constexpr uint32_t kN1LabelState8 = 0x10E302;
constexpr uint32_t kN1LabelState9 = 0x10E30B;
constexpr uint32_t kN1LabelNone = 0x10E312;

// Scripts.
constexpr uint32_t kN1ScriptHome = 0x1C815C;
constexpr uint32_t kN1ScriptIdle = 0x1C814C;
constexpr uint32_t kN1ScriptEngage = 0x1C819C;
constexpr uint32_t kN1ScriptTaunt = 0x1C8190;
constexpr uint32_t kN1ScriptBurst = 0x1C816C;
constexpr uint32_t kN1ScriptRay = 0x1C817C;
constexpr uint32_t kN1ScriptMove = 0x1C81B0;

constexpr int32_t kN1HomeHeading = -0x4000;
// Tested for equality where something must happen once, such as the idle script, and with
// less-than in UpdateState4 as a wait after engaging.
constexpr int32_t kN1IdleFrame = 120;
// Serves both as the limit of the list walk in UpdateState0 and as the number of link slots, 0 to
// 5.
constexpr uint32_t kN1LinkedObjects = 6;

// Reaches the behaviour object through the character's parts on each call instead of keeping its
// address, then calls its virtual slot 5 with n.
void N1BehaviourSlot5(X86Context& c, uint32_t self, uint32_t n) {
  const uint32_t behaviour = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsBehaviour);
  CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, behaviour, 5, self, n);
}
// Returned as a double so that UpdateReturnHome can measure once and compare the same value with
// two limits.
double N1DistanceHome(X86Context& c, uint32_t self) {
  return core::kDistance2D(c, N1Position(c, self), N1Field(self, &N1(self).home));
}
void N1PlaceHome(X86Context& c, uint32_t self) {
  CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotSetPosition, N1Field(self, &N1(self).home));
}
void N1FaceHome(X86Context& c, uint32_t self) {
  CharSlot<void(uint32_t, int32_t)>(c, self, kCharSlotSetHeading, kN1HomeHeading);
}
// The taunt of the attack decision: only while facing the nearer hero.
void N1Taunt(X86Context& c, uint32_t self) {
  // Leaving here does not touch lastDecision, so the elapsed time in UpdateState4 keeps growing
  // and the taunt can be tried again on the next update.
  if (FacingAngleToPlayerHero(c, self, 3) > 29) return;
  // About four times in five a player script is started, numbered 0 or 1 by the low bit of a
  // second random draw; otherwise the named script is used and a flag is added. The second draw
  // happens only in the first branch, so the branch taken also changes how many random numbers are
  // used.
  if (kCharPercentChance(c, 80) != 0) {
    const int32_t r = core::kNextRandom(c, self);
    CharacterStartPlayerScript(c, self, r & 1);
  } else {
    CharacterStartNamedScript(c, self, kN1ScriptTaunt);
    CharacterAIAddFlag10(c, self);
  }
  // Reached from both branches, so either kind of taunt restarts the wait before the next
  // decision.
  N1(self).lastDecision = state::GameTick.Get();
}
// The object of a node of the linked-object list: second nodes carry it through their partner.
uint32_t N1NodeObject(uint32_t node) {
  // Follows the partner link at most once. The result is 0 when neither the node nor its partner
  // carries a value, and callers have to check for that.
  const core::LinkNode& n = memory::Ref<core::LinkNode>(node);
  if (n.value != 0 || n.partner.address == 0) return n.value;
  return memory::Ref<core::LinkNode>(n.partner.address).value;
}

}  // namespace

void NpcType01::Update(X86Context& c, uint32_t self) {
  {
    guest::StackFrame frame(c);
    // Takes 28 bytes on the guest stack, of which the first two words are filled here. The
    // enclosing block ends before any state code runs, so the record serves the frame step alone.
    const uint32_t record = frame.Alloc(28);
    memory::Store32(record, self);
    memory::Store32(record + 4, memory::Load32(0x1B3D70));
    mainloop::kUpdateObjectFrame(c, self, record);
  }
  // Both counters go up before the handlers read them. An entry that stores 0 is therefore seen as
  // 1 by the handler on the next update, and a test for 120 matches on the 120th update after the
  // entry.
  N1(self).stateFrames += 1;
  N1(self).subStateFrames += 1;
  const uint32_t state = uint32_t(N1(self).state);
  if (state < kN1StateCount) {
    // The label is read from guest memory, so the table and not the state number decides which
    // handler runs; several states may share one label.
    const uint32_t label = memory::Load32(kN1StateJumpTable + 4 * state);
    switch (label) {
      case kN1LabelState0: UpdateState0(c, self); break;
      case kN1LabelState2: UpdateState2(c, self); break;
      case kN1LabelState3: UpdateState3(c, self); break;
      case kN1LabelState4: UpdateState4(c, self); break;
      case kN1LabelState5: UpdateState5(c, self); break;
      case kN1LabelState6: UpdateState6(c, self); break;
      case kN1LabelState7: UpdateState7(c, self); break;
      case kN1LabelState8: UpdateState8(c, self); break;
      case kN1LabelState9: UpdateState9(c, self); break;
      case kN1LabelNone: break;
      default:
        // A label not listed above is run at its own address, and the return then skips the
        // substate switch and the four closing steps below.
        guest::CallAt<guest::Thiscall, void(uint32_t)>(c, label, self);
        return;
    }
  }
  // Read after the state handler, so a substate set by that handler takes effect in the same
  // update. The value 5 stored by EnterState3 and EnterState10 has no case and runs nothing.
  switch (N1(self).subState) {
    case 0: UpdateSubstate0(c, self); break;
    case 1: UpdateSubstate1(c, self); break;
    case 2: UpdateSubstate2(c, self); break;
    case 3: UpdateSubstate3(c, self); break;
    default: break;
  }
  UpdateRing(c, self);
  CheckPhaseProgress(c, self);
  // Runs whatever the state is, and after its handler. When UpdateState2 has just handled the
  // arrival it has cleared engaged, which keeps the home script from being started a second time
  // here.
  UpdateReturnHome(c, self);
  CheckPhaseObjectContacts(c, self);
}
GUEST_ROUTINE(0x10E265, NpcType01::Update, guest::Thiscall);

// Runs the setup in one update and leaves for state 2 at the end: it collects the linked objects,
// sorts them into slots by position, creates three phase objects and fills the table of points.
void NpcType01::UpdateState0(X86Context& c, uint32_t self) {
  uint32_t objects[kN1LinkedObjects] = {};
  // The cursor is kept in the character and not in a local, so after the loop it holds the node
  // that follows the last one visited, or 0 at the end of the list.
  N1(self).listCursor = memory::Load32(kNpcLinkedObjectList);
  for (uint32_t k = 0; k < kN1LinkedObjects; ++k) {
    const uint32_t node = N1(self).listCursor;
    // A level with fewer linked objects leaves the remaining slots empty.
    if (node == 0) break;
    objects[k] = N1NodeObject(node);
    // A node without an object still uses up one of the six turns, and its entry stays 0 and is
    // skipped by the sorting loop.
    if (objects[k] != 0) AttachTypedMarkerComponent(c, objects[k]);
    // The first word of a node is the address of the next one.
    N1(self).listCursor = memory::Load32(node);
  }
  const float band = N1F<0x1B49F4>();
  for (const uint32_t o : objects) {
    if (o == 0) continue;
    const math::Vec3f p = N1Vec(N1Position(c, o));
    // Slots run down one side and back up the other, so the two slots of one height add up to 5: 0
    // and 5, 1 and 4, 2 and 3. An x of exactly 0 counts as the right side.
    const bool left = p.x < 0.0f;
    int32_t slot = -1;
    // Each test has only an upper limit on the difference, so an object above the reference height
    // passes too. The first test that passes wins, which makes the order of the three significant.
    if (fpu::Round(double(N1F<0x1BBD8C>()) - p.y) < band) {
      slot = left ? 0 : 5;
    } else if (fpu::Round(double(N1F<0x1C02F0>()) - p.y) < band) {
      slot = left ? 1 : 4;
    } else if (fpu::Round(double(N1F<0x1B4948>()) - p.y) < band) {
      slot = left ? 2 : 3;
    }
    // An object that passes none of the height tests is left out of the links.
    if (slot < 0) continue;
    // The object is recorded twice, as a handle at 1248 plus 4 per slot (slot 2 is at 1256) and as
    // a plain address in links. If two objects fall into one slot, the later one replaces the
    // earlier in both.
    math::kObjectHandleSet(c, self + 1248 + 4 * uint32_t(slot), o);
    N1(self).links[slot] = o;
  }
  const float heights[3] = {N1F<0x1B7EFC>(), N1F<0x1B4A94>(), N1F<0x1B8C24>()};
  for (uint32_t k = 0; k < 3; ++k) {
    // Opened inside the loop, so each pass has its own guest copy of the position, whose address
    // the constructor needs.
    guest::StackFrame frame(c);
    auto at = frame.New<math::Vec3f>();
    *at = {0.0f, heights[k], N1F<0x1B49F0>()};
    uint32_t object = core::kOperatorNew(c, 112);
    if (object != 0) {
      object = world::kListedWorldObjectConstruct(c, object, 0, at.address, 0x3FFF, N1F<0x1B4A7C>(), N1F<0x1C8304>(),
                                             N1F<0x1B4FE8>(), 1, 1);
    }
    N1(self).phaseObjects[k] = object;
    // A phase object that could not be made is left out; its phase completes with its pair.
    if (object == 0) continue;
    world::kSetObjectMode(c, object, 2);
    CharChangeMask(c, object, 0x4002200, 0, 0x90, 0);
  }
  N1(self).phase = 0;
  // Without a first hero heroStart keeps its former value.
  if (PlayerHero(0) != 0) N1(self).heroStart = N1Vec(N1Position(c, PlayerHero(0)));
  const float x1 = N1F<0x1BD080>(), x2 = N1F<0x1B49E8>();
  // The second column repeats the heights of the first with the pairs in reverse order: points 0
  // and 1 match 10 and 11, 2 and 3 match 8 and 9, 4 and 5 match 6 and 7. This is the same mirrored
  // order as the link slots.
  const float ys[12] = {N1F<0x1C8300>(), N1F<0x1C82FC>(), N1F<0x1B4794>(), N1F<0x1B5740>(),
                        N1F<0x1B58D4>(), N1F<0x1B49E8>(), N1F<0x1B58D4>(), N1F<0x1B49E8>(),
                        N1F<0x1B4794>(), N1F<0x1B5740>(), N1F<0x1C8300>(), N1F<0x1C82FC>()};
  for (uint32_t k = 0; k < 12; ++k) N1(self).points[k] = {k < 6 ? x1 : x2, ys[k], 0.0f};
  N1(self).stateFrames = 0;
  N1(self).state = 2;
}
GUEST_ROUTINE(0x10DE38, NpcType01::UpdateState0, guest::Thiscall);

void NpcType01::UpdateState2(X86Context& c, uint32_t self) {
  // The engaged flag makes the arrival happen once: it is cleared below, so later updates near
  // home do not replay the script or restart the count.
  if (N1DistanceHome(c, self) < N1F<0x1B4960>() && N1(self).engaged != 0) {
    CharacterSetTargetPlayer(c, self, -1);
    N1(self).engaged = 0;
    N1PlaceHome(c, self);
    N1FaceHome(c, self);
    CharacterStartNamedScript(c, self, kN1ScriptHome);
    // Restarts the count so that the idle script follows 120 updates after the arrival.
    N1(self).stateFrames = 0;
  }
  if (N1(self).stateFrames == kN1IdleFrame && N1(self).engaged == 0) CharacterStartNamedScript(c, self, kN1ScriptIdle);
}
GUEST_ROUTINE(0x10C10F, NpcType01::UpdateState2, guest::Thiscall);

// Sets the walk going and raises the flag; UpdateReturnHome notices the arrival. When the
// character is already close no walk is ordered, but the flag is still set so that the arrival
// steps are carried out.
void NpcType01::StartReturnHome(X86Context& c, uint32_t self) {
  if (N1DistanceHome(c, self) > N1F<0x1B4960>()) {
    CharacterGoToPoint(c, self, N1Field(self, &N1(self).home), N1F<0x1B58D8>());
    N1BehaviourSlot5(c, self, 2);
  }
  N1(self).returning = 1;
}
GUEST_ROUTINE(0x10C0B0, NpcType01::StartReturnHome, guest::Thiscall);

void NpcType01::UpdateReturnHome(X86Context& c, uint32_t self) {
  if (N1(self).returning == 0) return;
  const double d = N1DistanceHome(c, self);
  if (d < N1F<0x1B4960>() && N1(self).engaged != 0) {
    CharacterSetTargetPlayer(c, self, -1);
    N1(self).engaged = 0;
    // Within the smaller distance the character is left where it stands for now; the exact
    // placement follows with the idle script below.
    if (d > N1F<0x1B4B14>()) N1PlaceHome(c, self);
    N1FaceHome(c, self);
    CharacterStartNamedScript(c, self, kN1ScriptHome);
  }
  // The walk ends here: the flag stays set after the arrival until this frame, so this method
  // keeps running in between.
  if (N1(self).stateFrames == kN1IdleFrame && N1(self).engaged == 0) {
    CharacterStartNamedScript(c, self, kN1ScriptIdle);
    N1(self).returning = 0;
    N1PlaceHome(c, self);
  }
}
GUEST_ROUTINE(0x10B49B, NpcType01::UpdateReturnHome, guest::Thiscall);

void NpcType01::UpdateState4(X86Context& c, uint32_t self) {
  const double dn = DistanceToPlayerHero(c, self, 3);
  // Before engaging, nothing but the hero's distance is looked at. Coming close enough starts the
  // script and the 120-frame wait tested below.
  if (N1(self).engaged == 0 && N1(self).returning == 0) {
    if (dn < N1F<0x1B49E8>()) {
      CharacterStartNamedScript(c, self, kN1ScriptEngage);
      N1(self).stateFrames = 0;
      N1(self).engaged = 1;
    }
    return;
  }
  if (N1(self).stateFrames < kN1IdleFrame) return;
  if (N1(self).stateFrames == kN1IdleFrame) N1BehaviourSlot5(c, self, 1);
  const int32_t tick = state::GameTick.Get();
  // Ticks since the last decision. With e at 150 and the hero between the second and third
  // distances, the test for 180 fails and the last branch pursues instead.
  const int32_t e = tick - N1(self).lastDecision;
  if (dn < N1F<0x1B4B3C>() && e >= 120) {
    // Returning leaves lastDecision unchanged, so the decision is tried again on the next update.
    if (!CharacterAIModeBelow7(c, self)) return;
    if (kCharPercentChance(c, 50) != 0) {
      EnterState5(c, self);
      N1(self).lastDecision = tick;
      return;
    }
    N1Taunt(c, self);
  } else if (dn < N1F<0x1B5930>()) {
    // The time test is inside the branch on purpose of order: at this distance with e below 120
    // nothing happens, and the pursuit below is not reached.
    if (e >= 120) N1Taunt(c, self);
  } else if (dn < N1F<0x1B49E8>() && e >= 180) {
    EnterState6(c, self);
    N1(self).lastDecision = tick;
  } else if (CharacterAIModeBelow7(c, self)) {
    N1BehaviourSlot5(c, self, 2);
    CharacterEngagePlayer(c, self, 3, 0);
  }
}
GUEST_ROUTINE(0x10BBB7, NpcType01::UpdateState4, guest::Thiscall);

void NpcType01::UpdateState9(X86Context& c, uint32_t self) {
  const double d0 = DistanceToPlayerHero(c, self, 0);
  const double d1 = DistanceToPlayerHero(c, self, 1);
  const int32_t n = CountActiveLinks(c, self);
  // Waits until no link is active or 480 frames have passed. After that the state still holds
  // until a hero is near and the first phase is done.
  if (n <= 0 || N1(self).stateFrames > 480) {
    const float near = N1F<0x1B4794>();
    if ((d0 < near || d1 < near) && N1(self).phaseDone[0] != 0) {
      // Set directly, without the engage script, so UpdateState4 skips its waiting branch and
      // EnterState3 does not start that script either.
      N1(self).engaged = 1;
      if (N1(self).phaseDone[1] == 0) {
        N1(self).state = 4;
        N1(self).stateFrames = 0;
      } else {
        EnterState3(c, self);
      }
    }
    return;
  }
  const int32_t tick = state::GameTick.Get();
  // The time of the last script is a global word and not a member, so the 180-tick gap is shared
  // by all instances.
  if (d0 <= N1F<0x1B478C>() && tick - int32_t(memory::Load32(kNpcType01LastPlayerScript)) > 180) {
    CharacterSetTargetPlayer(c, self, 3);
    // The time is stored only when the angle passes, so a hero outside it does not use up the gap.
    if (FacingAngleToPlayerHero(c, self, 0) < 30) {
      memory::Store32(kNpcType01LastPlayerScript, uint32_t(tick));
      CharacterStartPlayerScript(c, self, 0);
    }
  } else {
    CharacterSetTargetPlayer(c, self, 3);
  }
}
GUEST_ROUTINE(0x10DAB9, NpcType01::UpdateState9, guest::Thiscall);

void NpcType01::EnterState5(X86Context& c, uint32_t self) {
  CharacterStartNamedScript(c, self, kN1ScriptBurst);
  N1(self).stateFrames = 0;
  N1(self).state = 5;
}
GUEST_ROUTINE(0x10B6F9, NpcType01::EnterState5, guest::Thiscall);

void NpcType01::EnterState6(X86Context& c, uint32_t self) {
  CharacterStartNamedScript(c, self, kN1ScriptRay);
  N1(self).stateFrames = 0;
  N1(self).state = 6;
}
GUEST_ROUTINE(0x10BB94, NpcType01::EnterState6, guest::Thiscall);

void NpcType01::EnterState8(X86Context& c, uint32_t self, uint32_t point) {
  // The point is copied into the character and the walk gets the address of that copy, so the walk
  // does not depend on the caller's vector.
  N1(self).destination = N1Vec(point);
  CharacterGoToPoint(c, self, N1Field(self, &N1(self).destination), N1F<0x1B58D8>());
  N1(self).heroNear = 0;
  CharacterStartNamedScript(c, self, kN1ScriptMove);
  N1(self).stateFrames = 0;
  N1(self).state = 8;
}
GUEST_ROUTINE(0x10BD66, NpcType01::EnterState8, guest::Thiscall);

// Starts the engage script only if the character is not yet engaged, and returns 1 on every path.
uint32_t NpcType01::EnterState3(X86Context& c, uint32_t self) {
  if (N1(self).engaged == 0) {
    CharacterStartNamedScript(c, self, kN1ScriptEngage);
    N1(self).engaged = 1;
  }
  {
    guest::StackFrame frame(c);
    auto away = frame.New<math::Vec3f>();
    // The target is home mirrored through the origin: a home of (2, -3, 0) gives (-2, 3, 0).
    // Subtracting from 0.0 keeps a zero coordinate positive, where a plain negation would give -0.
    const math::Vec3f home = N1(self).home;
    *away = {float(0.0 - home.x), float(0.0 - home.y), float(0.0 - home.z)};
    const uint32_t channel = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsTarget);
    const uint32_t record = CharMember(c, channel, kChannelRecord);
    CharSlot<void(uint32_t, uint32_t)>(c, record, 6, away.address);
  }
  N1(self).stateFrames = 0;
  N1(self).subStateFrames = 0;
  N1(self).state = 3;
  N1(self).subState = 5;
  return 1;
}
GUEST_ROUTINE(0x10C196, NpcType01::EnterState3, guest::Thiscall);

// Unlike EnterState3 this starts no script and leaves engaged as it was; both counters restart and
// the substate is parked at 5.
void NpcType01::EnterState10(X86Context& c, uint32_t self) {
  N1(self).stateFrames = 0;
  N1(self).subStateFrames = 0;
  N1(self).state = 10;
  N1(self).subState = 5;
  CharacterSetAIFlag400000(c, self);
}
GUEST_ROUTINE(0x10C807, NpcType01::EnterState10, guest::Thiscall);

}  // namespace characters
