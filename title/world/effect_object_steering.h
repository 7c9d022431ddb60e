#pragma once
// The operations of the effect objects whose code belongs with the world objects: homing
// towards a target (given, or the nearest acceptable object ahead), the behaviour record's
// linked word, passing a word to the owned objects, the render part, and the two routines
// that attach an effect to the nearest section of a model.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/effects/effect_objects.h"

namespace world {

using effects::EffectObject;

// The kind object's per-instance record as the steering reads it.
struct EffectBehaviourRecord {
  float launchSpeed;  // +0
  float spread;       // +4
  uint32_t linked;    // +8
  float steering;     // +12
};
static_assert(sizeof(EffectBehaviourRecord) == 16 && offsetof(EffectBehaviourRecord, steering) == 12);

// The record an effect keeps of the model section it is attached to.
struct SectionAttachment {
  uint32_t model;        // +0
  uint32_t word4;        // +4
  float orientation[9];  // +8  Matrix33, identity
  int32_t section;       // +44 -1
  float extent;          // +48

  static uint32_t Construct(X86Context& c, uint32_t self);  // SectionAttachment::SectionAttachment
};
static_assert(sizeof(SectionAttachment) == 52 && offsetof(SectionAttachment, section) == 44);

void EffectSteerTowards(X86Context& c, uint32_t self, uint32_t target);  // EffectObject::SteerTowards
void EffectSetLinkedWord(uint32_t self, uint32_t word);                  // SetLinkedWord
void EffectForwardToOwned(X86Context& c, uint32_t self, uint32_t word);  // EffectObject::ForwardToOwned
uint32_t EffectRenderPart(uint32_t self);
int32_t NearestModelSection(X86Context& c, uint32_t object, float x, float y, float z);

// The homing search: at most this many candidates (the buffer's last word ends the list).
inline constexpr int32_t kSteerQueryWords = 48;

}  // namespace world
