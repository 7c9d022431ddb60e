// NpcType01's three phases: the waiting sub-state, the pair of linked objects each phase
// sends at random intervals, the progress check that moves on once a hero comes near, and the
// count of the linked objects still standing.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type01_calls.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace characters {
namespace {

// Steps NpcType01 through its three phases. UpdateSubstate0 waits for a hero and starts the seize
// state. UpdateSubstate1 to 3 each run one pair of slots through UpdateLinkPair and, once both
// slots are empty, mark the phase done, move phase on and raise pending. CheckPhaseProgress
// answers pending when a hero is close enough and switches the state. phase also selects the phase
// object, so it must change only after UpdateLinkPair has finished with the old one.
constexpr uint32_t kN1ExcludedName = 0x1C5FAC;
constexpr uint32_t kN1ModalScreenName = 0x1B52A0;
constexpr int32_t kN1SeizedHeroState = 17;
constexpr uint32_t kN1BusyByte = 356;

uint32_t N1CurrentPhaseObject(uint32_t self) {
  const int32_t k = N1(self).phase;
  // For phase -1 the sum wraps in 32 bits to offset 1228, one word before the first phase object.
  return memory::Load32(self + 1232 + 4 * uint32_t(k));
}
// A slot is set while its handle still refers to its object.
bool N1SlotSet(uint32_t self, int32_t i) { return N1(self).linkHandles[i] != 0; }
// Counts the pair's object on, and sends it to one of its two points once the count passes 300.
void N1CountAndSend(X86Context& c, uint32_t self, int32_t slot, int32_t& counter) {
  // The count goes on while the slot is empty or its object busy, so a busy object is tried again
  // on each later call.
  counter += 1;
  if (counter < 301 || !N1SlotSet(self, slot)) return;
  const uint32_t object = N1(self).links[slot];
  if (memory::Load8(object + kN1BusyByte) != 0) return;
  // The random bit picks between the slot's own two points: slot 3 gets point 6 or 7.
  const uint32_t point = N1Point(self, 2 * uint32_t(slot) + (uint32_t(core::kNextRandom(c, self)) & 1));
  world::kSetDestination(c, object, point, 1);
  // Restarting at 0 to 299 makes the next order due after 301 down to 2 calls.
  counter = int32_t(uint32_t(core::kNextRandom(c, self)) % 300);
}

}  // namespace

bool NpcType01::UpdateLinkPair(X86Context& c, uint32_t self, int32_t i, int32_t j) {
  const uint32_t phaseObject = N1CurrentPhaseObject(self);
  // Two empty slots end the phase at once, even within the first 30 frames.
  if (!N1SlotSet(self, i) && !N1SlotSet(self, j)) {
    // Without its phase object the steps on it are left out.
    if (phaseObject != 0) {
      world::kSetObjectMode(c, phaseObject, 1);
      CharChangeMask(c, phaseObject, 0x200, 0, 0, 0);
    }
    if (N1(self).heldSound >= 0) {
      script::kStopSound(c, N1(self).heldSound);
      N1(self).heldSound = -1;
    }
    return true;
  }
  if (N1(self).subStateFrames < 30) return false;
  // Runs once, as subStateFrames passes through 30, and undoes nothing on later frames. Orders
  // come much later: counting begins at 91, and a counter at 0 then needs 301 calls.
  if (N1(self).subStateFrames == 30 && phaseObject != 0) {
    world::kSetObjectMode(c, phaseObject, 0);
    CharChangeMask(c, phaseObject, 0, 0x200, 0, 0);
  }
  if (N1(self).subStateFrames > 90) {
    N1CountAndSend(c, self, i, N1(self).firstCounter);
    N1CountAndSend(c, self, j, N1(self).secondCounter);
  }
  return false;
}
GUEST_ROUTINE(0x10BEE7, NpcType01::UpdateLinkPair, guest::Thiscall);

void NpcType01::UpdateSubstate1(X86Context& c, uint32_t self) {
  if (!UpdateLinkPair(c, self, 2, 3)) return;
  NpcType01& n = N1(self);
  n.subStateFrames = 0;
  n.phaseDone[0] = 1;
  n.phase = 1;
  n.pending = 1;
  n.subState = 5;
  CharChangeMask(c, self, 0, 0, 0, 0x80);
}
GUEST_ROUTINE(0x10DD74, NpcType01::UpdateSubstate1, guest::Thiscall);

void NpcType01::UpdateSubstate2(X86Context& c, uint32_t self) {
  if (!UpdateLinkPair(c, self, 1, 4)) return;
  NpcType01& n = N1(self);
  n.subStateFrames = 0;
  n.phaseDone[1] = 1;
  n.phase = 2;
  n.pending = 1;
  n.subState = 5;
}
GUEST_ROUTINE(0x10DDC5, NpcType01::UpdateSubstate2, guest::Thiscall);

void NpcType01::UpdateSubstate3(X86Context& c, uint32_t self) {
  if (!UpdateLinkPair(c, self, 0, 5)) return;
  NpcType01& n = N1(self);
  n.phase = -1;
  n.subStateFrames = 0;
  n.phaseDone[2] = 1;
  n.pending = 1;
  n.subState = 5;
}
GUEST_ROUTINE(0x10DE00, NpcType01::UpdateSubstate3, guest::Thiscall);

void NpcType01::UpdateSubstate0(X86Context& c, uint32_t self) {
  const uint8_t* done = N1(self).phaseDone;
  if (done[0] != 0) {
    if (done[1] != 0 && done[2] != 0) return;
    // Once the first phase is done, facing, the named object and the camera no longer matter;
    // distance alone gates the next seizure.
    if (DistanceToPlayerHero(c, self, 3) <= N1F<0x1B49E8>()) EnterState3(c, self);
    return;
  }
  const double dn = DistanceToPlayerHero(c, self, 3);
  const int32_t k = FacingAngleToPlayerHero(c, self, 3);
  if (!(dn <= N1F<0x1B478C>() && k <= 39)) return;
  {
    guest::StackFrame frame(c);
    const uint32_t mask = frame.Alloc(8);
    memory::Store32(mask, 0x800000);
    memory::Store32(mask + 4, 0x2C);
    const uint32_t found = frame.Alloc(4 * 32);
    core::kPushQueryExcludeMask(c, mask);
    const math::Vec3f home = N1(self).home;
    const double r = N1F<0x1BA748>();
    const uint32_t count = core::kQueryObjectsInBox(
        c, float(fpu::Round(home.x - r)), float(fpu::Round(home.y - r)), float(fpu::Round(home.z - r)),
        float(fpu::Round(home.x + r)), float(fpu::Round(home.y + r)), float(fpu::Round(home.z + r)), found, 32);
    core::kPopQueryExcludeMask(c);
    for (uint32_t i = 0; i < count && i < 32; ++i) {
      const uint32_t object = memory::Load32(found + 4 * i);
      // A single object of this name in the box around home, compared without regard to case,
      // holds back the start. The search is made again on the next call that meets the distance
      // and the angle.
      if (crt::kStricmp(c, memory::Ref<core::GameObject>(object).name, kN1ExcludedName) == 0) return;
    }
  }
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t hero = PlayerHero(i);
    if (hero == 0 || N1IsOut(c, hero)) continue;
    // Heroes that are already in state 17 are asked for state 0 before the seizure begins; missing
    // heroes and those that are out are passed over.
    if (int32_t(memory::Load32(hero + kHeroStateOffset)) == kN1SeizedHeroState) components::kRequestState(c, hero, 0);
  }
  camera::kViewStateStartTrackObject(c, memory::Load32(kNpcViewObjectWord), self, N1F<0x1B49F8>(), -24, N1F<0x1B4FDC>(), 0, 0);
  EnterState3(c, self);
}
GUEST_ROUTINE(0x10DBA6, NpcType01::UpdateSubstate0, guest::Thiscall);

void NpcType01::CheckPhaseProgress(X86Context& c, uint32_t self) {
  NpcType01& n = N1(self);
  if (n.pending == 0) return;
  const bool p1 = n.phaseDone[0] != 0, p2 = n.phaseDone[1] != 0, p3 = n.phaseDone[2] != 0;
  // Only the gap after the first phase leads to state 7. modalRequested limits the screen to one
  // request, and pending stays set until the hero is near enough and within the angle, so the
  // check goes on.
  if (p1 && !p2 && !p3) {
    const double dn = DistanceToPlayerHero(c, self, 3);
    if (dn <= N1F<0x1B7F00>() && N1(self).modalRequested == 0) {
      N1(self).modalRequested = 1;
      script::kRequestModalScreen(c, kN1ModalScreenName, 1, 0, 0x1000);
    }
    if (dn <= N1F<0x1B4794>() && FacingAngleToPlayerHero(c, self, 3) <= 59) {
      N1(self).lowering = 1;
      N1(self).pending = 0;
      N1(self).state = 7;
      N1(self).stateFrames = 0;
    }
  } else if ((p1 && p2 && !p3) || (p1 && p2 && p3)) {
    // With the first two phases done the third makes no difference here: state 4 follows on
    // distance alone.
    if (DistanceToPlayerHero(c, self, 3) <= N1F<0x1B4794>()) {
      N1(self).pending = 0;
      N1(self).state = 4;
      N1(self).stateFrames = 0;
    }
  }
}
GUEST_ROUTINE(0x10BDB7, NpcType01::CheckPhaseProgress, guest::Thiscall);

int32_t NpcType01::CountActiveLinks(X86Context& c, uint32_t self) {
  int32_t count = 0;
  for (uint32_t i = 0; i < 6; ++i) {
    const uint32_t handle = self + 1248 + 4 * i;
    if (memory::Load32(handle) == 0) continue;
    const uint32_t object = core::kObjectHandleGet(c, handle);
    if (N1IsOut(c, object)) continue;
    const uint32_t vital = CharMember(c, object, kCharSlotHealth);
    if (!(CharSlot<double(uint32_t)>(c, vital, 9) > 0.0)) continue;
    // Adds what the linked object still holds, not the object itself: two standing links with 3
    // and 0 give 3. A total of 0 lets ReceiveDamage start the next state even if links are
    // standing.
    count += world::kCountLiveHeldObjects(c, N1(self).links[i]);
  }
  return count;
}
GUEST_ROUTINE(0x10B3AB, NpcType01::CountActiveLinks, guest::Thiscall);

}  // namespace characters
