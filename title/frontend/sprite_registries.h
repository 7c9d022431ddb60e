#pragma once
// The registries of a timeline (named children, text fields, variables), its frame table's
// labels and commands, making a playing copy of a sprite definition, rewinding, destroying
// and drawing it, and the menu code's small list parsers.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/frontend/swf_records.h"

namespace frontend {

// The text a variable takes when it is set without a value, and the table key whose entries
// FindTextListIndex searches; both stand in for the image's texts.
GUEST_STAND_IN_TEXT(kSwfMissingValueText, 30, 0x28000, "");
// Found in the image: the one address SwfSpriteInstance::SetVariable moves into a register, the
// text a missing value becomes.
GUEST_LOCATE(kSwfMissingValueText, 0, guest::MovedAddress(0x14AF8A, 1).Of(1));
GUEST_STAND_IN_TEXT(kSwfTextListKey, 30, 0x28010, "FrontEndList");

inline constexpr uint32_t kSwfNameSlotBytes = 32;
inline constexpr uint16_t kSwfNoFrame = 0xFFFF;

struct SwfInstanceOps {
  static void SetName(X86Context& c, uint32_t self, uint32_t text);
  static void AddNamedChild(X86Context& c, uint32_t self, uint32_t child, int32_t id, uint16_t depth);
  static uint32_t FindNamedChild(uint32_t self, uint32_t name, int32_t id);
  static uint32_t FindChild(X86Context& c, uint32_t self, uint32_t name, int32_t id);
  static void ClearNamedChildren(X86Context& c, uint32_t self);
  static uint32_t AddTextField(X86Context& c, uint32_t self, uint32_t definition);
  static uint32_t FindTextField(X86Context& c, uint32_t self, uint32_t name, int32_t id);
  static void SetFieldText(X86Context& c, uint32_t self, uint32_t name, uint32_t text);
  static void SetFieldWideText(X86Context& c, uint32_t self, uint32_t name, uint32_t text);
  static void SetFieldColor(X86Context& c, uint32_t self, uint32_t name, uint32_t colour);
  static void ClearTextFields(X86Context& c, uint32_t self);
  static void SetVariable(X86Context& c, uint32_t self, uint32_t name, uint32_t value, uint8_t update);
  static void SetFrameLabel(X86Context& c, uint32_t self, uint32_t text);
  static uint16_t FindFrameLabel(uint32_t self, uint32_t label);
  static void AddFrameCommand(X86Context& c, uint32_t self, uint32_t command);
  static void AdvanceFrame(uint32_t self);
  static void Rewind(X86Context& c, uint32_t self);
  static uint32_t CopyFrom(X86Context& c, uint32_t self, uint32_t definition);
  static void Destroy(X86Context& c, uint32_t self);
  static void ClearDisplayTree(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};

struct SwfFrameCommandCopyOps {
  static void Clear(X86Context& c, uint32_t self);                        // SwfFrameCommand::Clear
  static void CopyFrom(X86Context& c, uint32_t self, uint32_t source);    // SwfFrameCommand::CopyFrom
};

void ParseIntList(X86Context& c, uint32_t values, int32_t count, uint32_t text);
void ParseNameList(X86Context& c, uint32_t slots, int32_t count, uint32_t text);
int32_t FindTextListIndex(X86Context& c, uint32_t name);

}  // namespace frontend
