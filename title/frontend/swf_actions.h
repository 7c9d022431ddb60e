#pragma once
// SWF actions, decoded once while the movie is parsed into lists of fixed-size records that
// the action interpreter walks later.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/frontend/swf_records.h"

namespace frontend {

// The front end's formatting buffer (shared with the sound-stream records' formatting).
inline constexpr uint32_t kSwfFormatBufferBytes = 256;
GUEST_UNLOCATED_DATA(kSwfFormatBuffer, 30, 0x6000, kSwfFormatBufferBytes);
// The number format a pushed float is printed with; stands in for the image's text.
GUEST_STAND_IN_TEXT(kSwfPushNumberFormat, 30, 0x6100, "%g");

// Action codes whose payload the decoder keeps.
enum SwfActionCode : int32_t {
  kSwfActionGotoFrame = 0x81,
  kSwfActionGetUrl = 0x83,
  kSwfActionWaitForFrame = 0x8A,
  kSwfActionSetTarget = 0x8B,
  kSwfActionGoToLabel = 0x8C,
  kSwfActionWaitForFrame2 = 0x8D,
  kSwfActionPush = 0x96,
  kSwfActionJump = 0x99,
  kSwfActionGetUrl2 = 0x9A,
  kSwfActionIf = 0x9D,
  kSwfActionGotoFrame2 = 0x9F,
};

struct SwfActionOps {
  static uint32_t Construct(uint32_t self);               // SwfAction::SwfAction
  static void Destruct(X86Context& c, uint32_t self);     // SwfAction::~SwfAction
  static void CopyFrom(X86Context& c, uint32_t self, uint32_t source);
  static void SetUrl(X86Context& c, uint32_t self, uint32_t text);
  static void SetTarget(X86Context& c, uint32_t self, uint32_t text);
  static void SetPushValue(X86Context& c, uint32_t self, uint32_t text);
  static void SetLabel(X86Context& c, uint32_t self, uint32_t text);
};

uint32_t SwfDecodeActions(X86Context& c, uint32_t movie);
void SwfDoActionTag(X86Context& c, uint32_t movie);

}  // namespace frontend
