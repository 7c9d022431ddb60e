// NpcType02's phases: the start and end of a phase with its sounds and the props' modes, the
// wait between phases, the walk back home with the shove of a hero standing too close, and the
// deleting destructor.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using core::kOperatorDelete;

constexpr uint32_t kN2SoundPackWord = 0x1E6678;
constexpr uint32_t kN2PhaseSoundWordA = 0x1E6668;
constexpr uint32_t kN2PhaseSoundWordB = 0x1E6660;
constexpr uint32_t kN2PhaseEndSoundWord = 0x1E6664;
constexpr uint32_t kN2ScriptPhaseEnd = 0x1C86E8;
constexpr uint32_t kN2ScriptWait = 0x1C7E50;
constexpr uint32_t kN2PlayerSlots[2] = {0x44A820, 0x44A8D8};
constexpr uint32_t kN2PlayerSlotSession = 0x70;
constexpr uint32_t kN2PlayerSlotHero = 0x6C;
constexpr uint32_t kN2PropSetMode = 0x1112AD;
constexpr int32_t kN2WaitFrames = 421;
constexpr int32_t kN2ReturnFrames = 121;
constexpr uint16_t kN2ArrivedBit = 0x100;

inline constexpr guest::Entry<kN2PropSetMode, guest::Thiscall, void(uint32_t prop, int32_t mode)> kN2PropSetModeAt;

// Enters state 1 without touching the behaviour set. The old state must be saved before it is
// overwritten.
void N2EnterOwnState1(uint32_t self) {
  NpcType02& n = N2(self);
  n.stateTimer = 0;
  n.previousState = n.state;
  n.state = 1;
}

double N2Radius(X86Context& c, uint32_t object) { return CharSlot<double(uint32_t)>(c, object, 5); }

// A hero standing inside the character is pushed out of it.
void N2Shove(X86Context& c, uint32_t self) {
  const double d0 = world::kDistanceToPlayerHero(c, self, 0);
  const double d1 = world::kDistanceToPlayerHero(c, self, 1);
  // The nearer hero is chosen, and a tie goes to the second player.
  const uint32_t player = d1 > d0 ? 0 : 1;
  const double dmin = player == 0 ? d0 : d1;
  const uint32_t hero = memory::Load32(kN2PlayerSlots[player] + kN2PlayerSlotHero);
  if (hero == 0) return;
  const double own = N2Radius(c, self);
  if (!(dmin < fpu::Round(c, own * N1F<0x1B4DF0>()))) return;
  guest::StackFrame frame(c);
  auto mine = frame.New<math::Vec3f>();
  auto theirs = frame.New<math::Vec3f>();
  auto out = frame.Alloc(8);
  // Both vectors hold circles for the overlap test: x and y are the centre and the third component
  // is the radius, not a height. The hero's radius is doubled.
  const math::Vec3f& p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
  *mine = {p.x, p.y, float(N2Radius(c, self))};
  const math::Vec3f& h = memory::Ref<math::Vec3f>(CharMember(c, hero, kCharSlotPosition));
  *theirs = {h.x, h.y, float(fpu::Round(c, 2.0 * N2Radius(c, hero)))};
  memory::Store32(out, 0);
  memory::Store32(out + 4, 0);
  if (!math::kDistanceTest2D(c, theirs.address, mine.address, out)) return;
  auto push = frame.New<math::Vec3f>();
  // The offset from the overlap test is scaled by this factor and its z is zero, so the hero is
  // pushed along the ground plane only.
  const float k = N1F<0x1B4948>();
  *push = {float(fpu::Round(c, double(memory::LoadF32(out)) * k)),
           float(fpu::Round(c, double(memory::LoadF32(out + 4)) * k)), 0.0f};
  core::kMoveWithCollision(c, hero, push.address, 0, 0, 0, 0);
}

}  // namespace

// Goes through the four remembered prop slots, passing over empty ones, objects that are not props
// and props marked out. Mode 0 hands 0x80 to the mask change in one position and modes 1 and 2 in
// the other; any other mode skips the mask but still reaches the prop.
void NpcType02::SetPropsMode(X86Context& c, uint32_t, int32_t mode) {
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t entry = N2PropHandle(i);
    if (memory::Load32(entry) == 0) continue;
    const uint32_t prop = N2AsProp(c, core::kObjectHandleGet(c, entry));
    if (prop == 0) continue;
    if ((uint32_t(core::kGetStateMask(c, prop)) & kStateOut) != 0) continue;
    if (mode == 0) {
      CharChangeMask(c, prop, 0, 0, 0x80, 0);
    } else if (mode == 1 || mode == 2) {
      CharChangeMask(c, prop, 0, 0, 0, 0x80);
    }
    kN2PropSetModeAt(c, prop, mode);
  }
}
GUEST_ROUTINE(0x1134F1, NpcType02::SetPropsMode, guest::Thiscall);

// Puts the props, the character's mask and the companion into their phase settings, starts the
// sounds, and then lets the phase number pick the state: 0 to 3 lead to states 3 to 6. Any other
// phase gets the sounds but keeps its state. EndPhase reverses the mask and companion changes and
// stops the loop.
void NpcType02::StartPhase(X86Context& c, uint32_t self) {
  SetPropsMode(c, self, 0);
  CharChangeMask(c, self, 0, 0, 0x80, 0);
  for (int32_t i = 0; i < 2; ++i) {
    if (platform::kIsPlayerSlotAiDriven(c, i) != 0) {
      CharSlot<void(uint32_t)>(c, memory::Load32(kN2PlayerSlots[i] + kN2PlayerSlotSession), 6);
    }
  }
  if (N2(self).companion != 0) world::kSetMode(c, N2(self).companion, 0);
  const uint32_t pack = memory::Load32(kN2SoundPackWord);
  const uint32_t a = core::FindExpectedSample(c, "characters", pack, memory::Load32(kN2PhaseSoundWordA));
  const uint32_t b = core::FindExpectedSample(c, "characters", pack, memory::Load32(kN2PhaseSoundWordB));
  script::kPlaySound(c, a, self, 1.0f);
  // A second start without an end leaves the first loop playing, as the game does.
  N2(self).loopSoundHandle = script::kPlaySound(c, b, self, 1.0f);
  script::kHoldSound(c, N2(self).loopSoundHandle);
  switch (N2(self).phase) {
    case 0: EnterState3(self, 4); break;
    case 1: EnterState4(c, self, 4); break;
    case 2: EnterState5(c, self, 4); break;
    case 3: {
      kCharacterSetTargetPlayer(c, self, 3);
      NpcType02& n = N2(self);
      n.stateTimer = 0;
      n.previousState = n.state;
      n.state = 6;
      SetBehaviourSet(self, 1);
      N2(self).decisionTimer = 0;
      break;
    }
    default: break;
  }
}
GUEST_ROUTINE(0x113587, NpcType02::StartPhase, guest::Thiscall);

void NpcType02::EndPhase(X86Context& c, uint32_t self) {
  SetPropsMode(c, self, 0);
  CharChangeMask(c, self, 0, 0, 0, 0x80);
  if (N2(self).companion != 0) world::kSetMode(c, N2(self).companion, 2);
  kCharacterStartNamedScript(c, self, kN2ScriptPhaseEnd);
  const uint32_t pack = memory::Load32(kN2SoundPackWord);
  script::kPlaySound(c, core::FindExpectedSample(c, "characters", pack, memory::Load32(kN2PhaseEndSoundWord)), self, 1.0f);
  // A negative handle means no loop is playing. Storing -1 after the stop keeps a second call from
  // stopping the same handle again.
  if (N2(self).loopSoundHandle >= 0) {
    script::kStopSound(c, N2(self).loopSoundHandle);
    N2(self).loopSoundHandle = -1;
  }
  EnterState1(self, 0);
}
GUEST_ROUTINE(0x11367B, NpcType02::EndPhase, guest::Thiscall);

// The timer restarts at zero, so the wait in StateWait is counted from here. With the flag set and
// a phase up to 3, the props go to mode 2; otherwise they are left as they are and behaviour set 2
// is chosen.
void NpcType02::EnterState0(X86Context& c, uint32_t self, uint8_t flag) {
  kCharacterStartNamedScript(c, self, kN2ScriptWait);
  kCharacterSetTargetPlayer(c, self, 3);
  NpcType02& n = N2(self);
  n.previousState = n.state;
  n.state = 0;
  n.stateTimer = 0;
  if (flag == 0 || n.phase > 3) {
    SetBehaviourSet(self, 2);
  } else {
    SetBehaviourSet(self, 1);
    SetPropsMode(c, self, 2);
  }
}
GUEST_ROUTINE(0x115408, NpcType02::EnterState0, guest::Thiscall);

// With the flag set, the next phase starts once the timer reaches 421, but past phase 3 the wait
// never ends here. With the flag clear, the timer plays no part and the second form moves straight
// to state 1.
void NpcType02::StateWait(X86Context& c, uint32_t self, uint8_t flag) {
  if (flag != 0) {
    if (N2(self).stateTimer >= kN2WaitFrames && N2(self).phase <= 3) StartPhase(c, self);
    return;
  }
  if (N2(self).secondForm == 1) N2EnterOwnState1(self);
}
GUEST_ROUTINE(0x115467, NpcType02::StateWait, guest::Thiscall);

void NpcType02::StateReturnHome(X86Context& c, uint32_t self, uint8_t flag) {
  const uint32_t home = N2Field(self, &N2(self).homePosition);
  // The distance is squared, so the limit it is compared with must be in squared units as well.
  const double d = mainloop::kDistance2DSquared(c, CharMember(c, self, kCharSlotPosition), home);
  const bool atHome = d < N1F<0x1BA728>();
  // The walk home is ordered only on the pass where the timer reads 1. Later passes just watch its
  // progress, so a timer that skipped this value would leave the character without the order.
  if (N2(self).stateTimer == 1) {
    kCharacterSetAIFlag400000(c, self);
    if (atHome) {
      if (flag != 0) {
        EnterState0(c, self, 1);
      } else {
        EnterState8(c, self);
      }
    } else {
      kCharacterGoToPoint(c, self, home, N1F<0x1B4994>());
    }
    return;
  }
  const uint32_t channel = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsTarget);
  const uint16_t status = CharSlot<uint16_t(uint32_t)>(c, channel, 8);
  if (flag != 0) {
    // Either the arrival bit or 121 counts of the timer ends the walk, so a blocked path cannot
    // hold the character here for good while the flag is set.
    if ((status & kN2ArrivedBit) != 0 || N2(self).stateTimer >= kN2ReturnFrames) {
      kCharacterSetAIFlag400000(c, self);
      EnterState0(c, self, 1);
    }
    return;
  }
  // Without the flag there is no time limit: the walk ends on the arrival bit or on being close
  // enough to home, and until then the target is checked again on each pass.
  if ((status & kN2ArrivedBit) != 0) {
    EnterState8(c, self);
  } else if (atHome) {
    kCharacterSetAIFlag400000(c, self);
    EnterState8(c, self);
  } else {
    CheckRetarget(c, self);
  }
  // Runs even on the pass that has just entered state 8, so a hero standing at the home point is
  // pushed clear on arrival.
  N2Shove(c, self);
}
GUEST_ROUTINE(0x115620, NpcType02::StateReturnHome, guest::Thiscall);

uint32_t NpcType02::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 asks for the memory to be freed as well. The returned address then no longer refers to a
  // live object.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x1153EC, NpcType02::DeletingDestructor, guest::Thiscall);

}  // namespace characters
