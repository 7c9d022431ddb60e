#pragma once
// The shapes of the slots the world's level entities are called through, and the stand-ins the
// tables of those classes share for the operations the image holds in slots nothing names: a
// deleting destructor that ends in the game object's own, the heading setter and a notice that a
// plain record takes without effect. Each table instantiates them with itself as the template argument, so that
// each logs its own first run; the game object's own answers (position, heading, radius and the
// rest) are game_object_slots.h's.

#include <cstdint>

#include "host/runtime/context.h"
#include "title/core/entries.h"

namespace world {

// A game object's slots as their callers call them (the object in ecx).
using TableMoveTo = void(uint32_t self, uint32_t position);   // 0
using TablePosition = uint32_t(uint32_t self);               // 1
using TableSetHeading = void(uint32_t self, int32_t heading); // 2
using TableHeading = uint16_t(uint32_t self);                // 3
using TableSetFloat = void(uint32_t self, float value);      // 4
using TableFloat = double(uint32_t self);                    // 5, 7, 15
using TableDelete = uint32_t(uint32_t self, uint32_t flags); // 20
using TableStep = void(uint32_t self);                       // 22, 23
using TableContact = void(uint32_t self, uint32_t code, uint32_t other);  // 25
using TableLoadState = void(uint32_t self, uint32_t saved);              // 26
using TableWriteState = uint32_t(uint32_t self, uint32_t destination);   // 27
using TableHit = void(uint32_t self, uint32_t record);                   // 29
using TableMember = uint32_t(uint32_t self);                             // 34 to 41
using TableCollect = uint8_t(uint32_t self, uint32_t hero);              // 44

// The deleting destructor of a class that keeps the game object's: the game object's destructor,
// then the block goes back when flag bit 0 asks.
template <uint32_t Table>
uint32_t TableGameObjectDelete(X86Context& c, uint32_t self, uint32_t flags) {
  core::kGameObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

// Slot 2: sets the heading word (+4) to the low 16 bits given, through the indexed setter (the
// world index keeps the collision rectangle it turns), as the classes' own code sets it.
template <uint32_t Table>
void TableSetHeadingWord(X86Context& c, uint32_t self, int32_t heading) {
  core::kSetIndexedShort4(c, self, uint32_t(uint16_t(heading)));
}

// A notice with two words that the plain record takes without effect.
template <uint32_t Table>
void TableIgnoreNotice(uint32_t, uint32_t, uint32_t) {}

}  // namespace world
