// Power 76: the held beam. The start animation turns the hero to its enemy; from the step it
// has played out the beam grows from node 9 of the hero's model, looks each step for the
// nearest object on its line, bends its far end to that object's height, is cut short by
// obstacles, strikes once with a push and damages every 15 ticks. Holding is free for 60 beam
// steps; after that energy is charged and a release ends the beam.

#include "title/powers/power76.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/contacts.h"
#include "title/powers/power72_79_tables.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;
using U = uint32_t;

constexpr Entry<kInstanceUpdateSustainedAt, Thiscall, uint8_t(uint32_t self, int32_t minimumTicks)> kP76UpdateSustained;
constexpr Entry<0x558BA, Cdecl, uint32_t(uint32_t size)> kP76OperatorNew;
constexpr Entry<0x558D4, Cdecl, void(uint32_t block)> kP76OperatorDelete;
constexpr Entry<0x5A26A, Thiscall, uint64_t(uint32_t object)> kP76GetStateMask;
constexpr Entry<0x528A8, Cdecl, void(uint32_t head)> kP76ReleaseLinks;
constexpr Entry<0x56A71, Cdecl,
                void(uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                     uint32_t outPoint, uint32_t outDir, float scale)>
    kP76ModelNodeMatrixRotated;
constexpr Entry<0x179A0, Thiscall, uint32_t(uint32_t object, uint32_t out)> kP76DirectionFromAngle16;
constexpr Entry<0x1732C, Thiscall, uint32_t(uint32_t self, uint32_t result)> kP76Normalize;
constexpr Entry<0x22C54, Thiscall, double(uint32_t v)> kP76Length;
constexpr Entry<0x49D83, Thiscall, double(uint32_t v)> kP76Vec2Norm;
constexpr Entry<0x1455F, Cdecl, uint32_t(uint32_t player, uint32_t clip, float blend, uint32_t flags)>
    kP76PushBlended;
constexpr Entry<0x6C560, Cdecl, void(int32_t handle)> kP76StopSound;
constexpr Entry<0x6C5E6, Cdecl, int32_t(uint32_t sound, uint32_t emitter, float volume)> kP76PlaySound;
constexpr Entry<0x6B03D, Cdecl, void(int32_t handle)> kP76HoldSound;
constexpr Entry<0x34FE3, Cdecl, void(uint32_t object, int32_t channel, float blend, uint32_t zero)>
    kP76AttachAnimChannelComponent;
constexpr Entry<0x13C80, Thiscall, uint32_t(uint32_t handle)> kP76HandleInit;
constexpr Entry<0xD0246, Cdecl, void(uint32_t handle, uint32_t target)> kP76HandleSet;
constexpr Entry<0x22BFB, Cdecl, uint32_t(uint32_t handle, uint32_t object)> kP76HandleDiffers;
constexpr Entry<0xCE880, Cdecl, uint32_t(uint32_t handle)> kP76HandleGet;
constexpr Entry<kPower05InstanceSetTargetAt, Thiscall, void(uint32_t self, uint32_t object)> kP76BeamSetTarget;
constexpr Entry<0x2BEB9, Thiscall, uint32_t(uint32_t self)> kP76ParticleGroupRef;
constexpr Entry<0x60126, Cdecl, void(U def, U, U, U, U, U, U, U, U, float, float, float, U, U, U, U)> kP76Reinit;
constexpr Entry<0x75087, Thiscall,
                void(uint32_t self, float x, float y, float z, float size, float value, uint32_t a, uint32_t b,
                     uint32_t cc, uint32_t unused, uint32_t kind)>
    kP76InitQuadRecord;
constexpr Entry<0x50E28, Cdecl, uint32_t(uint32_t node)> kP76UnlinkListNode;
constexpr Entry<0x50E21, Thiscall, uint32_t(uint32_t node)> kP76ListNodeUnlink;
constexpr Entry<0x519A1, Cdecl, void(uint32_t node)> kP76CellGridMove;
constexpr Entry<0x590FF, Cdecl, void(uint32_t mask)> kP76PushQueryExcludeMask;
constexpr Entry<0x59128, Cdecl, void()> kP76PopQueryExcludeMask;
constexpr Entry<0x5AC73, Cdecl,
                uint32_t(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, uint32_t out,
                         int32_t capacity)>
    kP76QueryObjectsInBox;
constexpr Entry<0x2BE1A, Thiscall,
                uint32_t(uint32_t self, uint32_t centre, float extra, uint32_t halfExtents, uint32_t angle)>
    kP76OrientedRect;
constexpr Entry<0x39BBF, Cdecl, bool(uint32_t seg, uint32_t circle, uint32_t outT)> kP76SphereTest;
constexpr Entry<0x39D1C, Cdecl, bool(uint32_t seg, uint32_t rect, uint32_t outT, uint32_t outNormal, uint32_t outPoint)>
    kP76ContactSolve;
constexpr Entry<0x3909B, Cdecl, bool(uint32_t circle, uint32_t rect, float extra)> kP76SegmentTest;
constexpr Entry<0x3943F, Cdecl, bool(uint32_t a, uint32_t b, uint32_t out)> kP76DistanceTest2D;
constexpr Entry<0x59CD8, Cdecl,
                uint32_t(uint32_t position, float dx, float dy, float dz, float radius, uint32_t f1, uint32_t normalOut,
                         uint32_t f2)>
    kP76SweepTestObjects;
constexpr Entry<0x48E4A, Cdecl,
                void(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t kind, uint32_t a,
                     uint32_t b, uint32_t cc, uint32_t d)>
    kP76ApplyDamage;
constexpr Entry<0x71F66, Cdecl, void(uint32_t target, uint32_t hero, uint32_t power)> kP76TryHeroPowerProc;
constexpr Entry<0x32FFB, Cdecl, bool(uint32_t owner, uint32_t value, uint32_t target)> kP76AttachLoopSound;
constexpr Entry<0x22DEB, Thiscall, void(uint32_t self, uint32_t origin, uint32_t direction)> kP76GroupSetTransform;
constexpr Entry<0x22DB7, Thiscall, void(uint32_t self)> kP76GroupBegin;
constexpr Entry<0x5E534, Cdecl, void(uint32_t group)> kP76EndParticleGroup;
constexpr Entry<0x60571, Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)> kP76Emit;
constexpr Entry<0x606D9, Cdecl,
                void(float x, float y, float z, float a4, float size, int32_t red, int32_t green, int32_t blue,
                     int32_t alpha, uint32_t sprite, int32_t w1, int32_t w2)>
    kP76QueueSprite;
constexpr Entry<0x5E834, Cdecl,
                void(float ax, float ay, float az, float bx, float by, float bz, uint32_t r0, uint32_t g0, uint32_t b0,
                     uint32_t a0, uint32_t r1, uint32_t g1, uint32_t b1, uint32_t a1, uint32_t value)>
    kP76QueueLine;
constexpr Entry<0x88347, Thiscall, uint8_t(uint32_t state)> kP76IsInputReleased;
constexpr Entry<0xE7AED, Cdecl, uint32_t()> kP76RandomNext;
constexpr Entry<0x7D77F, Cdecl, uint32_t(uint32_t point, float margin)> kP76IsOutsideViewPlanes;
constexpr Entry<0x3748B, Cdecl, double(int32_t angle)> kP76CosAngle16;
constexpr Entry<0x37520, Cdecl, double(int32_t angle)> kP76SinAngle16;
constexpr Entry<kPower76StepVisualsAt, Thiscall, void(uint32_t self, float ratio)> kP76StepVisuals;
constexpr Entry<kPower76DamageTargetAt, Thiscall, void(uint32_t self)> kP76DamageTarget;

constexpr uint32_t kP76StartAlt = kPower76Names, kP76BeamAlt = kPower76Names + 64, kP76Arm = kPower76Names + 128,
                   kP76CloseAlt = kPower76Names + 160, kP76Close = kPower76Names + 192,
                   kP76BeamSound = kPower76Names + 224, kP76StartSound = kPower76Names + 256;
constexpr uint32_t kP76HeadingSlot = 3, kP76RadiusSlot = 5, kP76HeightSlot = 7, kP76RenderPartSlot = 38,
                   kP76PartModelSlot = 1;
constexpr uint32_t kP76AnimationPlayer = 164, kP76TrackCount = 168, kP76TrackFlags = 170, kP76CandidateList = 432,
                   kP76PowerName = 260, kP76BoxHalfSizes = 24, kP76ClipRate = 20;
constexpr uint32_t kP76RectBit = 0x2000, kP76GoneBit = 0x800000, kP76KnockableHighBit = 0x10;
constexpr uint8_t kP76PlayedOut = 0x80;
constexpr int32_t kP76OriginNode = 9, kP76QueryCapacity = 64, kP76MoveMode = 8, kP76SustainAfter = 60,
                  kP76DamageEvery = 15, kP76FlashTicks = 75, kP76ReleasedFlashTicks = 45, kP76ShimmerPairs = 20,
                  kP76CorePairs = 6, kP76OpeningRounds = 3;

Power76Instance& P76(uint32_t self) { return memory::Ref<Power76Instance>(self); }
uint32_t P76Handle(uint32_t self) { return self + offsetof(Power76Instance, target); }
// The first name of a pair for the variant form, the second otherwise.
uint32_t P76PairItem(X86Context& c, uint32_t owner, uint32_t pair) {
  return PowerPackItem(c, owner, memory::Load8(owner + kHeroVariant) != 0 ? pair : pair + 32);
}
// An integer part as the title converts it: 0 when it is out of the 32-bit range.
int32_t P76Int(double v) { return v >= -2147483648.0 && v < 2147483648.0 ? int32_t(v) : 0; }
double P76Clamp01(double v) { return !(v > 0.0) ? 0.0 : (v > 1.0 ? 1.0 : v); }

void P76DeletingThunk(X86Context& c) { guest::Thunk<&Power76Instance::DeletingDestructor, Thiscall>(c); }
void P76UpdateThunk(X86Context& c) { guest::Thunk<&Power76Instance::Update, Thiscall>(c); }
void P76DrawThunk(X86Context& c) { guest::Thunk<&Power76Instance::Draw, Thiscall>(c); }
const dispatch::OwnedVtable kPower76InstanceTable =
    PowerInstanceTable72To79("Power76Instance", &P76DeletingThunk, &P76UpdateThunk, &P76DrawThunk);

// Node 9 of the owner's model, placed at its position and heading, into beamOrigin.
void P76OriginPoint(X86Context& c, uint32_t self) {
  const uint32_t owner = P76(self).base.owner;
  const uint32_t model = PowerCallSlot(c, PowerCallSlot(c, owner, kP76RenderPartSlot), kP76PartModelSlot);
  const Vec3f at = PowerObjectPosition(c, owner);
  const int32_t heading = int16_t(PowerCallSlot(c, owner, kP76HeadingSlot));
  kP76ModelNodeMatrixRotated(c, model, at.x, at.y, at.z, heading, owner + kP76AnimationPlayer, kP76OriginNode,
                             self + offsetof(Power76Instance, beamOrigin), 0, 1.0f);
}

Vec3f P76Facing(X86Context& c, uint32_t owner) {
  guest::StackFrame frame(c);
  const uint32_t f = frame.Alloc(12);
  kP76DirectionFromAngle16(c, owner, f);
  return memory::Ref<Vec3f>(f);
}

// The owner's channel component, reset when it has one.

// The opening's templates, with `alpha` as A's and B's start alpha (100 at construction).
void P76ReinitOpening(X86Context& c, uint32_t alpha) {
  kP76Reinit(c, kPower76OpeningA, 200, 50, 50, alpha, 200, 50, 50, U(-64), kPower76OpeningASize0(),
             kPower76OpeningASize1(), 0.0f, 1, 1, 8, 0);
  kP76Reinit(c, kPower76OpeningB, 200, 50, 50, alpha, 200, 50, 50, U(-64), kPower76OpeningBSize0(),
             kPower76OpeningBSize1(), 0.0f, 0, 1, 8, 0);
}
void P76ReinitMark(X86Context& c, uint32_t alpha) {
  kP76Reinit(c, kPower76Mark, 255, 0, 0, alpha, 200, 20, 10, alpha, kPower76MarkSize(), kPower76MarkSize(), 0.0f, 0,
             0, 6, 0);
}

// Three global draws mapped to r x c1 - c2, normalised.
Vec3f P76RandomOffsetVector(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  float d[3];
  for (float& x : d)
    x = float(fpu::Round(
        c, fpu::Round(c, double(kPowerRandomFloat(c)) * double(kPower76OffsetScale())) - double(kPower76OffsetBias())));
  memory::Ref<Vec3f>(v) = {d[0], d[1], d[2]};
  kP76Normalize(c, v, frame.Alloc(12));
  return memory::Ref<Vec3f>(v);
}

// The start step: turning to the enemy until the start animation has played out, then the
// beam's animations and sounds. False while the beam has not begun.
bool P76Start(X86Context& c, uint32_t self) {
  const uint32_t owner = P76(self).base.owner;
  if ((memory::Load8(owner + kP76TrackFlags) & kP76PlayedOut) == 0) {
    kPowerFindTargetInRange(c, owner, 0.0f, kPower76AimRange(), 0.0f, 0, 1, 0, 16, 0);
    return false;
  }
  P76(self).mainStartTick = state::GameTick;
  if (const uint32_t beam = P76PairItem(c, owner, kP76BeamAlt)) {
    memory::StoreF32(beam + kP76ClipRate, kPower76BeamClipRate());
    kP76PushBlended(c, owner + kP76AnimationPlayer, beam, kPower76BeamBlend(), 0x803);
  }
  if (memory::Load8(owner + kHeroVariant) == 0) {
    if (const uint32_t arm = PowerPackItem(c, owner, kP76Arm))
      kP76PushBlended(c, owner + kP76AnimationPlayer, arm, kPower76BeamBlend(), 0x3801);
    kP76AttachAnimChannelComponent(c, owner, int32_t(int8_t(memory::Load8(owner + kP76TrackCount))) - 2,
                                   kPower76ChannelBlend(), 0);
  }
  if (const uint32_t loop = PowerPackItem(c, owner, kP76BeamSound)) {
    P76(self).sound = kP76PlaySound(c, loop, owner, 1.0f);
    kP76HoldSound(c, P76(self).sound);
  }
  if (const uint32_t once = PowerPackItem(c, owner, kP76StartSound))
    kP76PlaySound(c, once, owner, kPower76StartVolume());
  P76(self).started = 1;
  return true;
}

// The nearest object on the beam's line from the owner: the target (or none, for an object
// that may not be held) and its distance. Returns nearest; `lastHit` gets the last hit distance.
double P76Search(X86Context& c, uint32_t self, double& lastHit) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = P76(self).base.owner;
  const double length = kPower76Length();
  const Vec3f at = PowerObjectPosition(c, owner);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(4 * kP76QueryCapacity);
  const uint32_t ray = frame.Alloc(sizeof(math::Segment2D)), rect = frame.Alloc(sizeof(math::OrientedRect));
  const uint32_t circle = frame.Alloc(sizeof(math::Circle2D)), own = frame.Alloc(sizeof(math::Circle2D));
  const uint32_t hit = frame.Alloc(4), centre = frame.Alloc(12);
  memory::Store32(mask, 0x800200);
  memory::Store32(mask + 4, 0x2C);
  kP76PushQueryExcludeMask(c, mask);
  kP76QueryObjectsInBox(c, float(R(at.x - length)), float(R(at.y - length)), float(R(at.z - length)),
                        float(R(at.x + length)), float(R(at.y + length)), float(R(at.z + length)), list,
                        kP76QueryCapacity);
  kP76HandleSet(c, P76Handle(self), 0);
  double nearest = length;
  lastHit = kPower76FirstHit();
  // The direction in the plane, each component kept to the grid of the aim unit. A beam end
  // still at the owner's position gives no direction, and then no search.
  const double dx = R(double(P76(self).beamEnd.x) - at.x), dy = R(double(P76(self).beamEnd.y) - at.y);
  const double norm = std::sqrt(R(R(dx * dx) + R(dy * dy)));
  if (norm > 0.0) {
    auto grid = [&](double v) {
      const double s = R(R(R(v / norm) * double(kPower76AimScale())) + double(kPower76AimBias()));
      return float(R(double(fpu::Truncate(s)) * double(kPower76AimUnit())));
    };
    memory::Ref<math::Segment2D>(ray) = {at.x, at.y, grid(dx), grid(dy)};
    const float ownRadius = float(PowerCallSlotFloat(c, owner, kP76RadiusSlot));
    const double margin = kPower76Margin();
    for (uint32_t i = 0; i + 1 < uint32_t(kP76QueryCapacity); ++i) {
      const uint32_t object = memory::Load32(list + 4 * i);
      if (object == 0) break;
      const bool boxed = (kP76GetStateMask(c, object) & kP76RectBit) != 0;
      const Vec3f p = PowerObjectPosition(c, object);
      const float radius = float(PowerCallSlotFloat(c, object, kP76RadiusSlot));
      memory::StoreF32(hit, 0.0f);
      if (boxed) {
        memory::Ref<Vec3f>(centre) = p;
        kP76OrientedRect(c, rect, centre, radius, object + kP76BoxHalfSizes,
                         uint16_t(PowerCallSlot(c, object, kP76HeadingSlot)));
        kP76ContactSolve(c, ray, rect, hit, 0, 0);
      } else {
        memory::Ref<math::Circle2D>(circle) = {p.x, p.y, radius};
        kP76SphereTest(c, ray, circle, hit);
      }
      const double h = memory::LoadF32(hit);
      if (!(h > 0.0 && h < nearest)) continue;
      bool overlaps;
      if (boxed) {
        memory::Ref<math::Circle2D>(own) = {at.x, at.y, ownRadius};
        overlaps = kP76SegmentTest(c, own, rect, float(margin));
      } else {
        memory::Ref<math::Circle2D>(own) = {at.x, at.y, float(R(ownRadius - margin))};
        memory::Ref<math::Circle2D>(circle) = {p.x, p.y, float(R(radius - margin))};
        overlaps = kP76DistanceTest2D(c, own, circle, 0);
      }
      if (overlaps) continue;
      nearest = h;
      lastHit = h;
      kP76BeamSetTarget(c, self, object);
    }
  }
  kP76PopQueryExcludeMask(c);
  return nearest;
}

}  // namespace

uint32_t Power76::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading) {
  const uint32_t at = kP76OperatorNew(c, sizeof(Power76Instance));
  if (at == 0) return 0;
  return Power76Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower76Descriptor, kDescriptorStartSlot, Power76::CreateInstance, Thiscall);

uint32_t Power76::FindTargetFor(X86Context& c, uint32_t, uint32_t hero) {
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0x800200);
  memory::Store32(mask + 4, 0x2C);
  kP76PushQueryExcludeMask(c, mask);
  const float range =
      float(fpu::Round(c, PowerCallSlotFloat(c, hero, kP76RadiusSlot) * double(kPower76SeekRadiusFactor())));
  const uint32_t found =
      kPowerFindTargetInRange(c, hero, range, kPower76SeekRangeA(), kPower76SeekRangeB(), 0, 0, 0, 18, 0);
  kP76PopQueryExcludeMask(c);
  kP76ReleaseLinks(c, hero + kP76CandidateList);
  return found;
}
GUEST_VIRTUAL(kPower76Descriptor, kPower76FindTargetForSlot, Power76::FindTargetFor, Thiscall);

uint32_t Power76Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P76(self).base.vtable = kPower76InstanceTable.address();
  P76(self).mainStartTick = state::GameTick;
  kP76HandleInit(c, P76Handle(self));
  kP76ParticleGroupRef(c, self + offsetof(Power76Instance, particleGroup));
  {
    Power76Instance& p = P76(self);
    p.sound = -1;
    p.beamVector = p.visibleBeam = {};
    p.floorQuad.next = p.floorQuad.prev = 0;
  }
  P76ReinitOpening(c, 100);
  P76ReinitMark(c, 26);
  P76(self).base.word36 = state::GameTick;
  P76(self).base.kind = kP76MoveMode;
  if (const uint32_t start = P76PairItem(c, owner, kP76StartAlt))
    kP76PushBlended(c, owner + kP76AnimationPlayer, start, kPower76StartBlend(), 0x806);

  P76OriginPoint(c, self);
  {
    Power76Instance& p = P76(self);
    p.endHeight = p.targetHeight = p.freeHeight = p.startHeight = p.beamOrigin.z;
    p.reach = 0.0f;
  }
  const Vec3f facing = P76Facing(c, owner);
  const double out = fpu::Round(c, double(P76(self).reach) * double(kPower76Length()));
  Vec3f end = PowerAddScaled(c, PowerObjectPosition(c, owner), facing, out);
  end.z = P76(self).endHeight;
  P76(self).beamEnd = end;

  const Vec3f origin = P76(self).beamOrigin;
  kP76InitQuadRecord(c, self + offsetof(Power76Instance, floorQuad), origin.x, origin.y, origin.z,
                     kPower76QuadSize(), 1.0f, 200, 20, 10, 36, 0);
  Power76Instance& p = P76(self);
  p.targetSteps = p.idleSteps = 0;
  p.growth = -9;
  p.maxReach = 0.0f;
  p.started = 0;
  p.impactDone = 0;
  p.beamSteps = 0;
  return self;
}
GUEST_ROUTINE(kPower76InstanceConstructAt, Power76Instance::Construct, Thiscall);

void Power76Instance::Destruct(X86Context& c, uint32_t self) {
  P76(self).base.vtable = kPower76InstanceTable.address();
  PowerResetAnimChannel(c, P76(self).base.owner);
  if (P76(self).sound >= 0) {
    kP76StopSound(c, P76(self).sound);
    P76(self).sound = -1;
  }
  const uint32_t node = self + offsetof(Power76Instance, floorQuad);
  kP76UnlinkListNode(c, node);
  kP76ListNodeUnlink(c, node);
  P76ReinitMark(c, 0);
  kP76ReleaseLinks(c, P76Handle(self));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower76InstanceDestructAt, Power76Instance::Destruct, Thiscall);

uint32_t Power76Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) kP76OperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower76InstanceDeletingDestructorAt, Power76Instance::DeletingDestructor, Thiscall);

void Power76Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = P76(self).base.owner;
  if (P76(self).started == 0 && !P76Start(c, self)) return;
  const int32_t now = state::GameTick;
  const double length = kPower76Length();

  // The origin, and the floor mark a unit ahead of it, lowered by a share of the owner's height.
  P76OriginPoint(c, self);
  const Vec3f facing = P76Facing(c, owner);
  {
    Vec3f q = PowerAddScaled(c, P76(self).beamOrigin, facing, 1.0);
    const double drop = R(double(kPower76QuadDrop()) * PowerCallSlotFloat(c, owner, kP76HeightSlot));
    q.z = float(R(q.z - drop));
    mainloop::GridNode& n = P76(self).floorQuad;
    n.x = q.x, n.y = q.y, n.z = q.z;
    kP76CellGridMove(c, self + offsetof(Power76Instance, floorQuad));
    P76(self).beamVector = PowerDifference(c, P76(self).beamEnd, P76(self).beamOrigin);
  }

  double lastHit = 0.0;
  const double nearest = P76Search(c, self, lastHit);
  const uint32_t handle = P76Handle(self);

  // Reach and the far end's height.
  const double one = 1.0;
  double frac = one, limit = one;
  const double growthSteps = kPower76GrowthSteps();
  if (kP76HandleDiffers(c, handle, 0) != 0) {
    const double ramp = std::min(one, R(double(P76(self).targetSteps) * double(kPower76RampRate())));
    P76(self).targetSteps += 1;
    P76(self).idleSteps = 0;
    const uint32_t target = kP76HandleGet(c, handle);
    const bool boxed = (kP76GetStateMask(c, target) & kP76RectBit) != 0;
    const double dist = boxed ? lastHit : R(nearest - double(kPower76StandOff()));
    frac = P76Clamp01(R(dist * double(kPower76ShareScale())));
    double h = PowerCallSlotFloat(c, target, kP76HeightSlot);
    if (h < double(kPower76LowestHeight())) h = 0.0;
    const double targetZ = PowerObjectPosition(c, target).z, ownerZ = PowerObjectPosition(c, owner).z;
    const double sag = R(R(R(one - frac) * R(length - dist)) * double(kPower76Sag()));
    const double aim = R(R(R(targetZ + h) - R(ownerZ - targetZ)) - sag);
    Power76Instance& p = P76(self);
    const float height = float(R(double(p.freeHeight) + R(R(aim - double(p.freeHeight)) * ramp)));
    p.endHeight = p.targetHeight = height;
    if (frac > double(p.reach) || double(height) > R(aim + 1.0)) {
      kP76HandleSet(c, handle, 0);
      limit = frac;
      frac = one;
    } else {
      P76(self).growth = std::min(P76(self).growth, P76Int(R(frac * growthSteps)));
    }
  } else {
    Power76Instance& p = P76(self);
    p.idleSteps += 1;
    p.targetSteps = 0;
    const double t = std::min(one, R(double(p.idleSteps) * double(kPower76IdleRate())));
    const float height =
        float(R(double(p.targetHeight) + R(R(double(p.beamOrigin.z) - double(p.targetHeight)) * t)));
    p.endHeight = p.freeHeight = height;
  }
  P76(self).growth += 1;
  // A beam that would grow to nothing keeps its reach, and its sparks wait.
  double ratio = 0.0;
  if (const int32_t full = P76Int(R(frac * growthSteps)); full != 0) {
    ratio = P76Clamp01(R(double(P76(self).growth) / double(float(full))));
    P76(self).reach = float(std::min(ratio, limit));
  }

  // The one strike with a push, when the beam first reaches further than before.
  if (P76(self).impactDone == 0 && kP76HandleDiffers(c, handle, 0) != 0 && P76(self).reach > P76(self).maxReach) {
    const uint32_t target = kP76HandleGet(c, handle);
    if (((kP76GetStateMask(c, target) >> 32) & kP76KnockableHighBit) != 0) {
      P76(self).impactDone = 1;
      guest::StackFrame frame(c);
      const uint32_t dir = frame.Alloc(12), unit = frame.Alloc(12);
      memory::Ref<Vec3f>(dir) = PowerDifference(c, PowerObjectPosition(c, target), PowerObjectPosition(c, owner));
      kP76Normalize(c, dir, unit);
      const int32_t level = kPowerEffectiveLevel(c, P76(self).base.level);
      memory::Ref<Vec3f>(unit) =
          PowerScaled(c, memory::Ref<Vec3f>(unit), R(double(level) * double(kPower76PushPerLevel())));
      const bool strong = level >= 4;
      const float v = strong ? kPower76ImpactHigh() : kPower76ImpactLow();
      kP76ApplyDamage(c, target, owner, v, v, strong ? 0x10000020u : 0x08000020u, 0, 0, 0, unit);
    }
  }
  P76(self).maxReach = std::max(P76(self).maxReach, P76(self).reach);

  // The beam at full length, then as far as it is out, cut where the sweep meets something.
  {
    const Vec3f at = PowerObjectPosition(c, owner);
    Power76Instance& p = P76(self);
    p.beamEnd = {float(R(at.x + R(double(facing.x) * length))), float(R(at.y + R(double(facing.y) * length))),
                 p.endHeight};
    const Vec3f span = PowerDifference(c, p.beamEnd, p.beamOrigin);
    p.visibleBeam = PowerScaled(c, PowerScaled(c, span, frac), p.reach);
    guest::StackFrame frame(c);
    const uint32_t point = frame.Alloc(12), flat = frame.Alloc(12);
    memory::Ref<Vec3f>(point) = p.beamOrigin;
    const Vec3f v = p.visibleBeam;
    double f = frac;
    if (kP76SweepTestObjects(c, point, v.x, v.y, v.z, kPower76SweepRadius(), 1, 0, 0) != 0) {
      memory::Ref<Vec3f>(flat) = PowerDifference(c, memory::Ref<Vec3f>(point), P76(self).beamOrigin);
      const double run = kP76Vec2Norm(c, flat);
      // No reach out yet: nothing of the beam shows.
      const double out = R(length * double(P76(self).reach));
      f = out > 0.0 ? P76Clamp01(R(run / out)) : 0.0;
      P76(self).visibleBeam = PowerScaled(c, span, f);
    }
    if (kP76HandleDiffers(c, handle, 0) != 0 && R(nearest - R(f * length)) > double(kPower76LoseDistance()))
      kP76HandleSet(c, handle, 0);
  }

  kP76StepVisuals(c, self, float(ratio));
  kP76DamageTarget(c, self);

  // Free for 60 beam steps; charged from then on, when a release ends the beam.
  const int32_t steps = P76(self).beamSteps;
  P76(self).beamSteps = steps + 1;
  if (steps == kP76SustainAfter - 1) P76(self).base.lastChargeTick = now;
  if (steps >= kP76SustainAfter && kP76UpdateSustained(c, self, kP76SustainAfter) != 0) {
    // The instance is gone: only the owner is touched from here.
    PowerResetAnimChannel(c, owner);
    kPowerPlayOwnerAnimation(c, owner, kP76CloseAlt, kP76Close, 0, kPower76CloseBlend(), 0x800, 0);
  }
}
GUEST_ROUTINE(kPower76InstanceUpdateAt, Power76Instance::Update, Thiscall);

void Power76Instance::DamageTarget(X86Context& c, uint32_t self) {
  const uint32_t handle = P76Handle(self);
  if (kP76HandleDiffers(c, handle, 0) == 0) return;
  const uint32_t target = kP76HandleGet(c, handle);
  if ((kP76GetStateMask(c, target) & kP76GoneBit) != 0) return;
  const uint32_t owner = P76(self).base.owner;
  const uint32_t stats = PowerInstanceStats(self);
  const int32_t level = kPowerEffectiveLevel(c, P76(self).base.level);
  const double hold = std::max(double(kPower76LeastHold()), double(kStatTableGetNamed14(c, stats, level)));
  kP76AttachLoopSound(c, target, uint32_t(fpu::Truncate(fpu::Round(c, hold * double(kPower76HoldTicks())))), owner);
  const int32_t now = state::GameTick;
  if (now % kP76DamageEvery != 0) return;
  P76(self).base.word36 = uint32_t(now);
  const float w = float(fpu::Round(c, double(kPowerInstanceScaledValue(c, self)) * double(kPower76DamageFactor())));
  kP76TryHeroPowerProc(c, target, owner, P76(self).base.descriptor + kP76PowerName);
  const float most = float(fpu::Round(c, double(w) * fpu::Round(c, 1.0 + kStatTableGetNamed06(c, stats, level))));
  kP76ApplyDamage(c, target, owner, w, most, 0x30, 0, 0, 0, 0);
  if ((kP76GetStateMask(c, target) & kP76GoneBit) != 0) kP76HandleSet(c, handle, 0);
}
GUEST_ROUTINE(kPower76DamageTargetAt, Power76Instance::DamageTarget, Thiscall);

void Power76Instance::EmitStepVisuals(X86Context& c, uint32_t self, float ratio) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = P76(self).base.owner;
  const uint32_t group = self + offsetof(Power76Instance, particleGroup);
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(12), velocity = frame.Alloc(12), from = frame.Alloc(12);
  memory::Ref<Vec3f>(from) = P76(self).beamOrigin;
  kP76GroupSetTransform(c, group, from, self + offsetof(Power76Instance, visibleBeam));
  kP76GroupBegin(c, group);

  // The opening flash fades over 75 ticks, or 45 when the input is let go that early.
  const int32_t now = state::GameTick, begun = P76(self).mainStartTick;
  int32_t span = kP76FlashTicks;
  if (kP76IsInputReleased(c, owner + kHeroPowerUseState) != 0 && now < begun + kP76FlashTicks)
    span = kP76ReleasedFlashTicks;
  if (now < begun + span) {
    const double m = kPower76FlashAlpha();
    const int32_t f = std::max(0, fpu::Truncate(R(m - R(R(double(now - begun) / double(span)) * m))));
    const Vec3f s = PowerAddScaled(c, P76(self).beamOrigin, P76Facing(c, owner), kPower76FlashLead());
    kP76QueueSprite(c, s.x, s.y, s.z, kPower76FlashDepth(), kPower76FlashSize(), 200, 75, 75, f,
                    memory::Load32(kPower76FlashTextureWord), 0, 0);
    P76ReinitOpening(c, uint32_t(f));
    memory::Ref<Vec3f>(at) = {0.0f, kPower76FlashLead(), 0.0f};
    for (int32_t round = 0; round < kP76OpeningRounds; ++round) {
      for (const uint32_t def : {kPower76OpeningA, kPower76OpeningB}) {
        for (const float speed : {kPower76OpeningSpeedA(), kPower76OpeningSpeedB()}) {
          memory::Ref<Vec3f>(velocity) = {speed, 0.0f, 0.0f};
          kP76Emit(c, def, at, velocity, 0.0f);
        }
      }
    }
  }
  kP76EndParticleGroup(c, memory::Load32(group + 4));

  // Sparks at the far end once the beam is fully out.
  if (P76(self).growth <= 0 || !(double(ratio) >= 1.0)) return;
  const uint32_t dir = frame.Alloc(12), unit = frame.Alloc(12);
  memory::Ref<Vec3f>(dir) = P76(self).beamVector;
  kP76Normalize(c, dir, unit);
  const Vec3f back = PowerScaled(c, memory::Ref<Vec3f>(unit), kPower76SparkBack());
  const Vec3f end = PowerAddScaled(c, P76(self).beamOrigin, P76(self).visibleBeam, 1.0);
  memory::Ref<Vec3f>(velocity) = {0.0f, 0.0f, kPower76SparkRise()};
  for (int32_t n = 0; double(n) < double(kPower76SparkCount()); ++n) {
    const uint32_t q = (kP76RandomNext(c) & 0xFFFF) % 100;
    const double speed = q <= 9 ? double(kPower76SparkSpeedRare()) : double(kPower76SparkSpeed());
    Vec3f p = PowerAddScaled(c, end, P76RandomOffsetVector(c), speed);
    memory::Ref<Vec3f>(at) = p;
    kP76Emit(c, kPower76SparkA, at, velocity, 0.0f);
    p = PowerDifference(c, p, back);
    memory::Ref<Vec3f>(at) = p;
    kP76Emit(c, kPower76SparkB, at, velocity, 0.0f);
    p = PowerAddScaled(c, p, P76RandomOffsetVector(c), kPower76SparkBack());
    memory::Ref<Vec3f>(at) = p;
    kP76Emit(c, kPower76SparkC, at, velocity, 0.0f);
  }
}
GUEST_ROUTINE(kPower76StepVisualsAt, Power76Instance::EmitStepVisuals, Thiscall);

void Power76Instance::Draw(X86Context& c, uint32_t self) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  if (P76(self).growth <= 0) return;
  const uint32_t owner = P76(self).base.owner;
  const int32_t h = int16_t(PowerCallSlot(c, owner, kP76HeadingSlot));
  const Vec3f side = {float(-kP76SinAngle16(c, h)), float(kP76CosAngle16(c, h)), 0.0f};
  const uint32_t glow = memory::Load32(kPower76GlowTextureWord);
  const Vec3f origin = P76(self).beamOrigin;
  for (const double s : {1.0, -1.0}) {
    const Vec3f p = PowerAddScaled(c, origin, side, s);
    kP76QueueSprite(c, p.x, p.y, p.z, 0.0f, kPower76GlowSize(), 196, 16, 8, 128, glow, 0, 0);
  }

  // The visible part: from the far end back towards the origin, the first point in view.
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), w = frame.Alloc(12), unit = frame.Alloc(12);
  const Vec3f beam = P76(self).visibleBeam;
  bool seen = false;
  for (double u = 1.0; u > double(kPower76Zero()); u = R(u - double(kPower76VisibleStep()))) {
    memory::Ref<Vec3f>(point) = PowerAddScaled(c, origin, beam, u);
    if (kP76IsOutsideViewPlanes(c, point, kPower76ViewMargin()) == 0) {
      memory::Ref<Vec3f>(w) = PowerScaled(c, beam, u);
      seen = true;
      break;
    }
  }
  if (!seen) {
    memory::Ref<Vec3f>(point) = beam;
    kP76Normalize(c, point, w);
  }
  const Vec3f reachOut = memory::Ref<Vec3f>(w);

  auto pair = [&](double o, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    for (const double s : {o, -o}) {
      const Vec3f p = PowerAddScaled(c, origin, side, s);
      const Vec3f q = PowerAddScaled(c, p, reachOut, 1.0);
      kP76QueueLine(c, p.x, p.y, p.z, q.x, q.y, q.z, r, g, b, a, r, g, b, a, kPower76LineValue());
    }
  };
  // The red shimmer: each pair takes a draw and four more steps of the instance's generator.
  for (int32_t i = 0; i < kP76ShimmerPairs; ++i) {
    const double o = R(double(kPower76ShimmerBase()) +
                       R(double(kPowerInstanceRandomFloat(c, self)) - double(kPower76ShimmerBias())));
    uint32_t s[4];
    for (uint32_t& x : s) {
      P76(self).base.random = P76(self).base.random * 1664525u + 1013904223u;
      x = P76(self).base.random >> 16;
    }
    pair(o, 191 + (s[0] & 63), s[1] & 15, s[2] & 15, 15 + s[3] % 15);
  }
  // The white core.
  for (int32_t i = 0; i < kP76CorePairs; ++i) {
    const double r = R(double(kPowerInstanceRandomFloat(c, self)) - double(kPower76ShimmerBias()));
    const double o = R(double(kPower76CoreBase()) + R(double(kPower76CoreSpread()) * r));
    pair(o, 255, 255, 255, 128);
  }

  // Beads of glow along the visible part.
  const double visible = kP76Length(c, w);
  memory::Ref<Vec3f>(point) = beam;
  kP76Normalize(c, point, unit);
  const double spacing = kPower76BeadSpacing();
  for (double t = 0.0; t < visible && spacing > 0.0; t = R(t + spacing)) {
    const Vec3f b = PowerAddScaled(c, origin, memory::Ref<Vec3f>(unit), t);
    kP76QueueSprite(c, b.x, b.y, b.z, kPower76BeadDepth(), kPower76BeadSize(), 200, 0, 0, 55, glow, 0, 6);
  }
}
GUEST_ROUTINE(kPower76InstanceDrawAt, Power76Instance::Draw, Thiscall);

}  // namespace powers
