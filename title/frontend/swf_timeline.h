#pragma once
// Timeline playback: how a timeline shows a frame, seeks, follows the go-to requests of its
// actions, advances with the clock, answers button events, and is reset and released.

#include <cstdint>

#include "host/runtime/bind.h"

namespace frontend {

struct SwfTimelineOps {
  static uint8_t RunFrame(X86Context& c, uint32_t self, uint16_t frame, uint8_t runActions);
  static void SeekFrame(X86Context& c, uint32_t self, uint16_t frame);
  static void GotoFrame(X86Context& c, uint32_t self, uint16_t frame, uint8_t stop);
  static void GotoLabel(X86Context& c, uint32_t self, uint32_t label, uint32_t unused);
  static void GotoLabelAndPlay(X86Context& c, uint32_t self, uint32_t label);
  static void JumpToFrame(X86Context& c, uint32_t self, uint16_t frame, int32_t stopFlag);
  static void Tick(X86Context& c, uint32_t self);
  static void TickAndDraw(X86Context& c, uint32_t self, uint32_t matrix, uint32_t transform);
  static uint8_t HandleEvent(X86Context& c, uint32_t self, int32_t event);
  static void Reset(X86Context& c, uint32_t self);
  static void CreateTextFields(X86Context& c, uint32_t self);
  static void ClearFrame(X86Context& c, uint32_t self, uint32_t entry);
  static void Clear(X86Context& c, uint32_t self);
  static void Destruct(X86Context& c, uint32_t self);  // SwfSpriteInstance::~SwfSpriteInstance
};

}  // namespace frontend
