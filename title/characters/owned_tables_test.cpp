// Every virtual table the characters keep for themselves, slot by slot: each slot that holds one
// of the class's own operations holds the routine bound at that operation's entry (or forwards
// to that entry), and no other slot of the table holds one of them.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/characters/arena_machine.h"
#include "title/characters/beam_device.h"
#include "title/characters/beam_switch.h"
#include "title/characters/carryable_character.h"
#include "title/characters/npc_type07.h"
#include "title/characters/npc_type07_ball.h"
#include "title/characters/npc_type08.h"
#include "title/characters/npc_type09.h"
#include "title/characters/npc_type10.h"
#include "title/characters/npc_type11.h"
#include "title/characters/shield_pylon.h"
#include "title/characters/spawner_machine.h"
#include "title/characters/staggered_minion.h"
#include "title/characters/summon_circle.h"
#include "title/characters/timed_bomb.h"

namespace characters {
namespace {

struct OwnedSlot {
  const char* table;
  uint32_t slot;
  uint32_t entry;  // the guest entry the operation is bound at
};

// Game object slots: 20 deleting destructor, 22 update, 23 draw, 24 no-collide test, 25 contact
// event, 26 load extra state, 27 write state, 29 hit, 34 motion, 35 parts or model, 37
// attachment, 38 render part, 40 health, 41 owned objects; 18 the beam switch's signal, 42 the
// beam device's target filter. The states: Enter, Exit, Update, Draw, SetOwner; the attacks:
// deleting destructor, Enter, Exit, Draw or Update.
const OwnedSlot kCharacterOwnedSlots[] = {
    {"ArenaMachine", 20, kArenaMachineDeletingDestructorAt},
    {"ArenaMachine", 22, kArenaMachineUpdateAt},
    {"ArenaMachine", 23, kArenaMachineDrawAt},
    {"ArenaMachine", 38, kArenaMachineGetRenderPartAt},
    {"ArenaMachine", 40, kArenaMachineGetVitalsAt},
    {"ArenaMachine", 41, kArenaMachineGetOwnedObjectsAt},

    {"BeamDevice", 20, kBeamDeviceDeletingDestructorAt},
    {"BeamDevice", 22, kBeamDeviceUpdateFrameAt},
    {"BeamDevice", 23, kBeamDeviceDrawAt},
    {"BeamDevice", 38, kBeamDeviceGetRenderPartAt},
    {"BeamDevice", 41, kBeamDeviceGetOwnedObjectsAt},
    {"BeamDevice", 42, kBeamDeviceIsBeamTargetAt},
    {"BeamDeviceRig", 20, kBeamDeviceRigDeletingDestructorAt},

    {"BeamSwitch", 18, kBeamSwitchActivateAt},
    {"BeamSwitch", 20, kBeamSwitchDeletingDestructorAt},
    {"BeamSwitch", 22, kBeamSwitchUpdateFrameAt},
    {"BeamSwitch", 23, kBeamSwitchDrawAt},
    {"BeamSwitch", 38, kBeamSwitchGetRenderPartAt},
    {"BeamSwitch", 41, kBeamSwitchGetOwnedObjectsAt},

    {"CarryableCharacter", 20, kCarryableDeletingDestructorAt},
    {"CarryableCharacter", 22, kCarryableUpdateFrameAt},
    {"CarryableCharacter", 25, kCarryableAttachToAt},
    {"CarryableCharacter", 29, kCarryableOnHitAt},
    {"CarryableCharacter", 37, kCarryableGetCarryAt},

    {"NpcType07", 20, kNpcType07DeletingDestructorAt},
    {"NpcType07", 22, kNpcType07UpdateFrameAt},
    {"NpcType07", 23, kNpcType07PrepareRenderAt},
    {"NpcType07", 25, kNpcType07AttachToAt},
    {"NpcType07", 29, kNpcType07OnHitAt},
    {"NpcType07Ball", 20, kNpcType07BallDeletingDestructorAt},
    {"NpcType07Ball", 22, kNpcType07BallUpdateFrameAt},
    {"NpcType07Ball", 24, kNpcType07BallIgnoresContactAt},
    {"NpcType07Ball", 25, kNpcType07BallOnContactAt},
    {"NpcType07Ball", 29, kNpcType07BallOnHitAt},
    {"NpcType07BallField", 20, kNpcType07BallFieldDeletingDestructorAt},
    {"NpcType07BallField", 22, kNpcType07BallFieldUpdateFrameAt},
    {"NpcType07BallProp", 20, kNpcType07BallPropDeletingDestructorAt},

    {"NpcType08", 20, kNpc08Entry(0x261)},
    {"NpcType08", 22, kNpc08Entry(0x270)},
    {"NpcType08", 25, kNpc08Entry(0x281)},
    {"NpcType08", 29, kNpc08Entry(0x2B0)},
    {"NpcType08", 35, kNpc08Entry(0x262)},

    {"NpcType09", 20, kNpcType09DeletingDestructorAt},
    {"NpcType09", 22, kNpcType09UpdateFrameAt},
    {"NpcType09", 23, kNpcType09DrawAt},
    {"NpcType09", 25, kNpcType09OnEventAt},
    {"NpcType09", 29, kNpcType09OnHitAt},
    {"NpcType09", 34, kNpcType09GetMotionAt},
    {"NpcType09", 35, kNpcType09GetModelAt},
    {"NpcType09", 38, kNpcType09GetRenderPartAt},
    {"NpcType09", 40, kNpcType09GetVitalsAt},
    {"NpcType09", 41, kNpcType09GetOwnedObjectsAt},
    {"NpcType09IdleState", 0, kNpcType09IdleEnterAt},
    {"NpcType09IdleState", 1, kNpcType09IdleExitAt},
    {"NpcType09IdleState", 2, kNpcType09IdleUpdateAt},
    {"NpcType09IdleState", 3, kNpcType09StateNothingAt},
    {"NpcType09IdleState", 4, kNpcType09StateSetOwnerAt},
    {"NpcType09DeathState", 0, kNpcType09DeathEnterAt},
    {"NpcType09DeathState", 1, kNpcType09StateNothingAt},
    {"NpcType09DeathState", 2, kNpcType09StateNothingAt},
    {"NpcType09DeathState", 3, kNpcType09StateNothingAt},
    {"NpcType09DeathState", 4, kNpcType09StateSetOwnerAt},
    {"NpcType09SummonState", 0, kNpcType09SummonEnterAt},
    {"NpcType09SummonState", 1, kNpcType09SummonExitAt},
    {"NpcType09SummonState", 2, kNpcType09SummonUpdateAt},
    {"NpcType09SummonState", 3, kNpcType09SummonDrawAt},
    {"NpcType09SummonState", 4, kNpcType09StateSetOwnerAt},
    {"NpcType09ApproachState", 0, kNpcType09ApproachEnterAt},
    {"NpcType09ApproachState", 1, kNpcType09StateNothingAt},
    {"NpcType09ApproachState", 2, kNpcType09ApproachUpdateAt},
    {"NpcType09ApproachState", 3, kNpcType09StateNothingAt},
    {"NpcType09ApproachState", 4, kNpcType09StateSetOwnerAt},
    {"NpcType09AttackState", 0, kNpcType09AttackStateEnterAt},
    {"NpcType09AttackState", 1, kNpcType09AttackStateExitAt},
    {"NpcType09AttackState", 2, kNpcType09AttackStateUpdateAt},
    {"NpcType09AttackState", 3, kNpcType09AttackStateDrawAt},
    {"NpcType09AttackState", 4, kNpcType09StateSetOwnerAt},
    {"NpcType09HiddenState", 0, kNpcType09HiddenEnterAt},
    {"NpcType09HiddenState", 1, kNpcType09HiddenExitAt},
    {"NpcType09HiddenState", 2, kNpcType09HiddenUpdateAt},
    {"NpcType09HiddenState", 3, kNpcType09StateNothingAt},
    {"NpcType09HiddenState", 4, kNpcType09StateSetOwnerAt},
    {"NpcType09DisplaceState", 0, kNpcType09DisplaceEnterAt},
    {"NpcType09DisplaceState", 1, kNpcType09StateNothingAt},
    {"NpcType09DisplaceState", 2, kNpcType09DisplaceUpdateAt},
    {"NpcType09DisplaceState", 3, kNpcType09StateNothingAt},
    {"NpcType09DisplaceState", 4, kNpcType09StateSetOwnerAt},
    {"NpcType09ComboAttack", 0, kNpcType09AttackDeletingDestructorAt},
    {"NpcType09ComboAttack", 1, kNpcType09ComboEnterAt},
    {"NpcType09ComboAttack", 2, kNpcType09AttackNothingAt},
    {"NpcType09ComboAttack", 3, kNpcType09AttackNothingAt},
    {"NpcType09ComboAttack", 4, kNpcType09ComboUpdateAt},
    {"NpcType09BeamAttack", 0, kNpcType09AttackDeletingDestructorAt},
    {"NpcType09BeamAttack", 1, kNpcType09BeamEnterAt},
    {"NpcType09BeamAttack", 2, kNpcType09BeamExitAt},
    {"NpcType09BeamAttack", 3, kNpcType09BeamDrawAt},
    {"NpcType09BeamAttack", 4, kNpcType09BeamUpdateAt},
    {"NpcType09BurstAttack", 0, kNpcType09AttackDeletingDestructorAt},
    {"NpcType09BurstAttack", 1, kNpcType09BurstEnterAt},
    {"NpcType09BurstAttack", 2, kNpcType09AttackNothingAt},
    {"NpcType09BurstAttack", 3, kNpcType09AttackNothingAt},
    {"NpcType09BurstAttack", 4, kNpcType09BurstUpdateAt},
    {"NpcType09LungeAttack", 0, kNpcType09AttackDeletingDestructorAt},
    {"NpcType09LungeAttack", 1, kNpcType09LungeEnterAt},
    {"NpcType09LungeAttack", 2, kNpcType09AttackNothingAt},
    {"NpcType09LungeAttack", 3, kNpcType09AttackNothingAt},
    {"NpcType09LungeAttack", 4, kNpcType09LungeUpdateAt},
    {"NpcType09SweepAttack", 0, kNpcType09AttackDeletingDestructorAt},
    {"NpcType09SweepAttack", 1, kNpcType09SweepEnterAt},
    {"NpcType09SweepAttack", 2, kNpcType09AttackNothingAt},
    {"NpcType09SweepAttack", 3, kNpcType09AttackNothingAt},
    {"NpcType09SweepAttack", 4, kNpcType09SweepUpdateAt},
    {"NpcType09Attack", 0, kNpcType09AttackDeletingDestructorAt},
    {"NpcType09Attack", 1, kNpcType09AttackNothingAt},
    {"NpcType09Attack", 2, kNpcType09AttackNothingAt},
    {"NpcType09Attack", 3, kNpcType09AttackNothingAt},

    {"NpcType10", 20, kNpcType10DeletingDestructorAt},
    {"NpcType10", 22, kNpcType10UpdateFrameAt},
    {"NpcType10", 23, kNpcType10DrawAt},
    {"NpcType10", 25, kNpcType10OnContactAt},
    {"NpcType10", 29, kNpcType10OnHitAt},
    {"NpcType10", 34, kNpcType10GetMotionAt},
    {"NpcType10", 35, kNpcType10GetModelAt},
    {"NpcType10", 38, kNpcType10GetRenderPartAt},
    {"NpcType10", 40, kNpcType10GetVitalsAt},
    {"NpcType10", 41, kNpcType10GetOwnedObjectsAt},
    {"NpcType10IdleState", 0, kNpcType10PlayIdleAnimationAt},
    {"NpcType10IdleState", 1, kNpcType10StateNothingAt},
    {"NpcType10IdleState", 2, kNpcType10IdleUpdateAt},
    {"NpcType10IdleState", 3, kNpcType10StateNothingAt},
    {"NpcType10IdleState", 4, kNpcType10StateSetOwnerAt},
    {"NpcType10DeadState", 0, kNpcType10PlayVariantLoopAt},
    {"NpcType10DeadState", 2, kNpcType10RootMotionHomeStepAt},
    {"NpcType10DeadState", 1, kNpcType10StateNothingAt},
    {"NpcType10DeadState", 3, kNpcType10StateNothingAt},
    {"NpcType10DeadState", 4, kNpcType10StateSetOwnerAt},
    {"NpcType10ChargeState", 0, kNpcType10ChargeEnterAt},
    {"NpcType10ChargeState", 2, kNpcType10ChargeUpdateAt},
    {"NpcType10ChargeState", 1, kNpcType10StateNothingAt},
    {"NpcType10ChargeState", 3, kNpcType10StateNothingAt},
    {"NpcType10ChargeState", 4, kNpcType10StateSetOwnerAt},
    {"NpcType10EngageState", 0, kNpcType10PlayIdleAnimationAt},
    {"NpcType10EngageState", 2, kNpcType10EngageUpdateAt},
    {"NpcType10EngageState", 1, kNpcType10StateNothingAt},
    {"NpcType10EngageState", 3, kNpcType10StateNothingAt},
    {"NpcType10EngageState", 4, kNpcType10StateSetOwnerAt},
    {"NpcType10RecoverState", 0, kNpcType10RecoverEnterAt},
    {"NpcType10RecoverState", 2, kNpcType10RecoverUpdateAt},
    {"NpcType10RecoverState", 1, kNpcType10StateNothingAt},
    {"NpcType10RecoverState", 3, kNpcType10StateNothingAt},
    {"NpcType10RecoverState", 4, kNpcType10StateSetOwnerAt},
    {"NpcType10AttackMachine", 0, kNpcType10AttackMachineEnterAt},
    {"NpcType10AttackMachine", 1, kNpcType10AttackMachineExitAt},
    {"NpcType10AttackMachine", 2, kNpcType10AttackMachineUpdateAt},
    {"NpcType10AttackMachine", 3, kNpcType10AttackMachineDrawAt},
    {"NpcType10AttackMachine", 4, kNpcType10StateSetOwnerAt},
    {"NpcType10MeleeAttack", 0, kNpcType10AttackDeletingDestructorAt},
    {"NpcType10MeleeAttack", 1, kNpcType10MeleeEnterAt},
    {"NpcType10MeleeAttack", 2, kNpcType10AttackNothingAt},
    {"NpcType10MeleeAttack", 3, kNpcType10MeleeDrawAt},
    {"NpcType10BarrageAttack", 0, kNpcType10AttackDeletingDestructorAt},
    {"NpcType10BarrageAttack", 1, kNpcType10BarrageEnterAt},
    {"NpcType10BarrageAttack", 2, kNpcType10AttackNothingAt},
    {"NpcType10BarrageAttack", 3, kNpcType10BarrageDrawAt},
    {"NpcType10SpreadShotAttack", 0, kNpcType10AttackDeletingDestructorAt},
    {"NpcType10SpreadShotAttack", 1, kNpcType10SpreadShotEnterAt},
    {"NpcType10SpreadShotAttack", 2, kNpcType10AttackNothingAt},
    {"NpcType10SpreadShotAttack", 3, kNpcType10SpreadShotDrawAt},
    {"NpcType10MarkedShotAttack", 0, kNpcType10AttackDeletingDestructorAt},
    {"NpcType10MarkedShotAttack", 1, kNpcType10MarkedShotEnterAt},
    {"NpcType10MarkedShotAttack", 2, kNpcType10AttackNothingAt},
    {"NpcType10MarkedShotAttack", 3, kNpcType10MarkedShotDrawAt},
    {"NpcType10Attack", 0, kNpcType10AttackDeletingDestructorAt},
    {"NpcType10Attack", 1, kNpcType10AttackNothingAt},
    {"NpcType10Attack", 2, kNpcType10AttackNothingAt},

    {"NpcType11", 20, kNpcType11DeletingDestructorAt},
    {"NpcType11", 22, kNpcType11UpdateFrameAt},
    {"NpcType11", 25, kNpcType11AttachToAt},
    {"NpcType11", 29, kNpcType11OnHitAt},
    {"NpcType11", 38, kNpcType11GetRenderPartAt},
    {"NpcType11", 40, kNpcType11GetVitalsAt},
    {"NpcType11", 41, kNpcType11GetOwnedObjectsAt},
    {"NpcType11IdleState", 0, kNpcType11PlayIdleFromAttackPackAt},
    {"NpcType11IdleState", 1, kNpcType11StateNothingAt},
    {"NpcType11IdleState", 2, kNpcType11TrackTargetAt},
    {"NpcType11IdleState", 3, kNpcType11StateNothingAt},
    {"NpcType11IdleState", 4, kNpcType11StateSetOwnerAt},
    {"NpcType11DeadState", 0, kNpcType11DeadStateEnterAt},
    {"NpcType11DeadState", 4, kNpcType11StateSetOwnerAt},
    {"NpcType11MoveState", 0, kNpcType11MoveStateEnterAt},
    {"NpcType11MoveState", 2, kNpcType11MoveStateUpdateAt},
    {"NpcType11MoveState", 4, kNpcType11StateSetOwnerAt},
    {"NpcType11AttackMachine", 0, kNpcType11AttackMachineEnterAt},
    {"NpcType11AttackMachine", 1, kNpcType11AttackMachineExitAt},
    {"NpcType11AttackMachine", 2, kNpcType11AttackMachineUpdateAt},
    {"NpcType11AttackMachine", 4, kNpcType11StateSetOwnerAt},
    {"NpcType11TetheredState", 0, kNpcType11TetheredStateEnterAt},
    {"NpcType11TetheredState", 2, kNpcType11TetheredStateUpdateAt},
    {"NpcType11TetheredState", 4, kNpcType11StateSetOwnerAt},
    {"NpcType11State5", 0, kNpcType11PlayIdleFromBasePackAt},
    {"NpcType11State5", 2, kNpcType11TrackTargetAt},
    {"NpcType11State6", 0, kNpcType11PlayIdleFromBasePackAt},
    {"NpcType11State6", 2, kNpcType11TrackTargetAt},
    {"NpcType11AttackState", 0, kNpcType11AttackStateDeletingDestructorAt},
    {"NpcType11AttackState", 1, kNpcType11AttackExitAt},
    {"NpcType11AttackState", 2, kNpcType11AttackExitAt},
    {"NpcType11AttackState", 3, kNpcType11StateNothingAt},
    {"NpcType11AttackA", 1, NpcType11AttackEnterAt(0)},
    {"NpcType11AttackA", 3, NpcType11AttackUpdateAt(0)},
    {"NpcType11AttackB", 1, NpcType11AttackEnterAt(1)},
    {"NpcType11AttackB", 3, NpcType11AttackUpdateAt(1)},
    {"NpcType11AttackC", 1, NpcType11AttackEnterAt(2)},
    {"NpcType11AttackC", 3, NpcType11AttackUpdateAt(2)},
    {"NpcType11AttackD", 1, NpcType11AttackEnterAt(3)},
    {"NpcType11AttackD", 3, NpcType11AttackUpdateAt(3)},
    {"NpcType11GrabAttack", 1, NpcType11AttackEnterAt(4)},
    {"NpcType11GrabAttack", 3, NpcType11AttackUpdateAt(4)},
    {"NpcType11AttackE", 0, kNpcType11AttackStateDeletingDestructorAt},
    {"NpcType11AttackE", 1, NpcType11AttackEnterAt(5)},
    {"NpcType11AttackE", 2, kNpcType11AttackExitAt},
    {"NpcType11AttackE", 3, NpcType11AttackUpdateAt(5)},

    {"ShieldPylon", 20, kShieldPylonDeletingDestructorAt},
    {"ShieldPylon", 22, kShieldPylonUpdateFrameAt},
    {"ShieldPylon", 29, kShieldPylonOnHitAt},

    {"SpawnerMachine", 20, kSpawnerDeletingDestructorAt},
    {"SpawnerMachine", 22, kSpawnerUpdateFrameAt},
    {"SpawnerMachine", 23, kSpawnerDrawAt},

    {"StaggeredMinion", 20, kMinionEntry(1)},
    {"StaggeredMinion", 22, kMinionEntry(4)},
    {"StaggeredMinion", 24, kMinionEntry(2)},

    {"SummonCircle", 20, kSummonCircleDeletingDestructorAt},
    {"SummonCircle", 22, kSummonCircleUpdateFrameAt},
    {"SummonCircle", 23, kSummonCircleDrawAt},
    {"SummonCircle", 26, kSummonCircleLoadStateAt},
    {"SummonCircle", 27, kSummonCircleSaveStateAt},
    {"SummonCircle", 29, kSummonCircleOnHitAt},

    {"TimedBomb", 20, kTimedBombDeletingDestructorAt},
    {"TimedBomb", 22, kTimedBombUpdateFrameAt},
    {"TimedBomb", 23, kTimedBombDrawAt},
    {"TimedBomb", 24, kTimedBombIgnoresContactAt},
};

using CharacterOwnedTablesTest = testing_guest::GuestTest;

TEST_F(CharacterOwnedTablesTest, EachOwnedSlotHoldsItsOperation) {
  const std::vector<testing_guest::OwnedTableImage> tables = testing_guest::OwnedTables();
  std::map<std::string, std::map<uint32_t, uint32_t>> byTable;
  for (const OwnedSlot& s : kCharacterOwnedSlots) byTable[s.table][s.slot] = s.entry;
  for (const auto& [name, slots] : byTable) {
    SCOPED_TRACE(name);
    const testing_guest::OwnedTableImage* t = testing_guest::OwnedTableNamed(tables, name);
    if (t == nullptr) continue;
    std::set<HostFunction> own;
    for (const auto& [slot, entry] : slots) {
      ASSERT_LT(slot, t->slots.size());
      EXPECT_TRUE(SlotReaches(t->slots[slot], entry)) << "slot " << slot << " of " << name << " does not reach "
                                                  << dispatch::FunctionName(entry);
      own.insert(dispatch::FindFunction(entry));
    }
    // The class's own operations sit in their own slots only (several slots may share one).
    for (uint32_t slot = 0; slot < t->slots.size(); ++slot) {
      if (slots.count(slot)) continue;
      EXPECT_EQ(own.count(t->slots[slot]), 0u) << "slot " << slot << " of " << name << " holds an operation of "
                                               << "another slot";
    }
  }
}

// NpcType11's three accessors, called through its table as the title calls them, hand out the
// members its constructor builds: the render part at +156, the health member at +208, the
// owned objects at +240.
TEST_F(CharacterOwnedTablesTest, NpcType11AccessorsThroughItsTableGiveItsMembers) {
  const std::vector<testing_guest::OwnedTableImage> tables = testing_guest::OwnedTables();
  const testing_guest::OwnedTableImage* t = testing_guest::OwnedTableNamed(tables, "NpcType11");
  ASSERT_NE(t, nullptr);
  const uint32_t npc = AllocFilled(1024);
  memory::Store32(npc, t->address);
  for (const auto& [slot, offset] : std::map<uint32_t, uint32_t>{{38, 156}, {40, 208}, {41, 240}}) {
    const uint32_t esp = c.esp;
    EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(memory::Load32(t->address + 4 * slot), npc)), npc + offset)
        << slot;
    EXPECT_EQ(c.esp, esp);
  }
}

// The state and attack operations that have no work: called at their entries with an object
// whose bytes are all set, each changes none of them and pops what its contract says.
TEST_F(CharacterOwnedTablesTest, TheOperationsWithoutWorkChangeNothing) {
  const uint32_t self = AllocFilled(256), owner = AllocFilled(256);
  std::vector<uint8_t> before(512), after(512);
  memory::CopyFromGuest(before.data(), self, 512);
  for (uint32_t entry : {kNpcType09StateNothingAt, kNpcType10StateNothingAt, kNpcType11StateNothingAt})
    Call<guest::Thiscall, void(uint32_t)>(entry, self);
  for (uint32_t entry : {kNpcType09AttackNothingAt, kNpcType10AttackNothingAt, kNpcType11AttackExitAt}) {
    Call<guest::Thiscall, void(uint32_t, uint32_t)>(entry, self, owner);
    EXPECT_EQ(c.esp, kStackTop) << dispatch::FunctionName(entry);
  }
  EXPECT_EQ(c.esp, kStackTop);
  memory::CopyFromGuest(after.data(), self, 512);
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace characters
