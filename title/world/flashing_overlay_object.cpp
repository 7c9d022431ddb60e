// The flashing overlay object: its 120-update cycle, the effect at update 90 and the scaled
// overlay draw.

#include "title/world/flashing_overlay_object.h"

#include "host/runtime/fpu.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Runs on storage the caller has already allocated, with self as that block. Update ignores the
// returned address.
constexpr Entry<0x402CD, Thiscall,
                uint32_t(uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3, float a4,
                         float a5, float a6, float a7, float a8, float a9, float a10, float a11, float a12,
                         float a13)>
    kOverlaySpawnEffectAt;

constexpr guest::ImageConstant<float, 0x1BCFF8> kOverlayScale;
constexpr guest::ImageConstant<float, 0x1B4990> kOverlayLift;
constexpr guest::ImageConstant<float, 0x1B5920> kOverlayEffectA;
constexpr guest::ImageConstant<float, 0x1B58D8> kOverlayEffectB;
constexpr guest::ImageConstant<float, 0x1B4B28> kOverlayEffectC;
constexpr guest::ImageConstant<float, 0x1B49C8> kOverlayEffectD;

constexpr uint32_t kOverlayPack = 0x1C6304, kOverlayModel = 0x1C6310, kOverlaySecond = 0x1C62F8;
// Both numbers count updates in which the object was shown, since the counter stands still
// otherwise.
constexpr int32_t kOverlayEffectAt = 90, kOverlayCycle = 120;
constexpr uint32_t kOverlayWhite = 0x00FFFFFF;

FlashingOverlayObject& Overlay(uint32_t self) { return memory::Ref<FlashingOverlayObject>(self); }
// Yields the address of the embedded part, self + 256, and not a pointer stored there.
uint32_t OverlayPart(uint32_t self) { return self + offsetof(FlashingOverlayObject, overlay); }

// Not hidden by its render part and not attached to a parent.
bool OverlayShown(X86Context& c, uint32_t self) {
  if (WorldSlot<uint32_t(uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartGroupWord) != 0) return false;
  return memory::Load32(WorldMember(c, WorldMember(c, self, kSlotAttachment), kAttachmentParentHandle)) == 0;
}

}  // namespace

// The base is constructed first and the table stored after it, so this class's table is the one
// that remains. The overlay part must be constructed before its slots are called to give it the
// model and picture.
uint32_t FlashingOverlayObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                          uint32_t properties) {
  kWorldObjectConstruct(c, self, name, x, y, z, properties);
  Overlay(self).counter = 0;
  memory::Store32(self, kFlashingOverlayVtable);
  mainloop::kMemberAConstruct(c, OverlayPart(self));
  const uint32_t model = core::FindExpectedModel(c, "objects", kOverlayPack, kOverlayModel);
  WorldSlot<void(uint32_t, uint32_t)>(c, OverlayPart(self), kPartSetModel, model);
  const uint32_t second = core::FindExpectedPicture(c, "objects", kOverlayPack, kOverlaySecond);
  WorldSlot<void(uint32_t, uint32_t)>(c, OverlayPart(self), kPartSetSecondItem, second);
  core::kEnterListState20(c, self);
  return self;
}
GUEST_ROUTINE(0xFB015, FlashingOverlayObject::Construct, Thiscall);

// Undoes Construct in reverse: the overlay part goes while the base is still alive. The table is
// stored again first, so calls made through it during destruction find this class's entries.
void FlashingOverlayObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kFlashingOverlayVtable);
  mainloop::kMemberADestroy(c, OverlayPart(self));
  kWorldObjectDestroy(c, self);
}
GUEST_ROUTINE(0xFB093, FlashingOverlayObject::Destroy, Thiscall);

// Bit 0 of flags asks for the memory to be freed as well. The returned address is then just a
// value and must not be followed.
uint32_t FlashingOverlayObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x101073, FlashingOverlayObject::DeletingDestructor, Thiscall);

// One pass counts up from 1: updates 1 to 89 leave the colour alone, 90 spawns the effect, 90 to
// 119 set white, and 120 sets colour 0 and restarts the count. The base update runs even when the
// overlay is not shown.
void FlashingOverlayObject::Update(X86Context& c, uint32_t self) {
  kWorldObjectUpdate(c, self);
  if (!OverlayShown(c, self)) return;
  const int32_t n = Overlay(self).counter + 1;
  Overlay(self).counter = n;
  if (n == kOverlayEffectAt) {
    math::Vec3f p = WorldPosition(c, self);
    // The effect sits above the object by kOverlayLift times its height: z 3, height 4 and a lift
    // of 0.5 give 5. The product is rounded before the sum, and merging the two steps could change
    // the last bit.
    p.z = float(fpu::Round(c, fpu::Round(c, kOverlayLift() * WorldSlot<double(uint32_t)>(c, self, kSlotHeight)) + p.z));
    const uint32_t effect = core::kOperatorNew(c, 200);
    // A failed allocation costs just the effect. The colour change below still happens.
    if (effect != 0) {
      const float a = kOverlayEffectA(), b = kOverlayEffectB(), k = kOverlayEffectC(), d = kOverlayEffectD();
      kOverlaySpawnEffectAt(c, effect, p.x, p.y, p.z, a, b, b, k, a, b, b, 0.0f, d, d, 1.0f, kOverlayLift(), 0.0f,
                            0.0f);
    }
  }
  if (n >= kOverlayEffectAt && n < kOverlayCycle)
    WorldSlot<void(uint32_t, uint32_t)>(c, OverlayPart(self), kPartSetColourA, kOverlayWhite);
  // The reset to 0 makes the next update count as 1, so effects are 120 shown updates apart.
  if (Overlay(self).counter == kOverlayCycle) {
    Overlay(self).counter = 0;
    WorldSlot<void(uint32_t, uint32_t)>(c, OverlayPart(self), kPartSetColourA, 0u);
  }
}
GUEST_ROUTINE(0xFB1DB, FlashingOverlayObject::Update, Thiscall);

// Draws the base first, then the same pose again with the overlay model, enlarged and tinted. A
// hidden or attached object stops after the base draw.
void FlashingOverlayObject::Draw(X86Context& c, uint32_t self) {
  kWorldObjectDraw(c, self);
  if (!OverlayShown(c, self)) return;
  guest::StackFrame frame(c);
  const uint32_t w = frame.Alloc(48), m = frame.Alloc(48), offsets = frame.Alloc(8);
  components::kGetAttachedWorldMatrix(c, self, w);
  math::kMatrix43SetIdentity(c, m);
  math::kMatrix33Scale(c, m, kOverlayScale());
  // The scale is the left operand, so it applies in the model's own space before the pose. w is
  // both input and result, which relies on the multiply accepting that overlap.
  math::kMatrix43Multiply(c, w, m, w);
  const uint32_t colour = WorldSlot<uint32_t(uint32_t)>(c, OverlayPart(self), kPartColourA);
  // Each colour byte is widened to 16 bits, lowest byte first: 0x44332211 gives 17, 34 and 51. The
  // top byte is dropped and the fourth entry is 0.
  memory::Store16(offsets, uint16_t(colour & 0xFF));
  memory::Store16(offsets + 2, uint16_t((colour >> 8) & 0xFF));
  memory::Store16(offsets + 4, uint16_t((colour >> 16) & 0xFF));
  memory::Store16(offsets + 6, 0);
  core::kSetDrawColourOffsets(c, offsets);
  const math::Vec3f p = WorldPosition(c, self);
  // The part mask is 64 bits wide and is handed to the draw as two halves, low first.
  const uint64_t parts = WorldSlot<uint64_t(uint32_t)>(c, OverlayPart(self), kPartSelectedMask);
  const uint32_t second = WorldMember(c, OverlayPart(self), kPartDrawWord);
  const uint32_t model = WorldMember(c, OverlayPart(self), kPartModel);
  core::kDrawModel(c, model, second, p.x, p.y, p.z, 0, w, 0, uint32_t(parts), uint32_t(parts >> 32));
  // These two calls must follow the draw, which still needs the colour offsets set above.
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
}
GUEST_ROUTINE(0xFB0AF, FlashingOverlayObject::Draw, Thiscall);

}  // namespace world
