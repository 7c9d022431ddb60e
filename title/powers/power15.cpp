// Power 15 of hero index 2: an animation with two markers. The first plays a sound; the second
// starts the strike: for six ticks a model travels from the hand to a point in front of the
// hero, on the sixth an effect, a burst and a daze on every eligible object in a box around
// the hero. A fading sprite and a ring mark the point until the hero's animation changes;
// then 500 particles burst from it and the power ends.

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/powers/power_classes.h"
#include "title/powers/power_cues.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/scene/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

namespace {

constexpr guest::Entry<0x402CD, guest::Thiscall,
                       uint32_t(uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3,
                                float a4, float a5, float a6, float a7, float a8, float a9, float a10, float a11,
                                float a12, float a13)>
    kP15SpawnEffectAt;
constexpr guest::Entry<0x3C4EE, guest::Cdecl,
                       void(float x, float y, float z, uint32_t angle, float size, uint32_t a, uint32_t b, uint32_t cc)>
    kP15PointOnCircle;
constexpr guest::Entry<0x40A70, guest::Cdecl,
                       void(float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc, float value)>
    kP15SpawnEffectBurst;
constexpr guest::Entry<0x333A4, guest::Cdecl, uint8_t(uint32_t object, int32_t duration)> kP15AttachTypedComponentA;

constexpr guest::ImageConstant<float, 0x1B4A24> kP15BlendIn;
constexpr guest::ImageConstant<float, 0x1B49C0> kP15FirstMarker;
constexpr guest::ImageConstant<float, 0x1BE780> kP15SecondMarker;
constexpr guest::ImageConstant<float, 0x1B7F50> kP15Reach;
constexpr guest::ImageConstant<float, 0x1B83D4> kP15CircleRadius;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP15BurstSize;
constexpr guest::ImageConstant<float, 0x1B5904> kP15SpriteA;
constexpr guest::ImageConstant<float, 0x1BE7B4> kP15SpriteSize;
constexpr guest::ImageConstant<float, 0x1B58D8> kP15RingRadius;
constexpr guest::ImageConstant<float, 0x1B4984> kP15RingPoints;
constexpr guest::ImageConstant<float, 0x1B4990> kP15Half;
constexpr guest::ImageConstant<float, 0x1B4A68> kP15RingSpeed;
constexpr guest::ImageConstant<float, 0x1B4790> kP15LowestZ;
constexpr guest::ImageConstant<float, 0x1BE7B0> kP15BurstReach;
constexpr guest::ImageConstant<float, 0x1B49E0> kP15BurstSpeed;
constexpr guest::ImageConstant<float, 0x1B4994> kP15BoxScale;
constexpr guest::ImageConstant<float, 0x1B4948> kP15StepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B58E8> kP15TravelPerTick;
// The model and sound names are string addresses, while the two animation names are words that
// hold such an address and are loaded in P15FindAnimation.
constexpr uint32_t kP15ModelName = 0x1BE784, kP15AnimationName = 0x1E3ECC, kP15AltAnimationName = 0x1E3ED0,
                   kP15SoundName = 0x1BE7B8;
constexpr uint32_t kP15Name = 0x1BB570, kP15NameB = 0x1BE764, kP15NameC = 0x1BE774;
constexpr uint32_t kP15FlagsAt = 860;
constexpr uint32_t kP15SpriteWordAt = 0x2AFAC8, kP15ZeroVector = 0x2AFA3C;
constexpr uint32_t kP15RingParticle = 0x44CF58, kP15RingDot = 0x44CFB0, kP15BurstParticle = 0x44CF00;
constexpr uint32_t kP15BurstA = 0x44D008, kP15BurstB = 0x44D060, kP15BurstC = 0x44D0B8;
// A 64-bit mask in two words, low word first, shared with the box query. DazeTargets changes it
// for the length of one query.
constexpr uint32_t kP15QueryExcludeMask = 0x3189B0;
constexpr int32_t kP15BoxCapacity = 40, kP15StrikeTicks = 6, kP15BurstCount = 500;
constexpr uint32_t kP15EffectSize = 200;

constexpr uint32_t kP15HeadingSlot = 3, kP15RenderPartSlot = 38, kP15ModelSlot = 1, kP15PartSecondSlot = 3;

Power15Instance& P15(uint32_t self) { return memory::Ref<Power15Instance>(self); }
// The hero's variant byte chooses between the two name words. Construct and Update both look the
// clip up here, so they agree on it for a given variant.
uint32_t P15FindAnimation(X86Context& c, uint32_t hero) {
  const uint32_t name = memory::Load32(memory::Load8(hero + kPowerHeroVariant) ? kP15AltAnimationName : kP15AnimationName);
  return core::FindExpectedAnimation(c, "powers", PowerOwnerPack(hero), name);
}
// Lends StrikePoint a guest address for its result and returns a copy, taken before the frame is
// given up.
Vec3f P15Strike(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  Power15Instance::StrikePoint(c, self, p.address);
  return *p;
}
// Copies the position, and the velocity if there is one, into guest memory, since the emitter
// takes addresses. A null velocity is replaced by the address of the zero vector.
void P15EmitAt(X86Context& c, uint32_t def, const Vec3f& at, const Vec3f* velocity) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  *p = at;
  uint32_t v = kP15ZeroVector;
  if (velocity) {
    auto vv = frame.New<Vec3f>();
    *vv = *velocity;
    v = vv.address;
  }
  script::kEmit(c, def, p.address, v, 0.0f);
}

}  // namespace

uint32_t Power15Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 15, 2, kP15Name, kP15NameB, kP15NameC);
  // Set after the shared constructor so that this class's table is the one that remains.
  memory::Store32(self, kPower15Vtable);
  const uint8_t flags[5] = {0, 0, 1, 1, 0};  // +860 .. +864
  for (uint32_t k = 0; k < 5; ++k) memory::Store8(self + kP15FlagsAt + k, flags[k]);
  return self;
}
GUEST_ROUTINE(0xA5783, Power15Construct, guest::Thiscall);

// Returns 0, with nothing constructed, when there is no storage. Construct ignores a and b.
uint32_t Power15CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b) {
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(Power15Instance)));
  if (!at) return 0;
  return Power15Instance::Construct(c, at, a, b, level, owner, self);
}
GUEST_ROUTINE(0xA5BA9, Power15CreateInstance, guest::Thiscall);

// Starts the clip and plants the sound and strike markers on it. Update clears each marker as it
// passes, and Draw holds back while the strike marker is pending, so both fields must be set
// before either runs.
uint32_t Power15Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P15(self).model = 0;
  P15(self).base.vtable = kPower15InstanceVtable;
  P15(self).model = core::FindExpectedModel(c, "powers", PowerOwnerPack(owner), kP15ModelName);
  P15(self).base.kind = 3;
  P15(self).animation = P15FindAnimation(c, owner);
  animation::kAnimationPlayerPlay(c, owner + kPowerHeroAnimPlayer, P15(self).animation, kP15BlendIn(), kP15FirstMarker(), 0x802);
  P15(self).soundMarker = animation::kAnimationClipAddMarker(c, P15(self).animation, kP15FirstMarker(), 3);
  // With the variant byte set both markers sit at the same time, so sound and strike can start in
  // the same update; otherwise the strike has its own time.
  const float second = memory::Load8(owner + kPowerHeroVariant) ? kP15FirstMarker() : kP15SecondMarker();
  P15(self).strikeMarker = animation::kAnimationClipAddMarker(c, P15(self).animation, second, 3);
  // Holds no real tick until the strike marker has passed, so readers must check strikeMarker
  // first.
  P15(self).strikeTick = 0;
  return self;
}
GUEST_ROUTINE(0xA57CA, Power15Instance::Construct, guest::Thiscall);

// A hero with the variant byte set gets a return state of 10. It is stored before the shared
// destructor, the last call made on the instance here.
void Power15Instance::Destroy(X86Context& c, uint32_t self) {
  P15(self).base.vtable = kPower15InstanceVtable;
  if (memory::Load8(P15(self).base.owner + kPowerHeroVariant)) P15(self).base.returnState = 10;
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(0xA58C6, Power15Instance::Destroy, guest::Thiscall);

// Bit 0 of flags frees the storage; with it clear the instance is destroyed in place and the
// memory stays with the caller.
uint32_t Power15Instance::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xA5BD8, Power15Instance::DeletingDestructor, guest::Thiscall);

// Steps kP15Reach from the hero along the heading and takes z from the floor at that spot, not
// from the hero. At heading 0 a hero at (10, 20) gives (10 + reach, 20). The point is worked out
// anew on each call, so it follows the hero's position and heading.
uint32_t Power15Instance::StrikePoint(X86Context& c, uint32_t self, uint32_t out) {
  const uint32_t hero = P15(self).base.owner;
  const int32_t h = int32_t(PowerCallSlot(c, hero, kP15HeadingSlot));
  const Vec3f at = PowerObjectPosition(c, hero);
  const double reach = kP15Reach();
  const float x = float(fpu::Round(c, at.x + fpu::Round(c, math::kCosAngle16(c, h) * reach)));
  const float y = float(fpu::Round(c, at.y + fpu::Round(c, math::kSinAngle16(c, h) * reach)));
  const float z = float(scene::kFloorHeightAtPoint(c, memory::Load32(core::kCurrentLevel), x, y));
  memory::Ref<Vec3f>(out) = {x, y, z};
  return out;
}
GUEST_ROUTINE(0xA5ACB, Power15Instance::StrikePoint, guest::Thiscall);

// Runs in stages: sound marker, strike marker, the strike itself six ticks later, then the sprite
// and ring until the hero's clip changes. The strike marker's field and strikeTick carry the stage
// from one update to the next.
void Power15Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t hero = P15(self).base.owner;
  const uint32_t player = hero + kPowerHeroAnimPlayer;
  // Looked up again so that the marker tests and the closing comparison use the clip that fits the
  // hero's present variant.
  P15(self).animation = P15FindAnimation(c, hero);
  // A test result of 0 means the marker has been reached; clearing the field below keeps the sound
  // to one playing.
  if (P15(self).soundMarker &&
      animation::kAnimationPlayerTestMarker(c, player, P15(self).animation, P15(self).soundMarker, 1) == 0) {
    const Vec3f at = PowerObjectPosition(c, hero);
    audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "powers", PowerOwnerPack(hero), kP15SoundName), at.x, at.y, at.z, 1.0f);
    P15(self).soundMarker = 0;
  }
  if (P15(self).strikeMarker &&
      animation::kAnimationPlayerTestMarker(c, player, P15(self).animation, P15(self).strikeMarker, 1) == 0) {
    P15(self).strikeMarker = 0;
    // The strike and the model's travel are both timed from this tick. For a marker that passes at
    // tick 100, Draw moves the model on ticks 100 to 105 and the strike falls on 106.
    P15(self).strikeTick = uint32_t(state::GameTick);
  }
  // Nothing below runs while the marker is pending, the test for the end included.
  if (P15(self).strikeMarker) return;
  const uint32_t h = P15(self).strikeTick + kP15StrikeTicks;
  const uint32_t tick = uint32_t(state::GameTick);
  // Equality, not an order test, keeps the strike to a single tick; the sprite and ring below
  // begin on that same tick.
  if (tick == h) {
    const Vec3f p = P15Strike(c, self);
    // Without storage just this effect is left out; the daze and the burst still happen.
    if (const uint32_t block = core::kOperatorNew(c, kP15EffectSize)) {
      auto f = [](uint32_t address) { return memory::LoadF32(address); };
      kP15SpawnEffectAt(c, block, p.x, p.y, p.z, f(0x1B83CC), f(0x1B83CC), f(0x1B83CC), f(0x1B8434), 0.0f, 0.0f, 0.0f,
                        0.0f, f(0x1B4794), f(0x1B3E44), 1.0f, f(0x1B49C0), 0.0f, 0.0f);
    }
    DazeTargets(c, self);
    // Advances the instance's own random state, wrapping at 32 bits. The upper 16 bits then serve
    // as an angle from 0 to 65535, which covers a full turn.
    P15(self).base.random = P15(self).base.random * 1664525u + 1013904223u;
    kP15PointOnCircle(c, p.x, p.y, p.z, P15(self).base.random >> 16, kP15CircleRadius(), 0, 0, 0);
    kP15SpawnEffectBurst(c, p.x, p.y, p.z, kP15BurstSize(), kP15BurstA, kP15BurstB, kP15BurstC, 0.0f);
  }
  // The signed difference stays right when the tick counter wraps: tick 3 against h = 0xFFFFFFFE
  // gives 5, not a huge negative number.
  if (int32_t(tick - h) >= 0) {
    const Vec3f p = P15Strike(c, self);
    // h - tick is zero or less here, so the sprite fades by 6 a tick: 80 on the strike tick, 74 on
    // the next, 20 after ten.
    const int32_t alpha = 80 + 6 * int32_t(h - tick);
    audio::kQueueSprite(c, p.x, p.y, p.z, kP15SpriteA(), kP15SpriteSize(), 255, 255, 255, uint32_t(alpha),
                    memory::Load32(kP15SpriteWordAt), 0, 2);
    // The ring's end tick is the base's +36, which this power leaves at 0.
    const double ratio = fpu::Round(c, double(float(int32_t(tick - h))) / double(float(int32_t(P15(self).base.endTick - h))));
    const double r = fpu::Round(c, ratio * kP15RingRadius());
    const int32_t n = fpu::Truncate(fpu::Round(c, fpu::Round(c, r * kP15RingPoints()) + kP15Half()));
    // Holds the divisor at 1 or more, since a radius near zero can bring n down to 0.
    const int32_t d = n >= 2 ? n : 1;
    // The factor of 4 leaves about a quarter of d as points on the turn: d = 16 gives a step of
    // 4095 * 4 = 16380 and the five angles 0, 16380, 32760, 49140 and 65520. With d = 1 the step
    // passes the whole turn and one point remains.
    int32_t step = (0xFFFE / d) * 4;
    // From d = 65535 on the division yields 0, and a step of 0 would keep the loop at its first
    // angle forever.
    if (step <= 0) step = 0x10000;  // a ring too wide for the turn still ends its walk
    for (int32_t a = 0; a <= 0xFFFD; a += step) {
      const double s = math::kSinAngle16(c, a), co = math::kCosAngle16(c, a);
      // Sine goes with x and cosine with y, so the walk starts on the y axis: angle 0 gives (p.x,
      // p.y + r).
      const Vec3f at = {float(fpu::Round(c, p.x + fpu::Round(c, s * r))), float(fpu::Round(c, p.y + fpu::Round(c, co * r))),
                        float(fpu::Round(c, p.z + fpu::Round(c, 0.0 * r)))};
      const double speed = kP15RingSpeed();
      // Uses the sine and cosine of the point's own offset, so the particle moves along its
      // radius, with no vertical part.
      const Vec3f v = {float(fpu::Round(c, s * speed)), float(fpu::Round(c, co * speed)), 0.0f};
      P15EmitAt(c, kP15RingParticle, at, &v);
      // Angle 0 passes this test, so a ring has at least one dot. The others depend on the step:
      // multiples of 16380 within the turn leave remainders of 1 to 4, and no further dot is
      // placed.
      if (a % 11 == 0) P15EmitAt(c, kP15RingDot, at, nullptr);
    }
  }
  const uint8_t tracks = memory::Load8(player + 4);
  // The count selects a 32-byte entry: a count of 1 reads the word at hero + 172, a count of 2 the
  // one at hero + 204.
  const uint32_t current = memory::Load32(hero + 140 + 32 * uint32_t(tracks));
  // While the hero still plays the power's clip the power goes on; a different clip there leads to
  // the closing burst.
  if (current == P15(self).animation) return;
  const Vec3f p = P15Strike(c, self);
  for (int32_t k = 0; k < kP15BurstCount; ++k) {
    // A frame for each turn of the loop gives its storage back before the next, so the guest stack
    // does not grow with the 500 particles.
    guest::StackFrame frame(c);
    auto s = frame.New<Vec3f>();
    kRandomInUnitSphere(c, self, s.address);
    Vec3f v = *s;
    // A draw from the lower half gets a fixed z in place of its own, with x and y left alone.
    if (v.z < 0.0f) v.z = kP15LowestZ();
    const double reach = kP15BurstReach(), speed = kP15BurstSpeed();
    // The same vector scales both the starting offset and the velocity, so a particle travels on
    // the line that joins the strike point to its start.
    const Vec3f at = {float(fpu::Round(c, p.x + fpu::Round(c, v.x * reach))),
                      float(fpu::Round(c, p.y + fpu::Round(c, v.y * reach))),
                      float(fpu::Round(c, p.z + fpu::Round(c, v.z * reach)))};
    const Vec3f vel = {float(fpu::Round(c, v.x * speed)), float(fpu::Round(c, v.y * speed)),
                       float(fpu::Round(c, v.z * speed))};
    P15EmitAt(c, kP15BurstParticle, at, &vel);
  }
  // The end call comes last, so the instance is not touched after it.
  guest::CallAt<guest::Thiscall, void(uint32_t)>(c, PowerObjectSlot(self, kHeroPowerEndSlot), self);
}
GUEST_ROUTINE(0xA5DA8, Power15Instance::Update, guest::Thiscall);

// Finds objects in a cube centred on the hero, not on the strike point, and attaches the timed
// component to those whose state bits pass. The cube's half side is stat 00 times kP15BoxScale, so
// it grows with the stat.
void Power15Instance::DazeTargets(X86Context& c, uint32_t self) {
  const uint32_t hero = P15(self).base.owner;
  const uint32_t stats = P15(self).base.descriptor + kHeroPowerStatTable;
  const int32_t level = mainloop::kEffectivePowerLevel(c, P15(self).base.level);
  const double reach = fpu::Round(c, double(kStatTableGetNamed00(c, stats, level)) * kP15BoxScale());
  const Vec3f at = PowerObjectPosition(c, hero);
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * uint32_t(kP15BoxCapacity));
  // The exclude mask is global, so the caller's value is saved, replaced for this one query and
  // put back directly after it. Leaving it changed would alter later queries that rely on it.
  const uint32_t savedLow = memory::Load32(kP15QueryExcludeMask), savedHigh = memory::Load32(kP15QueryExcludeMask + 4);
  memory::Store32(kP15QueryExcludeMask, 0x800000);
  memory::Store32(kP15QueryExcludeMask + 4, 0);
  core::kQueryObjectsInBox(c, float(fpu::Round(c, at.x - reach)), float(fpu::Round(c, at.y - reach)),
                        float(fpu::Round(c, at.z - reach)), float(fpu::Round(c, at.x + reach)),
                        float(fpu::Round(c, at.y + reach)), float(fpu::Round(c, at.z + reach)), list, kP15BoxCapacity);
  memory::Store32(kP15QueryExcludeMask, savedLow);
  memory::Store32(kP15QueryExcludeMask + 4, savedHigh);
  const double seconds = fpu::Round(c, double(kLookupNamedValue1bd528(c, stats, level)) * kP15StepsPerSecond());
  // The product with kP15StepsPerSecond is cut to whole steps, so 89.9 becomes 89.
  const int32_t duration = int32_t(int64_t(std::trunc(seconds)));
  for (int32_t k = 0; k < kP15BoxCapacity; ++k) {
    const uint32_t o = memory::Load32(list + 4 * uint32_t(k));
    // A zero entry ends the list. A full list of 40 has no room for one, so the loop's own bound
    // is needed as well.
    if (!o) break;
    const uint64_t mask = core::kGetStateMask(c, o);
    // An object is taken with bit 0x10 set in the high word and both 0x800000 and 0x200 clear in
    // the low word. High 0x10 with low 0x1 passes; low 0x201 is skipped. 0x800000 is the bit
    // already given to the query as its exclude mask.
    if ((uint32_t(mask) & 0x800000) || !(uint32_t(mask >> 32) & 0x10) || (uint32_t(mask) & 0x200)) continue;
    kP15AttachTypedComponentA(c, o, duration);
  }
}
GUEST_ROUTINE(0xA58E4, Power15Instance::DazeTargets, guest::Thiscall);

// Moves the model from the hand towards the strike point during the six ticks before the strike.
// It changes no state of the power, so the timing rests with Update alone.
void Power15Instance::Draw(X86Context& c, uint32_t self) {
  const uint32_t tick = uint32_t(state::GameTick);
  // The marker is tested before strikeTick because that field holds no real tick until the marker
  // has passed. On the strike tick itself nothing is drawn.
  if (!P15(self).model || P15(self).strikeMarker || !(tick < P15(self).strikeTick + kP15StrikeTicks)) return;
  const uint32_t hero = P15(self).base.owner;
  // The ticks since the marker run from 0 to 5, so the travel starts with a share of 0, exactly at
  // the hand.
  const double s = fpu::Round(c, double(int32_t(tick - P15(self).strikeTick)) * kP15TravelPerTick());
  guest::StackFrame frame(c);
  auto hand = frame.New<Vec3f>();
  const uint32_t part = PowerCallSlot(c, hero, kP15RenderPartSlot);
  const uint32_t model = PowerCallSlot(c, part, kP15ModelSlot);
  const Vec3f at = PowerObjectPosition(c, hero);
  const int32_t heading = int32_t(PowerCallSlot(c, hero, kP15HeadingSlot));
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, hero + kPowerHeroAnimPlayer, 0, hand.address, 0, 1.0f);
  const Vec3f h = *hand;
  const Vec3f p = P15Strike(c, self);
  // Moves the share s of the way from hand to strike point: from 10 to 40 with s = 0.5 gives 25.
  // Both ends are worked out anew on each draw, so the path follows a hero who moves or turns.
  const Vec3f place = {float(fpu::Round(c, h.x + fpu::Round(c, fpu::Round(c, double(p.x) - h.x) * s))),
                       float(fpu::Round(c, h.y + fpu::Round(c, fpu::Round(c, double(p.y) - h.y) * s))),
                       float(fpu::Round(c, h.z + fpu::Round(c, fpu::Round(c, double(p.z) - h.z) * s)))};
  const int32_t facing = int32_t(PowerCallSlot(c, hero, kP15HeadingSlot));
  const uint32_t m = frame.Alloc(48);
  // The model is turned along the hero's heading, kept level by a z of 0, and not along the line
  // it travels.
  math::kSetFromDirection(c, m, place.x, place.y, place.z, float(math::kCosAngle16(c, facing)),
                       float(math::kSinAngle16(c, facing)), 0.0f, 1.0f);
  const uint32_t second = PowerCallSlot(c, PowerCallSlot(c, hero, kP15RenderPartSlot), kP15PartSecondSlot);
  core::kDrawModel(c, P15(self).model, second, place.x, place.y, place.z, 1, m, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
}
GUEST_ROUTINE(0xA5BF4, Power15Instance::Draw, guest::Thiscall);

}  // namespace powers
