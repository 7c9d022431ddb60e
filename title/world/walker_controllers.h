#pragma once
// The members that make a walking object walk. Each fixed step the owner hands its controller
// the step record; the controller plays the animations, turns the object toward its goal, adds
// the animation's root movement and keeps the object above the floor, filling in the step's
// turn and displacement for the owner to apply.
// - WalkerController: animation state, target point and one goal member;
// - ScriptedWalkerController: script-driven animation state and two goal members (the first
//   one wins), and it can lead a moving target object.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/world/anim_state_records.h"

namespace world {

inline constexpr uint32_t kWalkerControllerVtable = 0x1C2A24;
inline constexpr uint32_t kScriptedWalkerControllerVtable = 0x1C2B18;

struct WalkerController {
  uint32_t vtable;           // +0
  AnimStateRecord anim;      // +4
  uint8_t animatedPart[284]; // +20  AnimatedPart
  TargetPoint target;        // +304
  uint8_t params[32];        // +320 ControllerParams
  uint32_t flags;            // +352
  uint32_t word356;          // +356 -1 when built
  uint8_t goal[92];          // +360 goal member
  uint32_t pad452;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);  // WalkerController::WalkerController
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t AnimatedPartOf(uint32_t self);
  static uint32_t TargetOf(uint32_t self);
  static uint32_t ParamsOf(uint32_t self);
  static void ClearFlags(uint32_t self);
  static void AddFlags(uint32_t self, uint32_t bits);
  static uint32_t GetFlags(uint32_t self);
  static void Step(X86Context& c, uint32_t self, uint32_t step);
};
static_assert(sizeof(WalkerController) == 456 && offsetof(WalkerController, animatedPart) == 20 &&
              offsetof(WalkerController, target) == 304 && offsetof(WalkerController, params) == 320 &&
              offsetof(WalkerController, flags) == 352 && offsetof(WalkerController, goal) == 360);

struct ScriptedWalkerController {
  uint32_t vtable;            // +0
  uint8_t actions[56];        // +4   MemberJ
  uint8_t animatedPart[284];  // +60  AnimatedPart
  uint8_t firstGoal[92];      // +344 goal member
  uint8_t secondGoal[92];     // +436 goal member
  uint8_t params[32];         // +528 ControllerParams
  uint32_t flags;             // +560
  uint8_t currentGoal;        // +564 2 selects the second goal member
  uint8_t pad565[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t AnimatedPartOf(uint32_t self);
  static uint32_t FirstGoalOf(uint32_t self);
  static uint32_t SecondGoalOf(uint32_t self);
  static uint32_t ParamsOf(uint32_t self);
  static void Clear(uint32_t self);
  static void AddFlags(uint32_t self, uint32_t bits);
  static uint32_t GetFlags(uint32_t self);
  static uint32_t CurrentGoal(uint32_t self);
  static void TakeHit(X86Context& c, uint32_t self, uint32_t record);
  static void QueueAction(X86Context& c, uint32_t self, uint32_t action);
  static uint32_t ForwardToService(X86Context& c, uint32_t self, uint32_t argument);
  static void Step(X86Context& c, uint32_t self, uint32_t step);
};
static_assert(sizeof(ScriptedWalkerController) == 568 && offsetof(ScriptedWalkerController, animatedPart) == 60 &&
              offsetof(ScriptedWalkerController, firstGoal) == 344 &&
              offsetof(ScriptedWalkerController, secondGoal) == 436 &&
              offsetof(ScriptedWalkerController, params) == 528 && offsetof(ScriptedWalkerController, flags) == 560 &&
              offsetof(ScriptedWalkerController, currentGoal) == 564);

// Goal member (MemberI) slots, and those of the goal object it reports.
inline constexpr uint32_t kGoalAdvance = 1;
inline constexpr uint32_t kGoalObject = 5;
inline constexpr uint32_t kGoalFlags = 6;
inline constexpr uint32_t kGoalHasGoal = 3;
inline constexpr uint32_t kGoalHandle = 5;
inline constexpr uint32_t kGoalPoint = 7;
// Goal flags.
inline constexpr uint32_t kGoalSteer = 0x2;
inline constexpr uint32_t kGoalWalk = 0x4;
inline constexpr uint32_t kGoalStand = 0x10;

}  // namespace world
