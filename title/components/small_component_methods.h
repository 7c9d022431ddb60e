#pragma once
// Short methods of several components: counters that end their component, tints and a
// heading lock applied to the owner, a scale ramp, a filter of the knock-back a hit carries,
// the visitor dispatch methods, and the callback that sets a model's draw options.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

struct HeadingTintComponent {
  RegisteredObject base;
  uint8_t other[0x3C];
  int32_t colour[4];  // +0x48 the colour's bytes, lowest first, each in a word (0..255)
  uint16_t heading;   // +0x58 the heading the owner is held at

  static uint32_t Draw(X86Context& c, uint32_t self);
};
static_assert(offsetof(HeadingTintComponent, colour) == 0x48 && offsetof(HeadingTintComponent, heading) == 0x58);

struct RenderValueComponent {
  RegisteredObject base;
  uint8_t other[0x20];
  uint32_t renderWord;  // +0x2C handed to the render part each drawn frame

  static uint32_t Draw(X86Context& c, uint32_t self);
};
static_assert(offsetof(RenderValueComponent, renderWord) == 0x2C);

struct CountdownComponent {
  RegisteredObject base;
  int32_t count;  // +0x0C updates left

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(CountdownComponent) == 16);

struct TickLimitComponent {
  RegisteredObject base;
  uint32_t other[2];
  int32_t count;  // +0x14 updates so far
  int32_t limit;  // +0x18

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(offsetof(TickLimitComponent, count) == 0x14 && offsetof(TickLimitComponent, limit) == 0x18);

struct BlinkTintComponent {
  RegisteredObject base;
  int32_t life;    // +0x0C updates left
  int32_t period;  // +0x10
  int32_t phase;   // +0x14

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(BlinkTintComponent) == 24 && offsetof(BlinkTintComponent, phase) == 0x14);

struct ScaleRampComponent {
  RegisteredObject base;
  float from;        // +0x0C
  float to;          // +0x10
  int32_t duration;  // +0x14 updates, never 0
  int32_t elapsed;   // +0x18
  int32_t mode;      // +0x1C 0: the owner's scale, 1: the rate of the owner's component list

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(ScaleRampComponent) == 32 && offsetof(ScaleRampComponent, mode) == 0x1C);

struct KnockbackGuardComponent {
  RegisteredObject base;

  static uint32_t OnDamageEvent(uint32_t self, uint32_t event);
};

// The visitor methods: the visitor's slot n with the component.
uint32_t AcceptVisitorSlot18(X86Context& c, uint32_t self, uint32_t visitor);
uint32_t AcceptVisitorSlot17(X86Context& c, uint32_t self, uint32_t visitor);
uint32_t AcceptVisitorSlot9(X86Context& c, uint32_t self, uint32_t visitor);
uint32_t AcceptVisitorSlot8(X86Context& c, uint32_t self, uint32_t visitor);
uint32_t AcceptVisitorSlot12(X86Context& c, uint32_t self, uint32_t visitor);

// The callback an owner's model runs: with flag 0 it sets the model's draw options.
uint32_t ModelSettingsCallback(X86Context& c, uint32_t object, uint32_t flag);

}  // namespace components
