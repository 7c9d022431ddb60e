#pragma once
// Effects over the sections of a model: a whole object broken into particles by section
// volume, sparks from enabled sections, and rigid-body debris thrown from random sections.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace effects {

inline constexpr uint32_t kBreakupTemplate = 0x2C1EF8;
inline constexpr uint32_t kBreakupTemplateB = 0x2C1F50;
inline constexpr uint32_t kSparkTemplate = 0x2C2000;
inline constexpr uint32_t kSparkFlyTemplate = 0x2C20B0;
inline constexpr uint32_t kBreakupSoundItem = 0x1B8234;
// The debris kind generator, stepped inline like the shared one (the core services declare the word).
inline constexpr guest::Global<uint32_t, 0x2AFA2C> DebrisSeedState;
inline constexpr uint32_t kDebrisBlockSize = 568;

void SpawnModelBreakup(X86Context& c, uint32_t object, uint32_t model, uint32_t pose, float x, float y, float z,
                       int32_t heading, float scale, float pushOut, uint32_t templateFlag);
void SpawnModelSectionSparks(X86Context& c, uint32_t model, uint32_t pose, float x, float y, float z,
                             int32_t heading, float scale, uint32_t matrix, uint32_t maskA, uint32_t maskB);
void SpawnModelDebris(X86Context& c, uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading,
                      uint32_t unused, int32_t count, float scale, float pushOut);
void SpawnModelDebrisB(X86Context& c, uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading,
                       uint32_t unused, int32_t count, float scale, float pushOut);
void PresetRigidBodyObjectDestroy(X86Context& c, uint32_t self);  // PresetRigidBodyObject::~PresetRigidBodyObject

}  // namespace effects
