// Pack model objects: construction from names, items or a fixed frame, the spawn flags, the
// life timer, and the per-step update, drawing and compact state record.

#include "title/components/pack_model.h"

#include <cstdint>
#include <string>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/components/entries.h"
#include "title/components/pack_model_services.h"
#include "title/components/slot_calls.h"
#include "title/core/object_system.h"
#include "title/core/progress.h"
#include "title/script/hero_distance_command.h"
#include "title/math/bits.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/core/missing_items.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

// Stride of a player slot and the offset of the hero's address within it, used when comparing
// heights with the hero.
constexpr uint32_t kPackPlayerSlotBytes = 184;
constexpr uint32_t kPackPlayerSlotHero = 0x6C;

PackModelObject& PackAt(uint32_t self) { return memory::Ref<PackModelObject>(self); }
uint32_t PackPartOf(uint32_t self) { return self + offsetof(PackModelObject, renderPart); }

}  // namespace

// ---- virtual slots of the members and of the object -------------------------------------

namespace pack_slots {

// These wrappers name the virtual slots of the render part, the motion member and the object
// itself. The calls go through the guest vtable, so an overridden slot is honoured.
uint32_t Model(X86Context& c, uint32_t part) { return CallObjectSlot<uint32_t(uint32_t)>(c, part, 1); }
void SetItem(X86Context& c, uint32_t part, uint32_t item) { CallObjectSlot<void(uint32_t, uint32_t)>(c, part, 2, item); }
uint32_t SecondItem(X86Context& c, uint32_t part) { return CallObjectSlot<uint32_t(uint32_t)>(c, part, 3); }
void SetSecondItem(X86Context& c, uint32_t part, uint32_t item) {
  CallObjectSlot<void(uint32_t, uint32_t)>(c, part, 4, item);
}
uint64_t Mask(X86Context& c, uint32_t part) { return CallObjectSlot<uint64_t(uint32_t)>(c, part, 5); }
void SetMask(X86Context& c, uint32_t part, uint32_t low, uint32_t high) {
  CallObjectSlot<void(uint32_t, uint32_t, uint32_t)>(c, part, 6, low, high);
}
uint32_t Colour(X86Context& c, uint32_t part) { return CallObjectSlot<uint32_t(uint32_t)>(c, part, 9); }

// The callee wants a guest address, so the vector is placed in a guest stack frame that lasts for
// the call.
void SetVelocity(X86Context& c, uint32_t motion, uint32_t owner, const Vec3f& v) {
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(sizeof(Vec3f));
  memory::Ref<Vec3f>(at) = v;
  CallObjectSlot<void(uint32_t, uint32_t, uint32_t)>(c, motion, 4, owner, at);
}
// The callee gets a buffer and answers with an address. The result is read through that address
// while the frame is still held, because it may lie in the frame.
Vec3f Velocity(X86Context& c, uint32_t motion) {
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(sizeof(Vec3f));
  return memory::Ref<Vec3f>(CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, motion, 5, at));
}
double MotionSign(X86Context& c, uint32_t motion) { return CallObjectSlot<double(uint32_t)>(c, motion, 9); }

void MoveTo(X86Context& c, uint32_t object, const Vec3f& p) {
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(sizeof(Vec3f));
  memory::Ref<Vec3f>(at) = p;
  CallObjectSlot<void(uint32_t, uint32_t)>(c, object, core::kSlotMoveTo, at);
}
Vec3f Position(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, object, core::kSlotPosition));
}
void SetSize(X86Context& c, uint32_t object, float v) { CallObjectSlot<void(uint32_t, float)>(c, object, 4, v); }
double Size(X86Context& c, uint32_t object) { return CallObjectSlot<double(uint32_t)>(c, object, core::kSlotRadius); }
uint32_t Motion(X86Context& c, uint32_t object) { return CallObjectSlot<uint32_t(uint32_t)>(c, object, kSlotMotion); }
uint32_t RenderPart(X86Context& c, uint32_t object) {
  return CallObjectSlot<uint32_t(uint32_t)>(c, object, core::kSlotRender);
}

// Reads the mask and writes it back with more bits, so it can set state bits but not clear them.
// The high half must be passed along too, or its bits would be lost.
void OrState(X86Context& c, uint32_t object, uint32_t low, uint32_t high = 0) {
  const uint64_t mask = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, uint32_t(mask) | low, uint32_t(mask >> 32) | high);
}

}  // namespace pack_slots

namespace {

// Copies a name into a member, never past the member's width.
void PackCopyName(uint32_t member, uint32_t width, uint32_t text) {
  using namespace pack_slots;
  memory::WriteGuestCString(member, memory::ReadGuestCString(text, width), width);
}

// Storing one zero byte makes each name an empty string; the rest of the member keeps its bytes.
void PackClearNames(uint32_t self) {
  using namespace pack_slots;
  memory::Store8(self + offsetof(PackModelObject, packName), 0);
  memory::Store8(self + offsetof(PackModelObject, modelItemName), 0);
  memory::Store8(self + offsetof(PackModelObject, secondItemName), 0);
}

void PackCopyNames(uint32_t self, uint32_t pack, uint32_t item, uint32_t second) {
  using namespace pack_slots;
  // The widths include the terminating zero and must agree with kWidths in ReadState, or a name
  // written by one form could be refused on reading.
  PackCopyName(self + offsetof(PackModelObject, packName), 16, pack);
  PackCopyName(self + offsetof(PackModelObject, modelItemName), 64, item);
  PackCopyName(self + offsetof(PackModelObject, secondItemName), 64, second);
}

// The shared start of every form: the base, the members and their first values.
void PackBuildBase(X86Context& c, uint32_t self, float x, float y, float z, uint32_t modelFlags) {
  using namespace pack_slots;
  core::kGameObjectConstruct(c, self, 0, x, y, z, 0);
  PackModelObject& o = PackAt(self);
  // Stored after the base constructor has run, so that a table address set there does not remain
  // in place.
  o.base.vtable = kPackModelObjectVtable;
  o.boundsCentre = {0.0f, 0.0f, 0.0f};
  o.planarVelocity[0] = o.planarVelocity[1] = 0.0f;
  // The frame starts as all zeros: the fixed forms copy theirs over it, and Draw builds it for
  // objects that are not static.
  o.frame = {};
  o.modelFlags = modelFlags;
  mainloop::kMemberAConstruct(c, PackPartOf(self));
  kMemberBConstruct(c, self + offsetof(PackModelObject, motion));
  // The timer stands still until Draw sets timerRunning, so an object nobody has drawn yet does
  // not age.
  o.lifeTimer = 0;
  o.fadeSteps = 240;
  o.timerRunning = 0;
  o.stepLength = 1.0f;
}

// The mask has to be in the part before PackFinishSpawned asks for it to compute the bounds.
void PackSetItems(X86Context& c, uint32_t self, uint32_t item, uint32_t second, uint32_t low, uint32_t high) {
  using namespace pack_slots;
  const uint32_t part = PackPartOf(self);
  SetItem(c, part, item);
  SetSecondItem(c, part, second);
  SetMask(c, part, low, high);
}

// Steps 6 to 10 of the named and item forms: heading, bounds, position, flags and timer.
void PackFinishSpawned(X86Context& c, uint32_t self, float x, float y, float z, uint32_t model, uint32_t flags) {
  using namespace pack_slots;
  PackModelObject& o = PackAt(self);
  // The heading is the low 16 bits of a random number, so each spawned object faces its own way.
  o.base.rectAngle = uint16_t(core::kNextRandom(c, self));
  // Cleared before the spawn flags are applied, because those write a spin or drift only for some
  // bits.
  o.spinSpeed = 0;
  o.planarVelocity[0] = o.planarVelocity[1] = 0.0f;
  const uint64_t mask = Mask(c, PackPartOf(self));
  guest::StackFrame frame(c);
  // Six 32-bit integers: the low corner in the first 12 bytes and the high corner in the next 12.
  const uint32_t b = frame.Alloc(24);
  core::kComputeModelBounds(c, model, uint32_t(mask), uint32_t(mask >> 32), b, b + 4, b + 8, b + 12, b + 16, b + 20);
  int32_t lo[3], hi[3];
  for (uint32_t k = 0; k < 3; ++k) {
    lo[k] = int32_t(memory::Load32(b + 4 * k));
    hi[k] = int32_t(memory::Load32(b + 12 + 4 * k));
  }
  // Arithmetic shifts: odd sums round toward minus infinity.
  o.boundsCentre = {float((lo[0] + hi[0]) >> 1), float((lo[1] + hi[1]) >> 1), float((lo[2] + hi[2]) >> 1)};
  // Distance from the model's lowest point up to its centre. With z from -4 to 10 the centre is 3
  // and the height 7; Update adds it to the floor height so that the model rests on its underside.
  o.centreHeight = float(fpu::Round(c, double(o.boundsCentre.z) - lo[2]));
  // Bit 0x4 shifts the object from the given point by the bounds centre. It uses the x, y and z of
  // the caller, not the position now stored.
  if (flags & 0x4) {
    const uint32_t p = frame.Alloc(sizeof(Vec3f));
    memory::Ref<Vec3f>(p) = {float(fpu::Round(c, double(x) + o.boundsCentre.x)),
                             float(fpu::Round(c, double(y) + o.boundsCentre.y)),
                             float(fpu::Round(c, double(z) + o.boundsCentre.z))};
    core::kSetPosition(c, self, p);
  }
  // The flags go first: they set the size and may change the motion, and the timer is chosen by
  // reading both.
  PackModelObject::ApplySpawnFlags(c, self, flags);
  PackModelObject::StartLifeTimer(c, self);
}

}  // namespace

// ---- construction ------------------------------------------------------------------------

uint32_t PackModelObject::Construct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t packName,
                                    uint32_t itemName, uint32_t secondName, uint32_t maskLow, uint32_t maskHigh,
                                    uint32_t spawnFlags) {
  using namespace pack_slots;
  PackBuildBase(c, self, x, y, z, 0);
  PackCopyNames(self, packName, itemName, secondName);
  // The names are looked up here and also kept in the object, because WriteState records names and
  // not items.
  const uint32_t item = core::FindExpectedModel(c, "components", packName, itemName);
  const uint32_t second = core::FindExpectedPicture(c, "components", packName, secondName);
  PackSetItems(c, self, item, second, maskLow, maskHigh);
  PackFinishSpawned(c, self, x, y, z, item, spawnFlags);
  return self;
}
GUEST_ROUTINE(kPackModelObjectAt, PackModelObject::Construct, Thiscall);

uint32_t PackModelObject::ConstructFromItems(X86Context& c, uint32_t self, float x, float y, float z, uint32_t item,
                                             uint32_t secondItem, uint32_t maskLow, uint32_t maskHigh,
                                             uint32_t spawnFlags) {
  using namespace pack_slots;
  // This form has no names to keep. The bounds are taken from the model the render part reports
  // once the item has been set.
  PackBuildBase(c, self, x, y, z, 0);
  PackClearNames(self);
  PackSetItems(c, self, item, secondItem, maskLow, maskHigh);
  PackFinishSpawned(c, self, x, y, z, Model(c, PackPartOf(self)), spawnFlags);
  return self;
}
GUEST_ROUTINE(kPackModelObjectFromItemsAt, PackModelObject::ConstructFromItems, Thiscall);

uint32_t PackModelObject::ConstructFixed(X86Context& c, uint32_t self, float x, float y, float z, uint32_t item,
                                         uint32_t secondItem, uint32_t maskLow, uint32_t maskHigh,
                                         uint32_t modelFlags, uint32_t frame) {
  using namespace pack_slots;
  // A fixed object takes its frame from the caller and gets no random heading, bounds or drift. No
  // life timer is started either: it stays 0, so a timed one enters its fade range as soon as it
  // has been drawn and updated.
  PackBuildBase(c, self, x, y, z, modelFlags);
  PackClearNames(self);
  OrState(c, self, 0x5808200);
  SetSize(c, self, kPackSlot4Value());
  PackAt(self).modelFlags |= kPackStatic;
  // The matrix is copied, so the caller's need not outlive the call. Draw leaves the frame of a
  // static object alone, and this copy is what gets drawn.
  PackAt(self).frame = memory::Ref<math::Matrix43>(frame);
  PackSetItems(c, self, item, secondItem, maskLow, maskHigh);
  // In this form only timed objects enter the list state, as one without a timer has nothing to
  // count down.
  if (PackAt(self).modelFlags & kPackTimed) {
    core::kEnterListState10(c, self);
    OrState(c, self, kPackMortalState);
  }
  if (PackAt(self).modelFlags & kPackFlag2) OrState(c, self, kPackDisposableState);
  return self;
}
GUEST_ROUTINE(0xF4965, PackModelObject::ConstructFixed, Thiscall);

uint32_t PackModelObject::ConstructFixedByName(X86Context& c, uint32_t self, float x, float y, float z,
                                               uint32_t packName, uint32_t itemName, uint32_t secondName,
                                               uint32_t maskLow, uint32_t maskHigh, uint32_t modelFlags,
                                               uint32_t frame) {
  using namespace pack_slots;
  // Differs from ConstructFixed in three ways: it keeps and looks up names, its state mask lacks
  // bit 0x4000000, and it starts the life timer.
  PackBuildBase(c, self, x, y, z, modelFlags);
  PackCopyNames(self, packName, itemName, secondName);
  OrState(c, self, 0x1808200);
  SetSize(c, self, kPackSlot4Value());
  PackAt(self).modelFlags |= kPackStatic;
  PackAt(self).frame = memory::Ref<math::Matrix43>(frame);
  const uint32_t item = core::FindExpectedModel(c, "components", packName, itemName);
  const uint32_t second = core::FindExpectedPicture(c, "components", packName, secondName);
  PackSetItems(c, self, item, second, maskLow, maskHigh);
  if (PackAt(self).modelFlags & kPackTimed) {
    core::kEnterListState10(c, self);
    OrState(c, self, kPackMortalState);
  }
  if (PackAt(self).modelFlags & kPackFlag2) OrState(c, self, kPackDisposableState);
  // Comes after SetSize because the timer's length depends on the object's size.
  StartLifeTimer(c, self);
  return self;
}
GUEST_ROUTINE(kPackModelObjectFixedByNameAt, PackModelObject::ConstructFixedByName, Thiscall);

void PackModelObject::Destroy(X86Context& c, uint32_t self) {
  using namespace pack_slots;
  // The members are destroyed in the reverse of the order PackBuildBase makes them, with the base
  // last.
  kMemberBDestroy(c, self + offsetof(PackModelObject, motion));
  mainloop::kMemberADestroy(c, PackPartOf(self));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(kPackModelDestroyAt, PackModelObject::Destroy, Thiscall);

uint32_t PackModelObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  using namespace pack_slots;
  Destroy(c, self);
  // Bit 0 asks for the memory to be freed as well. The returned address is then just a value and
  // must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_VIRTUAL(kPackModelObjectVtable, core::kSlotDelete, PackModelObject::DeletingDestructor, Thiscall);

// The unused parameters here and in ReturnsZero set how many argument bytes the callee pops, so
// they must not be dropped.
uint32_t PackModelObject::ReturnsOne(uint32_t, uint32_t, uint32_t) { return 1; }
GUEST_ROUTINE(kPackModelReturnsOneAt, PackModelObject::ReturnsOne, Thiscall);
uint32_t PackModelObject::ReturnsZero(uint32_t, uint32_t) { return 0; }
GUEST_ROUTINE(kPackModelReturnsZeroAt, PackModelObject::ReturnsZero, Thiscall);

// ---- spawn flags and the life timer ------------------------------------------------------

void PackModelObject::ApplySpawnFlags(X86Context& c, uint32_t self, uint32_t flags) {
  using namespace pack_slots;
  PackModelObject& o = PackAt(self);
  // The motion member is fetched once and then used for all the velocity changes below.
  const uint32_t motion = Motion(c, self);
  // A fresh random fraction at each use, centred and scaled.
  auto drift = [&](float scale) {
    return float(fpu::Round(c, double(scale) * fpu::Round(c, core::kNextRandomFloat(c, self) - kRandomCentre())));
  };
  OrState(c, self, 0x1808200);
  SetSize(c, self, kPackSlot4Value());
  // Bits 0x8000, 0x20000 and 0x40000 each mark the object as mortal, but with different model
  // flags. Those flags later decide whether Update makes a blast, retires the object after a fade,
  // or just lets it rest.
  if (flags & 0x8000) {
    o.modelFlags |= kPackTimed;
    OrState(c, self, kPackMortalState);
  }
  if (flags & 0x20000) {
    o.modelFlags |= 0xA0;
    OrState(c, self, kPackMortalState);
  }
  if (flags & 0x40000) {
    o.modelFlags |= 0x120;
    OrState(c, self, kPackMortalState);
  }
  if (flags & 0x100000) o.modelFlags |= kPackHarmful;
  // Written as a negated less-than, so a zero sign takes this branch too. The object then gets the
  // same flags as with bit 0x20000.
  if (!(MotionSign(c, motion) < 0.0)) {
    o.modelFlags |= 0xA0;
    OrState(c, self, kPackMortalState);
  }
  if (flags & 0x100) o.modelFlags |= kPackFlag2;
  // Bits 0x1, 0x8 and 0x10 each assign the drift, so the last one set wins. The earlier ones still
  // draw their two random numbers, which matters for anything that follows in the same random
  // sequence.
  if (flags & 0x1) {
    o.planarVelocity[0] = drift(kDriftA());
    o.planarVelocity[1] = drift(kDriftA());
  }
  if (flags & 0x8) {
    o.planarVelocity[0] = drift(kDriftB());
    o.planarVelocity[1] = drift(kDriftB());
  }
  if (flags & 0x10) {
    o.planarVelocity[0] = drift(kDriftC());
    o.planarVelocity[1] = drift(kDriftC());
    // Bit 0x10 also replaces the vertical speed, whatever the motion's sign. The two blocks below
    // do so only for a negative sign, and they ask for it again each time because a velocity set
    // in between may have changed it.
    const double r = core::kNextRandomFloat(c, self);
    SetVelocity(c, motion, self, {0.0f, 0.0f, float(fpu::Round(c, double(kRiseC()) * r))});
  }
  if ((flags & 0x20) && MotionSign(c, motion) < 0.0) {
    const double r = core::kNextRandomFloat(c, self);
    SetVelocity(c, motion, self,
                {0.0f, 0.0f, float(fpu::Round(c, kRiseD() + fpu::Round(c, double(kRiseDSpread()) * r)))});
  }
  if ((flags & 0x40) && MotionSign(c, motion) < 0.0) {
    const double r = core::kNextRandomFloat(c, self);
    SetVelocity(c, motion, self,
                {0.0f, 0.0f, float(fpu::Round(c, kRiseE() + fpu::Round(c, double(kRiseESpread()) * r)))});
  }
  // Update adds the spin to the heading and lowers it by 10 each time, so 2000 runs out after 200
  // updates.
  if (flags & 0x2) o.spinSpeed = 2000;
  core::kEnterListState10(c, self);
  // If both sound bits are set, 0x1000 wins.
  if (flags & 0x1000)
    o.modelFlags |= kPackImpactSoundA;
  else if (flags & 0x2000)
    o.modelFlags |= kPackImpactSoundB;
  if (flags & 0x4000) o.modelFlags |= kPackFlag10;
  if (flags & 0x80) {
    // Every object has entered the list state a few lines above. A static one without a timer has
    // nothing left to update and leaves it again; a timed one must stay so that its countdown goes
    // on. Update applies the same rule when an object comes to rest.
    const bool wasTimed = (o.modelFlags & kPackTimed) != 0;
    o.modelFlags |= kPackStatic;
    if (!wasTimed) core::kLeaveListState(c, self);
  }
  // While bit 0 of the game state is set, new objects start slower: the rise is capped first, then
  // all three components are scaled. The velocity is read again in between so that the scaling
  // works on the capped value.
  if (GameStateFlags & 1) {
    Vec3f v = Velocity(c, motion);
    if (v.z > kModeRiseMax()) SetVelocity(c, motion, self, {0.0f, 0.0f, kModeRiseMax()});
    v = Velocity(c, motion);
    const double k = kModeVelocityScale();
    SetVelocity(c, motion, self,
                {float(fpu::Round(c, v.x * k)), float(fpu::Round(c, v.y * k)), float(fpu::Round(c, v.z * k))});
    // The constant that centres the random drift serves here as the damping factor.
    o.planarVelocity[0] = float(fpu::Round(c, double(o.planarVelocity[0]) * kRandomCentre()));
    o.planarVelocity[1] = float(fpu::Round(c, double(o.planarVelocity[1]) * kRandomCentre()));
  }
}
GUEST_ROUTINE(kPackModelApplySpawnFlagsAt, PackModelObject::ApplySpawnFlags, Thiscall);

void PackModelObject::StartLifeTimer(X86Context& c, uint32_t self) {
  using namespace pack_slots;
  PackModelObject& o = PackAt(self);
  // Objects with a motion sign that is not negative get a short fade of 60 steps instead of the
  // 240 set at construction, and a timer based on 60.
  if (!(MotionSign(c, Motion(c, self)) < 0.0)) {
    const int32_t n = fpu::Truncate(fpu::Round(c, core::kNextRandomFloat(c, self) * kNegTicksPerSecond()));
    o.fadeSteps = 60;
    o.lifeTimer = int16_t(60 - n);
    return;
  }
  // Advances a shared linear congruential generator in 32-bit arithmetic and stores it back for
  // the next object. The draw below uses the upper half, as the low bits of such a generator
  // repeat quickly.
  const uint32_t state = core::ObjectSeedState * 1664525u + 1013904223u;
  core::ObjectSeedState = state;
  const int32_t v = fpu::Truncate(Size(c, self));
  // Size groups: below 12 gives 1, 12 to 17 gives 2, and 18 or more gives 3. The draw adds 0 to 4
  // and the sum is multiplied by 60, so the timer lies between 60 and 420. A size of 13 with a
  // draw of 4 gives (2 + 4) * 60 = 360.
  const int32_t g = v >= 24 ? 3 : v < 6 ? 1 : v / 6;
  o.lifeTimer = int16_t((g + int32_t((state >> 16) % 5)) * 60);
}
GUEST_ROUTINE(kPackModelStartLifeTimerAt, PackModelObject::StartLifeTimer, Thiscall);

void PackModelObject::Activate(X86Context& c, uint32_t self, int16_t timer) {
  using namespace pack_slots;
  // Sets the time left before the fade and makes the object timed, so that Update will retire it.
  // The fade length stays as it was.
  PackAt(self).lifeTimer = timer;
  PackAt(self).modelFlags |= kPackTimed;
  OrState(c, self, kPackMortalState);
}
GUEST_ROUTINE(0xF3DF7, PackModelObject::Activate, Thiscall);

void PackModelObject::ActivateWithByte(X86Context& c, uint32_t self, uint8_t fade) {
  using namespace pack_slots;
  // Changes the length of the fade and leaves the timer alone. With 0 there is no visible fade:
  // Update retires the object once the timer falls to -1.
  PackAt(self).fadeSteps = fade;
  PackAt(self).modelFlags |= kPackTimed;
  OrState(c, self, kPackMortalState);
}
GUEST_ROUTINE(0xF3E24, PackModelObject::ActivateWithByte, Thiscall);

// ---- update ------------------------------------------------------------------------------

bool PackModelObject::RetireFarBelowHero(X86Context& c, uint32_t self) {
  using namespace pack_slots;
  // Returns true if the object was retired. With no players, no active slot or no hero in the slot
  // there is nothing to compare with, and the object stays.
  const float z = Position(c, self).z;
  if (state::PlayerCount <= 0) return false;
  const int32_t slot = int32_t(memory::Load32(script::kActivePlayerList));
  if (slot < 0) return false;
  const uint32_t hero = memory::Load32(state::kPlayerSlots + uint32_t(slot) * kPackPlayerSlotBytes + kPackPlayerSlotHero);
  if (!hero) return false;
  // The test is strict: a hero exactly at the limit above the object does not retire it.
  if (memory::Ref<core::GameObject>(hero).position.z > fpu::Round(c, double(z) + kBelowHeroLimit())) {
    core::kGameObjectRetire(c, self);
    return true;
  }
  return false;
}

bool PackModelObject::SetFadeLevel(X86Context& c, uint32_t self) {
  using namespace pack_slots;
  const PackModelObject& o = PackAt(self);
  // Fading applies to timed objects whose timer has gone below zero, and the mask 0x120 excludes
  // those that carry the second bit as well. A false result tells Draw that it has no draw state
  // to undo.
  if ((o.modelFlags & 0x120) != kPackTimed || o.lifeTimer >= 0) return false;
  // The level grows with the time past zero: with 240 steps, a timer of -120 gives half of the
  // full scale.
  const double q = fpu::Round(c, fpu::Round(c, double(o.lifeTimer < 0 ? -o.lifeTimer : o.lifeTimer) / o.fadeSteps) *
                              kFadeLevelScale());
  // Out of range (no fade length) counts as the lowest integer, which the draw level clamps to 0.
  int32_t level = (q > -2147483649.0 && q < 2147483648.0) ? fpu::Truncate(q) : INT32_MIN;
  if (level > 128) level = 128;
  core::kSetModelDrawLevel(c, level);
  return true;
}

void PackModelObject::Update(X86Context& c, uint32_t self) {
  using namespace pack_slots;
  PackModelObject& o = PackAt(self);
  const uint32_t level = memory::Load32(core::kCurrentLevel);
  // Static objects skip movement, falling and spin, and go straight to the timer.
  if (!(o.modelFlags & kPackStatic)) {
    const float dx = float(fpu::Round(c, double(o.planarVelocity[0]) * kPackTickToTime()));
    const float dy = float(fpu::Round(c, double(o.planarVelocity[1]) * kPackTickToTime()));
    // The squared length of this update's step is compared with a small limit, so a nearly resting
    // object is spared the sweep.
    if (fpu::Round(c, fpu::Round(c, double(dx) * dx) + fpu::Round(c, double(dy) * dy)) > kMinPlanarSpeed()) {
      guest::StackFrame frame(c);
      const uint32_t normal = frame.Alloc(16);
      const Vec3f p = Position(c, self);
      // The sweep answers with the fraction of the step that is free and, on a hit, fills in the
      // wall's normal. A result of 1.0 or more means nothing was in the way.
      const double f = core::kSweepSphereFloorPatches(c, level, p.x, p.y, p.z, dx, dy, 0.0f, o.base.word8, 1,
                                                   normal, 0);
      const double s = fpu::Round(c, double(o.stepLength) * f);
      MoveTo(c, self, {float(fpu::Round(c, p.x + fpu::Round(c, s * dx))), float(fpu::Round(c, p.y + fpu::Round(c, s * dy))),
                       float(fpu::Round(c, p.z + fpu::Round(c, s * kSweepZ())))});
      if (f < 1.0) {
        const Vec3f n = memory::Ref<Vec3f>(normal);
        // k grows as the velocity points more directly into the wall. When the object is already
        // moving away, k is too small for the test below and the drift is left as it is, so the
        // wall does not pull it back.
        const double k = fpu::Round(c, 
            kMinPlanarSpeed() - fpu::Round(c, fpu::Round(c, double(o.planarVelocity[0]) * n.x) +
                                           fpu::Round(c, double(o.planarVelocity[1]) * n.y)));
        if (k > kSweepZ()) {
          o.planarVelocity[0] = float(fpu::Round(c, o.planarVelocity[0] + fpu::Round(c, fpu::Round(c, n.x * k) * kWallResponse())));
          o.planarVelocity[1] = float(fpu::Round(c, o.planarVelocity[1] + fpu::Round(c, fpu::Round(c, n.y * k) * kWallResponse())));
        }
      }
    }
    // Read again because the sweep may have moved the object; the floor is looked up at the new
    // place.
    Vec3f p = Position(c, self);
    // The height at which the centre lies when the underside touches the floor.
    const double target = fpu::Round(c, core::kFloorHeightAt(c, level, p.x, p.y, p.z, o.base.word8) + o.centreHeight);
    const uint32_t motion = Motion(c, self);
    Vec3f v = Velocity(c, motion);
    // The motion member carries just the vertical speed here: x and y are written as zero, and
    // horizontal travel comes from planarVelocity alone.
    SetVelocity(c, motion, self,
                {0.0f, 0.0f, float(fpu::Round(c, v.z - fpu::Round(c, double(kFallAcceleration()) * GravityValue)))});
    v = Velocity(c, motion);
    SetVelocity(c, motion, self, {0.0f, 0.0f, float(fpu::Round(c, double(v.z) * kPackTickToTime()))});
    v = Velocity(c, motion);
    p = Position(c, self);
    MoveTo(c, self, {p.x, p.y, float(fpu::Round(c, double(p.z) + v.z))});
    p = Position(c, self);
    // An object still rising is not pulled to the floor, even if it is below the resting height;
    // otherwise a bounce could not lift off.
    if (target >= p.z && Velocity(c, motion).z <= 0.0f) {
      // Puts the object exactly at the resting height, so that it does not sink a little further
      // with each landing.
      MoveTo(c, self, {p.x, p.y, float(target)});
      o.planarVelocity[0] = float(fpu::Round(c, double(o.planarVelocity[0]) * kLandingFriction()));
      o.planarVelocity[1] = float(fpu::Round(c, double(o.planarVelocity[1]) * kLandingFriction()));
      const float vz = Velocity(c, motion).z;
      // A fast fall is turned into a bounce; a slow one is set to zero, which ends the bouncing.
      if (vz < kImpactSpeed())
        SetVelocity(c, motion, self, {0.0f, 0.0f, float(fpu::Round(c, double(vz) * kBounce()))});
      else
        SetVelocity(c, motion, self, {0.0f, 0.0f, 0.0f});
    }
    // The 16-bit heading wraps around by itself, and the spin loses 10 per update until it stops
    // at 0.
    o.base.rectAngle = uint16_t(o.base.rectAngle + o.spinSpeed);
    const int32_t spin = o.spinSpeed - 10;
    o.spinSpeed = int16_t(spin < 0 ? 0 : spin);
  }
  // Counting starts after the first Draw, and the timer goes on below zero to measure the fade.
  if (o.timerRunning) o.lifeTimer = int16_t(o.lifeTimer - 1);
  const int32_t t = o.lifeTimer;
  if (t < 1) {
    if (!(o.modelFlags & kPackStatic)) {
      o.modelFlags |= kPackStatic;
      // An object without a timed end stays in the world when its timer runs out: it turns static,
      // leaves the list state and keeps the frame it was last drawn with.
      if (!(o.modelFlags & kPackTimed)) {
        core::kLeaveListState(c, self);
        return;
      }
    }
    if (o.modelFlags & kPackBlastOnExpiry) {
      // The blast needs the object's position, so it is made before the object is retired.
      kPackEmitBlast(c, CallObjectSlot<uint32_t(uint32_t)>(c, self, core::kSlotPosition), kRandomCentre());
      core::kGameObjectRetire(c, self);
      return;
    }
    // With 240 fade steps the object is kept down to -240 and retired at -241, so the fade can
    // reach its full level first.
    if ((o.modelFlags & kPackTimed) && t < -int32_t(o.fadeSteps)) {
      core::kGameObjectRetire(c, self);
      return;
    }
  }
  RetireFarBelowHero(c, self);
}
GUEST_VIRTUAL(kPackModelObjectVtable, kPackSlotUpdate, PackModelObject::Update, Thiscall);
GUEST_ROUTINE(kPackModelUpdateAt, PackModelObject::Update, Thiscall);

// ---- drawing -----------------------------------------------------------------------------

void PackModelObject::Draw(X86Context& c, uint32_t self) {
  using namespace pack_slots;
  PackModelObject& o = PackAt(self);
  // Being drawn is what starts the life timer in Update.
  o.timerRunning = 1;
  const Vec3f p = Position(c, self);
  const uint32_t frameAt = self + offsetof(PackModelObject, frame);
  // The frame is rebuilt from the current position and heading at each draw. A static object keeps
  // the frame it has, which is the copied one for the fixed forms.
  if (!(o.modelFlags & kPackStatic)) math::kMatrix43SetRotationZ(c, frameAt, p.x, p.y, p.z, int32_t(o.base.rectAngle) + 0x4000);
  // The level has to be set before the model is drawn and reset after it, or models drawn later
  // would be faded too.
  const bool faded = SetFadeLevel(c, self);
  const uint32_t part = RenderPart(c, self);
  const uint64_t mask = Mask(c, part);
  const uint32_t second = SecondItem(c, part);
  const uint32_t model = Model(c, part);
  core::kDrawModel(c, model, second, p.x, p.y, p.z, 1, frameAt, 0, uint32_t(mask), uint32_t(mask >> 32));
  if (faded) core::kResetModelDrawState(c);
}
GUEST_VIRTUAL(kPackModelObjectVtable, kPackSlotDraw, PackModelObject::Draw, Thiscall);
GUEST_ROUTINE(kPackModelDrawAt, PackModelObject::Draw, Thiscall);

// ---- state record ------------------------------------------------------------------------

namespace {

// A float turned into an integer field: values outside the 32-bit range become 0.
int32_t PackFieldInt(double v) {
  using namespace pack_slots;
  // The negated form also sends NaN to 0, since every comparison with NaN is false.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
  return fpu::Truncate(v);
}

}  // namespace

uint32_t PackModelObject::WriteState(X86Context& c, uint32_t self, uint32_t stream) {
  using namespace pack_slots;
  // The record starts with three 32-bit string offsets, followed by the mask in 1 or 13 bytes and
  // 11 bytes of orientation and position: 24 or 36 bytes in all. The length is returned.
  memory::Store32(stream, uint32_t(core::kInternString(c, self + offsetof(PackModelObject, packName))));
  memory::Store32(stream + 4, uint32_t(core::kInternString(c, self + offsetof(PackModelObject, modelItemName))));
  memory::Store32(stream + 8, uint32_t(core::kInternString(c, self + offsetof(PackModelObject, secondItemName))));
  const uint64_t mask = Mask(c, RenderPart(c, self));
  const int32_t b = math::kHighestSetBit64(c, uint32_t(mask), uint32_t(mask >> 32));
  // Builds the mask that ReadState would rebuild from the bit number alone, sign extension
  // included. The short form is used only if it matches: bit 5 alone does, but bit 31 alone does
  // not, as it would come back with the whole high half set. An empty mask cannot match either.
  const uint64_t single = uint64_t(int64_t(int32_t(1u << (uint32_t(b) & 31))));
  uint32_t at = stream + 12;
  if (mask == single) {
    memory::Store8(at, uint8_t(b));
    at += 1;
  } else {
    // The first byte, 0xFF, marks the long form, since it cannot be a bit number from 0 to 63.
    // Mask halves follow at +4 and +8, then one zero byte.
    memory::Store32(at, 0xFFFFFFFFu);
    memory::Store32(at + 4, uint32_t(mask));
    memory::Store32(at + 8, uint32_t(mask >> 32));
    memory::Store8(at + 12, 0);
    at += 13;
  }
  guest::StackFrame frame(c);
  const uint32_t q = frame.Alloc(sizeof(math::Quaternion));
  math::kMatrixToQuaternion(c, q, self + offsetof(PackModelObject, frame));
  // Normalizing keeps each component between -1 and 1, the range the scaled integer fields are
  // meant for.
  math::kQuaternionNormalize(c, q);
  const math::Quaternion quat = memory::Ref<math::Quaternion>(q);
  const double byteScale = kFadeLevelScale();
  memory::Store8(at, uint8_t(PackFieldInt(fpu::Round(c, quat.x * byteScale))));
  memory::Store8(at + 1, uint8_t(PackFieldInt(fpu::Round(c, quat.y * byteScale))));
  memory::Store8(at + 2, uint8_t(PackFieldInt(fpu::Round(c, quat.z * byteScale))));
  // w gets 16 bits and its own scale, while x, y and z get one byte each.
  memory::Store16(at + 3, uint16_t(PackFieldInt(fpu::Round(c, quat.w * double(kQuatWScale())))));
  const math::Matrix43& f = PackAt(self).frame;
  // The position loses its fraction: 10.75 is stored as 10. ReadState takes the fields as signed
  // 16-bit numbers, so coordinates from -32768 to 32767 survive the round trip.
  for (uint32_t k = 0; k < 3; ++k) memory::Store16(at + 5 + 2 * k, uint16_t(PackFieldInt(f.m[3][k])));
  return at + 11 - stream;
}
GUEST_VIRTUAL(kPackModelObjectVtable, kPackSlotWriteState, PackModelObject::WriteState, Thiscall);
GUEST_ROUTINE(kPackModelWriteStateAt, PackModelObject::WriteState, Thiscall);

uint32_t PackModelObject::ReadState(X86Context& c, uint32_t self, uint32_t stream) {
  using namespace pack_slots;
  // Records come from saved files: a name the pool cannot give, or one longer than its
  // member, refuses the record before anything of the object changes.
  static constexpr uint32_t kWidths[3] = {16, 64, 64};
  static constexpr uint32_t kMembers[3] = {offsetof(PackModelObject, packName), offsetof(PackModelObject, modelItemName),
                                           offsetof(PackModelObject, secondItemName)};
  std::string names[3];
  for (uint32_t k = 0; k < 3; ++k) {
    const int32_t offset = int32_t(memory::Load32(stream + 4 * k));
    // A negative offset is refused without asking the string pool.
    const uint32_t text = offset < 0 ? 0 : core::kLevelStringAtAt5970C(c, offset);
    if (!text) {
      log::Print(log::kError, "pack model state record refused: name %u has no text at offset %d", k, offset);
      return 0;
    }
    names[k] = memory::ReadGuestCString(text, kWidths[k]);
    // A text as long as the member leaves no room for the terminating zero, so the pack name may
    // have at most 15 characters and the other two 63.
    if (names[k].size() >= kWidths[k]) {
      log::Print(log::kError, "pack model state record refused: name %u is longer than %u characters", k,
                 kWidths[k] - 1);
      return 0;
    }
  }
  // The first change to the object: all three names have passed by now, so a refused record leaves
  // it as it was.
  for (uint32_t k = 0; k < 3; ++k) memory::WriteGuestCString(self + kMembers[k], names[k], kWidths[k]);
  OrState(c, self, kPackDisposableState);
  uint32_t at = stream + 12;
  uint32_t low, high;
  // The marker byte tells the long form from the short one. The halves lie at fixed places because
  // the mask always begins 12 bytes into the record.
  if (int8_t(memory::Load8(at)) == -1) {
    low = memory::Load32(stream + 16);
    high = memory::Load32(stream + 20);
    at += 13;
  } else {
    // Repeats the 32-bit shift and sign extension of WriteState, which the writer relied on when
    // it chose the short form.
    const uint64_t mask = uint64_t(int64_t(int32_t(1u << (memory::Load8(at) & 31))));
    low = uint32_t(mask);
    high = uint32_t(mask >> 32);
    at += 1;
  }
  SetMask(c, RenderPart(c, self), low, high);
  guest::StackFrame frame(c);
  const uint32_t q = frame.Alloc(sizeof(math::Quaternion));
  const double byteInverse = kQuatByteInverse();
  // The bytes are read as signed so that negative components return, and each is multiplied by the
  // inverse of its scale.
  memory::Ref<math::Quaternion>(q) = {float(fpu::Round(c, int8_t(memory::Load8(at)) * byteInverse)),
                                      float(fpu::Round(c, int8_t(memory::Load8(at + 1)) * byteInverse)),
                                      float(fpu::Round(c, int8_t(memory::Load8(at + 2)) * byteInverse)),
                                      float(fpu::Round(c, int16_t(memory::Load16(at + 3)) * double(kQuatWInverse())))};
  const uint32_t frameAt = self + offsetof(PackModelObject, frame);
  math::kQuaternionToMatrix43(c, frameAt, q);
  math::Matrix43& f = PackAt(self).frame;
  // The position row is written after the quaternion has been turned into the frame, so that the
  // conversion cannot overwrite it.
  for (uint32_t k = 0; k < 3; ++k) f.m[3][k] = float(int16_t(memory::Load16(at + 5 + 2 * k)));
  // The items are looked up from the names just stored in the object, since the record holds no
  // items.
  const uint32_t pack = self + offsetof(PackModelObject, packName);
  const uint32_t item = core::FindExpectedModel(c, "components", pack, self + offsetof(PackModelObject, modelItemName));
  const uint32_t second = core::FindExpectedPicture(c, "components", pack, self + offsetof(PackModelObject, secondItemName));
  const uint32_t part = RenderPart(c, self);
  SetItem(c, part, item);
  SetSecondItem(c, part, second);
  // The number of bytes used, 24 or 36, lets the caller step to what follows; a refused record
  // answers 0 instead.
  return at + 11 - stream;
}
GUEST_VIRTUAL(kPackModelObjectVtable, kPackSlotReadState, PackModelObject::ReadState, Thiscall);
GUEST_ROUTINE(kPackModelReadStateAt, PackModelObject::ReadState, Thiscall);

}  // namespace components
