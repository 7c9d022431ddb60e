// Power 9: the pulling beam of hero 3. The instance counts its own updates in each phase:
// the wind-up (the hero keeps turning to the nearest target), the reach of eight updates, the
// pull (the target is dragged in at a speed that grows with the square root of its distance
// until it touches the hero) and the strike, whose single blow falls at a fixed fraction of
// the strike animation.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/conversions.h"
#include "title/core/game_object.h"
#include "title/hero/hero_combat.h"
#include "title/powers/power09.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// These are addresses in the guest image. The three names go to the descriptor as addresses, while
// the animation, sound and colour entries below are read with Load32 first and the loaded word is
// used.
constexpr uint32_t kP9KeyName = 0x1BB514, kP9NameB = 0x1BF328, kP9NameC = 0x1BF338;
constexpr uint32_t kP9WindUp = 0x1E4304, kP9WindUpAlt = 0x1E4310;
constexpr uint32_t kP9Seize = 0x1E4308, kP9SeizeAlt = 0x1E4314;
constexpr uint32_t kP9Strike = 0x1E430C, kP9StrikeAlt = 0x1E4318;
constexpr uint32_t kP9StartSound = 0x1E431C, kP9ReachSound = 0x1E4320;
constexpr uint32_t kP9BeamColour = 0x1E376C;
constexpr uint32_t kP9ProtectedA = 0x453A44, kP9ProtectedB = 0x453A60;
constexpr uint32_t kP9ProtectedLock = 1220;
constexpr guest::ImageConstant<float, 0x1B49C0> kP9BlendA;
constexpr guest::ImageConstant<float, 0x1B4A24> kP9BlendB;
constexpr guest::ImageConstant<float, 0x1B49DC> kP9WindUpScale;
constexpr guest::ImageConstant<float, 0x1B4990> kP9Half;
constexpr guest::ImageConstant<float, 0x1BA410> kP9BlowFraction;
constexpr guest::ImageConstant<float, 0x1BF1C4> kP9ShowB;
constexpr guest::ImageConstant<float, 0x1B9CA8> kP9ShowA;
constexpr guest::ImageConstant<float, 0x1B4994> kP9ReachScale;
constexpr guest::ImageConstant<float, 0x1BF1CC> kP9Kind3B;
constexpr guest::ImageConstant<float, 0x1BF294> kP9BeamBArgB;
constexpr guest::ImageConstant<float, 0x1BF298> kP9BeamBArgC;
constexpr guest::ImageConstant<float, 0x1BF2A0> kP9BeamBKind5;
constexpr guest::ImageConstant<float, 0x1B4978> kP9Kind1B;
constexpr guest::ImageConstant<float, 0x1B4A20> kP9SeizeKind5;
constexpr guest::ImageConstant<float, 0x1B7AD0> kP9PullSpeed;
constexpr guest::ImageConstant<float, 0x1B3E48> kP9ContactMargin;
constexpr guest::ImageConstant<float, 0x1B7F50> kP9StuckSquared;
constexpr guest::ImageConstant<float, 0x1B58D8> kP9KnockScale;
constexpr guest::ImageConstant<float, 0x1B479C> kP9Step;
constexpr guest::ImageConstant<float, 0x1B47FC> kP9DrawValue;
constexpr guest::ImageConstant<float, 0x1B3D70> kP9One;

constexpr uint32_t kP9ShieldType = 0x1DE0DC;
constexpr uint32_t kP9ShieldByte = 13;
constexpr uint32_t kP9ReplacedType = 0x1DE0B8;
// Tested against the upper half of the 64-bit state mask, so it stands for bit 38 of the whole
// mask.
constexpr uint64_t kP9RefusedHighBit = 0x40;
constexpr uint32_t kP9BlowKind = 0x8000020;
// This bit and the knock bit are ORed into the blow kind, each after its own random roll, so one
// blow can carry neither, one or both.
constexpr uint32_t kP9CriticalBit = 0x800;
constexpr uint32_t kP9KnockBit = 0x10000000;
constexpr int32_t kP9ReachUpdates = 8;
constexpr int32_t kP9SeizedPoints = 20;
constexpr int32_t kP9BeamBPoints = 25;
constexpr uint32_t kP9Kind4Mode = 4;
constexpr uint32_t kP9HeadingSlot = 3;
constexpr uint32_t kP9RadiusSlot = 5;
constexpr uint32_t kP9HeightSlot = 7;
constexpr uint32_t kP9HeightScaleSlot = 15;
constexpr uint32_t kP9RenderPartSlot = 38;
constexpr uint32_t kP9ComponentDeleteSlot = 20;
constexpr uint32_t kP9AnimationPlayer = 164;
// Offset in the hero of the first node of its target list. The node holds its object at offset 12.
constexpr uint32_t kP9TargetList = 432;

// The beam, handle and component routines take guest addresses, so embedded members are reached as
// self plus these offsets rather than through C++ references.
constexpr uint32_t kP9A = offsetof(Power09Instance, beamA);
constexpr uint32_t kP9B = offsetof(Power09Instance, beamB);
constexpr uint32_t kP9C = offsetof(Power09Instance, beamC);
constexpr uint32_t kP9Target = offsetof(Power09Instance, target);

Power09Instance& P9(uint32_t self) { return memory::Ref<Power09Instance>(self); }
// Turns the null game object that an empty handle yields into 0, so callers can test the result as
// a plain condition. Call it again after anything that may clear the handle.
uint32_t P9Target(X86Context& c, uint32_t self) {
  const uint32_t t = core::kObjectHandleGet(c, self + kP9Target);
  return t == core::kNullGameObject ? 0 : t;
}
// An object without the component counts as unshielded. With it, the byte inside the component
// decides.
bool P9Shielded(X86Context& c, uint32_t object) {
  const uint32_t k = PowerListComponent(c, object, kP9ShieldType);
  return k != 0 && memory::Load8(k + kP9ShieldByte) != 0;
}
// Both arguments are addresses of words, not the words themselves. The hero's variant byte picks
// one address, and only that word is loaded and looked up in the hero's pack.
uint32_t P9Named(X86Context& c, uint32_t hero, uint32_t normal, uint32_t variant) {
  return PowerPackItem(c, hero, memory::Load32(memory::Load8(hero + kHeroVariant) != 0 ? variant : normal));
}
// The slot's result is cut to 16 bits and sign-extended, so 0xC000 becomes -16384. Angles
// therefore stay in the signed 16-bit range when passed on.
int32_t P9Heading(X86Context& c, uint32_t object) { return int16_t(PowerCallSlot(c, object, kP9HeadingSlot)); }
// Raises the object's position by half its scaled height: with a factor of 0.5, a height of 180
// and a scale of 1, z goes up by 90. Beams aim here rather than at the position itself.
Vec3f P9Centre(X86Context& c, uint32_t object) {
  Vec3f p = PowerObjectPosition(c, object);
  // Each intermediate result goes through fpu::Round. Regrouping or merging the operations could
  // change the last bits of the result, here and in the other calculations.
  const double h = fpu::Round(c, PowerCallSlotFloat(c, object, kP9HeightSlot) * double(kP9Half()));
  p.z = float(fpu::Round(c, double(p.z) + fpu::Round(c, h * PowerCallSlotFloat(c, object, kP9HeightScaleSlot))));
  return p;
}
// Restarts beam C in kind 4 with the given rate. The pair lives in the stack frame and is valid
// only until this function returns.
void P9StartKind4(X86Context& c, uint32_t self, float rate) {
  guest::StackFrame frame(c);
  const uint32_t pair = frame.Alloc(8);
  memory::StoreF32(pair, kP9One());
  memory::StoreF32(pair + 4, 0.0f);
  components::kStartKind4(c, self + kP9C, rate, kP9Kind4Mode, pair);
}
// Truncates instead of rounding to nearest: a length of 25 and a fraction of 0.3 give 7.5, hence
// 7.
int32_t P9Threshold(X86Context& c, int32_t length, float fraction) {
  return core::TruncOrIndefinite(fpu::Round(c, double(length) * double(fraction)));
}
// The beam advances only while the session mode is 0, but it is drawn in every mode. Outside mode
// 0 it therefore stays on screen without moving on. Because drawing also advances, drawing a beam
// twice in one frame would step it twice.
void P9AdvanceAndDraw(X86Context& c, uint32_t beam, uint32_t matrix) {
  if (state::SessionMode == 0) components::kPowerBeamUpdate(c, beam, matrix, kP9Step());
  hero::kPowerBeamDraw(c, beam, memory::Load32(kP9BeamColour), 1, kP9DrawValue());
}
// A target the power leaves alone: one of the two kept characters, or a shielded object.
bool P9Protected(X86Context& c, uint32_t t) {
  // The first character is protected only while its lock byte is set, the second one
  // unconditionally. With the byte clear, the first can still be protected by a shield.
  const uint32_t a = memory::Load32(kP9ProtectedA);
  if (t == a && memory::Load8(a + kP9ProtectedLock) != 0) return true;
  if (t == memory::Load32(kP9ProtectedB)) return true;
  return P9Shielded(c, t);
}

}  // namespace

uint32_t Power09::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 9, 3, kP9KeyName, kP9NameB, kP9NameC);
  Descriptor(self).vtable = kPower09Vtable;
  return self;
}
GUEST_ROUTINE(kPower09ConstructAt, Power09::Construct, guest::Thiscall);

// Adds two refusals ahead of the shared test: a state bit and an active shield on the hero. A null
// hero skips both and goes straight to the shared test, which has the last word.
uint8_t Power09::TestFlag4(X86Context& c, uint32_t self, uint32_t hero) {
  if (hero != 0) {
    if ((core::kGetStateMask(c, hero) >> 32) & kP9RefusedHighBit) return 0;
    if (P9Shielded(c, hero)) return 0;
  }
  return kTestFlag4(c, self, hero);
}
GUEST_ROUTINE(kPower09TestFlag4At, Power09::TestFlag4, guest::Thiscall);

uint32_t Power09::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  // A component of this type on the hero is deleted through its virtual slot before the instance
  // is allocated, so it is gone even when the allocation fails and 0 is returned.
  if (const uint32_t k = PowerListComponent(c, hero, kP9ReplacedType)) {
    guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, PowerVirtual(k, kP9ComponentDeleteSlot), k, 1);
  }
  const uint32_t at = core::kOperatorNew(c, sizeof(Power09Instance));
  if (at == 0) return 0;
  return Power09Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower09CreateInstanceAt, Power09::CreateInstance, guest::Thiscall);

// Borrows the hero's own beam for the life of the power. The pointer is kept in heroBeam and the
// hero's field is zeroed. UpdatePull gives it back when the strike starts, and Destruct gives it
// back on every other way out.
uint32_t Power09Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P9(self).base.vtable = kPower09InstanceVtable;
  P9(self).aim = {};
  const uint32_t own = memory::Load32(hero + kHeroPowerBeam);
  // Builds a beam from the first five words of the hero's beam, one integer and four floats. Beams
  // A and C thus share its settings, while B gets fixed ones. The lambda reads through own, so the
  // hero must have a beam at this point.
  auto copyOwn = [&](uint32_t beam) {
    kPowerBeamConstruct(c, beam, memory::Load32(own), memory::LoadF32(own + 4), memory::LoadF32(own + 8),
                     memory::LoadF32(own + 12), memory::LoadF32(own + 16));
  };
  copyOwn(self + kP9A);
  kPowerBeamConstruct(c, self + kP9B, kP9BeamBPoints, kP9BeamBArgB(), 0.0f, kP9BeamBArgC(), 0.0f);
  copyOwn(self + kP9C);
  math::kObjectHandleInit(c, self + kP9Target);
  P9(self).heroBeam = own;
  memory::Store32(hero + kHeroPowerBeam, 0);
  P9(self).base.kind = 3;
  const double stat = kStatTableGetNamed00(c, PowerInstanceStats(self), mainloop::kEffectivePowerLevel(c, level));
  // The length of beam A is (1 + stat) times the reach scale, so a stat of 0.5 gives one and a
  // half times the scale. The stat is looked up at the effective level, not the raw one.
  kSetLength(c, self + kP9A,
                 float(fpu::Round(c, fpu::Round(c, double(kP9One()) + stat) * double(kP9ReachScale()))));
  kStartKind3(c, self + kP9A, kP9ReachScale(), kP9Kind3B(), 0);
  const uint32_t animation = P9Named(c, hero, kP9WindUp, kP9WindUpAlt);
  animation::kAnimationPlayerPlay(c, hero + kP9AnimationPlayer, animation, kP9BlendA(), kP9BlendA(), 0x802);
  P9(self).count = 0;
  // The wind-up lasts a scaled part of its animation, counted in updates. An animation length of
  // 40 and a scale of 0.5 would give 20.
  P9(self).length = core::TruncOrIndefinite(
      fpu::Round(c, double(animation::kAnimationLength(c, animation)) * double(kP9WindUpScale())));
  P9(self).phase = 0;
  kStartKind5(c, self + kP9B, kP9BeamBKind5());
  script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(kP9StartSound)), hero, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower09InstanceConstructAt, Power09Instance::Construct, guest::Thiscall);

// The hero gets its beam back before the shared destructor runs, since the owner is read from the
// instance. After a strike this stores the same pointer a second time. The handle and the three
// beam buffers must also go before the base part.
void Power09Instance::Destruct(X86Context& c, uint32_t self) {
  P9(self).base.vtable = kPower09InstanceVtable;
  memory::Store32(PowerInstanceOwner(self) + kHeroPowerBeam, P9(self).heroBeam);
  math::kReleaseLinks(c, self + kP9Target);
  hero::kReleaseBuffer(c, self + kP9C);
  hero::kReleaseBuffer(c, self + kP9B);
  hero::kReleaseBuffer(c, self + kP9A);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower09InstanceDestructAt, Power09Instance::Destruct, guest::Thiscall);

uint32_t Power09Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Only bit 0 of the flags frees the memory. Without it the instance is destroyed in place and
  // the caller keeps the storage.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower09InstanceDeletingDestructorAt, Power09Instance::DeletingDestructor, guest::Thiscall);

void Power09Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  // Counting comes before the dispatch, so the first update of a phase sees 1. A phase that resets
  // the count to 0 and sets a length of 8 therefore finishes on its eighth update.
  P9(self).count += 1;
  switch (P9(self).phase) {
    case 0: UpdateWindUp(c, self); break;
    case 1: UpdateReach(c, self); break;
    case 2: UpdatePull(c, self); break;
    case 3: UpdateStrike(c, self); break;
    default: break;
  }
}
GUEST_ROUTINE(kPower09InstanceUpdateAt, Power09Instance::Update, guest::Thiscall);

void Power09Instance::UpdateWindUp(X86Context& c, uint32_t self) {
  const uint32_t hero = PowerInstanceOwner(self);
  // The search runs on every update of the wind-up, including the last, so the target list read
  // below is fresh when the target is chosen. The rate of beam A passed here also sets how far a
  // missed beam reaches.
  kFindTargetInRange(c, hero, 0.0f, memory::LoadF32(self + kP9A + kPowerBeamRate), 0.0f,
                          memory::Load8(hero + kHeroVariant), 1, 0, 16, 1);
  if (P9(self).count < P9(self).length) return;
  P9StartKind4(c, self, kP9ReachScale());
  P9(self).count = 0;
  P9(self).length = kP9ReachUpdates;
  // Only the first entry of the list is considered. If it is protected the handle is cleared again
  // and the beam goes out as a miss; the next entry is not tried. An empty list leaves the handle
  // as it was constructed.
  if (const uint32_t node = memory::Load32(hero + kP9TargetList)) {
    if (const uint32_t first = memory::Load32(node + 12)) {
      math::kObjectHandleSet(c, self + kP9Target, first);
      if (P9Protected(c, first)) math::kObjectHandleSet(c, self + kP9Target, 0);
    }
  }
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  memory::Ref<Vec3f>(v) = {};
  const uint32_t model = PowerCallSlot(c, PowerCallSlot(c, hero, kP9RenderPartSlot), 1);
  const Vec3f h = PowerObjectPosition(c, hero);
  // Finds where node 1 of the hero's model stands in the current pose. The point in v serves only
  // as the start of a missed beam.
  core::kModelNodePointPlaced(c, model, h.x, h.y, h.z, P9Heading(c, hero), hero + kP9AnimationPlayer, 1, v, 0, 1.0f);
  Vec3f aim;
  if (P9Target(c, self) != 0) {
    aim = P9Centre(c, P9Target(c, self));
  } else {
    const int32_t heading = P9Heading(c, hero);
    // Without a target the beam runs level along the hero's heading, because the z part is 0. At
    // heading 0 the direction is (1, 0, 0), so the aim is v moved by the rate along x.
    const Vec3f d = {float(math::kCosAngle16(c, heading)), float(math::kSinAngle16(c, heading)), 0.0f};
    aim = PowerAddScaled(c, memory::Ref<Vec3f>(v), d, memory::LoadF32(self + kP9A + kPowerBeamRate));
  }
  P9(self).aim = aim;
  memory::Ref<Vec3f>(self + kP9A + kPowerBeamEnd) = aim;
  kStartKind1(c, self + kP9A, 1.0f, kP9Kind1B());
  P9(self).phase = 1;
}
GUEST_ROUTINE(kPower09InstanceUpdateWindUpAt, Power09Instance::UpdateWindUp, guest::Thiscall);

void Power09Instance::UpdateReach(X86Context& c, uint32_t self) {
  const uint32_t hero = PowerInstanceOwner(self);
  // The seize animation starts at the middle of the reach: with constants of 1 and 0.5, (8 + 1) *
  // 0.5 is 4.5, truncated to update 4. The equality test below makes it start once, and only when
  // there is a target.
  const int32_t seizeAt = core::TruncOrIndefinite(fpu::Round(
      c, fpu::Round(c, double(P9(self).length) + double(kP9One())) * double(kP9Half())));
  if (seizeAt == P9(self).count && P9Target(c, self) != 0) {
    animation::kAnimationPlayerPushBlended(c, hero + kP9AnimationPlayer, P9Named(c, hero, kP9Seize, kP9SeizeAlt), kP9BlendB(), 0x806);
  }
  if (P9(self).count < P9(self).length) return;
  // A hit rebuilds beam A with the seized point count and plays the reach sound; a miss starts
  // kind 0 instead. Both go on to phase 2, where UpdatePull ends a miss on the next update because
  // it finds no target.
  if (P9Target(c, self) != 0) {
    components::kBuildPoints(c, self + kP9A, kP9SeizedPoints);
    kStartKind5(c, self + kP9A, kP9SeizeKind5());
    script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(kP9ReachSound)), hero, 1.0f);
  } else {
    kStartKind0(c, self + kP9A);
  }
  // The handle is read directly instead of through P9Target, so the slot call below receives the
  // handle's own result and not the 0 that P9Target gives for an empty one.
  const uint32_t held = core::kObjectHandleGet(c, self + kP9Target);
  // Beam C restarts with a rate taken from the target's radius. Draw uses the kind 4 rate of beam
  // C to stop beam A short of the target's centre.
  P9StartKind4(c, self, float(fpu::Round(c, PowerCallSlotFloat(c, held, kP9RadiusSlot) * double(kP9Half()))));
  P9(self).count = 0;
  P9(self).phase = 2;
}
GUEST_ROUTINE(kPower09InstanceUpdateReachAt, Power09Instance::UpdateReach, guest::Thiscall);

// This phase has no time limit. It ends on contact, when the target is lost, or when the target
// can hardly be moved any more.
void Power09Instance::UpdatePull(X86Context& c, uint32_t self) {
  const uint32_t t = P9Target(c, self);
  if (t == 0) {
    PowerEnd(c, self);
    return;
  }
  const uint32_t hero = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12), v = frame.Alloc(12);
  // Points from the target to the hero, so a positive multiple of it pulls the target in.
  memory::Ref<Vec3f>(d) = PowerDifference(c, PowerObjectPosition(c, hero), PowerObjectPosition(c, t));
  const double length = core::kVec3fLength(c, d);
  // The step grows with the square root of the distance.
  const double scale = fpu::Round(c, math::kInvSqrtApprox(c, float(length)) * double(kP9PullSpeed()));
  // Multiplying the full difference by speed / sqrt(distance) gives a step of speed *
  // sqrt(distance). At distance 100 the step is 10 times the speed, at 25 it is 5 times.
  memory::Ref<Vec3f>(v) = PowerScaled(c, memory::Ref<Vec3f>(d), scale);
  const double reach = fpu::Round(
      c, fpu::Round(c, PowerCallSlotFloat(c, t, kP9RadiusSlot) + PowerCallSlotFloat(c, hero, kP9RadiusSlot)) +
             double(kP9ContactMargin()));
  // Contact means the distance is less than both radii plus a margin, measured before this
  // update's move. On contact the target is not moved, and the strike starts counting from 0.
  if (length < reach) {
    const uint32_t animation = P9Named(c, hero, kP9Strike, kP9StrikeAlt);
    animation::kAnimationPlayerPlay(c, hero + kP9AnimationPlayer, animation, kP9BlendB(), kP9BlendA(), 0x802);
    P9(self).count = 0;
    P9(self).length = core::TruncOrIndefinite(animation::kAnimationLength(c, animation));
    P9(self).phase = 3;
    // The hero owns its beam pointer again from here on, but heroBeam keeps its copy because Draw
    // goes on using it.
    memory::Store32(hero + kHeroPowerBeam, P9(self).heroBeam);
    return;
  }
  const Vec3f before = PowerObjectPosition(c, t);
  core::kMoveWithCollision(c, t, v, 0, 0, 0, 0);
  // Measures the movement that collision really allowed, not the step that was asked for. A target
  // held by a wall barely moves, and the pull ends instead of going on forever.
  const Vec3f moved = PowerDifference(c, PowerObjectPosition(c, t), before);
  const double squared = fpu::Round(
      c, fpu::Round(c, fpu::Round(c, double(moved.x) * moved.x) + fpu::Round(c, double(moved.y) * moved.y)) +
             fpu::Round(c, double(moved.z) * moved.z));
  // Compares squares to avoid a square root: a move of (3, 4, 0) gives 25, so the threshold must
  // be a squared distance too.
  if (squared < double(kP9StuckSquared())) {
    PowerEnd(c, self);
    return;
  }
  // Set after the move, so the beam's end follows the target's new centre.
  memory::Ref<Vec3f>(self + kP9A + kPowerBeamEnd) = P9Centre(c, t);
}
GUEST_ROUTINE(kPower09InstanceUpdatePullAt, Power09Instance::UpdatePull, guest::Thiscall);

void Power09Instance::UpdateStrike(X86Context& c, uint32_t self) {
  const uint32_t hero = PowerInstanceOwner(self);
  // Adding a half before truncating rounds to the nearest update: with 0.5, a product of 12.4
  // gives 12 and 12.6 gives 13.
  const int32_t blowAt = core::TruncOrIndefinite(fpu::Round(
      c, fpu::Round(c, double(P9(self).length) * double(kP9BlowFraction())) + double(kP9Half())));
  if (const uint32_t t = P9Target(c, self)) {
    guest::StackFrame frame(c);
    // Until the blow falls, the target is still drawn towards the hero, now by a constant step:
    // the difference is normalised and then scaled by the pull speed. The unit vector is read back
    // from d, not from out.
    if (P9(self).count < blowAt) {
      const uint32_t d = frame.Alloc(12), out = frame.Alloc(12);
      memory::Ref<Vec3f>(d) = PowerDifference(c, PowerObjectPosition(c, hero), PowerObjectPosition(c, t));
      math::kVec3fNormalize(c, d, out);
      memory::Ref<Vec3f>(d) = PowerScaled(c, memory::Ref<Vec3f>(d), kP9PullSpeed());
      core::kMoveWithCollision(c, t, d, 0, 0, 0, 0);
    } else {
      const uint32_t stats = PowerInstanceStats(self);
      const double a = kScaledValue(c, self);
      const double g = kStatTableGetNamed06(c, stats, PowerInstanceLevel(c, self));
      // The hero's proc is tried before the damage is dealt, while the handle still holds the
      // target.
      mainloop::kTryHeroPowerProc(c, t, hero, P9(self).base.descriptor + offsetof(PowerDescriptor, keyName));
      uint32_t kind = kP9BlowKind;
      // The critical roll comes before the knock roll. Both draw from the instance's random
      // source, so swapping them would change the outcome for the same sequence.
      if (kRandomFloat(c, self) < kStatTableGetNamed11(c, stats, PowerInstanceLevel(c, self)))
        kind |= kP9CriticalBit;
      const uint32_t knock = frame.Alloc(12), out = frame.Alloc(12);
      // The vector stays zero when the knock roll fails. It is passed to the strike either way,
      // and the knock bit tells the two cases apart.
      memory::Ref<Vec3f>(knock) = {};
      if (kRandomFloat(c, self) < kStatTableGetNamed09(c, stats, PowerInstanceLevel(c, self))) {
        // The operands are the reverse of those in the pull, so the knock points away from the
        // hero. Its length is a stat times a fixed scale.
        memory::Ref<Vec3f>(knock) = PowerDifference(c, PowerObjectPosition(c, t), PowerObjectPosition(c, hero));
        math::kVec3fNormalize(c, knock, out);
        const double length = fpu::Round(
            c, double(kStatTableGetNamed10(c, stats, PowerInstanceLevel(c, self))) * double(kP9KnockScale()));
        memory::Ref<Vec3f>(knock) = PowerScaled(c, memory::Ref<Vec3f>(knock), length);
        kind |= kP9KnockBit;
      }
      // The damage range runs from a to a * (1 + g): with a at 40 and g at 0.25 it is 40 to 50.
      const double high = fpu::Round(c, a * fpu::Round(c, double(kP9One()) + g));
      hero::kHeroCharacterStrikeWithDamage(c, hero, t, float(a), float(high), kind, knock);
      // Clearing the handle is what limits the strike to one blow, since later updates skip the
      // whole branch. It also makes Draw return early for the rest of the phase.
      math::kObjectHandleSet(c, self + kP9Target, 0);
    }
  }
  // The power lasts until the strike animation has run its length, whether or not the blow has
  // fallen or the target is still there.
  if (P9(self).count >= P9(self).length) PowerEnd(c, self);
}
GUEST_ROUTINE(kPower09InstanceUpdateStrikeAt, Power09Instance::UpdateStrike, guest::Thiscall);

void Power09Instance::Draw(X86Context& c, uint32_t self) {
  const uint32_t hero = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t m17 = frame.Alloc(48), m1 = frame.Alloc(48), m0 = frame.Alloc(48), f = frame.Alloc(48);
  for (uint32_t m : {m17, m1, m0})
    for (uint32_t i = 0; i < 48; i += 4) memory::Store32(m + i, 0);
  const uint32_t model = PowerCallSlot(c, PowerCallSlot(c, hero, kP9RenderPartSlot), 1);
  const Vec3f h = PowerObjectPosition(c, hero);
  const int32_t heading = P9Heading(c, hero);
  core::kModelNodeMatrixScaled(c, model, h.x, h.y, h.z, heading, hero + kP9AnimationPlayer, 17, m17, 1.0f);
  core::kModelNodeMatrixScaled(c, model, h.x, h.y, h.z, heading, hero + kP9AnimationPlayer, 1, m1, 1.0f);
  core::kModelNodeMatrixScaled(c, model, h.x, h.y, h.z, heading, hero + kP9AnimationPlayer, 0, m0, 1.0f);
  // A matrix is four vectors of 12 bytes, with the position in the last one, at offset 36.
  const Vec3f p1 = memory::Ref<Vec3f>(m1 + 36), p0 = memory::Ref<Vec3f>(m0 + 36);
  const int32_t phase = P9(self).phase, count = P9(self).count, length = P9(self).length;
  const uint32_t t = P9Target(c, self);
  // Once the blow has fallen or the target is gone, the strike phase draws none of the beams, the
  // hero's own included.
  if (phase == 3 && t == 0) return;
  bool showA = phase >= 1 && phase <= 3, showB = phase == 1, showC = showA;
  const int32_t bAt = P9Threshold(c, length, kP9ShowB());
  // Beams A and B appear partway through the wind-up, each at its own fraction of the length.
  // Outside phase 0 these thresholds have no effect.
  if (phase == 0) {
    showA = count >= P9Threshold(c, length, kP9ShowA());
    showB = count >= bAt;
  }
  // The hero's beam sits at node 17 until beam B appears, then moves to node 1 for the rest of the
  // power.
  P9AdvanceAndDraw(c, P9(self).heroBeam, phase == 0 && count < bAt ? m17 : m1);
  const uint32_t a = self + kP9A;
  if (showA) {
    if (phase >= 1 && t != 0) {
      const Vec3f centre = P9Centre(c, t);
      const uint32_t d = frame.Alloc(12), out = frame.Alloc(12);
      memory::Ref<Vec3f>(d) = PowerDifference(c, p1, centre);
      math::kVec3fNormalize(c, d, out);
      // Ends the beam on the near side of the target instead of at its centre. With the centre at
      // (100, 0, 0), node 1 at the origin and a rate of 10, the end is (90, 0, 0). This replaces
      // the end stored by UpdatePull.
      memory::Ref<Vec3f>(a + kPowerBeamEnd) =
          PowerAddScaled(c, centre, memory::Ref<Vec3f>(d), memory::LoadF32(self + kP9C + kPowerBeamKind4Rate));
    }
    P9AdvanceAndDraw(c, a, phase == 2 ? m1 : m0);
  }
  if (showB) {
    // Beam B spans the gap between two nodes of the hero: it is drawn from node 0 and ends at node
    // 1.
    memory::Ref<Vec3f>(self + kP9B + kPowerBeamEnd) = p1;
    P9AdvanceAndDraw(c, self + kP9B, m0);
  }
  if (showC) {
    // Takes the last point of beam A, index 19 when there are 20 points, so the beam must have at
    // least one. Beam A has to be advanced first, or beam C would sit on the tip of the previous
    // frame.
    const uint32_t last =
        memory::Load32(a + kPowerBeamPoints) + (memory::Load32(a + kPowerBeamPointCount) - 1) * kPowerBeamPointSize;
    const Vec3f q = memory::Ref<Vec3f>(last);
    for (uint32_t i = 0; i < 48; i += 4) memory::Store32(f + i, 0);
    const uint32_t n = frame.Alloc(12), x = frame.Alloc(12), y = frame.Alloc(12), out = frame.Alloc(12);
    // Builds an orthogonal frame whose first axis points from the tip back to node 0. Normalising
    // each cross product removes the size of the z value used as the up vector.
    memory::Ref<Vec3f>(n) = PowerDifference(c, p0, q);
    math::kVec3fNormalize(c, n, out);
    memory::Ref<Vec3f>(x) = PowerCross(c, memory::Ref<Vec3f>(n), {0.0f, 0.0f, kP9DrawValue()});
    math::kVec3fNormalize(c, x, out);
    memory::Ref<Vec3f>(y) = PowerCross(c, memory::Ref<Vec3f>(x), memory::Ref<Vec3f>(n));
    math::kVec3fNormalize(c, y, out);
    const Vec3f nb = memory::Ref<Vec3f>(y), na = memory::Ref<Vec3f>(x);
    // The two side axes are stored negated and in the order y, x, which keeps the frame
    // right-handed. For n = (1, 0, 0) and a positive up value, the rows are (1, 0, 0), (0, 0, -1)
    // and (0, 1, 0), with the tip as position.
    memory::Ref<Vec3f>(f) = memory::Ref<Vec3f>(n);
    memory::Ref<Vec3f>(f + 12) = {-nb.x, -nb.y, -nb.z};
    memory::Ref<Vec3f>(f + 24) = {-na.x, -na.y, -na.z};
    memory::Ref<Vec3f>(f + 36) = q;
    P9AdvanceAndDraw(c, self + kP9C, f);
  }
}
GUEST_ROUTINE(kPower09InstanceDrawAt, Power09Instance::Draw, guest::Thiscall);
// The draw's second entry, past the matrices' clearing: the same drawing from there on.
GUEST_ROUTINE(kPower09InstanceDrawSecondAt, Power09Instance::Draw, guest::Thiscall);

}  // namespace powers
