// The hero's drawing: the components' frame work, the prompt of a player whose input is idle,
// nothing more for a hero behind the view, then the model placed by the heading and the
// height of the frame before, the attached objects, the render part, the shared effect that
// follows the hero and its power beam.

#include "title/hero/hero_drawing.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_interact_prompt.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Slots are indexes into the virtual table of the object they are called on: 41 and 38 belong to
// the hero, 6 to its component list, 1 and 3 to the render part, 4 to an attached object.
constexpr uint32_t kDrawComponentListSlot = 41;
constexpr uint32_t kComponentListDrawSlot = 6;
constexpr uint32_t kDrawRenderPartSlot = 38;
constexpr uint32_t kRenderPartModelSlot = 1;
constexpr uint32_t kRenderPartValueSlot = 3;  // the draw word
constexpr uint32_t kNoShadowModel = 0;
constexpr uint32_t kAttachedDrawSlot = 4;
constexpr uint32_t kDrawViewObject = 0x2C2FA4;
constexpr uint32_t kDrawPromptBlockA = 0x2C44EC;
constexpr uint32_t kDrawPromptBlockB = 0x2C44F4;
// One 32-bit word per player, indexed by the player number: player 1 reads 0x2C44C0 + 4 =
// 0x2C44C4.
constexpr uint32_t kDrawPromptBlockBySlot = 0x2C44C0;
constexpr uint32_t kDrawPromptBlockByte = 0x2C4AA9;
constexpr uint32_t kViewPoint = 0x44668C;  // x, y, z
// The direction's parts lie 12 bytes apart, so they are loaded one by one and not as a Vec3f like
// the view point.
constexpr uint32_t kViewDirectionX = 0x4466C0, kViewDirectionY = 0x4466CC, kViewDirectionZ = 0x4466D8;
constexpr guest::ImageConstant<float, 0x1B5928> kDrawBehindLimit;
constexpr uint32_t kDrawModelsOff = 0x2C2FA8;
constexpr uint32_t kDrawModelsOn = 0x2C2F70;
// Byte offset from the hero. This float, not base.position.z, becomes the model's height one drawn
// frame later.
constexpr uint32_t kDrawHeight = 96;
constexpr uint32_t kDrawAnimation = 164;
constexpr int32_t kDrawRootNode = 14;
constexpr uint32_t kSharedEffect = 0x44A990;
constexpr uint32_t kSharedEffectTarget = 0x44AAC4;
constexpr uint32_t kBeamDrawWord = 0x1E376C;
constexpr guest::ImageConstant<float, 0x1BD194> kBeamDrawValue;

constexpr uint32_t kDrawAttachedObjects = 2032;

uint32_t DrawCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, slot), object);
}

bool ViewModeNot123Or7(X86Context& c) { return core::kIsStateNot123Or7(c, memory::Load32(kDrawViewObject)); }

}  // namespace

void HeroCharacterDraw(X86Context& c, uint32_t self) {
  HeroCharacter& h = Hero(self);
  const uint32_t list = DrawCall(c, self, kDrawComponentListSlot);
  guest::CallAt<Thiscall, void(uint32_t)>(c, core::VirtualSlot(list, kComponentListDrawSlot), list);

  // The view mode that permits the prompt is the one that skips the behind test below, so a hero
  // cut by that test has had no prompt update in the same call.
  if (memory::Load32(kDrawPromptBlockA) == 0 && memory::Load32(kDrawPromptBlockB) == 0 &&
      memory::Load32(kDrawPromptBlockBySlot + 4 * uint32_t(h.player)) == 0 && !ViewModeNot123Or7(c) &&
      memory::Load8(kDrawPromptBlockByte) == 0) {
    kHeroCharacterUpdateInteractPrompt(c, self, 0, 1);
  }

  const Vec3f p = h.base.position;
  if (ViewModeNot123Or7(c)) {
    const Vec3f& v = memory::Ref<Vec3f>(kViewPoint);
    // The signed distance of the hero along the view direction. Each product and sum is rounded on
    // its own, so merging or reordering the steps can change a result that lies close to the
    // limit.
    const double dx = fpu::Round(c, double(p.x) - v.x);
    const double dy = fpu::Round(c, double(p.y) - v.y);
    const double dz = fpu::Round(c, double(p.z) - v.z);
    double d = fpu::Round(c, dx * memory::LoadF32(kViewDirectionX));
    d = fpu::Round(c, d + fpu::Round(c, dy * memory::LoadF32(kViewDirectionY)));
    d = fpu::Round(c, d + fpu::Round(c, dz * memory::LoadF32(kViewDirectionZ)));
    // Leaving here skips the height update and kLoadDrawSettings too, so previousRootHeight keeps
    // its value until a later draw places the model. A distance equal to the limit is still drawn.
    if (d < kDrawBehindLimit()) return;
  }

  guest::StackFrame frame(c);
  if (memory::Load32(kDrawModelsOff) == 0 && memory::Load32(kDrawModelsOn) != 0) {
    if ((core::kGetStateMask(c, self) & kDefeatedMaskBit) != 0) core::kSetDrawColourOffsets(c, frame.Alloc(8));
    if (h.model != 0) {
      const uint32_t placement = frame.Alloc(48), node = frame.Alloc(48);
      // Uses the height saved by the last placing, then saves the current one; swapping these two
      // lines would remove the one-frame lag. With 29 saved and 31.5 at +96, this frame places at
      // 29 and the next at 31.5.
      math::kMatrix43SetRotationZ(c, placement, p.x, p.y, h.previousRootHeight, h.base.rectAngle);
      h.previousRootHeight = memory::LoadF32(self + kDrawHeight);
      const uint32_t renderPart = DrawCall(c, self, kDrawRenderPartSlot);
      const uint32_t model = DrawCall(c, renderPart, kRenderPartModelSlot);
      // The root node is asked for at zero position and zero angle because placement brings both
      // in through the multiply; passing them here as well would apply them twice.
      core::kModelNodeMatrixScaled(c, model, 0.0f, 0.0f, 0.0f, 0, self + kDrawAnimation, kDrawRootNode, node, math::kOne());
      math::kMatrix43Multiply(c, node, node, placement);
      mainloop::kSetRootMatrix(c, h.model, node);
    }
  }

  const uint32_t cursor = frame.Alloc(sizeof(core::LinkCursor));
  core::kLinkCursorFirst(c, cursor, self + kDrawAttachedObjects, 0, 0);
  // The cursor's node.prev holds the current node, and zero ends the walk. Nothing returns from
  // inside the loop, so kLinkCursorEnd follows each kLinkCursorFirst.
  for (uint32_t node; (node = memory::Ref<core::LinkCursor>(cursor).node.prev) != 0; core::kLinkCursorNext(c, cursor)) {
    const uint32_t object = memory::Ref<core::LinkNode>(node).value;
    guest::CallAt<Thiscall, void(uint32_t)>(c, core::VirtualSlot(object, kAttachedDrawSlot), object);
  }
  core::kLinkCursorEnd(c, cursor);

  // Hiding covers the render part, the shared effect and the beam. The attached objects above are
  // drawn regardless.
  if (h.hideDrawn == 0) {
    // The render part's model record is what the character drawing draws, with the part's draw
    // word; the hero's model instance goes with it as the instance drawn after it, and no
    // shadow model of its own is given.
    const uint32_t renderPart = DrawCall(c, self, kDrawRenderPartSlot);
    const uint32_t model = DrawCall(c, renderPart, kRenderPartModelSlot);
    const uint32_t drawWord = DrawCall(c, renderPart, kRenderPartValueSlot);
    world::kDrawHeroCharacter(c, self, model, drawWord, h.model, kNoShadowModel);
    // The word at kSharedEffect is only tested for nonzero; the call gets the address itself as
    // its object. The handle test keeps a hero that the effect does not follow from moving it.
    if (core::kObjectHandleIs(c, kSharedEffectTarget, self) != 0 && memory::Load32(kSharedEffect) != 0) {
      kAttachedEffectTransformB(c, kSharedEffect);
    }
    if (h.powerBeam != 0) kPowerBeamDraw(c, h.powerBeam, memory::Load32(kBeamDrawWord), 1, kBeamDrawValue());
  }
  core::kLoadDrawSettings(c);
}
GUEST_ROUTINE(kHeroDrawAt, HeroCharacterDraw, guest::Thiscall);

}  // namespace hero
