// The animated sound object: the animation started at construction, the sound looked up until
// found and kept, and the member step of each update.

#include "title/world/animated_sound_object.h"

#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Bound by address and signature here, so that Touch can forward to the base routine with its
// float argument passed as a float.
constexpr Entry<kWorldObjectTouchAt, Thiscall, void(uint32_t self, float value, uint32_t object)>
    kSoundObjWorldObjectTouch;

constexpr guest::ImageConstant<float, 0x1B4A24> kSoundObjBlend;
constexpr guest::ImageConstant<float, 0x1B3D70> kSoundObjUnit;

constexpr uint32_t kSoundObjPack = 0x1C63D8, kSoundObjAnimation = 0x1C63E8, kSoundObjSound = 0x1C75FC;
constexpr uint32_t kSoundObjPlayFlags = 0x803;
// Table slots, not offsets: slot 7 of the holder gives its part, and on that part slot 10 gives
// the player and slot 1 takes the step.
constexpr uint32_t kSoundObjHolderPart = 7, kSoundObjPartPlayer = 10, kSoundObjPartStep = 1;
constexpr uint32_t kSoundObjComponentsFactor = 13;

AnimatedSoundObject& SoundObj(uint32_t self) { return memory::Ref<AnimatedSoundObject>(self); }

}  // namespace

// The base is built first and the holder after it, with this object as its owner. The animation
// starts last, because its player is reached through the finished holder. The sound is left to
// Update.
uint32_t AnimatedSoundObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                        uint32_t properties) {
  kWorldObjectConstruct(c, self, name, x, y, z, properties);
  // -1 marks that no sound was started. Destroy relies on it, so an object that dies before its
  // sound is found stops nothing.
  SoundObj(self).sound = -1;
  memory::Store32(self, kAnimatedSoundVtable);
  kAnimatedPartHolderConstruct(c, self + offsetof(AnimatedSoundObject, holder), self);
  SoundObj(self).soundItem = 0;
  core::kEnterListState10(c, self);
  const uint32_t item = core::FindExpectedAnimation(c, "objects", kSoundObjPack, kSoundObjAnimation);
  const uint32_t part = WorldMember(c, self + offsetof(AnimatedSoundObject, holder), kSoundObjHolderPart);
  const uint32_t player = WorldMember(c, part, kSoundObjPartPlayer);
  animation::kAnimationPlayerPushBlended(c, player, item, kSoundObjBlend(), kSoundObjPlayFlags);
  return self;
}
GUEST_ROUTINE(0xFB313, AnimatedSoundObject::Construct, Thiscall);

// Undoes the construction in reverse: the sound is stopped while the object is still whole, then
// the holder goes, then the base.
void AnimatedSoundObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kAnimatedSoundVtable);
  if (SoundObj(self).sound != -1) script::kStopSound(c, SoundObj(self).sound);
  kAnimatedPartHolderDestroy(c, self + offsetof(AnimatedSoundObject, holder));
  kWorldObjectDestroy(c, self);
}
GUEST_ROUTINE(0xFB39E, AnimatedSoundObject::Destroy, Thiscall);

uint32_t AnimatedSoundObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 asks for the memory to be freed as well: flags 1 or 3 free it, 0 or 2 just destroy. The
  // address is returned in both cases and must not be used after a free.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x10108F, AnimatedSoundObject::DeletingDestructor, Thiscall);

void AnimatedSoundObject::Draw(X86Context& c, uint32_t self) { kWorldObjectDraw(c, self); }
GUEST_ROUTINE(0xFB3CC, AnimatedSoundObject::Draw, Thiscall);

void AnimatedSoundObject::Touch(X86Context& c, uint32_t self, float value, uint32_t object) {
  kSoundObjWorldObjectTouch(c, self, value, object);
}
GUEST_ROUTINE(0xFB3D1, AnimatedSoundObject::Touch, Thiscall);

void AnimatedSoundObject::Update(X86Context& c, uint32_t self) {
  // A sound item of 0 means not found yet, so the lookup repeats on every update until it
  // succeeds. After that the item stays set, and the sound is started once.
  if (SoundObj(self).soundItem == 0) {
    SoundObj(self).soundItem = core::FindExpectedSample(c, "objects", kSoundObjPack, kSoundObjSound);
    if (SoundObj(self).soundItem != 0) {
      // Read before the base update runs, so the sound starts at the position the object had on
      // entering this update.
      const math::Vec3f p = WorldPosition(c, self);
      SoundObj(self).sound = audio::kPlaySoundAtAt6C759(c, SoundObj(self).soundItem, p.x, p.y, p.z, 1.0f);
      script::kHoldSound(c, SoundObj(self).sound);
    }
  }
  kWorldObjectUpdate(c, self);
  guest::StackFrame frame(c);
  // The step lives in guest stack memory because the routines below take its guest address; it is
  // valid until frame goes out of scope.
  auto step = frame.New<MotionStep>();
  MotionStep& s = memory::Ref<MotionStep>(step.address);
  s.object = self;
  s.scale = kSoundObjUnit();
  // The components' factor comes back as a double and is narrowed to float for the part's step.
  const double t =
      WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotComponents), kSoundObjComponentsFactor);
  const uint32_t part = WorldMember(c, WorldMember(c, self, kSlotMemberE), kSoundObjHolderPart);
  WorldSlot<void(uint32_t, uint32_t, float)>(c, part, kSoundObjPartStep, step.address, float(t));
  // Receives the same step record after the part has had it, so anything the part writes into the
  // record is seen here.
  mainloop::kUpdateObjectFrame(c, self, step.address);
}
GUEST_ROUTINE(0x1010AB, AnimatedSoundObject::Update, Thiscall);

}  // namespace world
