// AnimatedObject's routines: the two constructions, teardown, the per-frame step, the single
// animation track, the damage entry and the handle test.

#include "title/world/animated_object.h"

#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/shell/log.h"
#include "title/core/game_object.h"
#include "title/libs/crt_format.h"
#include "title/libs/entries.h"
#include "title/math/matrix.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B3D70> kAnimatedObjectOne;
constexpr guest::ImageConstant<float, 0x1B49F4> kAnimatedObjectFloorRadius;
// Construct gives this address as the object's name and ReceiveDamage compares names with it,
// which is how the two kinds of object are told apart.
constexpr uint32_t kAnimatedObjectEmptyName = 0x1BA3D0;
constexpr uint32_t kAnimatedObjectPackKey = 0x1B4CC8;
constexpr uint32_t kAnimatedObjectPackColumn = 0x1B4CD8;
constexpr uint32_t kAnimatedObjectPackFormat = 0x1B9570;
constexpr uint32_t kAnimatedObjectPackSuffix = 0x1B9578;
constexpr uint32_t kAnimatedObjectFloorList = 0x2AFD54;

// The draw mode both passes give the model routines.
constexpr uint32_t kAnimatedDrawMode = 3;

// Render part and value pair slots the object calls.
constexpr uint32_t kAnimatedPartSetModel = 2;
constexpr uint32_t kAnimatedPartSetSecond = 4;
constexpr uint32_t kAnimatedPartModel = 1;
constexpr uint32_t kAnimatedPartSetFloor = 16;
constexpr uint32_t kAnimatedValueMaximum = 7;
constexpr uint32_t kAnimatedValueCurrent = 9;
constexpr uint32_t kAnimatedValueSet = 10;
constexpr uint32_t kAnimatedListDraw = 6;
constexpr uint32_t kAnimatedListStep = 7;
constexpr uint32_t kAnimatedListHit = 8;

AnimatedObject& Animated(uint32_t self) { return memory::Ref<AnimatedObject>(self); }
// The player lies inside the object and starts at playerPose, so its address is fixed for the
// object's life. Draw hands the same address to the model routines as the pose.
uint32_t AnimatedPlayer(uint32_t self) { return self + offsetof(AnimatedObject, playerPose); }
uint32_t AnimatedRenderPart(uint32_t self) { return self + offsetof(WorldObject, renderPart); }
uint32_t AnimatedValuePair(uint32_t self) { return self + offsetof(WorldObject, hitPoints); }

// Looks the slot up in the object's table on every call and passes the object as the first
// argument, so Sig has to begin with that word.
template <class Sig, class... A>
auto AnimatedSlot(X86Context& c, uint32_t object, uint32_t slot, A... args) {
  return guest::CallAt<Thiscall, Sig>(c, core::VirtualSlot(object, slot), object, args...);
}

// A pack name longer than the field would run over the animation player behind it: it is cut
// to the field, and the cut is reported once.
void StorePackName(uint32_t self, const std::string& name) {
  // The last byte of the field belongs to the terminator, so a name exactly as long as the field
  // is already one character too long.
  if (name.size() >= kAnimatedObjectPackNameSize) {
    static bool reported = false;
    if (!reported) {
      reported = true;
      log::Print(log::kError, "animated object: pack name \"%s\" cut to %u characters", name.c_str(),
                 kAnimatedObjectPackNameSize - 1);
    }
  }
  memory::WriteGuestCString(self + offsetof(AnimatedObject, packName), name, kAnimatedObjectPackNameSize);
}

// Samples the floor under the object's current position and stores it in the render part. Only the
// two constructions do this, so the height is not refreshed here when the object moves.
void AnimatedSetFloor(X86Context& c, uint32_t self) {
  const core::GameObject& g = memory::Ref<core::GameObject>(self);
  const float h = float(core::kFloorHeightAt(c, memory::Load32(kAnimatedObjectFloorList), g.position.x,
                                               g.position.y, g.position.z, kAnimatedObjectFloorRadius()));
  AnimatedSlot<void(uint32_t, float)>(c, AnimatedRenderPart(self), kAnimatedPartSetFloor, h);
}

// The steps both constructions share. The class table is stored after the base construction and
// before any virtual call on the object made here. The handle and player are set up last, and
// Destroy takes them down in the opposite order.
void AnimatedBase(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5) {
  kWorldObjectConstruct(c, self, name, x, y, z, word5);
  memory::Store32(self, kAnimatedObjectVtable);
  math::kObjectHandleInit(c, self + offsetof(AnimatedObject, handle));
  animation::kAnimationPlayerConstruct(c, AnimatedPlayer(self));
}

}  // namespace

// Builds an object from explicit item names and starts its animation at once. It takes no damage
// and skips the second draw pass until those fields are changed, whereas ConstructFromDefinition
// turns both on and starts no animation.
uint32_t AnimatedObject::Construct(X86Context& c, uint32_t self, uint32_t pack, uint32_t modelItem,
                                   uint32_t secondItem, uint32_t animation, float x, float y, float z) {
  AnimatedBase(c, self, kAnimatedObjectEmptyName, x, y, z, 0);
  AnimatedObject& a = Animated(self);
  a.lastResult = 0;
  a.speed = kAnimatedObjectOne();
  a.drawModel = 1;
  a.paused = 0;
  a.takesDamage = 0;
  a.activateByDistance = 1;
  // Draw reads the second-pass flag, which this construction does not choose: it stays off.
  a.drawSecondPass = 0;
  const uint32_t part = AnimatedRenderPart(self);
  AnimatedSlot<void(uint32_t, uint32_t)>(c, part, kAnimatedPartSetModel, core::FindExpectedModel(c, "objects", pack, modelItem));
  AnimatedSlot<void(uint32_t, uint32_t)>(c, part, kAnimatedPartSetSecond, core::FindExpectedPicture(c, "objects", pack, secondItem));
  // The model is asked back from the render part, so this has to come after the part was given
  // one.
  core::kSetExtentsFromModel(c, self, AnimatedSlot<uint32_t(uint32_t)>(c, part, kAnimatedPartModel));
  // Must come before PlayAnimation, which looks the animation up under the stored name rather than
  // under the pack argument. A name that was cut is therefore searched in its cut form.
  StorePackName(self, memory::ReadGuestCString(pack, 4096));
  animation::kAnimationPlayerClear(c, AnimatedPlayer(self));
  PlayAnimation(c, self, animation, 0x5805);
  core::kEnterListState10(c, self);
  AnimatedSetFloor(c, self);
  const uint32_t v = AnimatedValuePair(self);
  // Starts the object at full hit points by reading the maximum of the value pair and setting it
  // as the current value.
  AnimatedSlot<void(uint32_t, float)>(c, v, kAnimatedValueSet,
                                      float(AnimatedSlot<double(uint32_t)>(c, v, kAnimatedValueMaximum)));
  return self;
}
GUEST_ROUTINE(0xFEADD, AnimatedObject::Construct, Thiscall);

// Finds the pack name in a definition looked up by the object's name. It sets no model and plays
// nothing, so a later PlayAnimation call is needed to start a track; the pack name stored here is
// the one it will use.
uint32_t AnimatedObject::ConstructFromDefinition(X86Context& c, uint32_t self, uint32_t name, float x, float y,
                                                 float z, uint32_t word5) {
  AnimatedBase(c, self, name, x, y, z, word5);
  AnimatedObject& a = Animated(self);
  a.lastResult = 0;
  a.speed = kAnimatedObjectOne();
  a.drawModel = 1;
  a.drawSecondPass = 1;
  a.paused = 0;
  a.takesDamage = 1;
  a.activateByDistance = 1;
  const uint32_t text = mainloop::kFindByKeys(c, kAnimatedObjectPackKey, name, kAnimatedObjectPackColumn);
  if (text != 0) {
    guest::StackFrame frame(c);
    // Two consecutive words serve as the argument list of the format: first the text found, then
    // the suffix.
    const uint32_t args = frame.Alloc(8);
    memory::Store32(args, text);
    memory::Store32(args + 4, kAnimatedObjectPackSuffix);
    StorePackName(self, crt::FormatToString(c, kAnimatedObjectPackFormat, args));
  } else {
    // No pack text: the object looks its items up under the empty name.
    StorePackName(self, "");
  }
  core::kEnterListState10(c, self);
  animation::kAnimationPlayerClear(c, AnimatedPlayer(self));
  AnimatedSetFloor(c, self);
  return self;
}
GUEST_ROUTINE(0xFEC14, AnimatedObject::ConstructFromDefinition, Thiscall);

void AnimatedObject::Destroy(X86Context& c, uint32_t self) {
  // Puts this class's table back first, so that virtual calls made during the teardown resolve to
  // this class. The base is destroyed last because the player and the handle lie inside the
  // object.
  memory::Store32(self, kAnimatedObjectVtable);
  animation::kAnimationPlayerReset(c, AnimatedPlayer(self));
  math::kReleaseLinks(c, self + offsetof(AnimatedObject, handle));
  kWorldObjectDestroy(c, self);
}
GUEST_ROUTINE(0xFED07, AnimatedObject::Destroy, Thiscall);

// A paused object skips everything, including the activation check and its components. The
// components are stepped before the animation player, and they are stepped even when no track is
// set.
void AnimatedObject::Update(X86Context& c, uint32_t self) {
  if (Animated(self).paused != 0) return;
  // With activateByDistance off the distance check is not even called and the object is always
  // stepped. With it on, a false result ends the update.
  if (Animated(self).activateByDistance != 0 && !core::kUpdateActivationByDistance(c, self, 600)) return;
  guest::StackFrame frame(c);
  auto record = frame.New<MotionStep>();
  record->object = self;
  record->scale = kAnimatedObjectOne();
  const uint32_t list = AnimatedSlot<uint32_t(uint32_t)>(c, self, kSlotComponents);
  AnimatedSlot<void(uint32_t, uint32_t)>(c, list, kAnimatedListStep, record.address);
  if (Animated(self).item != 0) {
    // Only the return value is kept. Neither motion nor turn is read after the call, so the
    // animation does not move the object from here.
    const uint32_t motion = frame.Alloc(8);
    memory::Store32(motion, 0);
    memory::Store32(motion + 4, 0);
    const uint32_t turn = frame.Alloc(4);
    Animated(self).lastResult =
        animation::kAnimationPlayerUpdate(c, AnimatedPlayer(self), Animated(self).speed, 0, motion, turn);
  }
}
GUEST_ROUTINE(0xFED30, AnimatedObject::Update, Thiscall);

// Replaces whatever was playing with a single track instead of blending into it: the player is
// cleared, then the track's fields are filled in from time 0 with both factors at 1.
void AnimatedObject::PlayAnimation(X86Context& c, uint32_t self, uint32_t animation, uint32_t flags) {
  animation::kAnimationPlayerClear(c, AnimatedPlayer(self));
  AnimatedObject& a = Animated(self);
  // Only the low 16 bits are kept: 0x15805 would be stored as 0x5805.
  a.playFlags = uint16_t(flags);
  a.factor1 = kAnimatedObjectOne();
  a.factor2 = kAnimatedObjectOne();
  const uint32_t item = core::FindExpectedAnimation(c, "objects", self + offsetof(AnimatedObject, packName), animation);
  // A lookup that yields 0 is stored as well; Update tests this field and leaves the player alone
  // in that case.
  Animated(self).item = item;
  Animated(self).time = 0.0f;
  Animated(self).trackCount = 1;
}
GUEST_ROUTINE(0xF8637, AnimatedObject::PlayAnimation, Thiscall);

// Objects with a name of their own go through the living object routine. The rest take the short
// path: the components hear of the hit, then the amount is subtracted from the hit points. An
// object from Construct ignores damage until takesDamage is set.
void AnimatedObject::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  if (Animated(self).takesDamage == 0) return;
  if (crt::kStricmp(c, memory::Ref<core::GameObject>(self).name, kAnimatedObjectEmptyName) != 0) {
    kLivingObjectStep(c, self, record);
    return;
  }
  const uint32_t list = AnimatedSlot<uint32_t(uint32_t)>(c, self, kSlotComponents);
  AnimatedSlot<void(uint32_t, uint32_t)>(c, list, kAnimatedListHit, record);
  const uint32_t v1 = AnimatedSlot<uint32_t(uint32_t)>(c, self, kSlotHitPoints);
  const uint32_t v2 = AnimatedSlot<uint32_t(uint32_t)>(c, self, kSlotHitPoints);
  const double current = AnimatedSlot<double(uint32_t)>(c, v1, kAnimatedValueCurrent);
  // The amount is the float at offset 8 of the record: 50 hit points and a hit of 12.5 leave 37.5.
  // Nothing is clamped here, so a larger hit passes a negative value to the setter.
  AnimatedSlot<void(uint32_t, float)>(c, v2, kAnimatedValueSet,
                                      float(fpu::Round(c, current - double(memory::LoadF32(record + 8)))));
}
GUEST_ROUTINE(0xF87CA, AnimatedObject::ReceiveDamage, Thiscall);

// Components are drawn even when drawModel is off. The model follows, and the second pass runs
// only after the first, reusing its matrix and pose.
void AnimatedObject::Draw(X86Context& c, uint32_t self) {
  AnimatedSlot<void(uint32_t)>(c, AnimatedSlot<uint32_t(uint32_t)>(c, self, kSlotComponents), kAnimatedListDraw);
  if (Animated(self).drawModel == 0) return;
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(sizeof(math::Matrix43));
  memory::FillGuest(m, 0, sizeof(math::Matrix43));
  components::kGetAttachedWorldMatrix(c, self, m);
  const math::Vec3f p = memory::Ref<math::Vec3f>(AnimatedSlot<uint32_t(uint32_t)>(c, self, kSlotPosition));
  const uint32_t player = self + offsetof(AnimatedObject, playerPose);
  // Asks the object for its render part through the virtual slot each time instead of using the
  // embedded address as the constructors do.
  auto part = [&]() { return AnimatedSlot<uint32_t(uint32_t)>(c, self, kSlotRenderPart); };
  uint64_t mask = AnimatedSlot<uint64_t(uint32_t)>(c, part(), kPartSelectedMask);
  const uint32_t second = AnimatedSlot<uint32_t(uint32_t)>(c, part(), kPartDrawWord);
  const uint32_t model = AnimatedSlot<uint32_t(uint32_t)>(c, part(), kPartModel);
  core::kDrawModel(c, model, second, p.x, p.y, p.z, kAnimatedDrawMode, m, player, uint32_t(mask), uint32_t(mask >> 32));
  if (Animated(self).drawSecondPass == 0) return;
  // Read again rather than reused, so the second pass takes the mask as it stands after the first.
  mask = AnimatedSlot<uint64_t(uint32_t)>(c, part(), kPartSelectedMask);
  const double scale = AnimatedSlot<double(uint32_t)>(c, self, kSlotScale);
  // The size is the scale times the radius, rounded before it is narrowed to float: a scale of 2
  // and a radius of 1.5 give 3.
  const float size = float(fpu::Round(c, scale * AnimatedSlot<double(uint32_t)>(c, self, kSlotRadius)));
  const float floor = float(AnimatedSlot<double(uint32_t)>(c, part(), kPartFloorHeight));
  core::kPrepareModel(c, AnimatedSlot<uint32_t(uint32_t)>(c, part(), kPartModel), floor, size, kAnimatedDrawMode, m,
                        uint32_t(mask), uint32_t(mask >> 32), player, 0);
}
GUEST_ROUTINE(0xF869B, AnimatedObject::Draw, Thiscall);

// Compares addresses only, so if the handle yields 0, asking about object 0 returns 1.
uint32_t AnimatedObject::IsHandleTarget(X86Context& c, uint32_t self, uint32_t object) {
  return core::kObjectHandleGet(c, self + offsetof(AnimatedObject, handle)) == object ? 1 : 0;
}
GUEST_ROUTINE(0xF82DA, AnimatedObject::IsHandleTarget, Thiscall);

}  // namespace world
