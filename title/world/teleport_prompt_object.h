#pragma once
// TeleportPromptObject: shows each player standing near it a HUD prompt, and on that
// player's button moves every living player's hero next to a named target object.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kTeleportPromptVtable = 0x1C4314;
// The list the prompts are linked into, and the bytes of the object's name.
inline constexpr uint32_t kTeleportPromptListHead = 0x44FA48;
inline constexpr uint32_t kTeleportPromptNameBytes = 32;

struct TeleportPromptObject {
  core::GameObject base;  // +0
  char name[32];          // +88
  uint8_t raiseMask;      // +120 the state mask also gets 0x200000
  uint8_t targetKnown;    // +121
  uint8_t retryAllowed;   // +122
  uint8_t unused123;      // +123
  float unused124;        // +124
  float radiusSquared;    // +128
  int32_t hudKey[2];      // +132 per player: the key word of its HUD element
  uint32_t hudElement[2];  // +140 per player: its shown HUD element, or 0
  uint32_t promptKey;     // +148 text key of the prompt

  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z,
                            uint32_t properties);  // TeleportPromptObject::TeleportPromptObject
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void Activate(X86Context& c, uint32_t self);
  static void ShowPrompt(X86Context& c, uint32_t self, int32_t player);
  static void HidePrompt(X86Context& c, uint32_t self, int32_t player);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(TeleportPromptObject) == 152 && offsetof(TeleportPromptObject, raiseMask) == 120 &&
              offsetof(TeleportPromptObject, radiusSquared) == 128 && offsetof(TeleportPromptObject, hudKey) == 132 &&
              offsetof(TeleportPromptObject, hudElement) == 140 && offsetof(TeleportPromptObject, promptKey) == 148);

}  // namespace world
