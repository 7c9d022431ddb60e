/*
 * Creates an animated model object in guest memory, then moves, draws, retires and destroys it.
 * SpawnPowerObject gets the memory and Construct fills it. After that Update and Draw work
 * together through keepAlive: Draw stamps it with the current tick, and Update reads it to choose
 * between moving the object on and retiring it. Objects are handled as guest addresses, and
 * position, scale and render part are asked through the object's own table, so that table must be
 * in place before either runs.
 */
#include "title/powers/power_object.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/powers/power_components.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/main/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

namespace {

// These are read from the image's memory when called, so their values come from there and the
// tests plant their own.
constexpr guest::ImageConstant<float, 0x1B3D70> kPowerObjOne;
constexpr guest::ImageConstant<float, 0x1B47FC> kPowerObjMinusOne;
constexpr guest::ImageConstant<float, 0x1B4984> kPowerObjFullTurn;
constexpr guest::ImageConstant<float, 0x1B7B44> kPowerObjAngle16PerRadian;
constexpr guest::ImageConstant<float, 0x1B4E84> kPowerObjLevelScaleA;
constexpr guest::ImageConstant<float, 0x1B4E10> kPowerObjLevelScaleB;

// Must stay equal to sizeof(PowerObject), since this is the number of bytes Construct gets to
// fill.
constexpr uint32_t kPowerObjSize = 208;
// Slots of the object's own table. The next group indexes the render part's table, so slot 1 is
// the position here and the model there.
constexpr uint32_t kPowerObjSetPositionSlot = 0, kPowerObjPositionSlot = 1, kPowerObjScaleSlot = 15,
                   kPowerObjRenderPartSlot = 38;
constexpr uint32_t kPowerObjModelSlot = 1, kPowerObjSecondSlot = 3, kPowerObjSectionsSlot = 5,
                   kPowerObjSetModelSlot = 2, kPowerObjSetSecondSlot = 4;
constexpr uint32_t kPowerObjStateBits = 0x200;
constexpr uint16_t kPowerObjPlayerFlags = 0x1A05;

PowerObject& PowerObj(uint32_t self) { return memory::Ref<PowerObject>(self); }
uint32_t PowerObjSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
void PowerObjSetItem(X86Context& c, uint32_t part, uint32_t slot, uint32_t item) {
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(part, slot), part, item);
}

}  // namespace

// A result of 0 means no object was made, either because spawning is suppressed or because the
// allocation failed. Both position and displacement are guest addresses of three floats.
uint32_t SpawnPowerObject(X86Context& c, uint32_t position, uint32_t displacement, float parameter,
                          uint32_t animation, uint32_t model, uint32_t pack, uint32_t altItem, uint32_t altPack,
                          uint32_t w88) {
  if (memory::Load8(kPowerObjectsSuppressed) != 0) return 0;
  const uint32_t block = core::kOperatorNew(c, kPowerObjSize);
  if (block == 0) return 0;
  return PowerObject::Construct(c, block, position, displacement, parameter, animation, model, pack, altItem,
                                altPack, w88);
}
GUEST_ROUTINE(0x9CAAD, SpawnPowerObject, guest::Cdecl);

uint32_t PowerObject::Construct(X86Context& c, uint32_t self, uint32_t position, uint32_t displacement,
                                float parameter, uint32_t animation, uint32_t model, uint32_t pack, uint32_t altItem,
                                uint32_t altPack, uint32_t w88) {
  const Vec3f at = memory::Ref<Vec3f>(position);
  core::kGameObjectConstruct(c, self, kPowerObjectName, at.x, at.y, at.z, 0);
  // Stored after the base constructor, so this class's table is the one that remains.
  memory::Store32(self, kPowerObjectVtable);
  // One 32-bit store fills four bytes: 0x44332211 gives the colours 0x11, 0x22 and 0x33 and a
  // drawLevel of 0x44.
  memory::Store32(self + uint32_t(offsetof(PowerObject, colour)), w88);
  const uint32_t render = self + uint32_t(offsetof(PowerObject, render));
  const uint32_t player = self + uint32_t(offsetof(PowerObject, player));
  // The render part must be built before the two setter calls below, which go through its table.
  mainloop::kMemberAConstruct(c, render);
  animation::kAnimationPlayerConstruct(c, player);
  PowerObj(self).displacement = memory::Ref<Vec3f>(displacement);
  PowerObj(self).keepAlive = -1;
  PowerObj(self).animationName = animation;

  const uint32_t modelItem = core::FindExpectedModel(c, "powers", pack, model);
  PowerObjSetItem(c, render, kPowerObjSetModelSlot, modelItem);
  // With altPack 0 the second item is looked up in the model's own pack.
  const uint32_t second = core::FindExpectedPicture(c, "powers", altPack != 0 ? altPack : pack, altItem);
  PowerObjSetItem(c, render, kPowerObjSetSecondSlot, second);
  mainloop::kSetFloatParam(c, self, parameter);

  const uint32_t clip = core::FindExpectedAnimation(c, "powers", pack, animation);
  // The clear comes before the animation item, rates and flags are written, so it cannot undo
  // them.
  animation::kAnimationPlayerClear(c, player);
  PowerObject& o = PowerObj(self);
  o.animationItem = clip;
  o.playerRateA = kPowerObjOne();
  o.playerRateB = kPowerObjOne();
  o.playerFlags = kPowerObjPlayerFlags;
  o.player[2] = 1;

  core::kSetStateMask(c, self, kPowerObjStateBits, 0);
  core::kSetExtentsFromModel(c, self, modelItem);

  // The heading faces along the displacement's x direction, mirrored for a negative y.
  const Vec3f d = PowerObj(self).displacement;
  // acos is defined only from -1 to 1, so x is clamped first: 2 counts as 1 and gives angle 0, -3
  // counts as -1 and gives pi.
  float x = d.x;
  if (x < kPowerObjMinusOne()) x = kPowerObjMinusOne();
  if (x > kPowerObjOne()) x = kPowerObjOne();
  double h = std::acos(double(x));
  // acos covers only half a turn. A negative y picks the other half by taking the angle from the
  // full turn; a y of 0 keeps it.
  if (d.y < 0.0f) h = fpu::Round(c, double(kPowerObjFullTurn()) - h);
  const double angle = fpu::Round(c, h * kPowerObjAngle16PerRadian());
  // The cast drops the fraction, so 3141.59 becomes 3141.
  core::kSetIndexedShort4(c, self, uint32_t(int32_t(angle)));
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0x9C8F2, PowerObject::Construct, guest::Thiscall);

// Takes the parts down in the reverse of the order Construct built them, and leaves the memory
// allocated.
void PowerObject::Destroy(X86Context& c, uint32_t self) {
  animation::kAnimationPlayerReset(c, self + uint32_t(offsetof(PowerObject, player)));
  mainloop::kMemberADestroy(c, self + uint32_t(offsetof(PowerObject, render)));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x9BB6C, PowerObject::Destroy, guest::Thiscall);

// Bit 0 of flags asks for the memory to be freed as well; the returned address must then not be
// followed.
uint32_t PowerObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x9CA91, PowerObject::DeletingDestructor, guest::Thiscall);

// Lives only while drawn: not drawn before its second update, or last drawn more than two
// update steps back, and it is retired.
void PowerObject::Update(X86Context& c, uint32_t self) {
  const int32_t drawn = PowerObj(self).keepAlive;
  // The first update turns -1 into 0 and still moves the object. Draw replaces the 0 with a tick,
  // so a 0 found later means no drawing came in between.
  if (drawn == -1) {
    PowerObj(self).keepAlive = 0;
  } else if (drawn == 0 || int32_t(state::GameTick) - drawn > 2) {
    core::kGameObjectRetire(c, self);
    return;
  }
  animation::kAnimationPlayerUpdateAtNormalSpeed(c, self + uint32_t(offsetof(PowerObject, player)),
                        PowerObjSlot(c, self, kPowerObjPositionSlot), 0, 0);
  const Vec3f p = memory::Ref<Vec3f>(PowerObjSlot(c, self, kPowerObjPositionSlot));
  const Vec3f d = PowerObj(self).displacement;
  // The setter takes a guest address, so the new position is put on the guest stack.
  guest::StackFrame frame(c);
  auto next = frame.New<Vec3f>();
  *next = {float(fpu::Round(c, double(p.x) + d.x)), float(fpu::Round(c, double(p.y) + d.y)),
           float(fpu::Round(c, double(p.z) + d.z))};
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(self, kPowerObjSetPositionSlot), self,
                                                           next.address);
}
GUEST_ROUTINE(0x9BCFA, PowerObject::Update, guest::Thiscall);

void PowerObject::Draw(X86Context& c, uint32_t self) {
  const Vec3f p = memory::Ref<Vec3f>(PowerObjSlot(c, self, kPowerObjPositionSlot));
  guest::StackFrame frame(c);
  const uint32_t offsets = frame.Alloc(8);
  // Each colour byte is widened to 16 bits, and a fourth value of 0 completes the eight bytes.
  for (uint32_t i = 0; i < 3; ++i) memory::Store16(offsets + 2 * i, PowerObj(self).colour[i]);
  memory::Store16(offsets + 6, 0);
  core::kSetDrawColourOffsets(c, offsets);

  const uint32_t m = frame.Alloc(48);
  memory::FillGuest(m, 0, 48);
  const Vec3f at = memory::Ref<Vec3f>(PowerObjSlot(c, self, kPowerObjPositionSlot));
  const Vec3f d = PowerObj(self).displacement;
  const float scale = guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(self, kPowerObjScaleSlot),
                                                                      self);
  math::kSetFromDirection(c, m, at.x, at.y, at.z, -d.x, -d.y, -d.z, scale);

  const double level =
      fpu::Round(c, fpu::Round(c, double(PowerObj(self).drawLevel) * kPowerObjLevelScaleA()) * kPowerObjLevelScaleB());
  // Only the low byte is kept and read as signed: 192 becomes -64, and 300 becomes 44.
  core::kSetModelDrawLevel(c, int32_t(int8_t(uint8_t(int32_t(level)))));

  const uint32_t part = PowerObjSlot(c, self, kPowerObjRenderPartSlot);
  // Two 32-bit values come back in one 64-bit result; the draw call takes the low half first.
  const uint64_t sections = guest::CallAt<guest::Thiscall, uint64_t(uint32_t)>(
      c, PowerObjectSlot(part, kPowerObjSectionsSlot), part);
  const uint32_t second = PowerObjSlot(c, part, kPowerObjSecondSlot);
  const uint32_t modelItem = PowerObjSlot(c, part, kPowerObjModelSlot);
  core::kDrawModel(c, modelItem, second, p.x, p.y, p.z, 0, m, self + uint32_t(offsetof(PowerObject, player)),
                     int32_t(uint32_t(sections)), int32_t(uint32_t(sections >> 32)));
  // Without this stamp Update would retire the object.
  PowerObj(self).keepAlive = int32_t(state::GameTick);
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
}
GUEST_ROUTINE(0x9BB90, PowerObject::Draw, guest::Thiscall);

}  // namespace powers
