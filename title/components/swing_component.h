#pragma once
// The swing: every period updates it hands the end points of up to three model nodes of the
// object being updated to a kind object (which draws the swing) and, when its sweep is due,
// hands that kind object every object within range and inside an arc in front (which applies
// the hit). A hero of certain kinds carrying a particular component stops the swing.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

struct SwingComponent {
  RegisteredObject base;
  uint32_t kindObject;  // +0x0C draws the swing (slot 2) and applies its hits (slot 5)
  int32_t mode;         // +0x10 0..3
  float range;          // +0x14
  int32_t arc;          // +0x18 degrees
  int32_t period;       // +0x1C updates
  int32_t counter;      // +0x20
  int32_t countdown;    // +0x24 firings before short-period sweeps begin
  int32_t nodes[3];     // +0x28 a negative entry is skipped

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(SwingComponent) == 52 && offsetof(SwingComponent, countdown) == 0x24 &&
              offsetof(SwingComponent, nodes) == 0x28);

inline constexpr uint32_t kSwingComponentVtable = 0x1B665C;
// The run-time type records of the game-object base and of the hero, and the type of the
// component that stops a swing.
inline constexpr uint32_t kSwingGameObjectType = 0x1DCEC4;
inline constexpr uint32_t kSwingHeroType = 0x1DD738;
inline constexpr uint32_t kSwingStopperType = 0x1DD714;

}  // namespace components
