#pragma once
// Components whose constructors only store their arguments and a few derived values for the
// per-frame code that reads them: points, words, a template chosen by kind, a recoloured
// template, the tick of creation, a handle to the owner, a set of fixed names.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace components {

struct TypedComponentD {
  RegisteredObject base;
  uint32_t valueA;       // +12
  uint32_t state;        // +16
  math::Vec3f pointA;    // +20
  math::Vec3f pointB;    // +32
  uint32_t valueB;       // +44
  uint8_t flagA, flagB;  // +48, +49
  uint8_t pad[2];
};
static_assert(sizeof(TypedComponentD) == 52 && offsetof(TypedComponentD, valueB) == 44);

struct TemplatePulseComponent {
  RegisteredObject base;
  uint32_t templ;  // +12 DrawableDef*
  int32_t kind;
  uint32_t valueA;
  int32_t period;
  int32_t phase;
};
static_assert(sizeof(TemplatePulseComponent) == 32);

struct AnchorPointsComponent {
  RegisteredObject base;
  math::Vec3f anchors[5];
};
static_assert(sizeof(AnchorPointsComponent) == 72);

struct TypedComponentE {
  RegisteredObject base;
  math::Vec3f point;  // +12
  uint32_t valueA;    // +24
  uint32_t heldValue;
  uint32_t valueB, valueC, valueD, valueE;
  uint32_t state;     // +48
  uint8_t flag;       // +52
  uint8_t pad[3];
};
static_assert(sizeof(TypedComponentE) == 56 && offsetof(TypedComponentE, flag) == 52);

struct TypedComponentF {
  RegisteredObject base;
  uint32_t valueA, valueB, valueC, state, valueD;
};
static_assert(sizeof(TypedComponentF) == 32);

inline constexpr uint32_t kNameSetCount = 10;
struct NameSetComponent {
  RegisteredObject base;
  math::Vec3f point;  // +12
  uint16_t count;     // +24
  uint8_t flag;       // +26
  uint8_t pad27;
  uint32_t stateA, stateB;  // +28, +32
  char names[kNameSetCount][256];  // +36
};
static_assert(sizeof(NameSetComponent) == 36 + 2560 && offsetof(NameSetComponent, names) == 36);

struct ValueRecordComponent {
  RegisteredObject base;
  uint32_t valueA;
  float level;
  uint8_t flag;
  uint8_t pad[3];
  uint32_t valueB, valueC;
};
static_assert(sizeof(ValueRecordComponent) == 32);

struct TypedComponentG {
  RegisteredObject base;
  float level;
};
static_assert(sizeof(TypedComponentG) == 16);

struct TickStampComponent {
  RegisteredObject base;
  int32_t createdTick;
  uint32_t valueA;
};
static_assert(sizeof(TickStampComponent) == 20);

struct TemplateReinitComponent {
  RegisteredObject base;
  int32_t createdTick;  // +12
  int32_t colour[4];    // +16
  uint32_t source;      // +32
};
static_assert(sizeof(TemplateReinitComponent) == 36);

struct TypedComponentH {
  RegisteredObject base;
  uint32_t state, valueA, templ, ownerRef;
};
static_assert(sizeof(TypedComponentH) == 28);

struct OwnerHandleComponent {
  RegisteredObject base;
  uint32_t ownerRef;
  float level;
};
static_assert(sizeof(OwnerHandleComponent) == 20);

struct RangeComponent {
  RegisteredObject base;
  uint32_t index;    // +12
  int32_t duration;  // +16
  uint8_t endless;   // +20
  uint8_t pad[3];
  float start;       // +24
  float span;        // +28
  uint32_t valueA;   // +32
};
static_assert(sizeof(RangeComponent) == 36 && offsetof(RangeComponent, start) == 24);

inline constexpr uint32_t kTypedComponentEVtable = 0x1B62E4;
// The collectible's type number that picks its colour.
inline constexpr uint32_t kCollectibleTypeNumberOffset = 172;

// Templates and texts of the title's data, stand-ins until they are located.
inline constexpr uint32_t kPulseTemplateSize = 0x100;
GUEST_UNLOCATED_DATA(kPulseTemplates, 14, 0xC0200, 5 * kPulseTemplateSize);  // kinds 1-4, then the default
GUEST_UNLOCATED_DATA(kHTemplateA, 14, 0xC0700, kPulseTemplateSize);
GUEST_UNLOCATED_DATA(kHTemplateB, 14, 0xC0800, kPulseTemplateSize);
GUEST_UNLOCATED_DATA(kTypeColourTemplate, 14, 0xC0900, kPulseTemplateSize);
GUEST_UNLOCATED_VALUE(float, kTemplateSpread, 14, 0xC0A00, 1.0f);
GUEST_UNLOCATED_TEXTS(kNameSetTexts, 14, 0xC0A10, 16, "Name0", "Name1", "Name2", "Name3", "Name4", "Name5",
                      "Name6", "Name7", "Name8", "Name9");
// The anchor offsets: rear, side, front, wing, nose, low height, high height, nose height.
GUEST_UNLOCATED_VALUE(float, kAnchorRear, 14, 0xC0B00, 40.0f);
GUEST_UNLOCATED_VALUE(float, kAnchorSide, 14, 0xC0B04, 40.0f);
GUEST_UNLOCATED_VALUE(float, kAnchorFront, 14, 0xC0B08, 50.0f);
GUEST_UNLOCATED_VALUE(float, kAnchorWing, 14, 0xC0B0C, 30.0f);
GUEST_UNLOCATED_VALUE(float, kAnchorNose, 14, 0xC0B10, 70.0f);
GUEST_UNLOCATED_VALUE(float, kAnchorLowHeight, 14, 0xC0B14, 10.0f);
GUEST_UNLOCATED_VALUE(float, kAnchorHighHeight, 14, 0xC0B18, 30.0f);
GUEST_UNLOCATED_VALUE(float, kAnchorNoseHeight, 14, 0xC0B1C, 20.0f);
GUEST_UNLOCATED_VALUE(float, kRangeStart, 14, 0xC0B20, 0.0f);
GUEST_UNLOCATED_VALUE(float, kRangeEnd, 14, 0xC0B24, 1.0f);

void GetTypeColour(uint32_t object, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);

}  // namespace components
