#pragma once
// ParticleColumn: a ring of particles around a game object that rises with it (mode 0),
// stands with periodic bursts (mode 1) and sinks back (mode 2) until it is finished (mode 3).
// Its owner drives it through SetMode; everything else happens in its update.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kParticleColumnVtable = 0x1C618C;
inline constexpr uint32_t kParticleColumnSize = 152;

inline constexpr int32_t kColumnConstructed = -1;
inline constexpr int32_t kColumnRise = 0;
inline constexpr int32_t kColumnStand = 1;
inline constexpr int32_t kColumnSink = 2;
inline constexpr int32_t kColumnFinished = 3;

struct ParticleColumn {
  core::GameObject base;  // +0
  uint8_t render[48];     // +88 MemberA
  int32_t mode;           // +136
  int32_t frames;         // +140 frames in the current mode
  float height;           // +144
  uint32_t pad148;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t position);  // ParticleColumn::ParticleColumn
  static uint32_t GetStaticMember(uint32_t self);
  static void Destroy(X86Context& c, uint32_t self);
  static void SetMode(X86Context& c, uint32_t self, int32_t mode);
  static void Update(X86Context& c, uint32_t self);
  static int32_t AcceptsObject(X86Context& c, uint32_t self, uint32_t object);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(ParticleColumn) == kParticleColumnSize && offsetof(ParticleColumn, mode) == 136 &&
              offsetof(ParticleColumn, frames) == 140 && offsetof(ParticleColumn, height) == 144);

}  // namespace world
