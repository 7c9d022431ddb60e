#pragma once
// The masked marker: a level-placed game object that answers position, heading and two values,
// and lets through only objects whose state mask shares no bit with its exclusion mask. Also
// the 20-byte script hook entry held by hook sets, and a 36-byte zeroed member of world objects.

#include <cstddef>
#include <cstdint>

#include "host/runtime/context.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"
#include "title/script/entries.h"
#include "title/script/script_manager.h"

namespace script {

struct MaskedMarkerObject {
  core::GameObject base;    // +0: heading at +4, value A at +8, value B at +12
  uint32_t exclusionLow;    // +88
  uint32_t exclusionHigh;   // +92

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, int32_t heading,
                            uint32_t properties);
  static uint32_t GetPosition(uint32_t self);
  static uint16_t GetHeading(uint32_t self);
  static float GetValueA(uint32_t self);
  static float GetValueB(uint32_t self);
  static void SetValueB(uint32_t self, float value);
  static bool PassesFilter(X86Context& c, uint32_t self, uint32_t other);
  static void SetActive(X86Context& c, uint32_t self, bool active);
};
static_assert(sizeof(MaskedMarkerObject) == 96);
static_assert(offsetof(MaskedMarkerObject, exclusionLow) == 88);

// The marker's operations in the game object's table; the rest are the base class's.
uint32_t MaskedMarkerVtable();

// State bits the marker sets.
inline constexpr uint32_t kMarkerListState = 0x20;
inline constexpr uint32_t kMarkerStateA = 0x200000;
inline constexpr uint32_t kMarkerStateZeroValue = 0x20A00;
inline constexpr uint32_t kMarkerStateKey3 = 0x400;
inline constexpr uint32_t kMarkerStateKey4 = 0x4000;
inline constexpr uint32_t kMarkerStateKey5Cleared = 0x10000;
inline constexpr uint32_t kMarkerStateFinal = 0x200;
inline constexpr uint32_t kMarkerInactive = 0x200;
inline constexpr uint32_t kMarkerExclusionHigh = 30;
inline constexpr uint32_t kMarkerExclusionKey5Bit = 0x04;

// Constants and property keys of the image; the values stand in for the image's data.
GUEST_STAND_IN_VALUE(float, kMarkerValueAInit, 12, 0x88000, 1.0f);
GUEST_STAND_IN_VALUE(float, kMarkerValueBInit, 12, 0x88004, 0.0f);
GUEST_STAND_IN_VALUE(float, kMarkerZero, 12, 0x88008, 0.0f);
GUEST_STAND_IN_VALUE(float, kMarkerOne, 12, 0x8800C, 1.0f);
GUEST_STAND_IN_TEXTS(kMarkerKeys, 12, 0x88010, 16, "value", "range", "blocking", "hidden", "passable");
// Found in the image: what MaskedMarkerObject::MaskedMarkerObject hands GameObject::GetPropertyInt,
// one key for each call in order.
GUEST_LOCATE(kMarkerKeys, 0, guest::CallArgument(0x11091, 0x59FA5, 1, 0).InTheOrderTheyRun().Of(5));
GUEST_LOCATE(kMarkerKeys, 1, guest::CallArgument(0x11091, 0x59FA5, 2, 0).InTheOrderTheyRun().Of(5));
GUEST_LOCATE(kMarkerKeys, 2, guest::CallArgument(0x11091, 0x59FA5, 3, 0).InTheOrderTheyRun().Of(5));
GUEST_LOCATE(kMarkerKeys, 3, guest::CallArgument(0x11091, 0x59FA5, 4, 0).InTheOrderTheyRun().Of(5));
GUEST_LOCATE(kMarkerKeys, 4, guest::CallArgument(0x11091, 0x59FA5, 5, 0).InTheOrderTheyRun().Of(5));
inline constexpr uint32_t MarkerKey(uint32_t i) { return kMarkerKeys + 16 * i; }

struct ScriptRefDerived {
  uint32_t vtable;
  ScriptRef ref;   // +4
  int16_t value;   // +16
  uint16_t pad;
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t ref);  // ScriptRefDerived::ScriptRefDerived
  static uint32_t Assign(X86Context& c, uint32_t self, uint32_t source);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(ScriptRefDerived) == 20);
static_assert(offsetof(ScriptRefDerived, value) == 16);

inline constexpr uint32_t kZeroBlock36Size = 36;
uint32_t ZeroBlock36Construct(uint32_t self);  // ZeroBlock36::ZeroBlock36

}  // namespace script
