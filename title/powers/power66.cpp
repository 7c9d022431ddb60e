// Power 66: the ground blast of hero 11.

#include "title/powers/power66.h"

#include <bit>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/object_queries.h"
#include "title/math/constants.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x3C4EE, Cdecl,
                void(float x, float y, float z, uint32_t angle, float radius, uint32_t a, uint32_t b, uint32_t cc)>
    kP66PointOnCircle;
// The value parameters are raw 32-bit words. P66Blast passes floats through them as bit patterns,
// since a plain conversion to uint32_t would drop the fraction.
constexpr Entry<0x33E11, Cdecl,
                uint8_t(uint32_t owner, uint32_t point, uint32_t valueA, uint32_t valueB, uint32_t valueC,
                        uint32_t valueD, uint32_t valueE, uint8_t flag)>
    kP66AttachTypedComponentE;

constexpr uint32_t kP66AnimationPlayer = 164;
constexpr uint32_t kP66PositionSlot = 1;
constexpr uint32_t kP66HeightSlot = 7;
constexpr int32_t kP66BlastNode = 19;
constexpr uint32_t kP66GlobalRandom = 0x2AFA28;

Power66Instance& P66(uint32_t self) { return memory::Ref<Power66Instance>(self); }

// A linear congruential step that relies on unsigned wrap-around modulo 2^32. Callers use the
// upper 16 bits, because the low bits of such a generator repeat after short periods.
uint32_t P66Step(uint32_t state) { return state * 1664525u + 1013904223u; }

// The order is the contract, since callers pick methods by slot number: 0 destroys and 3 updates.
// The other slots use the shared hero power routines.
const dispatch::OwnedVtable kPower66InstanceTable(
    "Power66Instance", {&guest::Thunk<&Power66Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power66Instance::Update, Thiscall>, &HeroPowerBaseSlot4});

// Does the whole blast in one call: effects at the animation node, then a query around that point,
// then damage to the hits that are low enough.
void P66Blast(X86Context& c, uint32_t self) {
  const uint32_t owner = P66(self).base.owner;
  guest::StackFrame frame(c);
  // These buffers come from the guest frame because the routines below take their addresses and
  // read or fill them there.
  const uint32_t point = frame.Alloc(12), mask = frame.Alloc(8), list = frame.Alloc(8);
  components::kGetNodeWorldPosition(c, owner, kP66BlastNode, point);
  const Vec3f b = memory::Ref<Vec3f>(point);

  // Two generators advance once each: the global one picks k from 4 to 6 (65535 % 3 + 4 = 4), the
  // instance's own gives an angle from 0 to 65535. An extra step would shift the later draws.
  const uint32_t g = P66Step(memory::Load32(kP66GlobalRandom));
  memory::Store32(kP66GlobalRandom, g);
  const uint32_t k = (g >> 16) % 3 + 4;
  const uint32_t r = P66Step(P66(self).base.random);
  P66(self).base.random = r;
  const uint32_t angle = r >> 16;

  const int32_t level = mainloop::kEffectivePowerLevel(c, P66(self).base.level);
  // The product is rounded before the sum is. Folding both into one expression could change the
  // last bits of the result.
  const double circle =
      fpu::Round(c, fpu::Round(c, double(level) * double(kPower66CirclePerLevel())) + double(kPower66CircleBase()));
  kP66PointOnCircle(c, b.x, b.y, b.z, angle, float(circle), k, 0, 0);

  const uint32_t stats = P66(self).base.descriptor + offsetof(PowerDescriptor, stats);
  // The radius stays a double here: it feeds the effect's size below and is narrowed to float only
  // for the query.
  const double radius = fpu::Round(c, double(kStatTableGetNamed00(c, stats, level)) * double(kPower66RadiusFactor()));
  const float size = float(fpu::Round(c, double(kPower66BlastSize()) + radius));
  kP66AttachTypedComponentE(c, owner, point, std::bit_cast<uint32_t>(size),
                            std::bit_cast<uint32_t>(float(kPower66BlastSecond())), 500, 0, kPower66BlastTemplate, 0);
  const double strength =
      fpu::Round(c, fpu::Round(c, double(level) * double(kPower66RumblePerLevel())) + double(kPower66RumbleBase()));
  session::kRumbleAllPlayers(c, float(strength), 0);

  // The extra bits are added to both halves of the current mask, so existing exclusions stay in
  // force. The push needs its pop right after the query, or later queries would inherit these
  // bits.
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x800300);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x2C);
  core::kPushQueryExcludeMask(c, mask);
  components::kCastRayAtObjects(c, b.x, b.y, b.z, 0, float(radius), math::kMinusOne(), 0, 0x12, list, 0, 0.0f, 0, 0, 0);
  core::kPopQueryExcludeMask(c);

  // Read once before the loop, so every target is offered the same amount.
  const float damage = kScaledValue(c, self);
  // The link to the next node is read after the body has run, so nodes must stay intact until the
  // release below.
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t o = memory::Load32(node + 12);
    const double z = memory::Ref<Vec3f>(PowerCallSlot(c, o, kP66PositionSlot)).z;
    const double ownerZ = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP66PositionSlot)).z;
    const double height = PowerCallSlotFloat(c, owner, kP66HeightSlot);
    const double limit = fpu::Round(c, ownerZ + fpu::Round(c, height * double(kPower66HeightFactor())));
    // Only targets strictly below the limit are hit. With the owner at z = 4, height 2 and factor
    // 0.5 the limit is 5: a target at 4.9 is damaged, one at 5 is skipped.
    if (!(z < limit)) continue;
    const uint32_t descriptor = P66(self).base.descriptor;
    mainloop::kTryHeroPowerProc(c, o, owner, descriptor + offsetof(PowerDescriptor, keyName));
    // Equal low and high amounts leave no spread in the damage.
    mainloop::kApplyDamage(c, o, owner, damage, damage, 0x08000000, 0, 0, 0, 0);
  }
  // Reached for skipped targets too, since the loop leaves them with continue; an empty list
  // simply passes through.
  math::kReleaseLinks(c, list);
}

}  // namespace

uint32_t Power66Instance::Vtable() { return kPower66InstanceTable.address(); }

// Here self is the descriptor, which becomes the last constructor argument. A failed allocation
// returns 0 before anything is constructed.
uint32_t Power66CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power66Instance));
  if (at == 0) return 0;
  return Power66Instance::Construct(c, at, heading, position, level, owner, self);
}
GUEST_VIRTUAL(kPower66Vtable, kDescriptorStartSlot, Power66CreateInstance::Call, Thiscall);

// The heading and position are ignored: the blast takes its place from the owner's animation node
// at the moment of impact.
uint32_t Power66Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  // Has to follow the base constructor, which stores its own vtable.
  P66(self).base.vtable = Vtable();
  P66(self).endTick = 0;
  P66(self).impactMarker = 0;
  P66(self).animation = 0;
  // Writes the clip handle into the animation field, which the marker call below needs, and
  // returns the length in ticks. Started at tick 700 with length 50, the power ends at 750.
  const int32_t length = kPlayOwnerAnimationByName(c, owner, kPower66Animation, kPower66Animation, 0, kPower66Blend(),
                                                0x802, self + offsetof(Power66Instance, animation));
  P66(self).endTick = state::GameTick + length;
  P66(self).impactMarker = animation::kAnimationClipAddMarker(c, P66(self).animation, kPower66ImpactTime(), 3);
  components::kAttachPositionalSoundComponent(c, owner, PowerOwnerPack(owner), kPower66Sound, kPower66SoundStart(), 0, 0, 0.0f, 1);
  return self;
}
GUEST_ROUTINE(kPower66InstanceConstructAt, Power66Instance::Construct, Thiscall);

uint32_t Power66Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  // The vtable is set back to this class before the base destructor runs. Bit 0 of flags decides
  // whether the block is freed; the returned address is then just a value, not a live object.
  P66(self).base.vtable = Vtable();
  kPowerInstanceDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower66InstanceDeletingDestructorAt, Power66Instance::DeletingDestructor, Thiscall);

void Power66Instance::Update(X86Context& c, uint32_t self, Vec3f, int32_t) {
  const uint32_t owner = P66(self).base.owner;
  // A marker handle of 0 skips the test, and a result of 0 from the test means the marker has been
  // reached.
  if (P66(self).impactMarker != 0 &&
      animation::kAnimationPlayerTestMarker(c, owner + kP66AnimationPlayer, P66(self).animation, P66(self).impactMarker, 1) == 0)
    P66Blast(c, self);
  // Comes after the blast, so an impact on the final tick still deals its damage before the
  // instance is ended.
  if (state::GameTick == P66(self).endTick) kPowerInstanceEnd(c, self);
}
GUEST_ROUTINE(kPower66InstanceUpdateAt, Power66Instance::Update, Thiscall);

}  // namespace powers
