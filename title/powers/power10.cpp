// Power 10: the grappling line. A wind-up turns the hero to its aim; at the throw moment the
// rope lashes out; on arrival it either misses and falls slack, or catches and draws the hero
// to the target, which is pulled the other way, until the hero arrives and strikes.

#include "title/powers/power10.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/animation/animation.h"
#include "title/core/object_queries.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x5EA1D, Cdecl,
                uint32_t(uint32_t kind, uint32_t length, float width, uint32_t c, int32_t red, int32_t green,
                         int32_t blue, int32_t alpha)>
    kP10CreateTrail;

constexpr uint32_t kP10KeyName = 0x1BB588, kP10NameB = 0x1BE864, kP10NameC = 0x1BE878;
constexpr uint32_t kP10HandModel = 0x1BE8A4, kP10TipModel = 0x1BE784;
// These three are cells that hold a name and must be loaded before use; the model, sound and key
// constants around them are passed on as they stand.
constexpr uint32_t kP10WindUp = 0x1E3F14, kP10Pull = 0x1E3F1C, kP10Strike = 0x1E3F20;
constexpr uint32_t kP10ThrowSound = 0x1BE8C8, kP10CatchSound = 0x1BE8B4;
constexpr uint32_t kP10NoPullKey = 0x1BE8DC, kP10NoPullTable = 0x1BD310;
constexpr uint32_t kP10WeightKey = 0x1B4CC8, kP10WeightTable = 0x1BD2C4;
constexpr uint32_t kP10ObjectType = 0x1DCEC4, kP10StopsType = 0x1DCEE0, kP10FixedType = 0x1E37E4;
constexpr uint32_t kP10Particles = 0x44D168;
constexpr uint32_t kP10Sprite = 0x2C2FD8;
constexpr uint32_t kP10PlayerCount = 0x2C2F8C;
constexpr uint32_t kP10OverlayWord = 0x2C44EC;
constexpr guest::ImageConstant<float, 0x1B3D48> kP10Zero;
constexpr guest::ImageConstant<float, 0x1B3D70> kP10One;
constexpr guest::ImageConstant<float, 0x1B3E44> kP10StrandLength;
constexpr guest::ImageConstant<float, 0x1B3E48> kP10StrikeReach;
constexpr guest::ImageConstant<float, 0x1B478C> kP10ProbeReach;
constexpr guest::ImageConstant<float, 0x1B47B0> kP10TimeScale;
constexpr guest::ImageConstant<float, 0x1B479C> kP10StepSeconds;
constexpr guest::ImageConstant<float, 0x1B4944> kP10Spread;
constexpr guest::ImageConstant<float, 0x1B4948> kP10TicksPerSecond;
constexpr guest::ImageConstant<float, 0x1B4990> kP10Half;
constexpr guest::ImageConstant<float, 0x1B4994> kP10RangeScale;
constexpr guest::ImageConstant<float, 0x1B49C0> kP10WindUpBlend;
constexpr guest::ImageConstant<float, 0x1B49E0> kP10Margin;
constexpr guest::ImageConstant<float, 0x1B49F4> kP10StrandMass;
constexpr guest::ImageConstant<float, 0x1B4A04> kP10MarkerTime;
constexpr guest::ImageConstant<float, 0x1B4A20> kP10Slack;
constexpr guest::ImageConstant<float, 0x1B4A24> kP10StrikeBlend;
constexpr guest::ImageConstant<float, 0x1B4A58> kP10BumpDamage;
constexpr guest::ImageConstant<float, 0x1B4DF0> kP10TrailWidth;
constexpr guest::ImageConstant<float, 0x1B4F08> kP10AimHeight;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP10ParticleSpeed;
constexpr guest::ImageConstant<float, 0x1B58D8> kP10Stiffness;
constexpr guest::ImageConstant<float, 0x1B7B10> kP10AimWedge;
constexpr guest::ImageConstant<float, 0x1B8498> kP10SpriteSize;
constexpr guest::ImageConstant<float, 0x1B8C24> kP10PullSpeed;
constexpr guest::ImageConstant<float, 0x1BD17C> kP10LongestFlight;
constexpr guest::ImageConstant<float, 0x1BE8A0> kP10FlightScale;

constexpr uint32_t kP10PositionSlot = 1, kP10SetHeadingSlot = 2, kP10HeadingSlot = 3, kP10RadiusSlot = 5,
                   kP10HeightSlot = 7, kP10HitKindSlot = 9, kP10HitVariantSlot = 11, kP10RenderPartSlot = 38;
// Slots 9 and 11 of a game object take no argument.
constexpr uint32_t kP10PartModelSlot = 1, kP10PartWordSlot = 3, kP10PartFlagsSlot = 7, kP10PartResetSlot = 8;
constexpr uint32_t kP10TextHasValueSlot = 14;
constexpr uint32_t kP10AnimationPlayer = 164;
constexpr int32_t kP10MissTicks = 20;
constexpr int32_t kP10LongestPull = 180;
constexpr int32_t kP10ThrowParticles = 10;

Power10Instance& P10(uint32_t self) { return memory::Ref<Power10Instance>(self); }
uint32_t P10Owner(uint32_t self) { return Instance(self).owner; }
int32_t P10Level(X86Context& c, uint32_t self) { return mainloop::kEffectivePowerLevel(c, Instance(self).level); }
// The tests here reach up to bit 41, so the mask has to stay wider than 32 bits all the way
// through the shift.
bool P10HasBit(X86Context& c, uint32_t object, int bit) { return ((core::kGetStateMask(c, object) >> bit) & 1) != 0; }
// Resolves the handle anew on each call. The target can go away between updates, so callers fetch
// it again and test for 0 before use.
uint32_t P10Target(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(Power10Instance, target));
}
// The top track of the owner's animation player (0 without tracks), and its animation.
uint32_t P10TopTrack(uint32_t owner) {
  const uint32_t player = owner + kP10AnimationPlayer;
  const int32_t count = memory::Ref<animation::AnimationPlayer>(player).count;
  return count > 0 ? animation::AnimationPlayer::Track(player, count - 1) : 0;
}
uint32_t P10TopAnimation(uint32_t owner) {
  const uint32_t track = P10TopTrack(owner);
  return track != 0 ? memory::Ref<animation::AnimationTrack>(track).clip : 0;
}
// word36 keeps an absolute tick, not a duration: at tick 500 a wait of 20 stores 520, and Update
// compares with >=. One field serves two waits, the rope's arrival in state 0 and the end of a
// miss in state 2.
void P10Deadline(uint32_t self, int32_t ticks) { P10(self).base.word36 = uint32_t(state::GameTick + ticks); }
int32_t P10Trunc(double v) { return int32_t(std::trunc(v)); }

// The far end of the strand.
Vec3f P10Tip(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  PowerBeam::PositionAt(c, self + offsetof(Power10Instance, strand), out, 1.0f);
  return memory::Ref<Vec3f>(out);
}
Vec3f P10EmitPoint(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  Power10Instance::GetEmitPoint(c, self, out);
  return memory::Ref<Vec3f>(out);
}
double P10Distance(X86Context& c, const Vec3f& a, const Vec3f& b) {
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  memory::Ref<Vec3f>(v) = PowerDifference(c, a, b);
  return core::kVec3fLength(c, v);
}
Vec3f P10Direction(X86Context& c, uint32_t owner) {
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  camera::kDirectionFromAngle16(c, owner, out);
  return memory::Ref<Vec3f>(out);
}

// Whether the target already touches the owner.
bool P10Touches(X86Context& c, uint32_t owner, uint32_t target) {
  guest::StackFrame frame(c);
  // A target with bit 13 is tested as an oriented rectangle against the owner's circle (x, y,
  // radius), which leaves height out; others go through the general bounds test with zero
  // displacement, that is, where they stand now.
  if (P10HasBit(c, target, 13)) {
    const uint32_t circle = frame.Alloc(12), centre = frame.Alloc(8), rect = frame.Alloc(64), out = frame.Alloc(12);
    const Vec3f o = PowerObjectPosition(c, owner), t = PowerObjectPosition(c, target);
    memory::StoreF32(circle, o.x);
    memory::StoreF32(circle + 4, o.y);
    memory::StoreF32(circle + 8, float(PowerCallSlotFloat(c, owner, kP10RadiusSlot)));
    memory::StoreF32(centre, t.x);
    memory::StoreF32(centre + 4, t.y);
    core::kOrientedRectConstruct(c, rect, centre, float(PowerCallSlotFloat(c, target, kP10RadiusSlot)), target + 24,
                     memory::Load16(target + 4));
    return math::kCircleRectPushOut(c, circle, rect, out);
  }
  const uint32_t zero = frame.Alloc(12);
  memory::Ref<Vec3f>(zero) = {};
  return core::kObjectBoundsOverlap(c, target, owner, zero) != 0;
}

// Whether the target may be pulled towards the owner, and the pull's factor.
bool P10Pullable(X86Context& c, uint32_t target, double& factor) {
  // Four things rule a pull out: the fixed type, a nonzero no-pull entry for the target's name,
  // weight 2, and state bit 12. On those paths factor is left untouched, so the caller may rely on
  // it only after true.
  if (crt::kDynamicCast(c, target, 0, kP10ObjectType, kP10FixedType, 0) != 0) return false;
  const uint32_t name = memory::Load32(target + 44);
  guest::StackFrame frame(c);
  const uint32_t key = frame.Alloc(8), row = frame.Alloc(8), table = frame.Alloc(8);
  script::kKeyedLookupSingletonLookup(c, key, kP10NoPullKey);
  script::kKeyedLookupSingletonLookup(c, row, name);
  script::kKeyedLookupSingletonLookup(c, table, kP10NoPullTable);
  const uint32_t db = core::kTextDatabaseInstance(c);
  const uint8_t has = guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, PowerVirtual(db, kP10TextHasValueSlot), db, key, row, table);
  if (has != 0 && mainloop::kTextDatabaseGetIntByKeys(c, kP10NoPullKey, name, kP10NoPullTable) != 0) return false;
  const int32_t w = mainloop::kTextDatabaseGetIntByKeys(c, kP10WeightKey, name, kP10WeightTable);
  if (w == 2) return false;
  if (P10HasBit(c, target, 12)) return false;
  // Weight 1 yields the reduced factor; a weight other than 1 or 2, zero included, yields the full
  // one.
  factor = w == 1 ? double(kP10Half()) : double(kP10One());
  return true;
}

}  // namespace

uint32_t Power10::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 10, 2, kP10KeyName, kP10NameB, kP10NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower10Vtable;
  d.flags[0] = 0;
  d.flags[1] = 1;
  d.flags[2] = 1;
  d.flags[3] = 0;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower10ConstructAt, Power10::Construct, guest::Thiscall);

uint32_t Power10::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b) {
  // A failed allocation gives 0 and nothing is built. The arguments a and b change places on the
  // way to Construct, which leaves both unnamed and takes position and heading from the owner.
  const uint32_t at = core::kOperatorNew(c, sizeof(Power10Instance));
  if (at == 0) return 0;
  return Power10Instance::Construct(c, at, b, a, level, owner, self);
}
GUEST_ROUTINE(kPower10CreateInstanceAt, Power10::CreateInstance, guest::Thiscall);

uint32_t Power10Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  // R passes an intermediate through fpu::Round. Where the calls sit is part of the result:
  // merging two steps or leaving out a rounding can change the low bits of range, aim and timing.
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t handle = self + offsetof(Power10Instance, target);
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  math::kObjectHandleInit(c, handle);
  P10(self).base.vtable = kPower10InstanceVtable;
  P10(self).aim = {};
  PowerBeam::Construct(c, self + offsetof(Power10Instance, strand), 100, kP10StrandMass(), kP10StrandLength(),
                       kP10Stiffness(), kP10Half());
  P10(self).trail = 0;
  P10(self).obstacleAim = 0;
  P10(self).base.kind = 3;
  P10(self).handModel = PowerPackItem(c, owner, kP10HandModel);
  P10(self).tipModel = PowerPackItem(c, owner, kP10TipModel);
  const double range =
      R(double(kStatTableGetNamed00(c, PowerInstanceStats(self), P10Level(c, self))) * double(kP10RangeScale()));

  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), dir = frame.Alloc(12), normal = frame.Alloc(12), hit = frame.Alloc(4);
  // Adds to the current exclusion mask instead of replacing it: 0x20200 is bits 9 and 17, and 0xA0
  // in the upper word is bits 37 and 39. The pushed mask covers both searches and the sweep, so an
  // early return put between push and pop would leave it in force.
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x20200);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0xA0);
  core::kPushQueryExcludeMask(c, mask);
  const uint8_t variant = memory::Load8(owner + kHeroVariant);
  // The two searches differ in one argument, 16 and then 2. The second runs when the first finds
  // nothing, so a find of the first search wins even if the second would have met something
  // nearer.
  uint32_t target = kFindTargetInRange(c, owner, kP10Margin(), float(range), kP10AimWedge(), variant, 1, 0, 16, 0);
  if (target == 0)
    target = kFindTargetInRange(c, owner, kP10Margin(), float(range), kP10AimWedge(), variant, 1, 0, 2, 0);
  math::kObjectHandleSet(c, handle, target);
  // A probe that meets nothing leaves the obstacle distance at zero, so the aim never takes it.
  P10(self).obstacle = kP10Zero();
  memory::Store32(hit, 0);
  camera::kDirectionFromAngle16(c, owner, dir);
  core::kSweepPointAgainstObjects(c, PowerCallSlot(c, owner, kP10PositionSlot), dir, float(PowerCallSlotFloat(c, owner, kP10RadiusSlot)),
            kP10ProbeReach(), 0, 18, self + offsetof(Power10Instance, obstacle), normal, hit);
  core::kPopQueryExcludeMask(c);
  const uint32_t struck = memory::Load32(hit);
  const double obstacle = P10(self).obstacle;
  // An object straight ahead takes the place of the searched target if its distance lies strictly
  // between the margin and the range. With a margin of 5 and a range of 120, one at 60 is taken,
  // while one at 5 or 120 is not.
  if (struck != 0 && !P10HasBit(c, struck, 39) && double(kP10Margin()) < obstacle && obstacle < range)
    math::kObjectHandleSet(c, handle, struck);
  const uint32_t chosen = P10Target(c, self);
  // A target already in contact is dropped, which turns the throw into a miss: there is no
  // distance left to draw the hero across.
  if (chosen != 0 && P10Touches(c, owner, chosen)) math::kObjectHandleSet(c, handle, 0);

  const Vec3f at = PowerObjectPosition(c, owner);
  // This aim, full range ahead and raised by a part of the owner's height, stands when there is no
  // target; FaceAimPoint overwrites it when there is one.
  Vec3f aim = PowerAddScaled(c, at, P10Direction(c, owner), range);
  aim.z = float(R(aim.z + R(PowerCallSlotFloat(c, owner, kP10HeightSlot) * double(kP10Half()))));
  P10(self).aim = aim;
  FaceAimPoint(c, self);

  const uint32_t item = PowerPackItem(c, owner, memory::Load32(kP10WindUp));
  animation::kAnimationPlayerPushBlended(c, owner + kP10AnimationPlayer, item, kP10WindUpBlend(), 0x806);
  P10(self).animation = item;
  // Measured after the hero has turned and the wind-up clip is pushed, because the emit point
  // depends on heading and animation player. The cap keeps a distant aim from stretching the
  // flight without limit.
  P10(self).flightTime = std::min(TravelTime(c, self), kP10LongestFlight());
  const double length = animation::kAnimationLength(c, item);
  // Tick 1000, a clip of 20.9, a flight of 0.5 at 60 ticks per second and a rounding term of 0.5
  // would give 1000 + 20 + 30 = 1050. The throw later replaces this with the flight part alone.
  P10(self).base.word36 = uint32_t(
      state::GameTick + P10Trunc(length) +
      P10Trunc(R(R(double(P10(self).flightTime) * double(kP10TicksPerSecond())) + double(kP10Half()))));
  Power10Instance& p = P10(self);
  p.state = 0;
  p.pullUpdates = 0;
  p.trailing = p.thrown = p.finishing = 0;
  // While marker is nonzero its moment in the clip is still awaited. Update sets it to 0 once the
  // player's test comes back 0, and Draw shows the hand model from then on.
  p.marker = animation::kAnimationClipAddMarker(c, item, kP10MarkerTime(), 3);
  return self;
}
GUEST_ROUTINE(kPower10InstanceConstructAt, Power10Instance::Construct, guest::Thiscall);

void Power10Instance::Destruct(X86Context& c, uint32_t self) {
  P10(self).base.vtable = kPower10InstanceVtable;
  // The order matters: savedState, the strand buffer and the target's links are dealt with while
  // the instance is whole, and the shared destructor comes last.
  if (memory::Load8(P10Owner(self) + kHeroVariant) != 0) P10(self).base.savedState = 10;
  PowerBeam::ReleaseBuffer(c, self + offsetof(Power10Instance, strand));
  math::kReleaseLinks(c, self + offsetof(Power10Instance, target));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower10InstanceDestructAt, Power10Instance::Destruct, guest::Thiscall);

uint32_t Power10Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower10InstanceDeletingDestructorAt, Power10Instance::DeletingDestructor, guest::Thiscall);

uint32_t Power10Instance::GetEmitPoint(X86Context& c, uint32_t self, uint32_t out) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = P10Owner(self);
  const uint32_t part = PowerCallSlot(c, owner, kP10RenderPartSlot);
  const uint32_t model = PowerCallSlot(c, part, kP10PartModelSlot);
  const Vec3f at = PowerObjectPosition(c, owner);
  // The slot's result is cut to a signed 16-bit angle: 0xC000 becomes -16384, a quarter turn back,
  // with 65536 to the full turn.
  const int32_t h = int16_t(PowerCallSlot(c, owner, kP10HeadingSlot));
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12);
  memory::Ref<Vec3f>(point) = {};
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, h, owner + kP10AnimationPlayer, 0, point, 0, 1.0f);
  const double reach = kP10Margin();
  const Vec3f p = memory::Ref<Vec3f>(point);
  // Moves the node's point forward by the margin along the heading, in the plane; the z term adds
  // 0. With heading 0 and a margin of 5, a point at (10, 20, 30) becomes (15, 20, 30).
  memory::Ref<Vec3f>(out) = {float(R(p.x + R(reach * math::kCosAngle16(c, h)))),
                             float(R(p.y + R(reach * math::kSinAngle16(c, h)))), float(R(p.z + R(reach * 0.0)))};
  return out;
}
GUEST_ROUTINE(kPower10InstanceGetEmitPointAt, Power10Instance::GetEmitPoint, guest::Thiscall);

uint32_t Power10Instance::GetEmitMatrix(X86Context& c, uint32_t self, uint32_t out) {
  const uint32_t owner = P10Owner(self);
  const uint32_t part = PowerCallSlot(c, owner, kP10RenderPartSlot);
  const uint32_t model = PowerCallSlot(c, part, kP10PartModelSlot);
  const Vec3f at = PowerObjectPosition(c, owner);
  const int32_t h = int16_t(PowerCallSlot(c, owner, kP10HeadingSlot));
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  core::kModelNodeMatrixScaled(c, model, at.x, at.y, at.z, h, owner + kP10AnimationPlayer, 0, m, 1.0f);
  uint8_t bytes[48];
  memory::CopyFromGuest(bytes, m, sizeof bytes);
  memory::CopyToGuest(out, bytes, sizeof bytes);
  return out;
}
GUEST_ROUTINE(kPower10InstanceGetEmitMatrixAt, Power10Instance::GetEmitMatrix, guest::Thiscall);

float Power10Instance::TravelTime(X86Context& c, uint32_t self) {
  // A distance of 300 with scales of 0.2 and 1/60 would give 60 and then a flight of 1 second. The
  // result is not capped here; Construct does that before storing it.
  const double d = P10Distance(c, P10(self).aim, P10EmitPoint(c, self));
  return float(fpu::Round(c, fpu::Round(c, d * double(kP10FlightScale())) * double(kP10TimeScale())));
}
GUEST_ROUTINE(kPower10InstanceTravelTimeAt, Power10Instance::TravelTime, guest::Thiscall);

void Power10Instance::FaceAimPoint(X86Context& c, uint32_t self) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t target = P10Target(c, self);
  // Without a target neither aim nor heading changes, so the aim set by Construct, or the last one
  // taken from a target, stays in force.
  if (target == 0) return;
  const uint32_t owner = P10Owner(self);
  const Vec3f t = PowerObjectPosition(c, target);
  const double lift = R(double(kP10AimHeight()) * PowerCallSlotFloat(c, target, kP10HeightSlot));
  const Vec3f o = PowerObjectPosition(c, owner);
  if (P10(self).obstacle > kP10Zero() && P10HasBit(c, target, 33) && P10(self).obstacleAim == 0) {
    const Vec3f a = PowerAddScaled(c, o, P10Direction(c, owner), P10(self).obstacle);
    P10(self).aim = {a.x, a.y, float(R(t.z + lift))};
    P10(self).obstacleAim = 1;
  } else {
    P10(self).aim = {t.x, t.y, float(R(t.z + lift))};
  }
  const Vec3f aim = P10(self).aim;
  const int32_t h = int32_t(math::kAtan2Angle16(c, float(R(double(aim.y) - o.y)), float(R(double(aim.x) - o.x))));
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(owner, kP10SetHeadingSlot), owner, h);
}
GUEST_ROUTINE(kPower10InstanceFaceAimPointAt, Power10Instance::FaceAimPoint, guest::Thiscall);

void Power10Instance::UpdateTrail(X86Context& c, uint32_t self) {
  if (P10(self).trailing == 0) return;
  // Asks for a fresh trail when the present handle reports no room. If that yields 0, nothing is
  // added this time and the next update tries again.
  if (components::kTrailHasRoom(c, uint32_t(P10(self).trail)) == 0)
    P10(self).trail = int32_t(kP10CreateTrail(c, 3, 1000, kP10MarkerTime(), 2, 0, 0, 0, 60));
  if (P10(self).trail == 0) return;
  const Vec3f p = P10Tip(c, self);
  guest::StackFrame frame(c);
  const uint32_t side = frame.Alloc(12);
  components::kSideDirectionFromAngle16(c, P10Owner(self), side);
  const Vec3f s = PowerScaled(c, memory::Ref<Vec3f>(side), kP10TrailWidth());
  // The trail gets two edge points across the tip: with the tip at x = 100 and a side offset of 3
  // along x they lie at 97 and 103.
  const Vec3f a = PowerDifference(c, p, s), b = PowerAddScaled(c, p, s, 1.0);
  components::kAddTrailPoint(c, uint32_t(P10(self).trail), a.x, a.y, a.z, b.x, b.y, b.z, 1.0f);
}
GUEST_ROUTINE(kPower10InstanceUpdateTrailAt, Power10Instance::UpdateTrail, guest::Thiscall);

void Power10Instance::Strike(X86Context& c, uint32_t self) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t target = P10Target(c, self);
  // No target by now means a miss: the hero keeps his present clip, and finishing lets state 2 end
  // on the deadline 20 ticks on.
  if (target == 0) {
    P10Deadline(self, kP10MissTicks);
    P10(self).state = 2;
    P10(self).finishing = 1;
    return;
  }
  const uint32_t owner = P10Owner(self);
  if (P10(self).trail != 0) components::kReleaseTrail(c, uint32_t(P10(self).trail));
  const Vec3f d = PowerDifference(c, P10(self).aim, PowerObjectPosition(c, owner));
  const double reach = R(R(PowerCallSlotFloat(c, owner, kP10RadiusSlot) + PowerCallSlotFloat(c, target, kP10RadiusSlot)) +
                         double(kP10StrikeReach()));
  // Compares squares to avoid a root and leaves z out. Radii of 1 and 2 with a strike reach of 1
  // give 4, so offsets of 3 and 2 hit, since 16 >= 13. Outside this circle no damage is dealt, but
  // the strike animation and the change of state still follow.
  if (R(reach * reach) >= R(R(double(d.x) * d.x) + R(double(d.y) * d.y))) {
    const double s = kScaledValue(c, self);
    mainloop::kTryHeroPowerProc(c, target, owner, Instance(self).descriptor + offsetof(PowerDescriptor, keyName));
    const int32_t level = P10Level(c, self);
    uint32_t kind = 0x8000020;
    // The stat is a chance that must beat a random draw: 0.75 against 0.5 turns 0x8000020 into
    // 0x8000820. This roll comes before the knock-back roll, and swapping them would hand each
    // draw to the other test.
    if (kStatTableGetNamed11(c, PowerInstanceStats(self), level) > kRandomFloat(c, self)) kind = 0x8000820;
    guest::StackFrame frame(c);
    const uint32_t push = frame.Alloc(12), unit = frame.Alloc(12), matrix = frame.Alloc(48);
    uint32_t knock = 0;
    if (kStatTableGetNamed09(c, PowerInstanceStats(self), level) > kRandomFloat(c, self)) {
      memory::Ref<Vec3f>(push) = d;
      math::kVec3fNormalize(c, push, unit);
      const double k = R(double(kStatTableGetNamed10(c, PowerInstanceStats(self), level)) * double(kP10Stiffness()));
      // The push points from the owner to the aim, with length stat x kP10Stiffness, for example 2
      // x 3 = 6. If the roll fails, knock stays 0 and kApplyDamage gets no vector.
      memory::Ref<Vec3f>(push) = PowerScaled(c, memory::Ref<Vec3f>(unit), k);
      kind |= 0x10000000;
      knock = push;
    }
    core::kGetNodePoint(c, matrix, owner, 2);
    effects::kSpawnImpactEffectBetween(c, matrix, kP10RangeScale(), owner, target, 0);
    const double high = R(s * R(double(kP10One()) + double(kStatTableGetNamed06(c, PowerInstanceStats(self), level))));
    mainloop::kApplyDamage(c, target, owner, float(s), float(high), kind, 0, 0, 0, knock);
  }
  const double slack = R(P10Distance(c, P10(self).aim, P10EmitPoint(c, self)) * double(kP10Half()));
  const uint32_t strand = self + offsetof(Power10Instance, strand);
  PowerBeam::SetLength(c, strand, float(slack));
  PowerBeam::StartKind0(strand);
  const uint32_t name = memory::Load32(kP10Strike);
  // Stores the strike clip in animation. State 2 compares the owner's top clip with that field, so
  // the power ends when the strike clip is no longer on top; finishing stays 0 on this path and
  // the deadline plays no part.
  kPlayOwnerAnimationByName(c, owner, name, name, 0, kP10StrikeBlend(), 0x802,
                           self + offsetof(Power10Instance, animation));
  P10(self).state = 2;
  memory::Store8(owner + 104, 0);
  const uint32_t part = PowerCallSlot(c, owner, kP10RenderPartSlot);
  if (PowerCallSlot(c, part, kP10PartFlagsSlot) & 1) memory::Store8(owner + 16, memory::Load8(owner + 16) >> 1);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(part, kP10PartResetSlot), part, 0);
}
GUEST_ROUTINE(kPower10InstanceStrikeAt, Power10Instance::Strike, guest::Thiscall);

void Power10Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = P10Owner(self);
  const uint32_t strand = self + offsetof(Power10Instance, strand);
  UpdateTrail(c, self);
  // States run 0 to 1 to 2, or from 0 straight to 2 on a miss; none leads back.
  switch (P10(self).state) {
    case 0: {
      FaceAimPoint(c, self);
      // trailing goes on with the first update after the throw. Draw waits for both flags, so rope
      // and trail begin one update later than the throw itself.
      if (P10(self).thrown != 0) {
        P10(self).trailing = 1;
      } else {
        // The throw waits for the player's 0x80 bit while the wind-up clip is on top; if another
        // clip covers it, nothing is thrown yet.
        if ((memory::Load8(owner + kP10AnimationPlayer + 6) & 0x80) == 0 ||
            P10TopAnimation(owner) != P10(self).animation)
          return;
        PowerBeam::StartKind2(c, strand, P10(self).flightTime);
        const Vec3f dir = P10Direction(c, owner);
        const double spread = kP10Spread();
        Vec3f p = PowerAddScaled(c, P10EmitPoint(c, self), dir, spread);
        p.z = float(R(p.z + spread));
        audio::kPlaySoundAtAt6C759(c, PowerPackSample(c, owner, kP10ThrowSound), p.x, p.y, p.z, 1.0f);
        const Vec3f base = PowerScaled(c, dir, kP10ParticleSpeed());
        guest::StackFrame frame(c);
        const uint32_t r = frame.Alloc(12), unit = frame.Alloc(12), at = frame.Alloc(12), v = frame.Alloc(12);
        for (int32_t i = 0; i < kP10ThrowParticles; ++i) {
          float q[3];
          for (float& x : q) x = float(R(double(camera::kRandomFloat(c)) * spread - double(kP10One())));
          memory::Ref<Vec3f>(r) = {q[0], q[1], q[2]};
          math::kVec3fNormalize(c, r, unit);
          const Vec3f n = memory::Ref<Vec3f>(unit);
          // Takes away the part of n along dir so that this share of the speed points sideways: n
          // = (0.6, 0.8, 0) with dir = (1, 0, 0) has along 0.6 and leaves (0, 0.8, 0). The forward
          // speed comes from base.
          const double along = R(R(R(double(n.x) * dir.x) + R(double(n.y) * dir.y)) + R(double(n.z) * dir.z));
          const Vec3f side = PowerDifference(c, n, PowerScaled(c, dir, along));
          memory::Ref<Vec3f>(at) = p;
          memory::Ref<Vec3f>(v) = PowerAddScaled(c, base, side, spread);
          script::kEmit(c, kP10Particles, at, v, 0.0f);
        }
        P10(self).thrown = 1;
        P10Deadline(self, P10Trunc(R(R(double(P10(self).flightTime) * double(kP10TicksPerSecond())) +
                                     double(kP10Half()))));
        return;
      }
      if (P10(self).marker != 0 &&
          animation::kAnimationPlayerTestMarker(c, owner + kP10AnimationPlayer, P10(self).animation, P10(self).marker, 1) == 0)
        P10(self).marker = 0;
      if (P10(self).thrown == 0 || state::GameTick < int32_t(P10(self).base.word36)) return;
      const uint32_t target = P10Target(c, self);
      // A target with bit 41 counts as missed as well. Zero stiffness goes with the slack strand,
      // and since animation still names the wind-up clip, finishing and the deadline make sure
      // that state 2 ends even if that clip stays on top.
      if (target == 0 || P10HasBit(c, target, 41)) {
        PowerBeam::SetStiffness(c, strand, 0.0f);
        PowerBeam::StartKind0(strand);
        P10Deadline(self, kP10MissTicks);
        P10(self).state = 2;
        P10(self).finishing = 1;
        return;
      }
      const int32_t variant = int32_t(PowerCallSlot(c, target, kP10HitVariantSlot));
      const int32_t kind = int32_t(PowerCallSlot(c, target, kP10HitKindSlot));
      components::kSpawnImpactEffectAt(c, PowerCallSlot(c, target, kP10PositionSlot), kP10Margin(), variant, kind, 0, 0);
      const Vec3f tip = P10Tip(c, self);
      audio::kPlaySoundAtAt6C759(c, PowerPackSample(c, owner, kP10CatchSound), tip.x, tip.y, tip.z, 1.0f);
      PowerBeam::StartKind5(c, strand, kP10Slack());
      const uint32_t item = PowerPackItem(c, owner, memory::Load32(kP10Pull));
      P10(self).animation = item;
      animation::kAnimationPlayerPushBlended(c, owner + kP10AnimationPlayer, item, kP10Slack(), 0x806);
      P10(self).state = 1;
      return;
    }
    case 1: {
      FaceAimPoint(c, self);
      const uint32_t track = P10TopTrack(owner);
      if (track == 0) return;
      const animation::AnimationTrack& t = memory::Ref<animation::AnimationTrack>(track);
      const double frames = memory::Ref<animation::AnimationClip>(t.clip).frameCount;
      // The hero stays put until the top clip has run through this fraction of its frames; 12 of
      // 20, for example, is 0.6 and passes a threshold of 0.5.
      if (R(double(t.time) / frames) < double(kP10Half())) return;
      const double reach = R(PowerCallSlotFloat(c, owner, kP10RadiusSlot) + double(kP10Margin()));
      const Vec3f o = PowerObjectPosition(c, owner);
      guest::StackFrame frame(c);
      const uint32_t dv = frame.Alloc(12), step = frame.Alloc(12), mask = frame.Alloc(8), hitOut = frame.Alloc(4);
      memory::Ref<Vec3f>(dv) = PowerDifference(c, P10(self).aim, o);
      const double len = core::kVec3fLength(c, dv);
      const uint32_t target = P10Target(c, self);
      // Reach is compared with the full distance to the aim, height included. A lost target also
      // goes to Strike, which books the miss, so the code below can rely on having a target and on
      // a len greater than reach when it divides.
      if (target == 0 || P10HasBit(c, target, 23) || reach >= len) {
        Strike(c, self);
        return;
      }
      P10(self).pullUpdates += 1;
      // 180 updates may pull; the 181st strikes from wherever the hero is, so a target he cannot
      // get to does not hold him for good.
      if (P10(self).pullUpdates > kP10LongestPull) {
        Strike(c, self);
        return;
      }
      const Vec3f u = PowerScaled(c, memory::Ref<Vec3f>(dv), R(double(kP10One()) / len));
      memory::Ref<Vec3f>(step) = PowerScaled(c, u, kP10PullSpeed());
      if (memory::Load32(kP10PlayerCount) >= 2) {
        memory::Store32(mask, 0);
        memory::Store32(mask + 4, 0);
        if (hero::kConstrainToViewPlanes(c, owner, step, mask) != 0) Strike(c, self);
      }
      memory::Store32(hitOut, 0);
      const uint32_t r = core::kMoveWithCollision(c, owner, step, owner, 0, hitOut, 0);
      if (r & 3) {
        // flag says whether a blocked move may end the pull. It is cleared in one case, a big
        // object the hero already overlaps, so that the pull goes on there.
        bool flag = true;
        const uint32_t hit = memory::Load32(hitOut);
        if (hit != 0) {
          if (hit == target || crt::kDynamicCast(c, hit, 0, kP10ObjectType, kP10StopsType, 0) != 0) {
            Strike(c, self);
            return;
          }
          const double own = PowerCallSlotFloat(c, owner, kP10RadiusSlot);
          // Big means more than twice the owner's radius: with 1 for the owner, 2 is still small
          // and 3 is big. A big object without overlap ends the pull; a small one without bit 35
          // is bumped for a fixed damage.
          if (PowerCallSlotFloat(c, hit, kP10RadiusSlot) > R(own + own)) {
            const uint32_t zero = frame.Alloc(12);
            memory::Ref<Vec3f>(zero) = {};
            const bool overlap = P10HasBit(c, hit, 13) ? core::kObjectShapesOverlap(c, owner, hit, zero) != 0
                                                       : core::kObjectBoundsOverlap(c, hit, owner, zero) != 0;
            if (!overlap) {
              Strike(c, self);
              return;
            }
            flag = false;
          } else if (!P10HasBit(c, hit, 35)) {
            const uint32_t matrix = frame.Alloc(48);
            core::kGetNodePoint(c, matrix, owner, 2);
            effects::kSpawnImpactEffectBetween(c, matrix, kP10RangeScale(), owner, hit, 0);
            mainloop::kApplyDamage(c, hit, owner, kP10BumpDamage(), kP10BumpDamage(), 0, 0, 0, 0, 0);
          }
        }
        if ((r & 5) != 0 && flag) Strike(c, self);
        return;
      }
      double factor = 0.0;
      // Reached when the hero's own move was not blocked. u points from hero to target, so the
      // minus sign brings the target closer: at speed 8 and factor 0.5 the hero goes 8 and the
      // target 4, closing 12 in one update.
      if (P10Pullable(c, target, factor)) {
        memory::Ref<Vec3f>(step) = PowerScaled(c, u, -R(factor * double(kP10PullSpeed())));
        core::kMoveWithCollision(c, target, step, target, 0, 0, 0);
      }
      return;
    }
    case 2: {
      // Shortens a slack strand by the same factor on each update: with 0.5, a length of 40 goes
      // to 20, 10, 5.
      if (P10(self).strand.kind == 0)
        PowerBeam::SetLength(c, strand, float(R(double(P10(self).strand.length) * double(kP10Half()))));
      // The end call may take the instance away, so nothing may read self after it.
      if (P10TopAnimation(owner) != P10(self).animation ||
          (P10(self).finishing != 0 && state::GameTick >= int32_t(P10(self).base.word36)))
        guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
      return;
    }
    default:
      return;
  }
}
GUEST_ROUTINE(kPower10InstanceUpdateAt, Power10Instance::Update, guest::Thiscall);

void Power10Instance::DrawLineSprites(X86Context& c, uint32_t self) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const PowerBeam& b = P10(self).strand;
  const uint32_t sprite = memory::Load32(kP10Sprite);
  const double one = kP10One();
  for (int32_t i = 0; i + 1 < P10(self).strand.count; ++i) {
    const Vec3f a = memory::Ref<Vec3f>(b.points + 24 * uint32_t(i));
    const Vec3f e = memory::Ref<Vec3f>(b.points + 24 * uint32_t(i + 1));
    const double len = P10Distance(c, e, a);
    // Skips segments of no length, whose direction would need a division by 0; the negated test
    // turns away a NaN as well.
    if (!(len > 0.0)) continue;
    const Vec3f u = PowerScaled(c, PowerDifference(c, e, a), R(one / len));
    // One sprite per step of one along the segment, starting afresh at each point: with a step of
    // 1, a segment of 2.5 gets sprites at 0, 1 and 2.
    for (double t = 0.0; t < len; t = R(t + one)) {
      const Vec3f p = PowerAddScaled(c, a, u, t);
      audio::kQueueSprite(c, p.x, p.y, p.z, 0.0f, kP10SpriteSize(), 4, 4, 4, 128, sprite, 0, 0);
    }
  }
}
GUEST_ROUTINE(kPower10InstanceDrawLineSpritesAt, Power10Instance::DrawLineSprites, guest::Thiscall);

void Power10Instance::Draw(X86Context& c, uint32_t self) {
  const uint32_t owner = P10Owner(self);
  const Vec3f p = P10EmitPoint(c, self);
  // Keeps the hero turned to a moving target between updates; in state 2 the aim stays as it was.
  if (P10(self).state != 2) FaceAimPoint(c, self);
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48), m2 = frame.Alloc(48);
  GetEmitMatrix(c, self, m);
  const uint32_t strand = self + offsetof(Power10Instance, strand);
  const bool out = P10(self).thrown != 0 && P10(self).trailing != 0;
  if (out) {
    // The strand is advanced here and not in Update, by a fixed time step per drawing, and its end
    // has to be set first. A nonzero overlay word freezes the rope, which is still drawn.
    P10(self).strand.end = P10(self).aim;
    if (memory::Load32(kP10OverlayWord) == 0) PowerBeam::Update(c, strand, m, kP10StepSeconds());
    DrawLineSprites(c, self);
  }
  const uint32_t part = PowerCallSlot(c, owner, kP10RenderPartSlot);
  // The tip model shows while the rope flies (kind 2) or hangs slack (kind 0), not while it holds
  // a target. It takes its orientation from the emit matrix; bytes 36 to 47 are the translation
  // and are replaced by the tip.
  if (out && (P10(self).strand.kind == 2 || P10(self).strand.kind == 0) && P10(self).tipModel != 0) {
    const Vec3f tip = P10Tip(c, self);
    uint8_t bytes[48];
    memory::CopyFromGuest(bytes, m, sizeof bytes);
    memory::CopyToGuest(m2, bytes, sizeof bytes);
    memory::Ref<Vec3f>(m2 + 36) = tip;
    core::kDrawModel(c, P10(self).tipModel, PowerCallSlot(c, part, kP10PartWordSlot), tip.x, tip.y, tip.z, 1, m2, 0,
                  0xFFFFFFFF, 0xFFFFFFFF);
  }
  if (P10(self).marker == 0 && P10(self).handModel != 0)
    core::kDrawModel(c, P10(self).handModel, PowerCallSlot(c, part, kP10PartWordSlot), p.x, p.y, p.z, 1, m, 0,
                  0xFFFFFFFF, 0xFFFFFFFF);
}
GUEST_ROUTINE(kPower10InstanceDrawAt, Power10Instance::Draw, guest::Thiscall);

}  // namespace powers
