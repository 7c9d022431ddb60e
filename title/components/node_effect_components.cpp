// The numbered node effects of an entity: particle emitters and glows at its model nodes.

#include "title/components/node_effect_components.h"

#include <algorithm>
#include <string>

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/math/random.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

using U = uint32_t;
// The first argument is the drawable's address. The next eight are the emitter bytes, then come
// the three shorts as floats, three further bytes and a float, in that order.
constexpr Entry<0x60126, Cdecl, void(U def, U, U, U, U, U, U, U, U, float, float, float, U, U, U, float)>
    kNodeEffectDrawableReinit;
constexpr Entry<0x75087, Thiscall,
                void(uint32_t self, float x, float y, float z, float size, float value, uint32_t a, uint32_t b,
                     uint32_t cc, uint32_t unused, uint32_t kind)>
    kNodeEffectInitQuadRecord;

constexpr guest::ImageConstant<float, 0x1B4954> kNodeEffectDrawUnit;
// The limit and the size used on reaching it are separate constants, so this is not a plain clamp.
// With 250 and 240, a size of 249 stays 249 and 300 becomes 240.
constexpr guest::ImageConstant<float, 0x1B4794> kGlowSizeLimit;
constexpr guest::ImageConstant<float, 0x1C2800> kGlowSizeAtLimit;
constexpr guest::ImageConstant<float, 0x1B5214> kFlickerScale;
constexpr guest::Global<uint32_t, 0x2C2FD8> kNodeEffectSpriteTexture;

// Key formats: the set suffix, the particle and glow presence keys.
constexpr uint32_t kSetSuffixFormat = 0x1B4820;
constexpr uint32_t kParticlePresenceFormat = 0x1C2864;
constexpr uint32_t kGlowPresenceFormat = 0x1C2880;
constexpr uint32_t kGlowPresenceFallbackFormat = 0x1C2878;

constexpr uint32_t kParticleSwitchKey = 0x1C2914;
constexpr uint32_t kParticleFlag0Key = 0x1C2898;
constexpr uint32_t kParticleFlag1Key = 0x1C2894;
constexpr uint32_t kParticleNodeKey = 0x1C2890;
constexpr uint32_t kGlowQuadKey = 0x1C2854;
constexpr uint32_t kGlowSpriteKey = 0x1C2824;
constexpr uint32_t kGlowNodeKey = 0x1C2804;

constexpr uint32_t kStateBit32 = 1;          // bit 0 of the high word
// Tested in the low word of the state mask, whereas kStateBit32 is tested after shifting the mask
// down by 32.
constexpr uint32_t kStateRemovesGlow = 0x800000;
constexpr int32_t kNodeEffectActiveRadius = 600;
constexpr int32_t kGlowSizeRange = 300;
// Both sizes include the terminator: a suffix may have at most 7 characters, and a base key with
// its suffix at most 31.
constexpr uint32_t kKeyCapacity = 32, kSuffixCapacity = 8;

// The owner's properties under base keys followed by the set's suffix.
class SetKeys {
 public:
  // The owner is resolved once from the component's handle, and the suffix is formatted once and
  // shared by the reads that follow.
  SetKeys(X86Context& c, uint32_t component, bool suffixed, uint32_t index) : c_(c), frame_(c) {
    owner_ = core::kObjectHandleGet(c, component + offsetof(RegisteredObject, owner));
    suffix_ = frame_.Alloc(kSuffixCapacity);
    key_ = frame_.Alloc(kKeyCapacity);
    if (suffixed)
      guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, suffix_, kSetSuffixFormat,
                                                                   index);
  }
  // Rebuilds the key in place, so each call overwrites the previous one: base "p5" with suffix
  // "_2" looks up "p5_2". An absent property reads as 0, which callers cannot tell from an
  // explicit 0.
  int32_t Read(uint32_t base) {
    crt::kStrcpy(c_, key_, base);
    crt::kStrcat(c_, key_, suffix_);
    return core::kGetPropertyInt(c_, owner_, key_, 0);
  }

 private:
  X86Context& c_;
  // Owns the guest stack space that suffix_ and key_ point into, so both addresses are valid only
  // while this object lives.
  guest::StackFrame frame_;
  uint32_t owner_ = 0, suffix_ = 0, key_ = 0;
};

// A property that is present with the value 0 counts as absent, so a set can be switched off
// without removing its key.
bool HasIndexedProperty(X86Context& c, uint32_t owner, uint32_t format, int32_t index) {
  guest::StackFrame frame(c);
  const uint32_t key = frame.Alloc(kKeyCapacity);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, key, format, index);
  return core::kGetPropertyInt(c, owner, key, 0) != 0;
}

uint64_t StateOf(X86Context& c, uint32_t object) { return core::kGetStateMask(c, object); }

}  // namespace

// Walks sets 0..3 in order and attaches the particle before the glow within a set. The two checks
// are independent, so a set may yield either, both or neither.
void AttachIndexedObjectEffects(X86Context& c, uint32_t owner) {
  for (int32_t i = 0; i < kNodeEffectSets; ++i) {
    if (HasIndexedParticleProperty(c, owner, i)) AttachNodeParticleComponent(c, owner, i);
    if (HasIndexedGlowProperty(c, owner, i)) AttachNodeGlowComponent(c, owner, i);
  }
}
GUEST_ROUTINE(0xD6736, AttachIndexedObjectEffects, Cdecl);

bool HasIndexedParticleProperty(X86Context& c, uint32_t owner, int32_t index) {
  return HasIndexedProperty(c, owner, kParticlePresenceFormat, index);
}
GUEST_ROUTINE(0xD5E8B, HasIndexedParticleProperty, Cdecl);

bool HasIndexedGlowProperty(X86Context& c, uint32_t owner, int32_t index) {
  // The second key format is consulted only if the first yields 0 or nothing.
  if (HasIndexedProperty(c, owner, kGlowPresenceFormat, index)) return true;
  return HasIndexedProperty(c, owner, kGlowPresenceFallbackFormat, index);
}
GUEST_ROUTINE(0xD5ECA, HasIndexedGlowProperty, Cdecl);

// Does not check for the set's presence key: a direct call attaches a component even if the owner
// has no matching properties. The callback builds it in place at the address it is handed.
bool AttachNodeParticleComponent(X86Context& c, uint32_t owner, int32_t index) {
  return AttachAlwaysAdds(c, owner, sizeof(NodeParticleComponent), [&](uint32_t at) {
    return NodeParticleComponent::Construct(c, at, owner, uint32_t(index));
  });
}
GUEST_ROUTINE(0xD66E3, AttachNodeParticleComponent, Cdecl);

bool AttachNodeGlowComponent(X86Context& c, uint32_t owner, int32_t index) {
  return AttachAlwaysAdds(c, owner, sizeof(NodeGlowComponent), [&](uint32_t at) {
    return NodeGlowComponent::Construct(c, at, owner, uint32_t(index));
  });
}
GUEST_ROUTINE(0xD6690, AttachNodeGlowComponent, Cdecl);

// The stream's own words start at 0: the first frame then opens an emitting phase.
uint32_t NodeParticleComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t index) {
  // The base part is built first, so that the vtable stored afterwards is the one that stays.
  kRegisteredObjectConstruct(c, self, owner);
  NodeParticleComponent& p = memory::Ref<NodeParticleComponent>(self);
  p.base.vtable = kNodeParticleVtable;
  p.index = uint8_t(index);
  p.nextChange = 0;
  p.emitting = 0;
  // The drawable gets its defaults before ReadProperties, which may re-initialise it from the
  // emitter values or, with the switch off, leave it as it is here.
  kInitDefault(c, self + offsetof(NodeParticleComponent, drawable));
  memory::Ref<NodeParticleComponent>(self).frames = 0;
  // Has to precede ReadProperties: with the switch off that returns early, and the component then
  // keeps -1, the owner's own position.
  memory::Ref<NodeParticleComponent>(self).node = -1;
  ReadProperties(c, self);
  // The same state bit decides in Update whether the owner's activation is checked by distance.
  if (uint32_t(StateOf(c, owner) >> 32) & kStateBit32) core::kEnterListState40(c, owner);
  return self;
}
GUEST_ROUTINE(0xD6638, NodeParticleComponent::Construct, Thiscall);

void NodeParticleComponent::ReadProperties(X86Context& c, uint32_t self) {
  const uint8_t index = memory::Ref<NodeParticleComponent>(self).index;
  SetKeys keys(c, self, index != 0xFF, index);
  // With the switch at 0 nothing else is read, not even the node, and the emitter definition is
  // not applied.
  if (keys.Read(kParticleSwitchKey) == 0) return;
  auto p = [self]() -> NodeParticleComponent& { return memory::Ref<NodeParticleComponent>(self); };
  uint32_t key = kParticleSwitchKey - 4;  // the base keys lie 4 bytes apart, downwards
  // Entries 1..8. The order of these loops is the order of the keys, so adding or moving a field
  // shifts every later one. Values are cut to the field's width: 1007 is stored as 239.
  for (uint8_t& b : p().emitter) b = uint8_t(keys.Read(key)), key -= 4;
  for (uint32_t i = 0; i < 3; ++i, key -= 4) p().emitterShorts[i] = int16_t(keys.Read(key));
  for (uint32_t i = 0; i < 4; ++i, key -= 4) p().emitterBytes[i] = uint8_t(keys.Read(key));
  // Entries 16..28, which leaves the key at entry 29 for the emitting phase and entry 30 for the
  // pause.
  for (uint32_t i = 0; i < 13; ++i, key -= 4) p().stream[i] = int16_t(keys.Read(key));
  p().emitFrames = keys.Read(key);
  key -= 4;
  p().pauseFrames = keys.Read(key);
  if (keys.Read(kParticleFlag0Key) != 0) p().flags |= 1;
  if (keys.Read(kParticleFlag1Key) != 0) p().flags |= 2;
  // Narrowing to a signed byte turns 255 into -1. An absent key gives node 0, not -1.
  p().node = int8_t(keys.Read(kParticleNodeKey));
  // Comes last because it passes on the emitter fields filled above.
  ApplyEmitterDef(c, self);
}
GUEST_ROUTINE(0xD5F55, NodeParticleComponent::ReadProperties, Thiscall);

// The emissions-per-frame byte (+33) is not passed: the stream reads it from the block.
void NodeParticleComponent::ApplyEmitterDef(X86Context& c, uint32_t self) {
  // Works on a copy, so the arguments do not depend on what the callee writes into the drawable
  // inside the same component.
  const NodeParticleComponent p = memory::Ref<NodeParticleComponent>(self);
  kNodeEffectDrawableReinit(c, self + offsetof(NodeParticleComponent, drawable), p.emitter[0], p.emitter[1],
                            p.emitter[2], p.emitter[3], p.emitter[4], p.emitter[5], p.emitter[6], p.emitter[7],
                            float(p.emitterShorts[0]), float(p.emitterShorts[1]), float(p.emitterShorts[2]),
                            p.emitterBytes[0], p.emitterBytes[1], p.emitterBytes[2], 0.0f);
}
GUEST_ROUTINE(0xD57CD, NodeParticleComponent::ApplyEmitterDef, Thiscall);

uint32_t NodeParticleComponent::Update(X86Context& c, uint32_t self) {
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  if (uint32_t(StateOf(c, owner) >> 32) & kStateBit32) core::kUpdateActivationByDistance(c, owner, kNodeEffectActiveRadius);
  // Counted before emitting, so the first update passes frame 1.
  ++memory::Ref<NodeParticleComponent>(self).frames;
  guest::StackFrame frame(c);
  auto p0 = frame.New<Vec3f>();
  auto p1 = frame.New<Vec3f>();
  kGetNodeWorldPoints(c, owner, memory::Ref<NodeParticleComponent>(self).node, p0.address, p1.address);
  // Copies both vectors out of the guest stack: the node's position and its direction.
  const Vec3f at = *p0, dir = *p1;
  const uint32_t def = self + offsetof(NodeParticleComponent, drawable);
  const uint32_t block = self + offsetof(NodeParticleComponent, emitter);
  const int32_t frames = memory::Ref<NodeParticleComponent>(self).frames;
  // A zero vector has no direction to measure, so the angle calls are skipped and the stream gets
  // heading 0 with its stored angle unchanged.
  if (dir.x != 0 || dir.y != 0 || dir.z != 0) {
    int16_t& angle = memory::Ref<NodeParticleComponent>(self).stream[7];  // the block's +48
    const int16_t saved = angle;
    // Turned in the parameter block itself, because the stream reads the angle from there. The
    // 16-bit result wraps; 0x300 less 0x100 gives 0x200.
    angle = int16_t(angle - int16_t(math::kAtan2Angle16(c, dir.y, dir.z)));
    const int32_t heading = int32_t(math::kAtan2Angle16(c, dir.y, dir.x));
    kEmitFromEmitterRecord(c, at.x, at.y, at.z, def, block, frames, heading, 0, 0, 0);
    // Without restoring the configured angle, the turn would add up from frame to frame.
    memory::Ref<NodeParticleComponent>(self).stream[7] = saved;
  } else {
    kEmitFromEmitterRecord(c, at.x, at.y, at.z, def, block, frames, 0, 0, 0, 0);
  }
  return 1;
}
GUEST_ROUTINE(0xD568E, NodeParticleComponent::Update, Thiscall);

uint32_t NodeParticleComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  // Puts this class's table back before the base destructor runs, so that the base finds it
  // whatever the word held before.
  memory::Store32(self, kNodeParticleVtable);
  kRegisteredObjectDestroy(c, self);
  // Bit 0 asks for the memory to be freed too. After that the returned address is only a number
  // and must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xD5F33, NodeParticleComponent::DeletingDestructor, Thiscall);

// The glow's change tick and ramp direction start at 0: waveforms 1..3 change on the first
// frame and the ramp starts from the maximum side.
uint32_t NodeGlowComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t index) {
  kRegisteredObjectConstruct(c, self, owner);
  NodeGlowComponent& g = memory::Ref<NodeGlowComponent>(self);
  g.base.vtable = kNodeGlowVtable;
  g.index = int8_t(index);
  // ReadProperties only ever sets these two to 1, so they must be cleared first.
  g.quadEnabled = g.spriteEnabled = 0;
  // Destroy unlinks the record even if Draw never ran, so the links start as null and not as
  // leftover memory.
  g.record.next = g.record.prev = 0;
  g.record.kind = g.record.zero = 0;
  g.record.x = g.record.y = g.record.z = 0;
  g.nextChange = g.direction = 0;
  g.node = -1;
  ReadProperties(c, self);
  return self;
}
GUEST_ROUTINE(0xD65C9, NodeGlowComponent::Construct, Thiscall);

void NodeGlowComponent::ReadProperties(X86Context& c, uint32_t self) {
  const int8_t index = memory::Ref<NodeGlowComponent>(self).index;
  // The index is signed here: 0xFF is stored as -1 and selects the bare base keys.
  SetKeys keys(c, self, index >= 0, uint32_t(index));
  auto g = [self]() -> NodeGlowComponent& { return memory::Ref<NodeGlowComponent>(self); };
  if (keys.Read(kGlowQuadKey) != 0) {
    g().quadEnabled = 1;
    g().minimum = keys.Read(0x1C284C);
    g().maximum = keys.Read(0x1C2844);
    g().waveform = keys.Read(0x1C2840);
    g().period = keys.Read(0x1C283C);
    // The glow's keys are not evenly spaced, so they are listed one by one and not stepped
    // through.
    const uint32_t colourKeys[] = {0x1C2838, 0x1C2834, 0x1C2830, 0x1C282C};
    for (uint32_t i = 0; i < 4; ++i) g().quadColour[i] = int16_t(keys.Read(colourKeys[i]));
    // Each bound is clamped by itself, so -5 and 301 become 0 and 300. A minimum above the maximum
    // is not swapped.
    g().minimum = std::clamp(g().minimum, 0, kGlowSizeRange);
    g().maximum = std::clamp(g().maximum, 0, kGlowSizeRange);
  }
  if (keys.Read(kGlowSpriteKey) != 0) {
    g().spriteEnabled = 1;
    const uint32_t colourKeys[] = {0x1C2820, 0x1C281C, 0x1C2818, 0x1C2814};
    for (uint32_t i = 0; i < 4; ++i) g().spriteColour[i] = int16_t(keys.Read(colourKeys[i]));
    g().spriteSize = keys.Read(0x1C2810);
    g().flickerShift = keys.Read(0x1C280C);
    g().spriteExtra = keys.Read(0x1C2808);
  }
  // Read whether or not either part is enabled, so the -1 from Construct never survives: an absent
  // key gives node 0.
  g().node = int8_t(keys.Read(kGlowNodeKey));
}
GUEST_ROUTINE(0xD5AD0, NodeGlowComponent::ReadProperties, Thiscall);

uint32_t NodeGlowComponent::Update(X86Context& c, uint32_t self) {
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  if (uint32_t(StateOf(c, owner)) & kStateRemovesGlow) {
    // The component is destroyed here, so self must not be touched afterwards; the 0 returned
    // tells this apart from a normal update.
    DeleteComponent(c, self);
    return 0;
  }
  return 1;
}
GUEST_ROUTINE(0xD5A9A, NodeGlowComponent::Update, Thiscall);

void NodeGlowComponent::Draw(X86Context& c, uint32_t self) {
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  guest::StackFrame frame(c);
  auto pos = frame.New<Vec3f>();
  kGetNodeWorldPosition(c, owner, memory::Ref<NodeGlowComponent>(self).node, pos.address);
  const Vec3f at = *pos;
  auto g = [self]() -> NodeGlowComponent& { return memory::Ref<NodeGlowComponent>(self); };
  const int32_t now = state::GameTick;
  if (g().quadEnabled) {
    // Starts from the size last stored in the record, which is how waveforms 1 to 3 hold or
    // continue a size between changes. A limited size is carried on too.
    double v = g().record.radius;
    const int32_t lo = g().minimum, hi = g().maximum, period = g().period;
    switch (g().waveform) {
      case 0:
        v = lo;
        break;
      case 1:
        // The comparison is strict: with period 4, a change at tick 1 sets 5 and the next change
        // comes at tick 6.
        if (now > g().nextChange) {
          g().nextChange = now + period;
          // Advances the shared generator, modulo 2^32, only when a new size is due, so drawing at
          // other ticks does not disturb its sequence.
          math::RandomState = math::RandomState * 1664525u + 1013904223u;
          const int32_t r = int32_t(math::RandomState >> 16);
          v = fpu::Round(c, lo + fpu::Round(c, double(r * (hi - lo)) * kNodeEffectDrawUnit()));
        }
        break;
      case 2:
        if (now > g().nextChange) {
          g().nextChange = now + period;
          const int32_t old = g().direction;
          g().direction = -old;
          // Uses the direction before the turn: coming from 1 the size jumps to the maximum and
          // then steps down, coming from -1 it jumps to the minimum and steps up.
          v = old != -1 ? hi : lo;
        }
        // Guards the division. The step is also applied in the frame of a change: for 10..50 over
        // 4 ticks, the first size after a jump to 50 is 40.
        if (period != 0)
          v = fpu::Round(c, v + fpu::Round(c, double((hi - lo) * g().direction) / double(period)));
        break;
      case 3:
        if (now > g().nextChange) {
          g().nextChange = now + period;
          // Any size other than the minimum goes to the minimum, including one that the limit has
          // replaced.
          v = v != double(lo) ? lo : hi;
        }
        break;
      default:
        break;
    }
    // Applied after the waveform, so it covers a ramp that overshoots as well as a large maximum;
    // the next line catches a ramp that falls below zero.
    if (v >= kGlowSizeLimit()) v = kGlowSizeAtLimit();
    if (v < 0) v = 0;
    const NodeGlowComponent& k = g();
    kNodeEffectInitQuadRecord(c, self + offsetof(NodeGlowComponent, record), at.x, at.y, at.z, float(v), 0.0f,
                              uint16_t(k.quadColour[0]), uint16_t(k.quadColour[1]), uint16_t(k.quadColour[2]),
                              uint16_t(k.quadColour[3]), 0);
  }
  if (g().spriteEnabled) {
    // The component's address takes part in the seed, so glows drawn in the same tick get
    // different phases. The sum wraps as unsigned.
    const uint32_t seed = self * 0x19660Du + uint32_t(now) * 16u + 0x7EFE41u;
    const int32_t f =
        fpu::Truncate(fpu::Round(c, math::kInterpolateShortTable(c, int32_t(seed)) * kFlickerScale()));
    // Only the low five bits of the shift count: 33 shifts by 1, so a flicker of 11 with base size
    // 5 gives 27.
    const int32_t n = int32_t(uint32_t(f) << (g().flickerShift & 31)) + g().spriteSize;
    const NodeGlowComponent& k = g();
    audio::kQueueSprite(c, at.x, at.y, at.z, float(k.spriteExtra), float(n), k.spriteColour[0], k.spriteColour[1],
                           k.spriteColour[2], k.spriteColour[3], kNodeEffectSpriteTexture, 0, 2);
  }
}
GUEST_ROUTINE(0xD5863, NodeGlowComponent::Draw, Thiscall);

void NodeGlowComponent::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kNodeGlowVtable);
  const uint32_t record = self + offsetof(NodeGlowComponent, record);
  // The record is taken out by two separate routines, in this order, before the base part is
  // destroyed and while the record's memory still exists.
  core::kUnlinkListNode(c, record);
  core::kListNodeUnlink(c, record);
  kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(0xD583F, NodeGlowComponent::Destroy, Thiscall);

uint32_t NodeGlowComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xD661C, NodeGlowComponent::DeletingDestructor, Thiscall);

}  // namespace components
