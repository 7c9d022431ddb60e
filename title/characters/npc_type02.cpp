// NpcType02's construction and destruction, its beam elements' constructor, the companion's mode
// test and the state changes every other part of the class goes through.

#include "title/characters/npc_type02.h"

#include "host/runtime/bind.h"
#include "title/characters/npc_type02_calls.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/damage/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

constexpr guest::EntryAddress<0x9376B, guest::Thiscall, uint32_t(uint32_t self)> kN2ZeroVectorConstructor;
constexpr guest::EntryAddress<0x10FAD0, guest::Thiscall, uint32_t(uint32_t self)> kN2BeamConstructor;
constexpr uint32_t kN2SoundBank = 0x1C83D4;
constexpr uint32_t kN2Packs[3] = {0x1C85B0, 0x1C85A0, 0x1C8590};
constexpr uint32_t kN2ScriptHome = 0x1C7E50;
constexpr uint32_t kN2EmitterSize = 152;
constexpr int32_t kN2RewardAmount = 1000;

// Every state entry: the timer, the state left and the new state.
void N2ChangeState(uint32_t self, int32_t state) {
  // The old state has to be saved before it is overwritten. Going from 4 to 5 leaves previousState
  // at 4; entering 5 again makes both 5.
  NpcType02& n = N2(self);
  n.stateTimer = 0;
  n.previousState = n.state;
  n.state = state;
}

}  // namespace

// Clears the three vectors only. The counters, hit flags and trail ids are not written here, so
// they have to be set when a beam is started.
uint32_t NpcType02Beam::Construct(uint32_t self) {
  NpcType02Beam& b = memory::Ref<NpcType02Beam>(self);
  b.origin = {};
  b.direction = {};
  b.side = {};
  return self;
}
GUEST_ROUTINE(0x10FAD0, NpcType02Beam::Construct, guest::Thiscall);

uint32_t ModalEmitterIsModeBelow2(uint32_t self) {
  const uint32_t mode = memory::Load32(self + 136);
  // The answer is in the low byte alone, and the upper bytes are left over from the mode. Mode 1
  // gives 1, mode 5 gives 0, and 0x105 gives 0x100, which is non-zero as a word but has a zero low
  // byte.
  return mode < 2 ? 1u : (mode & 0xFFFFFF00u);
}
GUEST_ROUTINE(0x10FABB, ModalEmitterIsModeBelow2, guest::Thiscall);

uint32_t NpcType02::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5,
                              uint32_t properties) {
  members::kCharacterConstruct(c, self, name, x, y, z, word5, properties);
  NpcType02& n = N2(self);
  // Stored after the base constructor has run, so that virtual calls made on the object from here
  // on use this class's table.
  n.base.base.vtable = kNpcType02Vtable;
  crt::kVectorConstructorIterator(c, N2Field(self, &n.pointsA), 12, 8, kN2ZeroVectorConstructor);
  math::kObjectHandleInit(c, N2Field(self, &n.handleA));
  math::kObjectHandleInit(c, N2Field(self, &n.handleB));
  n.soundBankName = kN2SoundBank;
  n.homePosition = {};
  crt::kVectorConstructorIterator(c, N2Field(self, &n.pointsB), 12, 8, kN2ZeroVectorConstructor);
  // The element size 88 and the counts 2 and 4 have to match the beam structure and the two arrays
  // in the header.
  crt::kVectorConstructorIterator(c, N2Field(self, &n.beamsA), 88, 2, kN2BeamConstructor);
  crt::kVectorConstructorIterator(c, N2Field(self, &n.beamsB), 88, 4, kN2BeamConstructor);

  n.nextCloseScript = -1;
  n.lastCloseScript = -1;
  // Copied as a raw word, so the float's bits arrive unchanged.
  memory::Store32(N2Field(self, &n.value1332), memory::Load32(0x1B4A58));
  n.word1336 = 0.0f;
  n.value1340 = N1F<0x1C83C4>();
  n.state = n.behaviourSet = n.word1256 = n.phase = n.behaviourSetTimer = n.stateTimer = 0;
  n.state4Delay = n.state4Param = n.state3Count = n.state3Param = n.state5Count = n.state5Param = 0;
  n.decisionTimer = 0;
  n.secondForm = 0;
  // The encounter starts out ignoring damage; EnterState1 clears this.
  n.ignoreDamage = 1;
  // The marks are not in ascending order: the fifth, 55, lies between the second and the third, so
  // code must pick them by index.
  n.eventFrame[0] = 12;
  n.eventFrame[1] = 23;
  n.eventFrame[2] = 98;
  n.eventFrame[3] = 114;
  n.eventFrame[4] = 55;
  n.spawnedCount = 0;
  for (uint32_t pack : kN2Packs) core::kLoadPackByName(c, pack);
  mainloop::kSetFloatParam(c, self, N1F<0x1B8524>());

  uint32_t companion = core::kOperatorNew(c, kN2EmitterSize);
  if (companion != 0) companion = world::kParticleColumnConstruct(c, companion, self + 56);
  N2(self).companion = companion;
  // If the allocation fails, companion stays 0 and construction carries on without it;
  // EnterState10 checks for the same 0.
  if (companion != 0) {
    CharSlot<void(uint32_t, float)>(c, companion, 4, N1F<0x1BE2DC>());
    memory::StoreF32(companion + 12, N1F<0x1B4794>());
    memory::Store8(companion + 17, 100);
    memory::Store8(companion + 16, 110);
    CharSlot<void(uint32_t, int32_t)>(c, companion, 10, 5);
    guest::StackFrame frame(c);
    auto at = frame.New<math::Vec3f>();
    *at = memory::Ref<math::Vec3f>(CharMember(c, companion, kCharSlotPosition));
    at->z = at->z - N1F<0x1B4794>();
    CharSlot<void(uint32_t, uint32_t)>(c, companion, kCharSlotSetPosition, at.address);
    CharChangeMask(c, companion, 0, 0, 0x90, 0);
    world::kSetMode(c, companion, 0);
  }
  // Replaces the zero vector stored above with the position the base holds at this point.
  // CheckRetarget sends the character back here.
  N2(self).homePosition = N2(self).base.base.position;
  kCharacterStartNamedScript(c, self, kN2ScriptHome);
  N2(self).closeRange = N1F<0x1B83D4>();
  kN2SetGoalValueB(c, self, N1F<0x1B4A68>());
  N2(self).loopSoundHandle = -1;
  N2(self).soundHandleA = -1;
  core::kEnterListState10(c, self);
  CharChangeMask(c, self, 0x1000, 0, 0, 0);
  // Read after the mask change above, so the saved value includes its effect. The 64 bits are
  // split into two words: 0x200001000 is kept as low 0x1000 and high 2.
  const uint64_t mask = core::kGetStateMask(c, self);
  N2(self).savedMaskLow = uint32_t(mask);
  N2(self).savedMaskHigh = uint32_t(mask >> 32);
  N2(self).turnScriptTimer = N2(self).turnAccumulator = N2(self).clearedWord1148 = 0;
  // The slot index is global, so each new encounter starts filling the prop registry from slot 0
  // again.
  memory::Store32(kNpcType02PropSlotIndex, 0);
  kN1AttachTypedComponentJ(c, self, 0, 1, 1);
  kAttachTypedMarkerComponent(c, self);
  N2(self).propsFound = 0;
  N2(self).retargetPending = 0;
  return self;
}
GUEST_ROUTINE(0x111378, NpcType02::Construct, guest::Thiscall);

void NpcType02::Destroy(X86Context& c, uint32_t self) {
  // Puts this class's table back before the teardown, which then runs in reverse: handle B, handle
  // A and the base last.
  N2(self).base.base.vtable = kNpcType02Vtable;
  math::kReleaseLinks(c, N2Field(self, &N2(self).handleB));
  math::kReleaseLinks(c, N2Field(self, &N2(self).handleA));
  members::kCharacterDestroy(c, self);
}
GUEST_ROUTINE(0x1116AB, NpcType02::Destroy, guest::Thiscall);

void NpcType02::SetBehaviourSet(uint32_t self, int32_t set) {
  NpcType02& n = N2(self);
  n.behaviourSetTimer = 0;
  // From phase 4 on a request for set 1 becomes set 2, while sets 0, 2 and 3 pass unchanged. So
  // EnterState4 selects set 1 in phase 3 and set 2 in phase 4. The set's timer restarts even when
  // the set stays the same.
  n.behaviourSet = (set == 1 && n.phase > 3) ? 2 : set;
}
GUEST_ROUTINE(0x10FB02, NpcType02::SetBehaviourSet, guest::Thiscall);

// A non-zero flag asks for set 1, which SetBehaviourSet may still turn into 2. This entry also
// makes the encounter open to damage again.
void NpcType02::EnterState1(uint32_t self, uint8_t flag) {
  N2ChangeState(self, 1);
  SetBehaviourSet(self, flag != 0 ? 1 : 2);
  N2(self).ignoreDamage = 0;
}
GUEST_ROUTINE(0x10FB2C, NpcType02::EnterState1, guest::Thiscall);

void NpcType02::EnterState3(uint32_t self, int32_t param) {
  N2(self).state3Param = param;
  N2ChangeState(self, 3);
  // In the second form the current set and its timer run on, and only the state's own timer
  // restarts.
  if (N2(self).secondForm == 0) SetBehaviourSet(self, 1);
}
GUEST_ROUTINE(0x10FB61, NpcType02::EnterState3, guest::Thiscall);

void NpcType02::EnterState4(X86Context& c, uint32_t self, int32_t count) {
  // Limits the parameter from above: 9 is stored as 7 and 4 stays 4.
  N2(self).state4Param = count > 7 ? 7 : count;
  kCharacterSetTargetPlayer(c, self, 3);
  N2ChangeState(self, 4);
  SetBehaviourSet(self, 1);
}
GUEST_ROUTINE(0x10FB99, NpcType02::EnterState4, guest::Thiscall);

void NpcType02::EnterState5(X86Context& c, uint32_t self, int32_t param) {
  N2(self).state5Param = param;
  kCharacterSetTargetPlayer(c, self, 3);
  N2ChangeState(self, 5);
  SetBehaviourSet(self, 1);
}
GUEST_ROUTINE(0x10FBE3, NpcType02::EnterState5, guest::Thiscall);

// Picks the set as EnterState1 does but turns damage off where that one turns it on.
void NpcType02::EnterState7(uint32_t self, uint8_t flag) {
  N2(self).ignoreDamage = 1;
  N2ChangeState(self, 7);
  SetBehaviourSet(self, flag != 0 ? 1 : 2);
}
GUEST_ROUTINE(0x110702, NpcType02::EnterState7, guest::Thiscall);

void NpcType02::EnterState8(X86Context& c, uint32_t self) {
  N2(self).ignoreDamage = 1;
  kCharacterSetTargetPlayer(c, self, 3);
  N2ChangeState(self, 8);
  // Asks for set 2 directly, so the phase makes no difference here.
  SetBehaviourSet(self, 2);
}
GUEST_ROUTINE(0x110739, NpcType02::EnterState8, guest::Thiscall);

void NpcType02::EnterState9(uint32_t self) {
  // With six or more minions counted the request is dropped and state, timers and set stay as they
  // are. The caller gets no result and has to look at the state to find out.
  if (N2(self).spawnedCount > 5) return;
  N2ChangeState(self, 9);
  SetBehaviourSet(self, 3);
}
GUEST_ROUTINE(0x110773, NpcType02::EnterState9, guest::Thiscall);

void NpcType02::EnterState10(X86Context& c, uint32_t self) {
  if (N2(self).companion != 0) {
    core::kGameObjectRetire(c, N2(self).companion);
    // Cleared after retiring, so entering this state again does not retire the same object twice.
    N2(self).companion = 0;
  }
  N2ChangeState(self, 10);
  SetBehaviourSet(self, 3);
}
GUEST_ROUTINE(0x110C4F, NpcType02::EnterState10, guest::Thiscall);

void NpcType02::EnterState12(X86Context& c, uint32_t self) {
  N2(self).ignoreDamage = 1;
  N2ChangeState(self, 12);
  SetBehaviourSet(self, 3);
  const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
  // The reward appears where the character stands at the moment of entry, and each call to this
  // method spawns it.
  damage::kSpawnRewardPickups(c, p.x, p.y, p.z, kN2RewardAmount);
}
GUEST_ROUTINE(0x110CCD, NpcType02::EnterState12, guest::Thiscall);

void NpcType02::CheckRetarget(X86Context& c, uint32_t self) {
  // While the AI mode test fails the request stays pending, so a later call can still carry it
  // out.
  if (N2(self).retargetPending == 0 || !kCharacterAIModeBelow7(c, self)) return;
  // Cleared before the walk is ordered, so one request gives one walk home.
  N2(self).retargetPending = 0;
  kCharacterSetAIFlag400000(c, self);
  kCharacterGoToPoint(c, self, N2Field(self, &N2(self).homePosition), N1F<0x1B4994>());
}
GUEST_ROUTINE(0x1106C3, NpcType02::CheckRetarget, guest::Thiscall);

}  // namespace characters
