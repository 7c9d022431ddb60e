#pragma once
// The objective tracker (HUD element kind D): a panel texture in a frame, a label, an optional
// counter and an arrow that turns toward the nearest object of a target name, relative to the
// view's heading. There is at most one in use; the script commands find it by its type name.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/hud/hud_element.h"

namespace hud {

inline constexpr uint32_t kTargetNameSize = 64;

struct HudElementD {
  HudElement base;
  int32_t counter;              // +0x648 shown while 0 or more
  char panelName[kTextKeySize];  // +0x64C
  uint8_t panelNameEnd;         // +0x74C
  uint8_t pad74D[3];
  uint32_t frameTexture;        // +0x750 0 until the textures are loaded
  uint32_t panelTexture;        // +0x754
  uint8_t textBoxMode;          // +0x758 the text drawn as a box in place of the counter
  uint8_t pad759[3];
  uint32_t textColour;          // +0x75C
  char target[kTargetNameSize];  // +0x760 empty: no tracking
  uint32_t arrowTexture;        // +0x7A0
  uint32_t targetHandle;        // +0x7A4 ObjectHandle
  float arrowAngle;             // +0x7A8

  static uint32_t Construct(X86Context& c, uint32_t self);  // HudElementD::HudElementD
  static void Destroy(X86Context& c, uint32_t self);        // HudElementD::~HudElementD
  static uint32_t GetTypeName(uint32_t self);
  static void LoadTextures(X86Context& c, uint32_t self);
  static void SetCount(uint32_t self, int32_t count);
  static void SetPanelTexture(X86Context& c, uint32_t self, uint32_t name);
  static void UpdateTarget(X86Context& c, uint32_t self, uint8_t force);
  static void SetTargetName(X86Context& c, uint32_t self, uint32_t name);
  static void Draw(X86Context& c, uint32_t self);
  static void SetTextColour(uint32_t self, int32_t c0, int32_t c1, int32_t c2);
  static uint32_t GetTextColour(uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
};
static_assert(sizeof(HudElementD) == 1964 && offsetof(HudElementD, counter) == 0x648 &&
              offsetof(HudElementD, frameTexture) == 0x750 && offsetof(HudElementD, textBoxMode) == 0x758 &&
              offsetof(HudElementD, target) == 0x760 && offsetof(HudElementD, targetHandle) == 0x7A4 &&
              offsetof(HudElementD, arrowAngle) == 0x7A8);

inline constexpr uint32_t kObjectiveVtable = 0x1B97EC;

}  // namespace hud
