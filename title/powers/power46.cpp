// Power 46 of hero 6: the transformation strike. One animation with three markers: the first
// switches the hero's render part and draws a replacement model at the hero (and, firing a
// second time, switches it back and waits for the end); between the swirl marker and the end
// particles swirl around the hero; at the end a cast along the facing gives what it meets a
// lingering power effect, and by a small chance three power objects fly off.

#include <bit>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/object_queries.h"
#include "title/powers/power46.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Guest routine that StrikeAhead runs once per affected object. There a and b carry the two scaled
// values, n one truncated stat, m the difference of two truncated stats, and name is passed as 0.
constexpr Entry<0x9819F, Cdecl,
                uint8_t(uint32_t object, uint32_t descriptor, uint8_t level, int32_t n, float a, float b, float g,
                        int32_t m, uint32_t name)>
    kP46ApplyPowerEffectComponent;

constexpr uint32_t kP46KeyName = 0x1BB3D4, kP46NameB = 0x1BFB30, kP46NameC = 0x1BFB40;
// These cells and the two sound cells hold the address of a name, so they are read with
// memory::Load32 before use. The model, item and object names are passed as addresses directly.
constexpr uint32_t kP46AnimationAlt = 0x1E45D0, kP46Animation = 0x1E45CC;
constexpr uint32_t kP46SoundA = 0x1E45D4, kP46SoundB = 0x1E45D8;
constexpr uint32_t kP46ModelName = 0x1B4ADC, kP46SecondItemName = 0x1B4AD0;
constexpr uint32_t kP46NoMarker = 0x1B4940;
constexpr uint32_t kP46ObjectNameA = 0x1BFB70, kP46ObjectNameB = 0x1BFB80, kP46ObjectNameC = 0x1BFB8C;
constexpr uint32_t kP46SwirlOdd = 0x44DD48, kP46SwirlEven = 0x44DDA0, kP46Spark = 0x44DDF8;
// Each of these floats is read from guest memory when it is called, so a test can plant its own
// value at the same address.
constexpr guest::ImageConstant<float, 0x1B4A20> kP46Blend;
constexpr guest::ImageConstant<float, 0x1BFB9C> kP46SwitchOnTime;
constexpr guest::ImageConstant<float, 0x1BFB98> kP46SwitchOffTime;
constexpr guest::ImageConstant<float, 0x1BFAE4> kP46SwirlTime;
constexpr guest::ImageConstant<float, 0x1BFB48> kP46EffectA;
constexpr guest::ImageConstant<float, 0x1B58B0> kP46EffectB;
constexpr guest::ImageConstant<float, 0x1B5920> kP46EffectC;
constexpr guest::ImageConstant<float, 0x1B49F4> kP46ObjectRise;
constexpr guest::ImageConstant<float, 0x1B4990> kP46ObjectScale;
constexpr guest::ImageConstant<float, 0x1B4944> kP46Spread;
constexpr guest::ImageConstant<float, 0x1B3D70> kP46One;
constexpr guest::ImageConstant<float, 0x1BFAE8> kP46SwirlSpeed;
constexpr guest::ImageConstant<float, 0x1BFB6C> kP46SwirlStep;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP46SparkReach;
constexpr guest::ImageConstant<float, 0x1B4994> kP46ReachScale;
constexpr guest::ImageConstant<float, 0x1B47FC> kP46Level;

constexpr uint32_t kP46AnimationPlayer = 164;
// Indices into virtual tables, not byte offsets: the first three are called on the hero, the last
// on the part that slot 38 returns.
constexpr uint32_t kP46PositionSlot = 1, kP46HeadingSlot = 3, kP46RenderPartSlot = 38, kP46PartModeSlot = 8;
// Byte offsets into the effect object and into a matrix of twelve floats, whose translation begins
// at float 9 (9 x 4 = 36).
constexpr uint32_t kP46EffectSize = 200, kP46EffectGrid = 88, kP46EffectGridPosition = 136,
                   kP46MatrixTranslation = 36;
constexpr uint32_t kP46CastMaskLow = 0x40820200, kP46CastCategories = 8;
constexpr uint32_t kP46Affected = 0x100000;
// The largest state that still passes: 0x0CCC0000 of the 2^32 states do, which is 3276 / 65536,
// just under 5 percent.
constexpr uint32_t kP46ChanceLimit = 0x0CCBFFFF;
constexpr uint32_t kP46ObjectColour = 0x7F808080;
// Sparks fall on points 0, 6, 12, 18 and 24, so one swirl emits 30 + 5 = 35 particles.
constexpr int32_t kP46SwirlPoints = 30, kP46SparkEvery = 6, kP46Objects = 3;

Power46Instance& P46(uint32_t self) { return memory::Ref<Power46Instance>(self); }
// The part is asked for at each switch and not kept in the instance. AnimationPhase passes 1 when
// the replacement model takes over and 0 when it goes.
void P46SwitchPart(X86Context& c, uint32_t hero, uint32_t mode) {
  const uint32_t part = PowerCallSlot(c, hero, kP46RenderPartSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(part, kP46PartModeSlot), part, mode);
}
// Returns a copy of the hero's node 0 point, since the frame that holds the guest's result ends
// with this call.
Vec3f P46NodePoint(X86Context& c, uint32_t hero) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  core::kGetNodePoint(c, p.address, hero, 0);
  return *p;
}
Vec3f P46Direction(X86Context& c) {
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  Power46RandomDirection(c, d.address);
  return *d;
}
Vec3f P46Normalized(X86Context& c, const Vec3f& v) {
  guest::StackFrame frame(c);
  auto in = frame.New<Vec3f>();
  auto out = frame.New<Vec3f>();
  *in = v;
  math::kVec3fNormalize(c, in.address, out.address);
  // Returns the input slot, not out: this relies on the routine normalising its argument in place
  // as well as writing the result. The caller's v stays as it was.
  return *in;
}
void P46EmitAt(X86Context& c, uint32_t def, const Vec3f& at, const Vec3f& velocity) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  auto v = frame.New<Vec3f>();
  *p = at;
  *v = velocity;
  script::kEmit(c, def, p.address, v.address, 0.0f);
}

// The power generator's step: by its new state, about one use in twenty.
bool P46ChanceRoll() {
  const uint32_t next = PowerSeedState * 1664525u + 1013904223u;
  // Stored before the comparison, so a miss advances the generator too. The unsigned arithmetic
  // wraps modulo 2^32.
  PowerSeedState = next;
  return next <= kP46ChanceLimit;
}

void P46ThrowObjects(X86Context& c, uint32_t hero) {
  Vec3f p = P46NodePoint(c, hero);
  p.z = float(fpu::Round(c, double(p.z) + kP46ObjectRise()));
  for (int32_t k = 0; k < kP46Objects; ++k) {
    Vec3f d = P46Direction(c);
    // Folding z upward keeps the objects from being thrown below the horizontal; the vector's
    // length does not change.
    d.z = std::fabs(d.z);
    const double f = kP46Spread();
    // The frame belongs to one pass of the loop, so the three throws do not pile up guest stack
    // space.
    guest::StackFrame frame(c);
    auto at = frame.New<Vec3f>();
    auto v = frame.New<Vec3f>();
    *at = p;
    *v = {float(fpu::Round(c, double(d.x) * f)), float(fpu::Round(c, double(d.y) * f)),
          float(fpu::Round(c, 2.0 * double(d.z)))};
    // The last parameter is a float but carries the colour's bits. 0x7F808080 is a NaN pattern, so
    // it must be handed on as bits and never converted or calculated with.
    components::kSpawnPowerObject(c, at.address, v.address, kP46ObjectScale(), kP46ObjectNameA, kP46ObjectNameB,
                         components::kGetHeroAssetName(c, 6), kP46ObjectNameC, 0.0f, std::bit_cast<float>(kP46ObjectColour));
  }
}

// All points start at the hero's node and differ only in velocity. The start vector (1, 0, 1) has
// equal outward and upward parts, and the turn is about z, so the velocities lie on a cone 45
// degrees above the horizontal.
void P46Swirl(X86Context& c, uint32_t hero) {
  const Vec3f p = P46NodePoint(c, hero);
  Vec3f u = PowerScaled(c, P46Normalized(c, {1.0f, 0.0f, 1.0f}), kP46SwirlSpeed());
  float theta = 0.0f;
  for (int32_t j = 0; j < kP46SwirlPoints; ++j) {
    const double cs = std::cos(double(theta)), sn = std::sin(double(theta));
    // Both new components are computed from the old u before either is stored; writing u.x first
    // would spoil y.
    const float x = float(fpu::Round(c, fpu::Round(c, cs * u.x) + fpu::Round(c, sn * u.y)));
    const float y = float(fpu::Round(c, fpu::Round(c, cs * u.y) - fpu::Round(c, sn * u.x)));
    u.x = x;
    u.y = y;
    // The growing angle is applied to a vector that is already turned, so the turns add up. With a
    // step of 0.25 the first four points stand at 0, 0.25, 0.75 and 1.5 radians in total.
    theta = float(fpu::Round(c, double(theta) + kP46SwirlStep()));
    P46EmitAt(c, (j & 1) != 0 ? kP46SwirlOdd : kP46SwirlEven, p, u);
    if (j % kP46SparkEvery == 0) {
      const Vec3f q = PowerAddScaled(c, p, P46Direction(c), kP46SparkReach());
      Vec3f w = P46Direction(c);
      // Added before normalising, this tilts the spark upward: with a constant of 1, a z of -1..1
      // becomes 0..2. The final speed is still kP46SwirlSpeed.
      w.z = float(fpu::Round(c, double(w.z) + kP46One()));
      w = PowerScaled(c, P46Normalized(c, w), kP46SwirlSpeed());
      P46EmitAt(c, kP46Spark, q, w);
    }
  }
}

}  // namespace

uint32_t Power46RandomDirection(X86Context& c, uint32_t out) {
  float v[3];
  for (float& e : v) {
    const double r = camera::kRandomFloat(c);
    // With a spread of 2 and an offset of 1, a draw of 0.75 becomes 0.5 and one of 0.25 becomes
    // -0.5. The product is rounded before the subtraction; merging the two steps could change the
    // last bits.
    e = float(fpu::Round(c, fpu::Round(c, r * double(kP46Spread())) - double(kP46One())));
  }
  guest::StackFrame frame(c);
  auto in = frame.New<Vec3f>();
  *in = {v[0], v[1], v[2]};
  math::kVec3fNormalize(c, in.address, out);
  return out;
}
GUEST_ROUTINE(kPower46RandomDirectionAt, Power46RandomDirection, guest::Cdecl);

uint32_t Power46::Construct(X86Context& c, uint32_t self) {
  // The base constructor runs first, so that the vtable and flags written below are the ones that
  // remain.
  kPowerDescriptorConstruct(c, self, 46, 6, kP46KeyName, kP46NameB, kP46NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower46Vtable;
  d.flags[0] = 0;
  d.flags[1] = 0;
  d.flags[2] = 0;
  d.flags[3] = 1;
  d.flags[4] = 1;
  d.flags[5] = 0;
  return self;
}
GUEST_ROUTINE(kPower46ConstructAt, Power46::Construct, guest::Thiscall);

uint32_t Power46::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power46Instance));
  // A failed allocation yields 0 and nothing is constructed.
  if (at == 0) return 0;
  // The order of the arguments changes here, and self goes in as the descriptor. Heading and
  // position are handed on, but the constructor ignores both; the strike reads the hero's current
  // ones.
  return Power46Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower46CreateInstanceAt, Power46::CreateInstance, guest::Thiscall);

uint32_t Power46Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power46Instance& p = P46(self);
  p.base.vtable = kPower46InstanceVtable;
  p.met = 0;
  p.phase = 0;
  // Zero also means that the animation has not been started; AnimationPhase tests for it.
  p.endTick = 0;
  p.markerA = memory::Load32(kP46NoMarker);
  p.markerB = p.markerC = 0;
  p.switchedOn = 0;
  // The handle is initialised before anything is set in it, because kObjectHandleSet below works
  // on an existing handle.
  math::kObjectHandleInit(c, self + offsetof(Power46Instance, effect));
  P46(self).animation = 0;
  P46(self).model = 0;

  P46(self).model = core::FindExpectedModel(c, "powers", PowerOwnerPack(hero), kP46ModelName);
  // Looked up only while the shared cell is empty. After a destructor has cleared it, the next
  // construction fills it again for all instances.
  if (Power46SecondItem == 0) Power46SecondItem = core::FindExpectedPicture(c, "powers", PowerOwnerPack(hero), kP46SecondItemName);

  const uint32_t block = core::kOperatorNew(c, kP46EffectSize);
  uint32_t effect = 0;
  // Without memory the handle is set to 0, and Draw then leaves the light out while the power runs
  // on.
  if (block != 0) {
    const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP46PositionSlot));
    const float a = kP46EffectA();
    effect = script::kEffectLightConstruct(c, block, at.x, at.y, at.z, a, a, kP46EffectB(), kP46EffectC(), a, 0.0f, 0.0f, 0.0f,
                               0.0f, 0.0f, 0.0f, 0.0f, 0, 0);
  }
  math::kObjectHandleSet(c, self + offsetof(Power46Instance, effect), effect);

  for (const uint32_t name : {kP46SoundA, kP46SoundB}) {
    const uint32_t item = core::FindExpectedSample(c, "powers", PowerOwnerPack(hero), memory::Load32(name));
    script::kPlaySound(c, item, hero, 1.0f);
  }
  return self;
}
GUEST_ROUTINE(kPower46InstanceConstructAt, Power46Instance::Construct, guest::Thiscall);

void Power46Instance::Destruct(X86Context& c, uint32_t self) {
  // Clearing the shared item stops every other living instance from drawing its model until a new
  // one is constructed.
  Power46SecondItem = 0;
  P46(self).base.vtable = kPower46InstanceVtable;
  // Both sets of links are released before the base destructor runs, the effect handle first and
  // then the list of met objects.
  math::kReleaseLinks(c, self + offsetof(Power46Instance, effect));
  math::kReleaseLinks(c, self + offsetof(Power46Instance, met));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower46InstanceDestructAt, Power46Instance::Destruct, guest::Thiscall);

uint32_t Power46Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 asks for the memory to be freed as well; without it only the destructor runs.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower46InstanceDeletingDestructorAt, Power46Instance::DeletingDestructor, guest::Thiscall);

void Power46Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  // The phase goes from 0 to 1 and not back. Any other value ends the power at once.
  switch (P46(self).phase) {
    case 0:
      AnimationPhase(c, self);
      break;
    case 1:
      WaitPhase(c, self);
      break;
    default:
      PowerEnd(c, self);
      break;
  }
}
GUEST_ROUTINE(kPower46InstanceUpdateAt, Power46Instance::Update, guest::Thiscall);

void Power46Instance::WaitPhase(X86Context& c, uint32_t self) {
  // The end tick itself counts as over: with endTick 2040 the power goes on at 2039 and ends at
  // 2040.
  if (state::GameTick >= P46(self).endTick) PowerEnd(c, self);
}
GUEST_ROUTINE(kPower46WaitPhaseAt, Power46Instance::WaitPhase, guest::Thiscall);

void Power46Instance::AnimationPhase(X86Context& c, uint32_t self) {
  const uint32_t hero = P46(self).base.owner;
  // The first update only starts the animation and sets its markers; they are tested from the next
  // update on.
  if (P46(self).endTick == 0) {
    int32_t length = kPlayOwnerAnimationByName(c, hero, memory::Load32(kP46AnimationAlt), memory::Load32(kP46Animation),
                                              1, kP46Blend(), 0x802, self + offsetof(Power46Instance, animation));
    const uint32_t clip = P46(self).animation;
    // A missing animation has length 0: its markers are due at once and the power ends on its
    // next update.
    if (clip == 0) length = 0;
    P46(self).endTick = state::GameTick + length;
    if (clip != 0) {
      P46(self).markerA = animation::kAnimationClipAddMarker(c, clip, kP46SwitchOnTime(), 3);
      P46(self).markerB = animation::kAnimationClipAddMarker(c, clip, 1.0f, 3);
      P46(self).markerC = animation::kAnimationClipAddMarker(c, clip, kP46SwirlTime(), 3);
    } else {
      // Any non-zero value serves here. The checks below need markers B and C to be non-zero, and
      // reached does not look at the handle when the clip is missing.
      P46(self).markerA = P46(self).markerB = P46(self).markerC = 1;
    }
    return;
  }

  const uint32_t clip = P46(self).animation;
  const bool missing = clip == 0;
  // The player answers 0 for a marker that has been reached. A missing clip counts as reached
  // without asking the player, which would otherwise be given clip 0.
  const auto reached = [&](uint32_t handle) {
    return missing || animation::kAnimationPlayerTestMarker(c, hero + kP46AnimationPlayer, clip, handle, 1) == 0;
  };
  if (reached(P46(self).markerA)) {
    if (missing) {
      P46(self).phase = 1;  // nothing to show: the part is not switched
    } else if (P46(self).switchedOn != 0) {
      P46SwitchPart(c, hero, 0);
      // From the next update on only the wait runs, so the checks of markers B and C below run for
      // the last time in this update.
      P46(self).phase = 1;
      P46(self).switchedOn = 0;
    } else {
      P46SwitchPart(c, hero, 1);
      P46(self).switchedOn = 1;
      // The same field now holds the switch-off marker, so the next time it is reached the branch
      // above is taken.
      P46(self).markerA = animation::kAnimationClipAddMarker(c, clip, kP46SwitchOffTime(), 2);
    }
  }
  if (P46(self).markerB != 0 && reached(P46(self).markerB)) {
    // Cleared first, so the strike happens once. A zero here also stops the swirl below and the
    // light's movement in Draw.
    P46(self).markerB = 0;
    if (P46ChanceRoll()) P46ThrowObjects(c, hero);
    StrikeAhead(c, self);
  }
  if (P46(self).markerC != 0 && reached(P46(self).markerC)) P46(self).markerC = 0;

  // Runs on the very update that reaches marker C and on each later one until the strike. If B and
  // C fall due together, B is already 0 and nothing swirls.
  if (P46(self).switchedOn != 0 && P46(self).markerB != 0 && P46(self).markerC == 0) P46Swirl(c, hero);
  // With phase 1 set above and an end tick already reached, this ends the power in the same
  // update. It stays last, so nothing touches the instance after PowerEnd.
  if (missing) WaitPhase(c, self);
}
GUEST_ROUTINE(kPower46AnimationPhaseAt, Power46Instance::AnimationPhase, guest::Thiscall);

void Power46Instance::StrikeAhead(X86Context& c, uint32_t self) {
  const uint32_t hero = P46(self).base.owner;
  const uint32_t descriptor = P46(self).base.descriptor;
  const uint32_t stats = descriptor + offsetof(PowerDescriptor, stats);
  // The exclude mask is shared by all queries, so both halves are saved, replaced for this one
  // cast and put back straight after it.
  const uint32_t savedLow = memory::Load32(core::kQueryExcludeMask);
  const uint32_t savedHigh = memory::Load32(core::kQueryExcludeMask + 4);
  memory::Store32(core::kQueryExcludeMask, kP46CastMaskLow);
  memory::Store32(core::kQueryExcludeMask + 4, 0);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP46PositionSlot));
  const uint32_t heading = PowerCallSlot(c, hero, kP46HeadingSlot);
  const double reach = fpu::Round(
      c, double(kStatTableGetNamed00(c, stats, mainloop::kEffectivePowerLevel(c, P46(self).base.level))) * kP46ReachScale());
  components::kCastRayAtObjects(c, at.x, at.y, at.z, heading, float(reach), kP46Level(), 0, kP46CastCategories,
                       self + offsetof(Power46Instance, met), 0, 0.0f, 0, 0, 0);
  memory::Store32(core::kQueryExcludeMask, savedLow);
  memory::Store32(core::kQueryExcludeMask + 4, savedHigh);
  // Nothing met means no stats are read and no effect is applied. The list itself stays with the
  // instance until Destruct releases it.
  if (P46(self).met == 0) return;

  const float s1 = kScaledValue(c, self);
  const float s2 = kScaledValueB(c, self);
  const float g = kStatTableGetNamed13(c, stats, mainloop::kEffectivePowerLevel(c, P46(self).base.level));
  // Each stat is truncated before the subtraction: 9.25 and 2.5 give 9 - 2 = 7, while truncating
  // the difference 6.75 would give 6.
  const int32_t a = fpu::Truncate(kStatTableGetNamed14(c, stats, mainloop::kEffectivePowerLevel(c, P46(self).base.level)));
  const int32_t b = fpu::Truncate(kStatTableGetNamed15(c, stats, mainloop::kEffectivePowerLevel(c, P46(self).base.level)));
  // A node holds its successor at +0 and the object at +12.
  for (uint32_t node = P46(self).met; node != 0; node = memory::Load32(node)) {
    const uint32_t o = memory::Load32(node + 12);
    // The cast can also meet objects without this state bit; they get no effect.
    if ((core::kGetStateMask(c, o) & kP46Affected) == 0) continue;
    kP46ApplyPowerEffectComponent(c, o, descriptor, uint8_t(mainloop::kEffectivePowerLevel(c, P46(self).base.level)), a, s1, s2,
                                  g, a - b, 0);
  }
}
GUEST_ROUTINE(kPower46StrikeAheadAt, Power46Instance::StrikeAhead, guest::Thiscall);

void Power46Instance::Draw(X86Context& c, uint32_t self) {
  // Each of the three is needed: the part must be switched, and the model and the shared item must
  // both be present.
  if (P46(self).switchedOn == 0 || P46(self).model == 0 || Power46SecondItem == 0) return;
  const uint32_t hero = P46(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  core::kGetWorldMatrix(c, m, hero, 0);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP46PositionSlot));
  core::kDrawModel(c, P46(self).model, Power46SecondItem, at.x, at.y, at.z, 0, m, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
  // Once the strike has cleared marker B, the model is still drawn but the light stays where it
  // was.
  if (P46(self).markerB == 0) return;
  const uint32_t handle = self + offsetof(Power46Instance, effect);
  // The handle is empty when the light could not be allocated, so it is tested before it is
  // resolved to an address.
  if (components::kObjectHandleDiffers(c, handle, 0) == 0) return;
  const uint32_t e = core::kObjectHandleGet(c, handle);
  // The new position is written before kCellGridMove is called, so that the move works with the
  // current place.
  memory::MoveInGuest(e + kP46EffectGridPosition, m + kP46MatrixTranslation, 12);
  core::kCellGridMove(c, e + kP46EffectGrid);
}
GUEST_ROUTINE(kPower46InstanceDrawAt, Power46Instance::Draw, guest::Thiscall);

}  // namespace powers
