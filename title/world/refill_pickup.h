#pragma once
// RefillPickup: the collectable item that refills a player's health, energy or both. It spins
// in place, sheds particles of its kind, is drawn as the pickup model with a second model and a
// coloured glow, and, when a hero touches it, refills that player's slot and shows a message.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/world/pickup_object.h"

namespace world {

inline constexpr uint32_t kRefillPickupVtable = 0x1C4B5C;
inline constexpr uint32_t kRefillPickupSize = 184;
// A kind outside 0..2: a name with none of the kind keys sheds, refills and shows nothing.
inline constexpr int8_t kRefillNoKind = -1;

struct RefillPickup {
  PickupObject pickup;    // +0
  int8_t kind;            // +168 0 health, 1 energy, 2 both
  uint8_t pad169[3];      // +169
  uint32_t particles;     // +172 the kind's particle template, or 0
  uint32_t secondModel;   // +176 pack item drawn as the second model
  uint32_t secondWord;    // +180 pack item passed with it

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static uint8_t Collect(X86Context& c, uint32_t self, uint32_t other);
};
static_assert(sizeof(RefillPickup) == kRefillPickupSize);
static_assert(offsetof(RefillPickup, kind) == 168 && offsetof(RefillPickup, particles) == 172 &&
              offsetof(RefillPickup, secondModel) == 176 && offsetof(RefillPickup, secondWord) == 180);

}  // namespace world
