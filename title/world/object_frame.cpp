// Render-part drawing and the per-frame object update.

#include "title/world/object_frame.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/math/matrix.h"
#include "title/math/random.h"
#include "title/state/frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B4990> kFrameHalf;
constexpr guest::ImageConstant<float, 0x1B3D70> kFrameOne;
constexpr guest::ImageConstant<float, 0x1C1BD4> kShadowHeightLimit;
constexpr guest::ImageConstant<float, 0x1B9C6C> kGlowBaseSize;
constexpr guest::ImageConstant<float, 0x1B589C> kGlowPulse;
constexpr guest::ImageConstant<float, 0x1B848C> kGlowDepth;
constexpr guest::ImageConstant<float, 0x1B4E84> kDrawLevelScaleA;
constexpr guest::ImageConstant<float, 0x1B4E60> kDrawLevelScaleB;
constexpr guest::ImageConstant<float, 0x1B4790> kSmallestMove;
constexpr guest::ImageConstant<float, 0x1B49E0> kSmallestFloorRadius;
constexpr guest::ImageConstant<float, 0x1B4A40> kNoFloorBelow;
constexpr guest::Global<uint32_t, 0x2C2FD8> kGlowTexture;
constexpr uint32_t kLightDirection = 0x2AFD78;
// The pose value that means no animation; QueueGlowSprites then takes its points from the model
// and the matrix.
constexpr uint32_t kNoAnimation = 0x2ADB2C;

constexpr uint32_t kFramePoseSlot = 7;
constexpr uint32_t kFramePoseValueSlot = 10;
constexpr int32_t kGlowMissesPerSprite = 5;
// Shadow flags of the render part.
constexpr uint8_t kNoShadow = 1, kBlobShadow = 2, kConstantTint = 4;

uint32_t LevelStructure() { return memory::Load32(core::kCurrentLevel); }
uint32_t PoseValue(X86Context& c, uint32_t object) {
  return WorldMember(c, WorldMember(c, WorldMember(c, object, kSlotMemberE), kFramePoseSlot), kFramePoseValueSlot);
}

// Sprites on shown sections chosen by a fixed-seed draw, the global generator borrowed and
// given back. Five misses in a row count as one sprite, so a model whose sections are all
// hidden still ends the loop.
void QueueGlowSprites(X86Context& c, uint32_t object, uint32_t part, uint32_t model, uint64_t mask, uint32_t matrix) {
  // The section bits have to be built from the mask before the loop tests them.
  core::kBuildModelSectionBits(c, model, uint32_t(mask), uint32_t(mask >> 32));
  const int32_t n = core::kModelSectionEnd(c, model);
  const int32_t target = std::min(n, kGlowSpriteLimit);
  // A single section leaves no modulus to draw with (the guest would divide by zero):
  // such a model gets no glow.
  if (target < 1 || n == 1) return;
  // RandomState is shared with other code, so it is kept here and put back after the loop. A
  // return in between would leave other draws continuing from the glow seed.
  const uint32_t saved = math::RandomState;
  math::RandomState = kGlowSeed;
  // The first index comes from the seed itself, later ones from the advanced state. The fixed seed
  // repeats the same sequence on each call, so the sprites keep to the same sections while the
  // mask and section count stay the same.
  uint32_t k = kGlowSeed >> 16;
  int32_t emitted = 0, misses = 0;
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), extent = frame.Alloc(4);
  for (;;) {
    // k is the upper 16 bits of the state; with n = 4 the index runs from 0 to 2.
    const uint32_t index = k % uint32_t(n - 1);
    if (core::kTestModelSectionBit(c, model, index)) {
      misses = 0;
      const uint32_t pose = PoseValue(c, object);
      // Without a pose the point comes from the matrix; with one it is placed from position,
      // heading and scale. Both routes fill `point` and `extent` for the sprite below.
      if (pose == kNoAnimation) {
        core::kModelSectionPoint(c, model, point, int32_t(index), matrix, extent, kFrameOne());
      } else {
        const Vec3f p = WorldPosition(c, object);
        const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, object, kSlotHeading);
        const float scale = float(WorldSlot<double(uint32_t)>(c, object, kSlotScale));
        core::kModelSectionPointPlaced(c, model, pose, p.x, p.y, p.z, heading, int32_t(index), point, extent, 0, scale);
      }
      const double base = fpu::Round(c, double(kGlowBaseSize()) + memory::LoadF32(extent));
      // The phase moves 1024 angle units per tick, so a turn of 65536 units takes 64 ticks.
      const double pulse = fpu::Round(c, kGlowPulse() * math::kSinAngle16(c, int32_t(uint32_t(state::GameTick) * 1024)));
      const float size = float(fpu::Round(c, base + pulse));
      const uint32_t colour = WorldSlot<uint32_t(uint32_t)>(c, part, kPartColourB);
      const Vec3f at = memory::Ref<Vec3f>(point);
      audio::kQueueSprite(c, at.x, at.y, at.z, kGlowDepth(), size, int32_t(colour & 0xFF), int32_t((colour >> 8) & 0xFF),
                        int32_t((colour >> 16) & 0xFF), int32_t(colour >> 24), kGlowTexture,
                        int32_t(uint32_t(state::GameTick) * 64), 7);
      ++emitted;
    } else if (++misses == kGlowMissesPerSprite) {
      // With no section shown, a target of 10 is reached after 50 draws. A hit sets `misses` back
      // to 0, so five misses count only when unbroken.
      ++emitted;
      misses = 0;
    }
    if (emitted >= target) break;
    math::RandomState = math::RandomState * 1664525u + 1013904223u;
    k = math::RandomState >> 16;
  }
  math::RandomState = saved;
}

}  // namespace

// Draws one object in a fixed order: glow sprites, shadow, colour offsets and light, then the
// model; after that the draw state is put back and both part colours fade. When `matrix` is 0 the
// object's attached world matrix is used. The model is drawn at the position raised by half the
// height, while the shadow works from the position itself.
void UpdateRenderPart(X86Context& c, uint32_t object, uint32_t matrix, uint32_t drawArgument, uint32_t shadowArgument) {
  const uint32_t part = WorldMember(c, object, kSlotRenderPart);
  const uint32_t model = WorldMember(c, part, kPartModel);
  // Returning here also skips the fade at the end and leaves the flash bit set for a later draw.
  if (model == 0 || WorldMember(c, part, kPartDrawWord) == 0) return;
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(sizeof(math::Matrix43));
  if (matrix != 0)
    memory::MoveInGuest(m, matrix, sizeof(math::Matrix43));
  else
    components::kGetAttachedWorldMatrix(c, object, m);

  Vec3f p0 = WorldPosition(c, object);
  p0.z = float(fpu::Round(c, p0.z + fpu::Round(c, double(kFrameHalf()) * WorldSlot<double(uint32_t)>(c, object, kSlotHeight))));
  const uint64_t mask = WorldSlot<uint64_t(uint32_t)>(c, part, kPartSelectedMask);

  if (WorldSlot<uint32_t(uint32_t)>(c, part, kPartColourB) != 0) QueueGlowSprites(c, object, part, model, mask, m);

  double floor = WorldSlot<double(uint32_t)>(c, part, kPartFloorHeight);
  if (WorldSlot<uint8_t(uint32_t)>(c, WorldMember(c, object, kSlotAttachment), kAttachmentAttached)) {
    // An attached object takes its parent's floor for the shadow, so both shadows are laid at the
    // same height.
    const uint32_t handle = WorldMember(c, WorldMember(c, object, kSlotAttachment), kAttachmentParentHandle);
    const uint32_t parent = core::kObjectHandleGet(c, handle);
    floor = WorldSlot<double(uint32_t)>(c, WorldMember(c, parent, kSlotRenderPart), kPartFloorHeight);
  }
  const Vec3f p = WorldPosition(c, object);
  const double above = fpu::Round(c, p.z - floor);
  const uint32_t pose = PoseValue(c, object);
  const uint8_t flags = WorldSlot<uint8_t(uint32_t)>(c, part, kPartShadowFlags);
  // The shadow is drawn when the base is less than the limit above the floor and the top is not
  // under it: with a height of 2, a base 1.5 below the floor still gets a shadow, and one 2.5
  // below does not.
  if (!(flags & kNoShadow) && above < kShadowHeightLimit() &&
      fpu::Round(c, above + WorldSlot<double(uint32_t)>(c, object, kSlotHeight)) >= 0.0) {
    if (flags & kBlobShadow) {
      const double radius = WorldSlot<double(uint32_t)>(c, object, kSlotRadius);
      // The blob size is a factor on the radius: 6 with a blob size of 1.5 gives 9.
      const double size = fpu::Round(c, radius * WorldSlot<double(uint32_t)>(c, part, kPartBlobSize));
      core::kDrawModelLit(c, p.x, p.y, p.z, float(floor), float(size), shadowArgument);
    } else {
      const float size = float(memory::Ref<core::GameObject>(object).drawRadius);
      core::kPrepareModel(c, model, float(floor), size, shadowArgument, m, uint32_t(mask), uint32_t(mask >> 32), pose, 0);
    }
  }

  guest::StackFrame offsets(c);
  const uint32_t values = offsets.Alloc(8);
  const uint32_t colourA = WorldSlot<uint32_t(uint32_t)>(c, part, kPartColourA);
  // The low three bytes of colour A widen to 16-bit offsets; its top byte sets the draw level
  // further down.
  uint16_t o[3] = {uint16_t(colourA & 0xFF), uint16_t((colourA >> 8) & 0xFF), uint16_t((colourA >> 16) & 0xFF)};
  const uint64_t state = core::kGetStateMask(c, object);
  if (uint32_t(state) & kFlashBit) {
    o[0] = o[1] = o[2] = 255;
    // Clearing the bit makes a flash last for one draw. The high word is passed back as read,
    // because the call takes both words of the mask.
    core::kSetStateMask(c, object, uint32_t(state) & ~kFlashBit, uint32_t(state >> 32));
  } else if (flags & kConstantTint) {
    o[0] = o[1] = o[2] = 200;
  }
  for (uint32_t i = 0; i < 3; ++i) memory::Store16(values + 2 * i, o[i]);
  memory::Store16(values + 6, 0);
  core::kSetDrawColourOffsets(c, values);

  // The floor light where the line from the object's centre along the light meets its own
  // floor (the part's own floor height, not the parent's).
  const double ground = WorldSlot<double(uint32_t)>(c, part, kPartFloorHeight);
  const Vec3f& light = memory::Ref<Vec3f>(kLightDirection);
  const double lift = fpu::Round(c, double(kFrameHalf()) * WorldSlot<double(uint32_t)>(c, object, kSlotHeight));
  const double rise = fpu::Round(c, fpu::Round(c, p.z - ground) + lift);
  // Stretches the light vector until its vertical part spans the rise: a rise of 4 with a light of
  // (0.5, 0, -1) gives d = 4 and sx = p.x - 2.
  const double d = fpu::Round(c, std::fabs(rise) / std::fabs(double(light.z)));
  const float sx = float(fpu::Round(c, p.x - fpu::Round(c, light.x * d)));
  const float sy = float(fpu::Round(c, p.y - fpu::Round(c, light.y * d)));
  core::kSetDrawSettingsWord(c, float(effects::kSampleLightMap(c, LevelStructure(), sx, sy, float(ground))));

  const uint32_t alpha = WorldSlot<uint32_t(uint32_t)>(c, part, kPartColourA) >> 24;
  const double level = fpu::Round(c, fpu::Round(c, double(alpha) * kDrawLevelScaleA()) * kDrawLevelScaleB());
  core::kSetModelDrawLevel(c, fpu::Truncate(level));

  // The draw argument goes in the word the model draw reads as its mode.
  core::kDrawModel(c, model, WorldMember(c, part, kPartDrawWord), p0.x, p0.y, p0.z, drawArgument, m, pose,
                  uint32_t(mask), uint32_t(mask >> 32));
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
  // The same eight bytes are cleared and sent again, so this object's offsets do not carry over to
  // the next draw.
  memory::FillGuest(values, 0, 8);
  core::kSetDrawColourOffsets(c, values);
  // A drawn object has 2 taken from each component of both colours, besides the 1 that
  // DimRenderPartColors takes per update.
  components::kAddToObjectColor(c, part, -2, -2, -2, -2);
  kWorldAddToObjectColorB(c, part, -2, -2, -2, -2);
}
GUEST_ROUTINE(0xD04C8, UpdateRenderPart, Cdecl);

// The script and the components are called before the draw, so what they change in the object
// shows in this same draw. The 0 makes UpdateRenderPart fetch the world matrix itself.
void PrepareObjectRender(X86Context& c, uint32_t object, uint32_t drawArgument, uint32_t shadowArgument) {
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotScript), 3, object);
  WorldSlot<void(uint32_t)>(c, WorldMember(c, object, kSlotComponents), 6);
  UpdateRenderPart(c, object, 0, drawArgument, shadowArgument);
}
GUEST_ROUTINE(0xD0B15, PrepareObjectRender, Cdecl);

// UpdateObjectFrame calls this before the components run, so a colour they add in that step is not
// dimmed here until the next one.
void DimRenderPartColors(X86Context& c, uint32_t object) {
  components::kAddToObjectColor(c, WorldMember(c, object, kSlotRenderPart), -1, -1, -1, -1);
  kWorldAddToObjectColorB(c, WorldMember(c, object, kSlotRenderPart), -1, -1, -1, -1);
}
GUEST_ROUTINE(0xD0ADB, DimRenderPartColors, Cdecl);

// Passes one MotionStep by address through motion, member E, the components and finally the link
// member. A free object is turned and moved by what the step then holds; an attached one has its
// floor height refreshed instead. Returns 1 if motion or the components reported a change; the
// collision move does not count.
uint8_t UpdateObjectFrame(X86Context& c, uint32_t object, uint32_t step) {
  uint8_t changed = 0;
  if (WorldSlot<uint8_t(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotMotion), 1, step)) changed = 1;
  DimRenderPartColors(c, object);
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotMemberE), 1, step);
  if (WorldSlot<uint8_t(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotComponents), 7, step)) changed = 1;
  // This refers to the block itself, so the turn and displacement are read below with whatever the
  // calls above left in it.
  const MotionStep& s = memory::Ref<MotionStep>(step);
  if (!WorldSlot<uint8_t(uint32_t)>(c, WorldMember(c, object, kSlotAttachment), kAttachmentAttached)) {
    const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, object, kSlotHeading);
    // Headings wrap at 16 bits: 65000 plus a turn of 1000 gives 464, and a negative turn works by
    // the same wrap.
    WorldSlot<void(uint32_t, int32_t)>(c, object, kSlotSetHeading, int32_t(uint16_t(heading + uint16_t(s.turn))));
    const uint32_t displacement = step + offsetof(MotionStep, displacement);
    // The threshold is compared with the squared length, so kSmallestMove is in squared units. A
    // displacement at or under it skips the collision move.
    if (math::kLengthSquared(c, displacement) > kSmallestMove())
      core::kMoveWithCollision(c, object, displacement, 0, 0, 0, 0);
  } else {
    // Half the radius, but not less than the smallest floor radius, so a tiny object still
    // searches an area.
    const double radius =
        std::max(fpu::Round(c, double(kFrameHalf()) * WorldSlot<double(uint32_t)>(c, object, kSlotRadius)),
                 double(kSmallestFloorRadius()));
    const Vec3f p = WorldPosition(c, object);
    double floor;
    if (core::GroundContactMode != 0)
      floor = core::kObjectGroundHeight(c, LevelStructure(), object);
    else
      floor = core::kFloorHeightAt(c, LevelStructure(), p.x, p.y, p.z, float(radius));
    WorldSlot<void(uint32_t, float)>(c, WorldMember(c, object, kSlotRenderPart), kPartSetFloorHeight, float(floor));
    // The height is read back from the part. If it lies below the limit, the simple search
    // replaces it, using the same point and radius.
    if (WorldSlot<double(uint32_t)>(c, WorldMember(c, object, kSlotRenderPart), kPartFloorHeight) < kNoFloorBelow())
      WorldSlot<void(uint32_t, float)>(c, WorldMember(c, object, kSlotRenderPart), kPartSetFloorHeight,
                                       float(core::kFloorHeightAtSimple(c, LevelStructure(), p.x, p.y, p.z, float(radius))));
  }
  // Runs after either branch, so the link member is called once the move or the floor height is
  // done.
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotLink), 5, step);
  return changed;
}
GUEST_ROUTINE(0xD0B52, UpdateObjectFrame, Cdecl);

}  // namespace world
