// The floating body with three extra models: their render parts, their draw at the body's
// nodes and their blinking with glow sprites.

#include "title/world/floating_body_with_models.h"

#include "host/runtime/fpu.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kModelsPack = 0x1C352C;
// Row k belongs to extra part k: the first value is used to look up its model, the second its
// picture.
constexpr uint32_t kModelsItems[3][2] = {{0x1C353C, 0x1C3520}, {0x1C3514, 0x1C3508}, {0x1C34F8, 0x1C34E8}};
constexpr guest::ImageConstant<float, 0x1B49F4> kModelsGlowDepth;
constexpr guest::ImageConstant<float, 0x1C0450> kModelsGlowSize;
constexpr guest::ImageConstant<float, 0x1B3D70> kModelsOne;
constexpr guest::ImageConstant<uint32_t, 0x2AFAC8> kModelsGlowTexture;
constexpr uint32_t kModelsLit = 0x00FFFFFF;

FloatingBodyWithModels& ExtraModels(uint32_t self) { return memory::Ref<FloatingBodyWithModels>(self); }
// The parts lie one after another, 48 bytes apart, so part 2 starts 96 bytes after part 0. k must
// stay within 0 to 2.
uint32_t ModelsExtraPart(uint32_t self, uint32_t k) {
  return self + uint32_t(offsetof(FloatingBodyWithModels, extraPart)) + 48 * k;
}

bool ModelsBodyUndamaged(X86Context& c, uint32_t self) {
  // The test is that the group word of the body's own render part is zero. Draw skips the extra
  // models and Update holds the counts when it is not.
  return WorldSlot<uint32_t(uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartGroupWord) == 0;
}

void ModelsSetColourA(X86Context& c, uint32_t part, uint32_t colour) {
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetColourA, colour);
}

// One of the two glowing parts: lit with a glow from step 25 of its count, dark again and
// counted from 0 after step 50.
void ModelsBlinkWithGlow(X86Context& c, uint32_t self, uint32_t k, const Vec3f& at, int32_t red, int32_t blue) {
  int32_t& count = ExtraModels(self).blink[k];
  // On step 50 this block and the next both run: the glow is queued a last time, then the part
  // goes dark. The part is thus left lit on counts 25 to 49.
  if (count > 24) {
    ModelsSetColourA(c, ModelsExtraPart(self, k), kModelsLit);
    const uint32_t attachment = WorldMember(c, self, kSlotAttachment);
    // An attached attachment suppresses only the sprite; the part's colour still blinks.
    if (!WorldSlot<uint8_t(uint32_t)>(c, attachment, kAttachmentAttached))
      audio::kQueueSprite(c, at.x, at.y, at.z, kModelsGlowDepth(), kModelsGlowSize(), red, 50, blue, 40,
                         kModelsGlowTexture(), 0, 2);
  }
  if (ExtraModels(self).blink[k] > 49) {
    ModelsSetColourA(c, ModelsExtraPart(self, k), 0);
    ExtraModels(self).blink[k] = 0;
  }
}

}  // namespace

uint32_t FloatingBodyWithModels::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                           int32_t heading, uint32_t properties) {
  kFloatingBodyConstruct(c, self, name, x, y, z, heading, properties);
  // Stored after the base constructor has run, so that this class's table is the one left in
  // place.
  memory::Store32(self, kFloatingBodyWithModelsVtable);
  for (uint32_t k = 0; k < 3; ++k) mainloop::kMemberAConstruct(c, ModelsExtraPart(self, k));
  // Draw fills these points and Update reads them for the glows, so they need a defined value
  // before the first Draw.
  ExtraModels(self).nodeFive = ExtraModels(self).nodeFour = {0.0f, 0.0f, 0.0f};
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t part = ModelsExtraPart(self, k);
    WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetModel,
                                        core::FindExpectedModel(c, "objects", kModelsPack, kModelsItems[k][0]));
    WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetSecondItem,
                                        core::FindExpectedPicture(c, "objects", kModelsPack, kModelsItems[k][1]));
  }
  ExtraModels(self).blink[2] = 0;
  // Starting at 50 and 25 puts the two glowing parts half a cycle apart. The first counted Update
  // makes them 51 and 26: part 0 wraps to 0 and goes dark while part 1 stays lit.
  ExtraModels(self).blink[0] = 50;
  ExtraModels(self).blink[1] = 25;
  return self;
}
GUEST_ROUTINE(0xDD0A2, FloatingBodyWithModels::Construct, Thiscall);

void FloatingBodyWithModels::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kFloatingBodyWithModelsVtable);
  // The decrement happens inside the test, so the unsigned k takes the values 2, 1, 0 and the
  // parts go in reverse order of construction.
  for (uint32_t k = 3; k-- > 0;) mainloop::kMemberADestroy(c, ModelsExtraPart(self, k));
  memory::Store32(self, kFloatingBodyVtable);
  kWorldObjectDestroy(c, self);
}
GUEST_ROUTINE(0xDC270, FloatingBodyWithModels::Destroy, Thiscall);

uint32_t FloatingBodyWithModels::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of the flags asks for the memory to be released as well; without it the object is only
  // torn down.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xDD1DE, FloatingBodyWithModels::DeletingDestructor, Thiscall);

// The three extra models are drawn at node 5 of the body's model, turned as the body's
// (cleared) 4x3 matrix is.
void FloatingBodyWithModels::Draw(X86Context& c, uint32_t self) {
  kFloatingBodyDraw(c, self);
  if (!ModelsBodyUndamaged(c, self)) return;
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  // Work on a copy, because the position row is overwritten below and the body's own matrix must
  // stay as it is.
  memory::MoveInGuest(m, self + uint32_t(offsetof(FloatingBody, cleared)), 48);
  const uint32_t bodyPart = WorldMember(c, self, kSlotRenderPart);
  const uint32_t model = WorldSlot<uint32_t(uint32_t)>(c, bodyPart, kPartModel);
  const Vec3f p = WorldPosition(c, self);
  const int32_t heading = WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading);
  core::kModelNodePointPlaced(c, model, p.x, p.y, p.z, heading, m, 5,
                           self + uint32_t(offsetof(FloatingBodyWithModels, nodeFive)), 0, kModelsOne());
  // Node 4 places no model here; its point is kept for the second glow in Update.
  core::kModelNodePointPlaced(c, model, p.x, p.y, p.z, heading, m, 4,
                           self + uint32_t(offsetof(FloatingBodyWithModels, nodeFour)), 0, kModelsOne());
  const Vec3f at = ExtraModels(self).nodeFive;
  // Bytes 36 to 47 are the last row of the 4x3 matrix, its position. It is set only after both
  // node points have been worked out with the unchanged copy.
  memory::StoreF32(m + 36, at.x);
  memory::StoreF32(m + 40, at.y);
  memory::StoreF32(m + 44, at.z);
  const uint32_t values = frame.Alloc(8);
  const uint32_t colour = WorldSlot<uint32_t(uint32_t)>(c, bodyPart, kPartColourA);
  for (uint32_t k = 0; k < 3; ++k) {
    // The body part's colour is split into 16-bit values, lowest byte first: 0x00FF8040 gives
    // 0x40, 0x80, 0xFF and a final 0.
    memory::Store16(values, uint16_t(colour & 0xFF));
    memory::Store16(values + 2, uint16_t((colour >> 8) & 0xFF));
    memory::Store16(values + 4, uint16_t((colour >> 16) & 0xFF));
    memory::Store16(values + 6, 0);
    core::kSetDrawColourOffsets(c, values);
    const uint32_t part = ModelsExtraPart(self, k);
    core::kDrawModel(c, WorldSlot<uint32_t(uint32_t)>(c, part, kPartModel),
                     WorldSlot<uint32_t(uint32_t)>(c, part, kPartDrawWord), at.x, at.y, at.z, 1, m, 0, 0xFFFFFFFF,
                     0xFFFFFFFF);
  }
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
}
GUEST_ROUTINE(0xDD90D, FloatingBodyWithModels::Draw, Thiscall);

void FloatingBodyWithModels::Update(X86Context& c, uint32_t self) {
  kFloatingBodyUpdate(c, self);
  // While the group word is not zero the counts stand still, but the steps below still run on the
  // held values.
  if (ModelsBodyUndamaged(c, self))
    for (int32_t& count : ExtraModels(self).blink) ++count;
  // The glow points are those stored by the latest Draw that got past its group word test.
  ModelsBlinkWithGlow(c, self, 0, ExtraModels(self).nodeFive, 255, 50);
  ModelsBlinkWithGlow(c, self, 1, ExtraModels(self).nodeFour, 50, 255);
  if (ExtraModels(self).blink[2] > 19) ModelsSetColourA(c, ModelsExtraPart(self, 2), kModelsLit);
  // Testing for equality is enough because this count starts at 0 and rises by one per Update. The
  // part is left lit on counts 20 to 49, 30 of every 50 steps, and has no glow sprite.
  if (ExtraModels(self).blink[2] == 50) {
    ModelsSetColourA(c, ModelsExtraPart(self, 2), 0);
    ExtraModels(self).blink[2] = 0;
  }
}
GUEST_ROUTINE(0xDDD17, FloatingBodyWithModels::Update, Thiscall);

}  // namespace world
