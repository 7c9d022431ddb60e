/*
 * Draws two kinds of level mesh that have no geometry: particle emitters and lights. Both keep
 * their running state in the mesh record's word4 and word32, so it survives from one draw to the
 * next. An emitter lends those words to its emitter record for the length of the emission call. A
 * light first gets a slot from AssignLightSlot, then steps the radius held in that slot's grid
 * node, and last queues a glow sprite if its description asks for one and SetLightGlowTexture has
 * supplied a texture.
 */
#include "title/scene/level_lights.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"
#include "title/effects/emitter_records.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/scene/floor_patches.h"
#include "title/scene/level_geometry.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/camera/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/scene/entries.h"

namespace scene {
namespace {

using guest::Cdecl;

constexpr guest::ImageConstant<float, 0x1B5214> kGlowNoiseFactor;
constexpr int32_t kGlowSpriteFlags = 2;
constexpr uint32_t kGlowSeedStep = 1664525, kGlowSeedBase = 8322625;

LightSlot& Slot(int32_t i) { return memory::Ref<LightSlot>(LightSlotAt(i)); }

math::Vec3f WorldPosition(const MeshRecord& r) {
  const float s = kFloorSampleScale();
  return {float(r.x) * s, float(r.y) * s, float(r.z) * s};
}

}  // namespace

// The record carries the emitter's phase between draws: it is loaded into the emitter record,
// which the emission advances, and stored back. A record that the preparation could give no
// template (past the sixteen descriptions) is not drawn.
void DrawLevelEmitter(X86Context& c, uint32_t mesh) {
  MeshRecord& r = Mesh(mesh);
  const uint32_t index = r.word4 & kEmitterIndexBits;
  // The unsigned test against the capacity comes first, so the signed comparison with the count
  // sees only small numbers.
  if (index >= uint32_t(kLevelEmitterCapacity) || int32_t(index) >= LevelEmitterCount) {
    static bool reported = false;
    if (!reported) log::Print(log::kError, "game: a level emitter has no template (index %u); it is not drawn", index);
    reported = true;
    return;
  }
  const math::Vec3f p = WorldPosition(r);
  effects::EmitterRecord& e = memory::Ref<effects::EmitterRecord>(r.content);
  // The phase in the mesh record replaces whatever the emitter record held before.
  e.nextSwitch = int32_t(r.word32);
  e.on = uint8_t(r.word4 >> 31);
  const uint16_t f = uint16_t(r.texCos);
  components::kEmitFromEmitterRecord(c, p.x, p.y, p.z, kLevelEmitterTable + kLevelEmitterStride * index + kLevelEmitterTemplate,
                       r.content, state::GameTick, 0, f & 1, (f >> 1) & 1, (f >> 2) & 1);
  r.word32 = uint32_t(e.nextSwitch);
  r.word4 = (r.word4 & kEmitterIndexBits) | (e.on ? kEmitterOnBit : 0);
}
GUEST_ROUTINE(0x78A5D, DrawLevelEmitter, Cdecl);

void SetLightGlowTexture(uint32_t texture) { LightGlowTexture = texture; }
GUEST_ROUTINE(0x78B1C, SetLightGlowTexture, Cdecl);

// A light keeps its slot; otherwise it takes the slot used longest ago, strictly before this
// frame (ties to the lowest), or slot 0 when every slot was used this frame.
int32_t AssignLightSlot(uint32_t mesh) {
  MeshRecord& r = Mesh(mesh);
  // Slot numbers are stored plus one, so a record with 0 has none: 0 gives -1 and searches, 16
  // gives slot 15, 17 gives 16 and searches again.
  int32_t n = int32_t(r.word4 & ~kLightPulseFalling) - 1;
  if (n < 0 || n >= kLightSlotCount) {
    int32_t best = state::FrameCounter, chosen = 0;
    for (int32_t k = 0; k < kLightSlotCount; ++k) {
      if (Slot(k).lastUse < best) best = Slot(k).lastUse, chosen = k;
    }
    // The old owner must lose its number before the slot changes hands, or two lights would use
    // one node. Its pulse direction stays.
    if (Slot(chosen).owner != 0) Mesh(Slot(chosen).owner).word4 &= kLightPulseFalling;
    Slot(chosen).owner = mesh;
    r.word4 = (r.word4 & kLightPulseFalling) | uint32_t(chosen + 1);
    n = chosen;
  }
  // The stamp keeps the search from choosing this slot again in the same frame, unless all are
  // taken.
  Slot(n).lastUse = state::FrameCounter;
  return n;
}
GUEST_ROUTINE(0x78B26, AssignLightSlot, Cdecl);

void DrawLevelLight(X86Context& c, uint32_t mesh) {
  MeshRecord& r = Mesh(mesh);
  const LevelLightDef& d = memory::Ref<LevelLightDef>(r.content);
  const math::Vec3f p = WorldPosition(r);
  const int32_t i = AssignLightSlot(mesh);
  const uint32_t node = LightSlotAt(i) + kLightSlotNode;
  // The node is part of the slot, so the slot must be settled before the radius is read. A mode
  // with no step due keeps this radius, cut to an integer.
  int32_t g = fpu::Truncate(double(memory::LoadF32(node + 28)));
  const int32_t first = d.first, last = d.last, interval = d.interval;
  // The comparison is strict: with interval 5, a step at tick 50 stores 55 and the next one comes
  // at 56.
  const bool due = state::GameTick > int32_t(r.word32);
  auto next = [&] { r.word32 = uint32_t(state::GameTick + interval); };
  switch (d.mode) {
    case kLightFixed:
      g = first;
      break;
    case kLightFlicker:
      if (due) {
        next();
        g = first + math::TruncateSingle(float(last - first) * camera::kRandomFloat(c));
      }
      break;
    case kLightPulse:
      if (due) {
        next();
        // Snapping to the end of the sweep makes up what the integer step loses: a span of 62 over
        // 5 moves 12 a draw, or 60 in five draws.
        g = (r.word4 & kLightPulseFalling) ? first : last;
        r.word4 ^= kLightPulseFalling;
      }
      if (interval != 0) {
        const int32_t s = (r.word4 & kLightPulseFalling) ? -1 : 1;
        g += runtime::DivideSigned(c, s * (last - first), interval);
      }
      break;
    case kLightBlink:
      if (due) {
        next();
        g = g == first ? last : first;
      }
      break;
    default:
      break;
  }
  // A glow-only light still occupies a slot, because the node's address seeds its noise.
  if (d.mode != kLightGlowOnly) {
    kGridNodeRefresh(c, node, p.x, p.y, p.z, float(std::clamp(g, 0, kLightMaxRadius)), 0.0f,
                           int16_t(d.colour[0]), int16_t(d.colour[1]), int16_t(d.colour[2]), d.word30, 0);
  }
  if (d.glowOn != 0 && LightGlowTexture != 0) {
    // The light's phase depends on its slot; the noise table moves one entry per game tick.
    const uint32_t seed = node * kGlowSeedStep + uint32_t(state::GameTick) * 16u + kGlowSeedBase;
    const int32_t w = fpu::Truncate(fpu::Round(c, math::kInterpolateShortTable(c, int32_t(seed)) * double(kGlowNoiseFactor())));
    // Unsigned arithmetic lets a negative or large value wrap. With w 7, shift 3 and glowSize 10
    // the size is 56 + 10 = 66.
    const int32_t size = int32_t((uint32_t(w) << (d.glowShift & 31)) + d.glowSize);
    audio::kQueueSprite(c, p.x, p.y, p.z, float(d.glowBias), float(size), d.glowRed, d.glowGreen, d.glowBlue,
                           d.glowAlpha, LightGlowTexture, 0, kGlowSpriteFlags);
  }
}
GUEST_ROUTINE(0x78B9F, DrawLevelLight, Cdecl);

}  // namespace scene
