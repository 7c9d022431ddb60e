#pragma once
// The per-entity effect components: up to four numbered sets of an entity's properties each
// attach a particle emitter at one of its model nodes and a glow (a sized drawing record whose
// size follows a waveform, and a flickering sprite) at one of its nodes. Both hold only a weak
// handle to their owner and read every setting from its properties once, when built.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"
#include "title/main/game_state.h"

namespace components {

inline constexpr uint32_t kNodeParticleVtable = 0x1C2754;
inline constexpr uint32_t kNodeGlowVtable = 0x1C27AC;
inline constexpr int32_t kNodeEffectSets = 4;

struct NodeParticleComponent {
  RegisteredObject base;     // +0
  uint8_t index;             // +12  set index; 0xFF: base keys without a suffix
  uint8_t pad13[3];
  // +16..+87: the parameter block the particle stream reads.
  uint8_t emitter[8];        // +16  emitter parameters 1..8
  int16_t emitterShorts[3];  // +24  emitter parameters 9..11
  uint8_t emitterBytes[4];   // +30  emitter parameters 12..15; +33 is the emissions per frame
  int16_t stream[13];        // +34  stream parameters; +48 is the angle the update turns
  int32_t emitFrames;        // +60  length of an emitting phase, 0 = always
  int32_t pauseFrames;       // +64  length of a pause
  uint8_t flags;             // +68  bit 0 and bit 1 from their keys
  uint8_t pad69[3];
  int32_t nextChange;        // +72  the stream's own state
  uint8_t emitting;          // +76  the stream's own state
  uint8_t pad77[11];
  uint8_t drawable[88];      // +88  the component's own DrawableDef
  int32_t frames;            // +176 frames emitted
  int8_t node;               // +180 attachment node of the owner, -1 = its position
  uint8_t pad181[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t index);
  static void ReadProperties(X86Context& c, uint32_t self);
  static void ApplyEmitterDef(X86Context& c, uint32_t self);
  static uint32_t Update(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(NodeParticleComponent) == 184);
static_assert(offsetof(NodeParticleComponent, emitter) == 16 && offsetof(NodeParticleComponent, emitterShorts) == 24 &&
              offsetof(NodeParticleComponent, emitterBytes) == 30 && offsetof(NodeParticleComponent, stream) == 34 &&
              offsetof(NodeParticleComponent, emitFrames) == 60 && offsetof(NodeParticleComponent, flags) == 68 &&
              offsetof(NodeParticleComponent, nextChange) == 72 && offsetof(NodeParticleComponent, emitting) == 76 &&
              offsetof(NodeParticleComponent, drawable) == 88 && offsetof(NodeParticleComponent, frames) == 176 &&
              offsetof(NodeParticleComponent, node) == 180);

struct NodeGlowComponent {
  RegisteredObject base;      // +0
  int8_t index;               // +12  set index; negative: base keys without a suffix
  uint8_t quadEnabled;        // +13
  uint8_t spriteEnabled;      // +14
  uint8_t pad15;
  mainloop::GridNode record;  // +16  linked into its cell list; +44 (its radius) is the size
  int32_t nextChange;         // +76  compared with GameTick
  int32_t direction;          // +80  +1 or -1 (the ramp)
  int32_t minimum;            // +84  0..300
  int32_t maximum;            // +88  0..300
  int32_t waveform;           // +92  0 fixed, 1 random hold, 2 ramp, 3 blink
  int32_t period;             // +96  ticks
  int16_t quadColour[4];      // +100
  int16_t spriteColour[4];    // +108 red, green, blue, alpha
  int32_t spriteSize;         // +116
  int32_t flickerShift;       // +120 (low 5 bits)
  int32_t spriteExtra;        // +124
  uint32_t word128;           // +128
  int8_t node;                // +132
  uint8_t pad133[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t index);
  static void ReadProperties(X86Context& c, uint32_t self);
  static uint32_t Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void Destroy(X86Context& c, uint32_t self);  // ~NodeGlowComponent
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(NodeGlowComponent) == 136);
static_assert(offsetof(NodeGlowComponent, record) == 16 && offsetof(NodeGlowComponent, nextChange) == 76 &&
              offsetof(NodeGlowComponent, minimum) == 84 && offsetof(NodeGlowComponent, quadColour) == 100 &&
              offsetof(NodeGlowComponent, spriteColour) == 108 && offsetof(NodeGlowComponent, spriteExtra) == 124 &&
              offsetof(NodeGlowComponent, node) == 132);

void AttachIndexedObjectEffects(X86Context& c, uint32_t owner);
bool HasIndexedParticleProperty(X86Context& c, uint32_t owner, int32_t index);
bool HasIndexedGlowProperty(X86Context& c, uint32_t owner, int32_t index);
bool AttachNodeParticleComponent(X86Context& c, uint32_t owner, int32_t index);
bool AttachNodeGlowComponent(X86Context& c, uint32_t owner, int32_t index);

}  // namespace components
