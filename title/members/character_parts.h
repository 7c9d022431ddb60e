#pragma once
// CharacterParts, the member of every character that gathers its animation and action
// machinery: the animated part, the action controller driving it, the route member, the
// origin settings and two target slots. TypedCharacterParts adds the owner cast to one class.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/members/action_controller.h"
#include "title/members/animated_part.h"
#include "title/members/member_h.h"
#include "title/members/origin_settings.h"
#include "title/members/target_script_slot.h"

namespace members {

inline constexpr uint32_t kCharacterPartsVtable = 0x1C7B10;
inline constexpr uint32_t kTypedCharacterPartsVtable = 0x1C8114;

struct CharacterParts {
  uint32_t vtable;               // +0
  AnimatedPart part;             // +4
  ActionController controller;   // +288
  MemberH route;                 // +344
  OriginSettings origin;         // +496
  uint32_t flags528;             // +528
  TargetScriptSlot first;        // +532
  TargetScriptSlot second;       // +624
  uint8_t selector;              // +716 2 selects the second slot
  uint8_t pad717[3];
  uint32_t lastHitTick;          // +720

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);  // CharacterParts::CharacterParts
  static void Destroy(X86Context& c, uint32_t self);
  static void Reset(uint32_t self);
  static void OnHit(X86Context& c, uint32_t self, uint32_t record);
  static void OnNotify(X86Context& c, uint32_t self, uint32_t record);
  static void AddFlags528(uint32_t self, uint32_t bits);
  static uint32_t GetFlags528(uint32_t self);
  static uint32_t GetActiveTargetSlot(uint32_t self);
  static uint32_t GetFirstTargetSlot(uint32_t self);
  static uint32_t GetSecondTargetSlot(uint32_t self);
  static uint32_t GetOriginSettings(uint32_t self);
  static void Step(X86Context& c, uint32_t self, uint32_t record);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(CharacterParts) == 724 && offsetof(CharacterParts, part) == 4 &&
              offsetof(CharacterParts, controller) == 288 && offsetof(CharacterParts, route) == 344 &&
              offsetof(CharacterParts, origin) == 496 && offsetof(CharacterParts, flags528) == 528 &&
              offsetof(CharacterParts, first) == 532 && offsetof(CharacterParts, second) == 624 &&
              offsetof(CharacterParts, selector) == 716 && offsetof(CharacterParts, lastHitTick) == 720);

struct TypedCharacterParts {
  CharacterParts parts;  // +0
  uint32_t typedOwner;   // +724 the owner when it is of the class, else 0

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
  static void FrameStep(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(TypedCharacterParts) == 728 && offsetof(TypedCharacterParts, typedOwner) == 724);

// CharacterParts' table slots that the character code calls.
inline constexpr uint32_t kPartsSlotHit = 2;
inline constexpr uint32_t kPartsSlotController = 6;
inline constexpr uint32_t kPartsSlotAnimatedPart = 7;
inline constexpr uint32_t kPartsSlotActiveTarget = 8;
inline constexpr uint32_t kPartsSlotFirstTarget = 9;
inline constexpr uint32_t kPartsSlotSecondTarget = 10;
inline constexpr uint32_t kPartsSlotRoute = 11;
inline constexpr uint32_t kPartsSlotOrigin = 12;

// The accessor shared with the simple parts class.
uint32_t GetPartsController(uint32_t self);

}  // namespace members
