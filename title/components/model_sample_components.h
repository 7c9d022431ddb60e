#pragma once
// Components whose construction or own operations do visible work: 25 random point indices of
// the owner's model with a hit reaction, six loose pieces thrown off the owner's model, and a
// start of the owner's own script.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"

namespace components {

inline constexpr uint32_t kModelSampleCount = 25;

struct ModelPointSampleComponent {
  RegisteredObject base;
  uint32_t sampleA;                            // +12
  uint32_t sampleB;                            // +16
  int32_t pointIndex[kModelSampleCount];       // +20
  uint32_t sampleC;                            // +120

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t a, uint32_t b, uint32_t cc);
  static void Destroy(X86Context& c, uint32_t self);
  static void AdjustHit(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(ModelPointSampleComponent) == 124 && offsetof(ModelPointSampleComponent, sampleC) == 120);

struct PieceScatterComponent {
  RegisteredObject base;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
};
static_assert(sizeof(PieceScatterComponent) == 12);

struct ScriptStartComponent {
  RegisteredObject base;
  int32_t scriptTicks;  // +12

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float seconds, uint32_t entry);
};
static_assert(sizeof(ScriptStartComponent) == 16);

// The hit record that the owner's component list hands to its components: the attacker's
// handle, the amount, and the flag bytes read and raised here.
struct ComponentHitRecord {
  uint32_t target;      // ObjectHandle
  uint32_t source;      // +4 ObjectHandle
  float amount;         // +8
  float baseAmount;     // +12
  uint8_t flagsA;       // +16
  uint8_t flagsB;       // +17
  uint8_t flagsC, flagsD;
};
static_assert(offsetof(ComponentHitRecord, amount) == 8 && offsetof(ComponentHitRecord, flagsA) == 16 &&
              offsetof(ComponentHitRecord, flagsB) == 17);

// The tables of the point sample and script start classes in the image (their type records
// are read through them).
inline constexpr uint32_t kModelPointSampleVtable = 0x1B76F4;
inline constexpr uint32_t kScriptStartVtable = 0x1B7984;

// Two floats of the title's data that the hit reaction and the box sweep's ring share
// (stand-ins until located).
GUEST_STAND_IN_VALUE(float, kParamW1, 14, 0xCD000, 2.0f);
GUEST_STAND_IN_VALUE(float, kRingTrailParamA, 14, 0xCD004, 1.0f);

// The title's data (stand-ins until located): the hit sound, how far below the owner the pieces start and how fast they fly, and their names.
GUEST_STAND_IN_VALUE(float, kPieceScatterDrop, 14, 0xCD008, 0.5f);
GUEST_STAND_IN_VALUE(float, kPieceScatterSpeed, 14, 0xCD00C, 4.0f);
GUEST_STAND_IN_TEXT(kSampleHitSoundPack, 14, 0xCD020, "sfx_hit");
GUEST_STAND_IN_TEXT(kSampleHitSoundName, 14, 0xCD040, "shatter");
GUEST_STAND_IN_TEXT(kPieceScatterPack, 14, 0xCD060, "pieces");
GUEST_STAND_IN_TEXT(kPieceScatterItemA, 14, 0xCD080, "piece_a");
GUEST_STAND_IN_TEXT(kPieceScatterItemB, 14, 0xCD0A0, "piece_b");

bool AttachModelPointSampleComponent(X86Context& c, uint32_t owner, uint32_t a, uint32_t b, uint32_t cc);
bool AttachPieceScatterComponent(X86Context& c, uint32_t owner);
bool AttachScriptStartComponent(X86Context& c, uint32_t owner, float seconds, uint32_t entry);

}  // namespace components
