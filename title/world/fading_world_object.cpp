// The fading world object: flagged hits only, the floor-lit draw with its one-frame flash and
// the colours that fade on every draw.

#include "title/world/fading_world_object.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/world/world_calls.h"
#include "title/world/world_object.h"
#include "title/core/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B4990> kFadeLift;
constexpr guest::ImageConstant<float, 0x1B49F4> kFadeExtra;
constexpr guest::ImageConstant<float, 0x1B4E84> kFadeLevelA;
constexpr guest::ImageConstant<float, 0x1B4E60> kFadeLevelB;

constexpr uint32_t kFadeLight = 0x2AFD78;
constexpr uint32_t kFadeLevelWord = 0x2AFD54;
constexpr uint32_t kFadeFlash = 0x400000;
constexpr uint32_t kFadeScriptPrepare = 3, kFadeComponentsPrepare = 6, kFadePoseSlot = 7, kFadePoseWord = 10;

// Writes four 16-bit words, the last one zero, so the caller's buffer must hold 8 bytes. The
// values are handed to the draw state at once, and the buffer can be reused for the next set.
void FadeOffsets(X86Context& c, uint32_t values, int16_t r, int16_t g, int16_t b) {
  memory::Store16(values, uint16_t(r));
  memory::Store16(values + 2, uint16_t(g));
  memory::Store16(values + 4, uint16_t(b));
  memory::Store16(values + 6, 0);
  core::kSetDrawColourOffsets(c, values);
}

}  // namespace

uint32_t FadingWorldObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                      uint32_t properties) {
  kWorldObjectConstruct(c, self, name, x, y, z, properties);
  memory::Store32(self, kFadingWorldObjectVtable);
  // The 64-bit mask is written back as two halves. The low half passes through unchanged and the
  // high half only gains bits, so what the base constructor set survives: a high half of 2 becomes
  // 0x222.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask), uint32_t(mask >> 32) | 0x220);
  core::kSetIndexedShort68(c, self, 0);
  return self;
}
GUEST_ROUTINE(0xFB748, FadingWorldObject::Construct, Thiscall);

void FadingWorldObject::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  // A hit without this bit returns before the record or the object is touched.
  if ((memory::Load8(record + 19) & 0x02) == 0) return;
  const double value = WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotHitPoints), kValueCurrent);
  // The incoming strength is replaced by the current points plus a constant, so the size of the
  // hit does not matter. With 6 points and a constant of 4 the step receives 10. The caller's own
  // record is changed.
  memory::StoreF32(record + 8, float(fpu::Round(c, value + kFadeExtra())));
  kLivingObjectStep(c, self, record);
}
GUEST_ROUTINE(0xFB793, FadingWorldObject::ReceiveDamage, Thiscall);

void FadingWorldObject::Draw(X86Context& c, uint32_t self) {
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, self, kSlotScript), kFadeScriptPrepare, self);
  WorldSlot<void(uint32_t)>(c, WorldMember(c, self, kSlotComponents), kFadeComponentsPrepare);
  math::Vec3f p = WorldPosition(c, self);
  // Only the local copy is raised, by a share of the object's height; the object itself does not
  // move. With z 3, share 0.5 and height 4 the model is drawn at z 5.
  p.z = float(fpu::Round(c, fpu::Round(c, kFadeLift() * WorldSlot<double(uint32_t)>(c, self, kSlotHeight)) + p.z));
  guest::StackFrame frame(c);
  const uint32_t w = frame.Alloc(48);
  const uint32_t offsets = frame.Alloc(8);
  components::kGetAttachedWorldMatrix(c, self, w);
  // Read once, before the fade at the end, so this draw shows the colour as it stood on entry. The
  // same word also supplies the alpha further down.
  const uint32_t colour = WorldSlot<uint32_t(uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartColourA);
  const uint64_t mask = core::kGetStateMask(c, self);
  if (uint32_t(mask) & kFadeFlash) {
    // The flash bit is cleared by the draw that uses it, which limits the flash to one draw. It is
    // tested first and so wins over the shadow flag and the part's own colour.
    core::kSetStateMask(c, self, uint32_t(mask) & ~kFadeFlash, uint32_t(mask >> 32));
    FadeOffsets(c, offsets, 255, 255, 255);
  } else if (WorldSlot<uint8_t(uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartShadowFlags) & 0x04) {
    FadeOffsets(c, offsets, 200, 200, 200);
  } else {
    // The lowest byte is the first channel: 0x80332211 gives 17, 34 and 51, and the top byte 0x80
    // is kept for the draw level.
    FadeOffsets(c, offsets, int16_t(colour & 0xFF), int16_t((colour >> 8) & 0xFF), int16_t((colour >> 16) & 0xFF));
  }

  // The position is fetched again because p already carries the lift. Here the lift is added to
  // the height above the floor: z 3, floor 1 and lift 2 give h = 4.
  const math::Vec3f q = WorldPosition(c, self);
  const double floor = WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartFloorHeight);
  const double h = fpu::Round(c, fpu::Round(c, q.z - floor) +
                                     fpu::Round(c, kFadeLift() * WorldSlot<double(uint32_t)>(c, self, kSlotHeight)));
  const math::Vec3f light = memory::Ref<math::Vec3f>(kFadeLight);
  // a float division: a light without a vertical part gives an infinite reach, no trap
  const double k = fpu::Round(c, std::fabs(h) / std::fabs(double(light.z)));
  // Scaling the light vector by k makes its vertical part as long as h, and stepping back along it
  // finds the floor point. From (1, 2) with light (1, -2, -4) and h = 4, k is 1 and the point is
  // (0, 4).
  const float sx = float(fpu::Round(c, q.x - fpu::Round(c, light.x * k)));
  const float sy = float(fpu::Round(c, q.y - fpu::Round(c, light.y * k)));
  const double floorAgain =
      WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartFloorHeight);
  const double f = effects::kSampleLightMap(c, memory::Load32(kFadeLevelWord), sx, sy, float(floorAgain));
  core::kSetDrawSettingsWord(c, float(f));
  core::kDisablePointLights(c);

  const uint32_t alpha = colour >> 24;
  // Alpha is scaled by two constants, then truncated to an integer: 128 with 0.5 and 0.25 gives
  // 16.
  core::kSetModelDrawLevel(c, WorldTruncate32(fpu::Round(c, kFadeLevelB() * fpu::Round(c, kFadeLevelA() * alpha))));

  const uint32_t pose = WorldMember(c, WorldMember(c, self, kSlotMemberE), kFadePoseSlot);
  const uint64_t parts = WorldSlot<uint64_t(uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartSelectedMask);
  const uint32_t poseWord = WorldMember(c, pose, kFadePoseWord);
  const uint32_t second = WorldMember(c, WorldMember(c, self, kSlotRenderPart), kPartDrawWord);
  const uint32_t model = WorldMember(c, WorldMember(c, self, kSlotRenderPart), kPartModel);
  core::kDrawModel(c, model, second, p.x, p.y, p.z, 1, w, poseWord, uint32_t(parts), uint32_t(parts >> 32));
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);

  // The offsets setter takes no object, so the values chosen for this model are put back to zero
  // once it is drawn.
  FadeOffsets(c, offsets, 0, 0, 0);
  // Both of the part's colours lose 2 in all four channels after the drawing is done, so the
  // change first shows in the next draw.
  components::kAddToObjectColor(c, WorldMember(c, self, kSlotRenderPart), -2, -2, -2, -2);
  kWorldAddToObjectColorB(c, WorldMember(c, self, kSlotRenderPart), -2, -2, -2, -2);
}
GUEST_ROUTINE(0xFB7C6, FadingWorldObject::Draw, Thiscall);

uint32_t FadingWorldObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  // The table is put back before the base destructor runs, so slot calls made during it start from
  // this class's table. Memory is freed only when bit 0 of the flags is set; after that the
  // returned address is just a number.
  memory::Store32(self, kFadingWorldObjectVtable);
  kWorldObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x1012B9, FadingWorldObject::DeletingDestructor, Thiscall);

}  // namespace world
