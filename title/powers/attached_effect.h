#pragma once
// A model hung on a hero or object in a fan of copies: their world transforms and directions,
// their tips, particles at the tips and the drawing of every copy. The hero keeps one such
// record in its static data.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_cues.h"

namespace powers {

struct AttachedEffect {
  int32_t count;        // +0 copies; -1 after construction
  int32_t node;         // +4 of the owner's model
  int16_t spread;       // +8 Angle16
  uint8_t pad10[2];
  float scale;          // +12 of the y and z rows
  int32_t size;         // +16 largest extent of the model
  uint32_t word20;
  int32_t word24;       // +24
  ParticleGroupRef groups[5];  // +28
  uint32_t owner;       // +308 ObjectHandle
  uint32_t model;       // +312
  uint32_t animation;   // +316

  static uint32_t Construct(X86Context& c, uint32_t self);  // AttachedEffect::AttachedEffect
  static uint32_t ConstructAttached(X86Context& c, uint32_t self, uint32_t owner, uint32_t pack, uint32_t model,
                                    uint32_t animation, int32_t node, int32_t count, int16_t spread);
  static void Attach(X86Context& c, uint32_t self, uint32_t owner, uint32_t pack, uint32_t model, uint32_t animation,
                     int32_t node, int32_t count, int16_t spread);
  static void UpdateSize(X86Context& c, uint32_t self);
  static float FanOffset(X86Context& c, uint32_t self, int32_t index);
  static uint16_t FanAngle(uint32_t self, int32_t index);
  static uint32_t TransformC(X86Context& c, uint32_t self, uint32_t out, int32_t index);
  static uint32_t TipPoint(X86Context& c, uint32_t self, uint32_t out, int32_t index);
  static void EmitAlong(X86Context& c, uint32_t self);
};
static_assert(sizeof(AttachedEffect) == 320 && offsetof(AttachedEffect, size) == 16 &&
              offsetof(AttachedEffect, groups) == 28 && offsetof(AttachedEffect, owner) == 308 &&
              offsetof(AttachedEffect, animation) == 316);

// Either out pointer may be null.
void AttachedEffectTransformA(X86Context& c, uint32_t self, int32_t index, uint32_t outPosition,
                              uint32_t outDirection);
void AttachedEffectTransformB(X86Context& c, uint32_t self);

}  // namespace powers
