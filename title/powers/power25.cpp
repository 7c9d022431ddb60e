// Power 25: the reaching beam of hero 3. The instance counts its own updates in each phase:
// the wind-up (the hero turns to what its ray finds), the reach of eight updates (beam A runs
// to the target of the wind-up's last update) and the linger, in which a chain beam on the
// hero does the work and the power only waits for the target to go or sixteen updates to pass.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/components/beam_chain_component.h"
#include "title/components/entries.h"
#include "title/core/conversions.h"
#include "title/core/game_object.h"
#include "title/powers/power25.h"
#include "title/powers/power_steps.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// The beam shape record's routines.

constexpr uint32_t kP25KeyName = 0x1BB51C, kP25NameB = 0x1BF1A0, kP25NameC = 0x1BF1B4;
// These four constants are addresses of words that hold animation and sound names. The name is
// loaded from its word at each use, not once at start-up.
constexpr uint32_t kP25WindUp = 0x1E425C, kP25WindUpAlt = 0x1E4260;
constexpr uint32_t kP25StartSound = 0x1E4264, kP25MissSound = 0x1E4268;
constexpr uint32_t kP25BeamColour = 0x1E376C;
constexpr guest::ImageConstant<float, 0x1B49C0> kP25BlendIn;
constexpr guest::ImageConstant<float, 0x1B4A24> kP25BlendOut;
// Turns the wind-up animation's length into a number of updates, truncated: a length of 20 with a
// scale of 0.5 gives 10 updates.
constexpr guest::ImageConstant<float, 0x1B49DC> kP25WindUpScale;
constexpr guest::ImageConstant<float, 0x1BF11C> kP25BeamBArgB;
constexpr guest::ImageConstant<float, 0x1BF120> kP25BeamBArgC;
constexpr guest::ImageConstant<float, 0x1BF128> kP25BeamBKind5;
// Serves three places: the factor from the stat to beam A's length, the first argument of beam A's
// kind-3 start, and the rate of beam C's kind-4 start after the wind-up. A change moves all three.
constexpr guest::ImageConstant<float, 0x1B4994> kP25ReachScale;
constexpr guest::ImageConstant<float, 0x1BF1CC> kP25Kind3B;
constexpr guest::ImageConstant<float, 0x1B4948> kP25RayRange;
constexpr guest::ImageConstant<float, 0x1B3D70> kP25One;
constexpr guest::ImageConstant<float, 0x1B4990> kP25Half;
constexpr guest::ImageConstant<float, 0x1BF1C8> kP25Kind1A;
constexpr guest::ImageConstant<float, 0x1B4978> kP25Kind1B;
// Fractions of the wind-up's length from which Draw shows beam A and beam B. The second one also
// decides when the hero's own beam changes nodes.
constexpr guest::ImageConstant<float, 0x1B9CA8> kP25ShowA;
constexpr guest::ImageConstant<float, 0x1BF1C4> kP25ShowB;
constexpr guest::ImageConstant<float, 0x1B479C> kP25Step;
// Goes to the beam draw call and is also the z of the up vector from which Draw builds beam C's
// frame. A negative value would flip two axes of that frame.
constexpr guest::ImageConstant<float, 0x1B47FC> kP25DrawValue;

constexpr uint32_t kP25ShieldType = 0x1DE0DC;
constexpr uint32_t kP25ShieldByte = 12;
constexpr uint32_t kP25ReplacedType = 0x1DE0B8;
constexpr uint32_t kP25TargetBit = 0x80000000;
// Tested after the state mask is shifted right by 32, so this is bit 38 of the whole mask, while
// kP25TargetBit is bit 31 of its low half.
constexpr uint64_t kP25RefusedHighBit = 0x40;
constexpr int32_t kP25ReachUpdates = 8;
constexpr int32_t kP25LingerUpdates = 16;
constexpr int32_t kP25BeamBPoints = 25;
constexpr uint32_t kP25Kind4Mode = 4;
// The Slot constants are indexes into an object's virtual table. kP25AnimationPlayer, by contrast,
// is a byte offset inside the hero.
constexpr uint32_t kP25HeadingSlot = 3;
constexpr uint32_t kP25RadiusSlot = 5;
constexpr uint32_t kP25HeightSlot = 7;
constexpr uint32_t kP25HeightScaleSlot = 15;
constexpr uint32_t kP25RenderPartSlot = 38;
constexpr uint32_t kP25RenderModelSlot = 1;
constexpr uint32_t kP25TurnToSlot = 47;
constexpr uint32_t kP25ComponentDeleteSlot = 20;
constexpr uint32_t kP25AnimationPlayer = 164;

Power25Instance& P25(uint32_t self) { return memory::Ref<Power25Instance>(self); }
uint32_t P25Beam(uint32_t self, uint32_t offset) { return self + offset; }
// Beams and the handle are passed to the guest routines by address, so they are named by their
// offset from the instance.
constexpr uint32_t kP25A = offsetof(Power25Instance, beamA);
constexpr uint32_t kP25B = offsetof(Power25Instance, beamB);
constexpr uint32_t kP25C = offsetof(Power25Instance, beamC);
constexpr uint32_t kP25Target = offsetof(Power25Instance, target);
// The target the handle names, 0 when it is empty (its read gives the null game object).
uint32_t P25Target(X86Context& c, uint32_t self) {
  const uint32_t t = core::kObjectHandleGet(c, self + offsetof(Power25Instance, target));
  return t == core::kNullGameObject ? 0 : t;
}

// The hero carries the component that keeps it from seizing anything.
bool P25Shielded(X86Context& c, uint32_t hero) {
  // A component that is present with a zero byte does not count; both conditions are needed.
  const uint32_t k = PowerListComponent(c, hero, kP25ShieldType);
  return k != 0 && memory::Load8(k + kP25ShieldByte) != 0;
}
void P25PlayNamedSound(X86Context& c, uint32_t hero, uint32_t word) {
  script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(word)), hero, 1.0f);
}
uint32_t P25Heading(X86Context& c, uint32_t object) { return PowerCallSlot(c, object, kP25HeadingSlot); }
// An object's centre: its position raised by its height times half its height scale.
Vec3f P25Centre(X86Context& c, uint32_t object) {
  // Each product is rounded before the next one, so merging the steps could change the last bits.
  // With z 1, height 4, half 0.5 and scale 3 the raise is 4 x 0.5 = 2, then 2 x 3 = 6, and the
  // centre lies at z 7.
  Vec3f p = PowerObjectPosition(c, object);
  const double h = fpu::Round(c, PowerCallSlotFloat(c, object, kP25HeightSlot) * double(kP25Half()));
  const double raise = fpu::Round(c, h * PowerCallSlotFloat(c, object, kP25HeightScaleSlot));
  p.z = float(fpu::Round(c, double(p.z) + raise));
  return p;
}
// Beam C's kind-4 start with the pair (one, 0).
void P25StartKind4(X86Context& c, uint32_t self, float rate) {
  // The callee takes the pair by guest address, so it has to lie in a guest stack frame and not in
  // host locals.
  guest::StackFrame frame(c);
  const uint32_t pair = frame.Alloc(8);
  memory::StoreF32(pair, kP25One());
  memory::StoreF32(pair + 4, 0.0f);
  components::kStartKind4(c, P25Beam(self, kP25C), rate, kP25Kind4Mode, pair);
}
// (int)(length x fraction) as the x87 store gives it, the indefinite value out of range.
int32_t P25Threshold(X86Context& c, int32_t length, float fraction) {
  // The conversion truncates: 10 x 0.75 = 7.5 gives 7, and 10 x 0.25 = 2.5 gives 2.
  return core::TruncOrIndefinite(fpu::Round(c, double(length) * double(fraction)));
}
void P25AdvanceAndDraw(X86Context& c, uint32_t beam, uint32_t matrix) {
  // In a nonzero session mode the beam is still drawn, but with the shape of its last advance; the
  // matrix has no effect then, because only the advance takes it.
  if (state::SessionMode == 0) components::kPowerBeamUpdate(c, beam, matrix, kP25Step());
  hero::kPowerBeamDraw(c, beam, memory::Load32(kP25BeamColour), 1, kP25DrawValue());
}

}  // namespace

uint32_t Power25::Construct(X86Context& c, uint32_t self) {
  // The base fills the descriptor first with id 25 and hero index 3. The vtable is stored
  // afterwards, so that this power's table is the one that remains.
  kPowerDescriptorConstruct(c, self, 25, 3, kP25KeyName, kP25NameB, kP25NameC);
  Descriptor(self).vtable = kPower25Vtable;
  return self;
}
GUEST_ROUTINE(kPower25ConstructAt, Power25::Construct, guest::Thiscall);

// Adds two refusals in front of the base test: a hero with state bit 38 and a shielded hero. With
// no hero both are skipped and the base alone decides.
uint8_t Power25::TestFlag4(X86Context& c, uint32_t self, uint32_t hero) {
  if (hero != 0) {
    if ((core::kGetStateMask(c, hero) >> 32) & kP25RefusedHighBit) return 0;
    if (P25Shielded(c, hero)) return 0;
  }
  return kTestFlag4(c, self, hero);
}
GUEST_ROUTINE(kPower25TestFlag4At, Power25::TestFlag4, guest::Thiscall);

uint32_t Power25::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  // The replaced component is deleted through its own virtual table before the allocation, so it
  // is gone even when the power cannot be created.
  if (const uint32_t k = PowerListComponent(c, hero, kP25ReplacedType)) {
    guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, PowerVirtual(k, kP25ComponentDeleteSlot), k, 1);
  }
  // On failure nothing has been borrowed yet: the hero's beam pointer is cleared only in the
  // instance's constructor.
  const uint32_t at = core::kOperatorNew(c, sizeof(Power25Instance));
  if (at == 0) return 0;
  return Power25Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower25CreateInstanceAt, Power25::CreateInstance, guest::Thiscall);

// Builds the three beams, takes the hero's beam on loan and starts the wind-up animation and
// sound. Heading and position are accepted for the signature but not read; the wind-up asks the
// hero for both.
uint32_t Power25Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P25(self).base.vtable = kPower25InstanceVtable;
  P25(self).aim = {};
  // Has to be read before the hero's pointer is cleared below, since beams A and C take their
  // parameters from this record.
  const uint32_t own = memory::Load32(hero + kHeroPowerBeam);
  // Builds a new beam from the point count and four floats at the head of the hero's record. The
  // point buffer pointer at +20 is not carried over, so the records do not share it.
  auto copyOwn = [&](uint32_t beam) {
    kPowerBeamConstruct(c, beam, memory::Load32(own), memory::LoadF32(own + 4), memory::LoadF32(own + 8),
                      memory::LoadF32(own + 12), memory::LoadF32(own + 16));
  };
  copyOwn(P25Beam(self, kP25A));
  kPowerBeamConstruct(c, P25Beam(self, kP25B), kP25BeamBPoints, kP25BeamBArgB(), 0.0f, kP25BeamBArgC(), 0.0f);
  copyOwn(P25Beam(self, kP25C));
  math::kObjectHandleInit(c, self + kP25Target);
  P25(self).heroBeam = own;
  // From here until the reach hands it back or the destructor runs, heroBeam is the only place in
  // this class that keeps the hero's beam.
  memory::Store32(hero + kHeroPowerBeam, 0);
  P25(self).base.kind = 3;
  // The length comes from the stat at the effective level, such as 3 x 10 = 30. The wind-up reads
  // beam A's rate field again, as a ray argument and as the distance of an aim without target.
  const double reach =
      fpu::Round(c, double(kStatTableGetNamed00(c, PowerInstanceStats(self), mainloop::kEffectivePowerLevel(c, level))) *
                        double(kP25ReachScale()));
  kSetLength(c, P25Beam(self, kP25A), float(reach));
  kStartKind3(c, P25Beam(self, kP25A), kP25ReachScale(), kP25Kind3B(), 0);
  const uint32_t name = memory::Load32(memory::Load8(hero + kHeroVariant) != 0 ? kP25WindUpAlt : kP25WindUp);
  const uint32_t animation = PowerPackItem(c, hero, name);
  animation::kAnimationPlayerPlay(c, hero + kP25AnimationPlayer, animation, kP25BlendIn(), kP25BlendOut(), 0x806);
  P25(self).count = 0;
  // A length of 0 is valid: the first update counts to 1, which is not below 0, and the wind-up
  // ends there.
  P25(self).length = core::TruncOrIndefinite(
      fpu::Round(c, double(animation::kAnimationLength(c, animation)) * double(kP25WindUpScale())));
  P25(self).phase = 0;
  kStartKind5(c, P25Beam(self, kP25B), kP25BeamBKind5());
  P25PlayNamedSound(c, hero, kP25StartSound);
  return self;
}
GUEST_ROUTINE(kPower25InstanceConstructAt, Power25Instance::Construct, guest::Thiscall);

// Works from whatever phase the power ends in. The vtable is set back first, and the parts go in
// the reverse of their construction: target handle, beams C, B and A, then the base.
void Power25Instance::Destruct(X86Context& c, uint32_t self) {
  P25(self).base.vtable = kPower25InstanceVtable;
  const uint32_t hero = PowerInstanceOwner(self);
  // After a reach with a target the hero already has its beam and the store is skipped; in the
  // other endings this is where the loan is returned.
  if (memory::Load32(hero + kHeroPowerBeam) != P25(self).heroBeam)
    memory::Store32(hero + kHeroPowerBeam, P25(self).heroBeam);
  math::kReleaseLinks(c, self + kP25Target);
  hero::kReleaseBuffer(c, P25Beam(self, kP25C));
  hero::kReleaseBuffer(c, P25Beam(self, kP25B));
  hero::kReleaseBuffer(c, P25Beam(self, kP25A));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower25InstanceDestructAt, Power25Instance::Destruct, guest::Thiscall);

uint32_t Power25Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Only bit 0 of the flags frees the memory; with 0 the instance is torn down but its storage
  // stays with the caller.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower25InstanceDeletingDestructorAt, Power25Instance::DeletingDestructor, guest::Thiscall);

void Power25Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  // Counted before the dispatch, so a phase sees 1 on its first update. A phase change sets the
  // count to 0, and the new phase first runs on the next update.
  P25(self).count += 1;
  switch (P25(self).phase) {
    case 0: UpdateWindUp(c, self); break;
    case 1: UpdateReach(c, self); break;
    case 2: UpdateLinger(c, self); break;
    default: break;
  }
}
GUEST_ROUTINE(kPower25InstanceUpdateAt, Power25Instance::Update, guest::Thiscall);

// Casts a ray on each update and turns the hero to the first fitting object. On the last update it
// also keeps that object, fixes the aim and starts beams A and C for the reach.
void Power25Instance::UpdateWindUp(X86Context& c, uint32_t self) {
  const uint32_t hero = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(4);
  memory::Store32(mask, 0x820200);
  memory::Store32(mask + 4, 0x20);
  memory::Store32(list, 0);
  // The exclude mask is pushed for this one cast and popped straight after it; left on, it would
  // also apply to later queries.
  core::kPushQueryExcludeMask(c, mask);
  const Vec3f at = PowerObjectPosition(c, hero);
  world::kCastRayAtObjectsDefault(c, at.x, at.y, at.z, P25Heading(c, hero),
                              memory::LoadF32(P25Beam(self, kP25A) + kPowerBeamRate), kP25RayRange(), 0, 16, list, 0,
                              0.0f, 1);
  core::kPopQueryExcludeMask(c);
  uint32_t target = 0;
  // Each node holds the next node at +0 and its object at +12. The first object in list order with
  // the target bit wins.
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t object = memory::Load32(node + 12);
    // The test is on the hero, not on the object, so a shielded hero passes over the whole list
    // and ends without a target.
    if (P25Shielded(c, hero)) continue;
    if (uint32_t(core::kGetStateMask(c, object)) & kP25TargetBit) {
      target = object;
      break;
    }
  }
  if (target != 0) {
    const Vec3f p = PowerObjectPosition(c, target);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, float, float, float)>(c, PowerVirtual(hero, kP25TurnToSlot), hero,
                                                                          0, p.x, p.y, p.z);
  }
  // With a length of 10, updates 1 to 9 leave here and the tenth goes on. Both ways out have to
  // release the ray's list.
  if (P25(self).count < P25(self).length) {
    math::kReleaseLinks(c, list);
    return;
  }
  P25(self).count = 0;
  P25(self).length = kP25ReachUpdates;
  P25StartKind4(c, self, kP25ReachScale());
  // Targets of earlier updates only turned the hero. If this last cast finds nothing, the handle
  // stays empty as the constructor left it.
  if (target != 0) math::kObjectHandleSet(c, self + kP25Target, target);
  const uint32_t v = frame.Alloc(12);
  memory::Ref<Vec3f>(v) = {};
  {
    const uint32_t part = PowerCallSlot(c, hero, kP25RenderPartSlot);
    const uint32_t model = PowerCallSlot(c, part, kP25RenderModelSlot);
    const Vec3f h = PowerObjectPosition(c, hero);
    core::kModelNodePointPlaced(c, model, h.x, h.y, h.z, int32_t(P25Heading(c, hero)), hero + kP25AnimationPlayer, 1,
                               v, 0, 1.0f);
  }
  Vec3f aim;
  if (P25Target(c, self) != 0) {
    aim = P25Centre(c, core::kObjectHandleGet(c, self + kP25Target));
  } else {
    // Without a target the aim is node 1's point moved along the heading by beam A's rate: from
    // (2, 0, 5) at heading 0 with rate 30 it is (32, 0, 5). The direction has no z, so the height
    // is kept.
    const int32_t heading = int32_t(P25Heading(c, hero));
    const double reach = memory::LoadF32(P25Beam(self, kP25A) + kPowerBeamRate);
    const Vec3f d = {float(math::kCosAngle16(c, heading)), float(math::kSinAngle16(c, heading)), 0.0f};
    aim = PowerAddScaled(c, memory::Ref<Vec3f>(v), d, reach);
  }
  // The aim keeps this first point, while Draw moves beam A's end during the reach as the target
  // moves.
  P25(self).aim = aim;
  memory::Ref<Vec3f>(P25Beam(self, kP25A) + kPowerBeamEnd) = aim;
  kStartKind1(c, P25Beam(self, kP25A), kP25Kind1A(), kP25Kind1B());
  P25(self).phase = 1;
  math::kReleaseLinks(c, list);
}
GUEST_ROUTINE(kPower25InstanceUpdateWindUpAt, Power25Instance::UpdateWindUp, guest::Thiscall);

// Does nothing until the phase's length is reached, then decides between hit and miss. The handle
// is read again at that moment, so a target lost during the reach counts as a miss.
void Power25Instance::UpdateReach(X86Context& c, uint32_t self) {
  if (P25(self).count < P25(self).length) return;
  const uint32_t hero = PowerInstanceOwner(self);
  if (P25Target(c, self) != 0) {
    // The hero gets its beam back before the chain beam is attached, because the component goes
    // onto the hero and must find the beam there.
    memory::Store32(hero + kHeroPowerBeam, P25(self).heroBeam);
    const int32_t level = mainloop::kEffectivePowerLevel(c, P25(self).base.level);
    const uint32_t stats = PowerInstanceStats(self);
    // The stat is truncated and one is taken off in the call: 4.75 becomes 4, and 3 is passed.
    const int32_t n = int32_t(core::TruncInt64(kStatTableGetNamed05(c, stats, level)));
    const float duration = kStatTableGetNamed14(c, stats, level);
    const float range = kStatTableGetNamed02(c, stats, level);
    guest::StackFrame frame(c);
    const uint32_t copy = frame.Alloc(4);
    core::kCopyObjectHandle(c, copy, self + kP25Target);
    // The chain beam takes the copy by value and releases it.
    components::kAttachBeamChainComponent(c, hero, float(level), memory::Load32(copy), range, duration, n - 1);
  } else {
    // On a miss the hero's beam stays on loan, since the power still draws it; the destructor
    // returns it.
    kStartKind0(c, P25Beam(self, kP25A));
    P25PlayNamedSound(c, hero, kP25MissSound);
    // The handle is empty here, so this is the null game object, whose slots can be called.
    // P25Target would give 0 instead. A radius of 6 gives beam C a rate of 3.
    const uint32_t none = core::kObjectHandleGet(c, self + kP25Target);
    const double r = fpu::Round(c, PowerCallSlotFloat(c, none, kP25RadiusSlot) * double(kP25Half()));
    P25StartKind4(c, self, float(r));
  }
  P25(self).count = 0;
  P25(self).length = kP25LingerUpdates;
  P25(self).phase = 2;
}
GUEST_ROUTINE(kPower25InstanceUpdateReachAt, Power25Instance::UpdateReach, guest::Thiscall);

void Power25Instance::UpdateLinger(X86Context& c, uint32_t self) {
  // After a miss the first linger update ends the power. With a target the comparison is strict,
  // so a length of 16 ends it on the 17th update.
  if (P25Target(c, self) == 0 || P25(self).count > P25(self).length) {
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
  }
}
GUEST_ROUTINE(kPower25InstanceUpdateLingerAt, Power25Instance::UpdateLinger, guest::Thiscall);

// Chooses the beams by phase and draws them in the order own, A, B, C. Beam C has to come after A
// because it is placed at the last point of A's buffer.
void Power25Instance::Draw(X86Context& c, uint32_t self) {
  const uint32_t hero = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t m17 = frame.Alloc(48), m1 = frame.Alloc(48), m0 = frame.Alloc(48), f = frame.Alloc(48);
  core::kGetWorldMatrix(c, m17, hero, 17);
  core::kGetWorldMatrix(c, m1, hero, 1);
  core::kGetWorldMatrix(c, m0, hero, 0);
  // A matrix is twelve floats, nine for the axes and then the position, which therefore starts at
  // byte 36.
  const Vec3f p1 = memory::Ref<Vec3f>(m1 + 36), p0 = memory::Ref<Vec3f>(m0 + 36);
  const int32_t phase = P25(self).phase, count = P25(self).count, length = P25(self).length;
  // By now the hero has its own beam back and the chain beam does the showing, so none of the
  // power's beams is drawn.
  if (phase == 2 && P25Target(c, self) != 0) return;

  bool showA = phase == 1 || phase == 2, showB = phase == 1, showC = phase == 1 || phase == 2;
  const int32_t bAt = P25Threshold(c, length, kP25ShowB());
  if (phase == 0) {
    showA = count >= P25Threshold(c, length, kP25ShowA());
    showB = count >= bAt;
  }
  const uint32_t own = P25(self).heroBeam;
  // The hero's beam sits on node 17 until beam B appears and on node 0 from then on.
  P25AdvanceAndDraw(c, own, phase == 0 && count < bAt ? m17 : m0);

  const uint32_t a = P25Beam(self, kP25A);
  if (showA) {
    if (phase == 1) {
      if (const uint32_t t = P25Target(c, self); t != 0) {
        const Vec3f centre = P25Centre(c, t);
        const uint32_t d = frame.Alloc(12), out = frame.Alloc(12);
        // The direction runs from the target's centre to node 0, so adding it times beam C's
        // kind-4 rate stops beam A short of the centre and leaves room for beam C. It is worked
        // out at each draw to follow a moving target.
        memory::Ref<Vec3f>(d) = PowerDifference(c, p0, centre);
        // Normalises in place as well as into out; the code below goes on with d.
        math::kVec3fNormalize(c, d, out);
        memory::Ref<Vec3f>(a + kPowerBeamEnd) = PowerAddScaled(
            c, centre, memory::Ref<Vec3f>(d), memory::LoadF32(P25Beam(self, kP25C) + kPowerBeamKind4Rate));
      }
    }
    // Beam A starts at node 1, except in the linger after a miss, where it starts at node 0.
    P25AdvanceAndDraw(c, a, phase == 2 ? m0 : m1);
  }
  if (showB) {
    memory::Ref<Vec3f>(P25Beam(self, kP25B) + kPowerBeamEnd) = p0;
    P25AdvanceAndDraw(c, P25Beam(self, kP25B), m1);
  }
  if (showC) {
    // The tip is the last point, at (count - 1) x 24 bytes: with 2 points it lies at +24.
    const uint32_t points = memory::Load32(a + kPowerBeamPoints);
    const uint32_t last = points + (memory::Load32(a + kPowerBeamPointCount) - 1) * kPowerBeamPointSize;
    const Vec3f q = memory::Ref<Vec3f>(last);
    for (uint32_t i = 0; i < 48; i += 4) memory::Store32(f + i, 0);
    const uint32_t n = frame.Alloc(12), x = frame.Alloc(12), y = frame.Alloc(12), out = frame.Alloc(12);
    memory::Ref<Vec3f>(n) = PowerDifference(c, p1, q);
    math::kVec3fNormalize(c, n, out);
    // Beam C's frame has n, from the tip back to node 1, as its first axis; x and y are made
    // square to it. Taking PowerCross(a, b) as a x b, n (1, 0, 0) gives x (0, -1, 0) and y (0, 0,
    // 1), so the rows are (1, 0, 0), (0, 0, -1) and (0, 1, 0).
    memory::Ref<Vec3f>(x) = PowerCross(c, memory::Ref<Vec3f>(n), {0.0f, 0.0f, kP25DrawValue()});
    math::kVec3fNormalize(c, x, out);
    memory::Ref<Vec3f>(y) = PowerCross(c, memory::Ref<Vec3f>(x), memory::Ref<Vec3f>(n));
    math::kVec3fNormalize(c, y, out);
    const Vec3f nb = memory::Ref<Vec3f>(y), na = memory::Ref<Vec3f>(x);
    memory::Ref<Vec3f>(f) = memory::Ref<Vec3f>(n);
    memory::Ref<Vec3f>(f + 12) = {-nb.x, -nb.y, -nb.z};
    memory::Ref<Vec3f>(f + 24) = {-na.x, -na.y, -na.z};
    memory::Ref<Vec3f>(f + 36) = q;
    P25AdvanceAndDraw(c, P25Beam(self, kP25C), f);
  }
}
GUEST_ROUTINE(kPower25InstanceDrawAt, Power25Instance::Draw, guest::Thiscall);

}  // namespace powers
