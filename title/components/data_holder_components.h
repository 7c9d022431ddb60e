#pragma once
// Components whose constructors only store their arguments and a few derived values for the
// per-frame code that reads them: points, words, a template chosen by kind, a recoloured
// template, the tick of creation, a handle to the owner, a set of fixed names.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/component_classes.h"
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

// The classes' tables and the type records that the image gives; the others' records are
// read through their tables' locators (ImageClassType).
inline constexpr uint32_t kTypedComponentDVtable = 0x1B61CC;
inline constexpr uint32_t kTemplatePulseVtable = 0x1B6224;
inline constexpr uint32_t kAnchorPointsVtable = 0x1B628C;
inline constexpr uint32_t kTypedComponentEVtable = 0x1B62E4;
inline constexpr uint32_t kTypedComponentFVtable = 0x1B633C;
inline constexpr uint32_t kNameSetVtable = 0x1B6554;
inline constexpr uint32_t kValueRecordVtable = 0x1B6604;
inline constexpr uint32_t kTypedComponentGVtable = 0x1B66B4;
inline constexpr uint32_t kTickStampVtable = 0x1B67D4;
inline constexpr uint32_t kTemplateReinitVtable = 0x1B682C;
inline constexpr uint32_t kTypedComponentHVtable = 0x1B6884;
inline constexpr uint32_t kOwnerHandleVtable = 0x1B68DC;
inline constexpr uint32_t kRangeVtable = 0x1B6A4C;
inline constexpr uint32_t kNameSetType = 0x1DDAF4;
inline constexpr uint32_t kValueRecordType = 0x1DD6F0;
inline constexpr uint32_t kTickStampType = 0x1DDBA0;
inline constexpr uint32_t kTemplateReinitType = 0x1DDBBC;
inline constexpr uint32_t kTypedComponentHType = 0x1DDBDC;
inline constexpr uint32_t kOwnerHandleType = 0x1DDBF8;
// The collectible's type number that picks its colour.
inline constexpr uint32_t kCollectibleTypeNumberOffset = 172;

// Particle templates of the title's data: the pulse's by kind (1 to 4, then any other kind),
// the H component's pair and the template that the reinit component recolours.
inline constexpr uint32_t kPulseTemplateAt[5] = {0x2AEC20, 0x2AEC78, 0x2AED28, 0x2AECD0, 0x2AEBC8};
inline constexpr uint32_t kHTemplateA = 0x2AF0F0;
inline constexpr uint32_t kHTemplateB = 0x2AF148;
inline constexpr uint32_t kTypeColourTemplate = 0x2AF098;
// The ten texts a name set copies, in order.
inline constexpr uint32_t kNameSetTextAt[10] = {0x1B653C, 0x1B650C, 0x1B64EC, 0x1B64BC, 0x1B6494,
                                                0x1B6460, 0x1B6430, 0x1B63F0, 0x1B63B4, 0x1B6390};

// Values of the title's data, stand-ins until they are located.
GUEST_STAND_IN_VALUE(float, kTemplateSpread, 14, 0xC0A00, 1.0f);
// The anchor offsets: rear, side, front, wing, nose, low height, high height, nose height.
GUEST_STAND_IN_VALUE(float, kAnchorRear, 14, 0xC0B00, 40.0f);
// Found in the image: the offset AttachAnchorPointsComponent subtracts from the owner's position into
// the first anchor (anchors[0], +12 and +16 of the component: the side and wing offsets are subtracted
// into other anchors, the first point's height is added).
GUEST_LOCATE(kAnchorRear, 0,
             guest::FloatRead(0x33DC5, 1).For(guest::kSubtracted).CarriedIntoField(12, 16).OfDistinct(1).Within(-1000.0, 1000.0));
GUEST_STAND_IN_VALUE(float, kAnchorSide, 14, 0xC0B04, 40.0f);
GUEST_STAND_IN_VALUE(float, kAnchorFront, 14, 0xC0B08, 50.0f);
GUEST_STAND_IN_VALUE(float, kAnchorWing, 14, 0xC0B0C, 30.0f);
GUEST_STAND_IN_VALUE(float, kAnchorNose, 14, 0xC0B10, 70.0f);
GUEST_STAND_IN_VALUE(float, kAnchorLowHeight, 14, 0xC0B14, 10.0f);
GUEST_STAND_IN_VALUE(float, kAnchorHighHeight, 14, 0xC0B18, 30.0f);
GUEST_STAND_IN_VALUE(float, kAnchorNoseHeight, 14, 0xC0B1C, 20.0f);
GUEST_STAND_IN_VALUE(float, kRangeStart, 14, 0xC0B20, 0.0f);
GUEST_STAND_IN_VALUE(float, kRangeEnd, 14, 0xC0B24, 1.0f);

void GetTypeColour(uint32_t object, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);

}  // namespace components
