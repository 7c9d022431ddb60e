// NpcType07's render preparation: the glows at its hands while it beams, the phase-four tint,
// and the sparkles scattered over its model while the shield is up. The sparkles draw their
// parts from a fixed seed in the object's own generator, so the same parts sparkle every
// frame and the object's sequence is left as it was.

#include "title/characters/npc_type07.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type07_calls.h"
#include "title/math/matrix.h"
#include "title/state/frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// The title's shared sprite texture, and the animation data no model loads.
constexpr uint32_t kN7RenderSpriteTexture = 0x2C2FD8;
constexpr uint32_t kN7RenderNoAnimation = 0x2ADB2C;
constexpr uint32_t kN7RenderPoseSlot = 7, kN7RenderPoseValueSlot = 10;
constexpr int32_t kN7RenderHands[2] = {9, 19};
constexpr uint32_t kN7RenderSeed = 0xFF00FF;
// A run ends after at most 50 counted draws. Five misses count as one, which caps the loop at 250
// draws even when no section is selected.
constexpr int32_t kN7RenderMostSparkles = 50, kN7RenderMissesPerSparkle = 5;

NpcType07& N7P(uint32_t self) { return memory::Ref<NpcType07>(self); }

// Walks three member calls from the object to its current pose. The result is looked up again for
// each sparkle.
uint32_t N7PPose(X86Context& c, uint32_t self) {
  using world::WorldMember;
  return WorldMember(c, WorldMember(c, WorldMember(c, self, world::kSlotMemberE), kN7RenderPoseSlot),
                     kN7RenderPoseValueSlot);
}

}  // namespace

// Queues the effects and sets the tint before handing the object to the general render
// preparation, which runs in every state.
void NpcType07::PrepareRender(X86Context& c, uint32_t self) {
  if (N7P(self).state == kN7StateBeam) {
    guest::StackFrame frame(c);
    auto p = frame.New<Vec3f>();
    for (const int32_t node : kN7RenderHands) {
      components::kGetNodeWorldPosition(c, self, node, p.address);
      audio::kQueueSprite(c, p->x, p->y, p->z, kNpcType07GlowWord(), kNpcType07GlowSize(), 255, 130, 0, 200,
                           memory::Load32(kN7RenderSpriteTexture), 0, 2);
    }
  }
  // A dead NPC is sent no tint, so the render part is not given the colour in that state.
  if (N7P(self).state != kN7StateDead) {
    const uint32_t part = CharMember(c, self, kCharSlotRender);
    CharSlot<void(uint32_t, uint32_t)>(c, part, world::kPartSetColourA, uint32_t(N7P(self).tintColour));
  }
  DrawShieldSparkles(c, self);
  world::kPrepareObjectRenderNow(c, self);
}
GUEST_ROUTINE(kNpcType07PrepareRenderAt, NpcType07::PrepareRender, Thiscall);

// Draws sections at random from the model and queues a sprite on those that are selected. It
// borrows the object's generator, so there must be no way out between the reseeding and the
// restore.
void NpcType07::DrawShieldSparkles(X86Context& c, uint32_t self) {
  if (!N7P(self).shieldUp) return;
  guest::StackFrame frame(c);
  const uint32_t w = frame.Alloc(sizeof(math::Matrix43));
  // The matrix is handed over zeroed, so it holds defined values even before the call fills it.
  memory::FillGuest(w, 0, sizeof(math::Matrix43));
  components::kGetAttachedWorldMatrix(c, self, w);
  const uint32_t part = CharMember(c, self, kCharSlotRender);
  const uint32_t model = CharMember(c, part, world::kPartModel);
  const int32_t n = core::kModelSectionEnd(c, model);
  const uint64_t mask = CharSlot<uint64_t(uint32_t)>(c, part, world::kPartSelectedMask);
  // The 64-bit selection goes over as two halves, low first: 0x0000000200000001 becomes 1 and 2.
  // The bits must be built before the loop tests them.
  core::kBuildModelSectionBits(c, model, uint32_t(mask), uint32_t(mask >> 32));
  const int32_t limit = std::min(n, kN7RenderMostSparkles);
  core::GameObject& g = memory::Ref<core::GameObject>(self);
  // kNextRandom works on this field of the object, so saving and reseeding it is enough to
  // redirect the draws.
  const uint32_t saved = g.randomState;
  g.randomState = kN7RenderSeed;
  int32_t hits = 0, misses = 0;
  const uint32_t point = frame.Alloc(12), extent = frame.Alloc(4);
  // Keeps a model without sections out of the loop, where the remainder by n would divide by zero.
  while (n > 0) {
    // Taken as an unsigned 16-bit value, so the index is never negative. Draws are independent, so
    // one section can be picked more than once.
    const int32_t k = int32_t(uint32_t(uint16_t(core::kNextRandom(c, self))) % uint32_t(n));
    if (core::kTestModelSectionBit(c, model, uint32_t(k))) {
      const uint32_t pose = N7PPose(c, self);
      // Without an animation the point comes from the world matrix; otherwise it is placed from
      // the pose, position, heading and scale.
      if (pose == kN7RenderNoAnimation) {
        core::kModelSectionPoint(c, model, point, k, w, extent, 1.0f);
      } else {
        const Vec3f p = memory::Ref<Vec3f>(CharMember(c, self, kCharSlotPosition));
        const uint16_t heading = CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading);
        const float scale = float(CharSlot<double(uint32_t)>(c, self, core::kSlotScale));
        core::kModelSectionPointPlaced(c, model, pose, p.x, p.y, p.z, heading, k, point, extent, 0, scale);
      }
      // A full turn is 65536, so at 1024 per tick the size pulses once every 64 ticks.
      const double pulse = fpu::Round(
          c, kNpcType07SparkleAmplitude() * math::kSinAngle16(c, int32_t(uint32_t(state::GameTick) * 1024)));
      const float size = float(fpu::Round(c, double(kNpcType07SparkleSize()) + pulse));
      const Vec3f at = memory::Ref<Vec3f>(point);
      // The rotation advances by 64 per tick and wraps at 16 bits; tick 3 gives 192.
      audio::kQueueSprite(c, at.x, at.y, at.z, 0.0f, size, 250, 0, 0, 50, memory::Load32(kN7RenderSpriteTexture),
                           int32_t(uint16_t(uint32_t(state::GameTick) * 64)), 7);
      hits += 1;
    } else if (++misses == kN7RenderMissesPerSparkle) {
      // A hit does not clear this count, so the five misses need not follow one another.
      misses = 0;
      hits += 1;
    }
    if (hits >= limit) break;
  }
  memory::Ref<core::GameObject>(self).randomState = saved;
}
GUEST_ROUTINE(kNpcType07DrawShieldSparklesAt, NpcType07::DrawShieldSparkles, Thiscall);

}  // namespace characters
