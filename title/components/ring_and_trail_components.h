#pragma once
// Components that the kind objects leave on their owners and targets: a ribbon trail that
// follows its owner, and a ring of particles around a target with a held sound.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/kind_classes.h"
#include "title/components/registered_object.h"
#include "title/components/sound_components.h"
#include "title/components/value_records.h"

namespace components {

struct FollowTrailComponent {
  RegisteredObject base;
  uint8_t flags;  // bit 0: active
  uint8_t pad13[3];
  uint32_t trail;
  uint32_t tag;
  float elapsed;
  float pointWeight;
  float sideWidth;  // below 0: the owner's size byte
  uint32_t trailKind;
  uint32_t trailLength;
  float trailWidth;
  uint32_t unsetWord;
  int32_t red, green, blue, alpha;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t tag, uint32_t trailKind,
                            uint32_t trailLength, float trailWidth, int32_t red, int32_t green, int32_t blue,
                            int32_t alpha, float sideWidth, float pointWeight);
  static uint8_t AddPoint(X86Context& c, uint32_t self, uint32_t stepRecord);
  static void AppendPoint(X86Context& c, uint32_t self);
};
static_assert(sizeof(FollowTrailComponent) == 68 && offsetof(FollowTrailComponent, trail) == 16 &&
              offsetof(FollowTrailComponent, red) == 52);

struct ParticleRingComponent {
  RegisteredObject base;
  uint8_t flags;
  uint8_t pad13[3];
  uint32_t effectA, effectB, effectC;  // DrawableDef*
  RingParticle particles[60];
  ParticleGroupRef group;
  uint32_t target;  // ObjectHandle
  uint32_t endTick;
  uint32_t param3;
  float rate;
  int32_t sound;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t target, int32_t duration,
                            uint32_t param3, float rate, uint32_t effectA, uint32_t effectB, uint32_t effectC,
                            int32_t sound);
};
static_assert(sizeof(ParticleRingComponent) == 824 && offsetof(ParticleRingComponent, group) == 748 &&
              offsetof(ParticleRingComponent, endTick) == 808);
inline constexpr uint32_t kParticleRingEndTick = offsetof(ParticleRingComponent, endTick);

// The classes' tables in the image and the particle ring's type record; the follow trail's
// record is read through its table's locator.
inline constexpr uint32_t kFollowTrailComponentVtable = 0x1B7164;
inline constexpr uint32_t kParticleRingComponentVtable = 0x1B726C;
inline constexpr uint32_t kParticleRingComponentType = 0x1DDF6C;

bool AttachFollowTrailComponent(X86Context& c, uint32_t owner, uint32_t tag, uint32_t trailKind, uint32_t trailLength,
                                float trailWidth, int32_t red, int32_t green, int32_t blue, int32_t alpha,
                                float sideWidth, float pointWeight);
bool AttachParticleRingComponent(X86Context& c, uint32_t owner, uint32_t target, int32_t duration, uint32_t param3,
                                 float rate, uint32_t effectA, uint32_t effectB, uint32_t effectC, int32_t sound);

}  // namespace components
