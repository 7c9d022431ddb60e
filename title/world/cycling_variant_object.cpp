// CyclingVariantObject: construction and teardown, the animation step with the variant cycle and
// the blinking, and the draw.

#include "title/world/cycling_variant_object.h"

#include "host/runtime/globals.h"
#include "title/libs/entries.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The name that stands for "no definition": Construct reads none when its name argument equals
// this string.
constexpr uint32_t kVariantEmptyName = 0x1BA3D0;
constexpr uint32_t kVariantPack = 0x1C5E1C, kVariantAnimation = 0x1C4770;
// Slot numbers in function tables: 7 asks the holder for its animated part, and 10 and 1 ask that
// part for its player and for an animation step.
constexpr uint32_t kVariantHolderPart = 7, kVariantPartPlayer = 10, kVariantPartStep = 1;
constexpr uint32_t kVariantSetBits = 8;
// Compared with the counter before it is raised, so a fresh object changes variant in update 6,
// then in 11 and 16.
constexpr int32_t kVariantCycle = 5;
constexpr int32_t kVariantBlinks = 6;
constexpr int32_t kVariantDrawLevel = 70;

constexpr guest::ImageConstant<float, 0x1B3D70> kVariantOne;
constexpr guest::ImageConstant<float, 0x1B4A24> kVariantBlend;

CyclingVariantObject& Variant(uint32_t self) { return memory::Ref<CyclingVariantObject>(self); }
// Goes through the holder's function table, so it works only once the holder has been constructed.
uint32_t VariantPart(X86Context& c, uint32_t self) {
  return WorldMember(c, self + offsetof(CyclingVariantObject, holder), kVariantHolderPart);
}
uint32_t VariantRender(uint32_t self) { return self + offsetof(CyclingVariantObject, renderPart); }

}  // namespace

// Builds the base, then the plain fields, then the members, and only then reads the definition and
// starts the animation, since those steps call into the finished members.
uint32_t CyclingVariantObject::Construct(X86Context& c, uint32_t self, uint32_t name, uint32_t position,
                                         uint32_t properties) {
  const math::Vec3f p = LevelVec(position);
  core::kGameObjectConstruct(c, self, name, p.x, p.y, p.z, properties);
  // Written after the base constructor, so that this class's table is the one in place from here
  // on.
  memory::Store32(self, kCyclingVariantObjectVtable);
  CyclingVariantObject& o = Variant(self);
  o.word88 = 0;
  o.variant = 0;
  // Visible and blinking together mean that the first Update hides the object.
  o.visible = 1;
  o.blinking = 1;
  o.cycleCounter = 0;
  o.blinkCounter = 0;
  // Nothing else sets the visibility the blinking ends with: the object stays visible.
  o.settledVisible = 1;
  math::kClearBlock48(c, self + offsetof(CyclingVariantObject, matrix));
  kAnimatedPartHolderConstruct(c, self + offsetof(CyclingVariantObject, holder), self);
  components::kMemberBConstruct(c, self + offsetof(CyclingVariantObject, motion));
  mainloop::kMemberAConstruct(c, VariantRender(self));
  effects::kOwnedObjectListConstruct(c, self + offsetof(CyclingVariantObject, components));
  kMemberGConstruct(c, self + offsetof(CyclingVariantObject, valuePair));
  // The comparison ignores letter case. The name must be a readable guest string even when no
  // definition is wanted.
  if (crt::kStricmp(c, name, kVariantEmptyName) != 0) {
    components::kReadDefinitionProperties(c, self, name);
    kReadDefinitionBehaviour(c, self, name);
    kReadDefinitionValuePair(c, self, name);
  }
  const uint32_t item = core::FindExpectedAnimation(c, "objects", kVariantPack, kVariantAnimation);
  const uint32_t player = WorldMember(c, VariantPart(c, self), kVariantPartPlayer);
  animation::kAnimationPlayerPushBlended(c, player, item, kVariantBlend(), 3);
  // Bit 1 belongs to variant 0, so the render part agrees with the field set above. NextVariant
  // keeps the two in step later.
  WorldSlot<void(uint32_t, uint32_t)>(c, VariantRender(self), kVariantSetBits, 1);
  // Adds bits and keeps those already set: 0x10 becomes 0x20001210, and the high word passes
  // through unchanged.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x20001200, uint32_t(mask >> 32));
  o.cycleCounter = 0;
  o.word88 = 0;
  // Entering the list comes last, when the members, the animation and the mask are ready.
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0x102ACB, CyclingVariantObject::Construct, Thiscall);

// Puts this class's table back first, then destroys members in the reverse of their construction
// order, and the base last.
void CyclingVariantObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kCyclingVariantObjectVtable);
  effects::kOwnedObjectListDestroy(c, self + offsetof(CyclingVariantObject, components));
  mainloop::kMemberADestroy(c, VariantRender(self));
  components::kMemberBDestroy(c, self + offsetof(CyclingVariantObject, motion));
  kAnimatedPartHolderDestroy(c, self + offsetof(CyclingVariantObject, holder));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x102C19, CyclingVariantObject::Destroy, Thiscall);

uint32_t CyclingVariantObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of flags asks for the memory to be freed as well. The returned address is then just a
  // number and must not be followed.
  if ((flags & 1) != 0) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x102BFD, CyclingVariantObject::DeletingDestructor, Thiscall);

uint32_t CyclingVariantObject::GetMemberB(uint32_t self) { return self + offsetof(CyclingVariantObject, motion); }
GUEST_ROUTINE(0x102BEF, CyclingVariantObject::GetMemberB, Thiscall);

uint32_t CyclingVariantObject::GetComponentList(uint32_t self) {
  return self + offsetof(CyclingVariantObject, components);
}
GUEST_ROUTINE(0x102BF6, CyclingVariantObject::GetComponentList, Thiscall);

void CyclingVariantObject::Update(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  // The step record lives in guest stack space that belongs to this frame, so the called part must
  // not keep its address.
  auto step = frame.New<MotionStep>();
  step->object = self;
  step->scale = kVariantOne();
  // Asks the object for its holder through the object's own table, unlike VariantPart, which uses
  // the fixed offset.
  const uint32_t part = WorldMember(c, WorldMember(c, self, kSlotMemberE), kVariantHolderPart);
  WorldSlot<void(uint32_t, uint32_t, float)>(c, part, kVariantPartStep, step.address, kVariantOne());
  CyclingVariantObject& o = Variant(self);
  if (o.cycleCounter == kVariantCycle) {
    NextVariant(c, self);
    o.cycleCounter = 0;
  }
  // Each update flips visibility, and only the hiding half counts as a blink. Hides fall in
  // updates 1, 3, 5, 7, 9 and 11. The sixth is replaced at once by settledVisible, so with the
  // constructor's 1 the object stays visible in update 11.
  if (o.blinking != 0) {
    o.visible = o.visible == 0 ? 1 : 0;
    if (o.visible == 0) ++o.blinkCounter;
    if (o.blinkCounter == kVariantBlinks) {
      o.blinking = 0;
      o.visible = o.settledVisible;
      o.blinkCounter = 0;
    }
  }
  ++o.cycleCounter;
}
GUEST_ROUTINE(0x102C50, CyclingVariantObject::Update, Thiscall);

void CyclingVariantObject::NextVariant(X86Context& c, uint32_t self) {
  CyclingVariantObject& o = Variant(self);
  // Only the value 2 wraps, so variant has to stay within 0 to 2; a larger value would keep
  // growing. The bits sent run 2, 4, 1 and round again.
  o.variant = o.variant == 2 ? 0 : o.variant + 1;
  WorldSlot<void(uint32_t, uint32_t)>(c, VariantRender(self), kVariantSetBits, 1u << (uint32_t(o.variant) & 0xFF));
}
GUEST_ROUTINE(0xFDEBC, CyclingVariantObject::NextVariant, Thiscall);

void CyclingVariantObject::Draw(X86Context& c, uint32_t self) {
  // Leaves before any draw state is touched, and the stored matrix keeps its last value while the
  // object is hidden.
  if (Variant(self).visible == 0) return;
  guest::StackFrame frame(c);
  // Four 16-bit words in guest stack space, valid until the frame ends.
  const uint32_t offsets = frame.Alloc(8);
  memory::Store16(offsets, 0);
  memory::Store16(offsets + 2, 100);
  memory::Store16(offsets + 4, 255);
  memory::Store16(offsets + 6, 220);
  core::kSetDrawColourOffsets(c, offsets);
  core::kSetModelDrawLevel(c, kVariantDrawLevel);
  core::kSetModelDrawFlag(c);
  const uint32_t matrix = self + offsetof(CyclingVariantObject, matrix);
  // Refreshes the matrix inside the object before each draw, and kDrawModel below is given its
  // address.
  components::kGetAttachedWorldMatrix(c, self, matrix);
  const uint32_t part = WorldMember(c, self + offsetof(CyclingVariantObject, holder), kVariantHolderPart);
  const math::Vec3f p = WorldPosition(c, self);
  const uint32_t render = VariantRender(self);
  const uint64_t mask = WorldSlot<uint64_t(uint32_t)>(c, render, kPartSelectedMask);
  const uint32_t player = WorldMember(c, part, kVariantPartPlayer);
  const uint32_t second = WorldMember(c, render, kPartDrawWord);
  const uint32_t model = WorldMember(c, render, kPartModel);
  core::kDrawModel(c, model, second, p.x, p.y, p.z, 0, matrix, player, uint32_t(mask), uint32_t(mask >> 32));
  // These two calls follow the draw, after the offsets, level and flag set above have served it.
  // An early return added in between would skip them.
  core::kLoadDrawSettings(c);
  core::kResetModelDrawState(c);
}
GUEST_ROUTINE(0xFDDF9, CyclingVariantObject::Draw, Thiscall);

}  // namespace world
