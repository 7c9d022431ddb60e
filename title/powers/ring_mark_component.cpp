// The ring mark a power leaves on a target: every update it adds its strength to a value the
// target keeps, spins up to three ring points as particles around a target that carries the
// player-hero bit, pulses a colour cue, and makes once a holding object that follows the
// target. A target carries one mark at most: a new one replaces the old.

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/powers/power_components.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/powers/entries.h"

namespace powers {

using math::Vec3f;

namespace {

// Builds the effect in the block passed as self and returns the address that goes into the mark's
// effect handle. The position comes first, then fourteen floats whose order the call in Construct
// must keep.
constexpr guest::Entry<0x402CD, guest::Thiscall,
                       uint32_t(uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3,
                                float a4, float a5, float a6, float a7, float a8, float a9, float a10, float a11,
                                float a12, float a13)>
    kMarkSpawnEffectAt;

// Scales the strength down to the amount added per update, and also turns the effect's duration
// from ticks into its life value.
constexpr guest::ImageConstant<float, 0x1B479C> kMarkSecondsPerStep;
constexpr guest::ImageConstant<float, 0x1B59A8> kMarkCueRate;
constexpr guest::ImageConstant<float, 0x1B4984> kMarkFullTurn;
constexpr guest::ImageConstant<float, 0x1B4FE0> kMarkRingReach;
constexpr guest::ImageConstant<float, 0x1B3D48> kMarkZero;
constexpr guest::ImageConstant<float, 0x1B4A58> kMarkRiseBase;
constexpr guest::ImageConstant<float, 0x1B4990> kMarkHalf;
// Radians turned per update, handed to cos and sin as a double without rounding to float.
constexpr guest::ImageConstant<double, 0x1BD9E0> kMarkSpin;
constexpr guest::ImageConstant<float, 0x1BD9D8> kMarkShrink;
constexpr guest::ImageConstant<float, 0x1BD5E8> kMarkBurstSpeed;
constexpr uint32_t kMarkCueColour = 0x030C95CD;
constexpr uint32_t kMarkSpinParticle = 0x44BD08, kMarkBurstFirst = 0x44BD60, kMarkBurstOther = 0x44BDB8;
constexpr uint32_t kMarkZeroVector = 0x2AFA3C;
constexpr uint32_t kMarkHolderRecordA = 0x1BD9E8, kMarkHolderRecordB = 0x1BD9F4;
// Both bits lie in the low 32 bits of the state mask, the part MarkStateLow keeps.
constexpr uint32_t kMarkStatePlayerHero = 0x100000, kMarkStateGone = 0x800000;
constexpr uint32_t kMarkEffectSize = 200, kMarkHolderSize = 112, kMarkBurstCount = 25;
constexpr int32_t kMarkShrinkTicks = 20;
// Effect-object fields the cue update moves.
constexpr uint32_t kMarkEffectPosition = 136, kMarkEffectGridNode = 88;

// Object slots.
constexpr uint32_t kMarkPositionSlot = 1, kMarkRadiusSlot = 5, kMarkHeightSlot = 7, kMarkValueHolderSlot = 40,
                   kMarkHolderFollowSlot = 0, kMarkGetValueSlot = 9, kMarkSetValueSlot = 10;

uint32_t MarkOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + uint32_t(offsetof(RingMarkComponent, owner)));
}
// Returns the guest address of the vector, not a copy; callers load it or pass the address on.
uint32_t MarkPositionOf(X86Context& c, uint32_t object) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(object, kMarkPositionSlot), object);
}
double MarkFloatSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
uint32_t MarkStateLow(X86Context& c, uint32_t object) { return uint32_t(core::kGetStateMask(c, object)); }

// Count 5 or more keeps three ring points, 3 or 4 two, 2 one, and fewer none.
int32_t MarkPointCount(int32_t count) {
  // The result bounds each loop over the points, so it must not exceed the number of points the
  // component holds.
  if (count >= 5) return 3;
  if (count >= 3) return 2;
  return count == 2 ? 1 : 0;
}

void MarkEmitAt(X86Context& c, uint32_t def, const Vec3f& at, uint32_t velocity) {
  // The emit routine takes a guest address, so the point is copied to the guest stack for the
  // length of the call.
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  *p = at;
  script::kEmit(c, def, p.address, velocity, 0.0f);
}

void MarkMakeHolder(X86Context& c, uint32_t self) {
  // Set before the allocation, so a failed one is not tried again on later updates.
  memory::Ref<RingMarkComponent>(self).holderMade = 1;
  const Vec3f at = memory::Ref<Vec3f>(MarkPositionOf(c, MarkOwner(c, self)));
  const uint32_t block = core::kOperatorNew(c, kMarkHolderSize);
  uint32_t holder = 0;
  if (block) {
    const RingMarkComponent& m = memory::Ref<RingMarkComponent>(self);
    // The holder gets ten ticks more than the mark has left: 30 remaining ticks give a life of 40.
    // The sum is done unsigned so that a wrapping tick count stays defined.
    const int32_t life = int32_t(uint32_t(m.endTick) - uint32_t(state::GameTick) + 10u);
    holder = effects::kSpinningModelObjectConstruct(c, block, at.x, at.y, at.z, life, 205, 149, 12, 200, kMarkHolderRecordA,
                                       m.value, kMarkHolderRecordB, 0);
  }
  // If the allocation failed this stores 0, and Update then skips its follow step.
  math::kObjectHandleSet(c, self + uint32_t(offsetof(RingMarkComponent, holder)), holder);
}

// The particle group follows the owner's position.
void MarkPlaceGroup(X86Context& c, uint32_t self, uint32_t owner) {
  // The transform is set before the group begins, so the points emitted afterwards can be offsets
  // from the owner. Update ends the group once it has emitted.
  const uint32_t group = self + uint32_t(offsetof(RingMarkComponent, group));
  components::kSetTransformFromDirection(c, group, MarkPositionOf(c, owner), kMarkZeroVector);
  components::kParticleGroupRefBegin(c, group);
}

}  // namespace

uint8_t AttachRingMarkComponent(X86Context& c, uint32_t target, float strength, int32_t duration, int32_t count,
                                uint32_t value) {
  // The old mark goes before the new block is requested, so if that allocation fails the target is
  // left with no mark. The result is 1 only when the new component was also added to the target.
  if (const uint32_t old = FindPowerComponent(c, target, kRingMarkTypeId)) DeletePowerComponent(c, old);
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(RingMarkComponent)));
  if (!at) return 0;
  RingMarkComponent::Construct(c, at, target, strength, duration, count, value);
  return AddPowerComponentOrDelete(c, target, at) ? 1 : 0;
}
GUEST_ROUTINE(0x99DCF, AttachRingMarkComponent, guest::Cdecl);

uint32_t RingMarkComponent::Construct(X86Context& c, uint32_t self, uint32_t target, float strength, int32_t duration,
                                      int32_t count, uint32_t value) {
  components::kRegisteredObjectConstruct(c, self, target);
  // Stored after the base constructor has run, so the mark's own table is the one that stays.
  memory::Ref<RingMarkComponent>(self).vtable = kRingMarkVtable;
  memory::Ref<RingMarkComponent>(self).strength = float(fpu::Round(c, double(strength) * kMarkSecondsPerStep()));
  components::kParticleGroupRefConstruct(c, self + uint32_t(offsetof(RingMarkComponent, group)));
  for (Vec3f& p : memory::Ref<RingMarkComponent>(self).points) p = {0.0f, 0.0f, 0.0f};
  memory::Ref<RingMarkComponent>(self).byte112 = 255;
  components::kPowerCueConstruct(c, self + uint32_t(offsetof(RingMarkComponent, cue)), target, kMarkCueColour, 3, 10,
                    kMarkCueRate(), 0, 0);
  {
    RingMarkComponent& m = memory::Ref<RingMarkComponent>(self);
    m.count = count;
    m.holderMade = 0;
    m.value = value;
  }
  // Both handles need this before they are set or compared. The effect handle may never be set,
  // and UpdateCue still tests it.
  math::kObjectHandleInit(c, self + uint32_t(offsetof(RingMarkComponent, effect)));
  math::kObjectHandleInit(c, self + uint32_t(offsetof(RingMarkComponent, holder)));
  memory::Ref<RingMarkComponent>(self).endTick = int32_t(uint32_t(state::GameTick) + uint32_t(duration));
  const int32_t k = MarkPointCount(count);
  if (k > 0) {
    // Spaces the points evenly: k = 2 puts them on opposite sides, k = 3 a third of a turn apart.
    // The k > 0 test also keeps this from dividing by zero.
    const double step = fpu::Round(c, double(kMarkFullTurn()) / double(k));
    for (int32_t i = 0; i < k; ++i) {
      const double a = fpu::Round(c, double(i) * step);
      // The ring lies outside the target by a fixed reach, so a wider target gets a wider ring.
      // The points are offsets from the target, not world positions.
      const double r = fpu::Round(c, double(kMarkRingReach()) + MarkFloatSlot(c, target, kMarkRadiusSlot));
      memory::Ref<RingMarkComponent>(self).points[i] = {float(fpu::Round(c, r * std::cos(a))),
                                                        float(-fpu::Round(c, r * std::sin(a))),
                                                        float(fpu::Round(c, r * kMarkZero()))};
    }
  }
  const double rise = fpu::Round(c, double(kMarkRiseBase()) + MarkFloatSlot(c, target, kMarkHeightSlot));
  // Height gained per update, so that the points climb the whole rise over the duration: a rise of
  // 4 over 80 ticks gives 0.05. With a duration of 0 the quotient is not finite, but Update checks
  // endTick before it reads the rate.
  memory::Ref<RingMarkComponent>(self).rate = float(fpu::Round(c, rise / double(duration)));
  // Without this bit no effect is spawned and the handle stays as initialised, so UpdateCue does
  // nothing beyond pulsing the cue.
  if (MarkStateLow(c, target) & kMarkStatePlayerHero) {
    const uint32_t owner = MarkOwner(c, self);
    Vec3f at = memory::Ref<Vec3f>(MarkPositionOf(c, owner));
    // Starts the effect half the owner's height above its position; UpdateCue later moves it to a
    // node of the owner.
    at.z = float(fpu::Round(c, at.z + fpu::Round(c, kMarkHalf() * MarkFloatSlot(c, owner, kMarkHeightSlot))));
    const uint32_t block = core::kOperatorNew(c, kMarkEffectSize);
    uint32_t effect = 0;
    if (block) {
      auto f = [](uint32_t address) { return memory::LoadF32(address); };
      const float life = float(fpu::Round(c, double(duration) * kMarkSecondsPerStep()));
      effect = kMarkSpawnEffectAt(c, block, at.x, at.y, at.z, f(0x1BDC44), f(0x1BDC48), f(0x1B4994), f(0x1B5920),
                                  f(0x1BDC44), f(0x1BDC48), f(0x1B4994), f(0x1B5920), f(0x1B58D8), f(0x1B7B10), 1.0f,
                                  life, 0.0f, 0.0f);
    }
    math::kObjectHandleSet(c, self + uint32_t(offsetof(RingMarkComponent, effect)), effect);
  }
  return self;
}
GUEST_ROUTINE(0x99ADB, RingMarkComponent::Construct, guest::Thiscall);

uint8_t RingMarkComponent::ReturnTrue(uint32_t) { return 1; }
GUEST_ROUTINE(0x99D99, RingMarkComponent::ReturnTrue, guest::Thiscall);

// 0 only when the mark deleted itself for a defeated target.
uint8_t RingMarkComponent::Update(X86Context& c, uint32_t self) {
  const uint32_t owner = MarkOwner(c, self);
  // Tested first, so an expired mark adds no more strength. While its particle group is still
  // valid the mark stays, ending the group on each update, and it deletes itself on the first
  // update that finds the group gone.
  if (int32_t(state::GameTick) >= memory::Ref<RingMarkComponent>(self).endTick) {
    if (components::kIsParticleGroupValid(c, memory::Ref<RingMarkComponent>(self).group.group)) {
      MarkPlaceGroup(c, self, owner);
      components::kEndParticleGroup(c, memory::Ref<RingMarkComponent>(self).group.group);
    } else {
      DeletePowerComponent(c, self);
    }
    // Also returned after the deletion above, so a result of 1 does not tell the caller that the
    // mark still exists.
    return 1;
  }
  if (MarkStateLow(c, owner) & kMarkStateGone) {
    DeletePowerComponent(c, self);
    return 0;
  }
  // The value is read and written through the holder's own getter and setter slots. The strength
  // was already scaled to one update in Construct, so it is added as it is.
  const uint32_t values = guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(
      c, PowerObjectSlot(owner, kMarkValueHolderSlot), owner);
  const double v = guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(values, kMarkGetValueSlot), values);
  const float sum = float(fpu::Round(c, v + memory::Ref<RingMarkComponent>(self).strength));
  guest::CallAt<guest::Thiscall, void(uint32_t, float)>(c, PowerObjectSlot(values, kMarkSetValueSlot), values, sum);
  if (MarkStateLow(c, owner) & kMarkStatePlayerHero) {
    const int32_t count = memory::Ref<RingMarkComponent>(self).count;
    const int32_t k = MarkPointCount(count);
    // True exactly when k is at least 1. Emission has to fall between this placing of the group
    // and the call that ends it below.
    if (count > 1) {
      MarkPlaceGroup(c, self, owner);
      const double a = kMarkSpin();
      const double co = std::cos(a), s = std::sin(a);
      for (int32_t i = 0; i < k; ++i) {
        RingMarkComponent& m = memory::Ref<RingMarkComponent>(self);
        Vec3f& p = m.points[i];
        // Both old coordinates are kept, because the new y needs the x from before the line that
        // overwrites it.
        const double x = p.x, y = p.y;
        // Turns the point by the same angle each update, in the sense the points were laid out:
        // (1, 0) moves to (cos a, -sin a).
        p.x = float(fpu::Round(c, fpu::Round(c, x * co) + fpu::Round(c, y * s)));
        p.y = float(fpu::Round(c, fpu::Round(c, y * co) - fpu::Round(c, x * s)));
        // Applies while 19 or fewer ticks remain, and the factor multiplies the stored point each
        // time, so the shrinking compounds: a factor of 0.9 would leave 0.81 after two updates.
        if (int32_t(uint32_t(m.endTick) - uint32_t(state::GameTick)) < kMarkShrinkTicks) {
          p.x = float(fpu::Round(c, double(p.x) * kMarkShrink()));
          p.y = float(fpu::Round(c, double(p.y) * kMarkShrink()));
        }
        // Uses the rate fixed in Construct; the height is not affected by the shrinking.
        p.z = float(fpu::Round(c, double(p.z) + m.rate));
        MarkEmitAt(c, kMarkSpinParticle, p, kMarkZeroVector);
      }
    }
    // Counts of 4 and up add bursts on top of the ring: 4 has two points and so emits 50 particles
    // per update, 5 or more has three and emits 75.
    if (count > 3) {
      for (int32_t i = 0; i < k; ++i) {
        const float z = memory::Ref<RingMarkComponent>(self).points[i].z;
        for (uint32_t n = 0; n < kMarkBurstCount; ++n) {
          // Scoped to one particle, so the guest stack is given back on each pass instead of
          // growing through the loop.
          guest::StackFrame frame(c);
          auto dir = frame.New<Vec3f>();
          auto at = frame.New<Vec3f>();
          // Fills dir with a unit vector, which is then scaled to the burst speed and emitted as
          // the velocity. The burst starts on the owner's axis at the point's height, not out on
          // the ring.
          kGlobalRandomDirection(c, dir.address);
          const double speed = kMarkBurstSpeed();
          const Vec3f d = *dir;
          *dir = {float(fpu::Round(c, d.x * speed)), float(fpu::Round(c, d.y * speed)),
                  float(fpu::Round(c, d.z * speed))};
          *at = {0.0f, 0.0f, z};
          // Every fourth particle, from n = 0 to 24, uses the first template: 7 of the 25, against
          // 18 of the other.
          script::kEmit(c, n % 4 == 0 ? kMarkBurstFirst : kMarkBurstOther, at.address, dir.address, 0.0f);
        }
      }
    }
    components::kEndParticleGroup(c, memory::Ref<RingMarkComponent>(self).group.group);
    // A target with the player-hero bit gets its holder on the first update that gets this far,
    // whatever the count.
    if (!memory::Ref<RingMarkComponent>(self).holderMade) MarkMakeHolder(c, self);
  } else if (memory::Ref<RingMarkComponent>(self).count == 5 && !memory::Ref<RingMarkComponent>(self).holderMade) {
    // Without that bit, a holder is made at a count of exactly 5; neither 4 nor 6 gets one.
    MarkMakeHolder(c, self);
  }
  const uint32_t holderHandle = self + uint32_t(offsetof(RingMarkComponent, holder));
  // The handle reads as 0 when no holder was made, so it is tested before the holder's slot is
  // called. A holder made earlier in this same update is moved here too.
  if (components::kObjectHandleDiffers(c, holderHandle, 0)) {
    const uint32_t holder = core::kObjectHandleGet(c, holderHandle);
    guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(holder, kMarkHolderFollowSlot), holder,
                                                            MarkPositionOf(c, owner));
  }
  return 1;
}
GUEST_ROUTINE(0x95B9D, RingMarkComponent::Update, guest::Thiscall);

void RingMarkComponent::UpdateCue(X86Context& c, uint32_t self) {
  // Update can keep an expired mark alive until its particles are gone; in that time the cue and
  // the effect are left alone.
  if (int32_t(state::GameTick) >= memory::Ref<RingMarkComponent>(self).endTick) return;
  const uint32_t cue = self + uint32_t(offsetof(RingMarkComponent, cue));
  guest::CallAt<guest::Thiscall, uint8_t(uint32_t)>(c, PowerObjectSlot(cue, kPowerCueUpdateSlot), cue);
  const uint32_t effectHandle = self + uint32_t(offsetof(RingMarkComponent, effect));
  if (!components::kObjectHandleDiffers(c, effectHandle, 0)) return;
  const uint32_t effect = core::kObjectHandleGet(c, effectHandle);
  guest::StackFrame frame(c);
  // Room for twelve 4-byte values; the last three, from byte 36, are the point copied into the
  // effect's position.
  const uint32_t matrix = frame.Alloc(48);
  core::kGetNodePoint(c, matrix, MarkOwner(c, self), 9);
  for (uint32_t k = 0; k < 3; ++k)
    memory::Store32(effect + kMarkEffectPosition + 4 * k, memory::Load32(matrix + 36 + 4 * k));
  // Comes after the new position is stored, so the grid entry is moved for the place the effect
  // now has.
  core::kCellGridMove(c, effect + kMarkEffectGridNode);
}
GUEST_ROUTINE(0x95B3A, RingMarkComponent::UpdateCue, guest::Thiscall);

// The spawned effect object outlives the mark: only the handles let go of it.
void RingMarkComponent::Destroy(X86Context& c, uint32_t self) {
  // Puts the mark's own table back for the teardown, as C++ destructors do. The members then go in
  // reverse order of construction, and the base goes last.
  memory::Ref<RingMarkComponent>(self).vtable = kRingMarkVtable;
  math::kReleaseLinks(c, self + uint32_t(offsetof(RingMarkComponent, holder)));
  math::kReleaseLinks(c, self + uint32_t(offsetof(RingMarkComponent, effect)));
  kPowerCueDestroy(c, self + uint32_t(offsetof(RingMarkComponent, cue)));
  components::kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(0x99D9C, RingMarkComponent::Destroy, guest::Thiscall);

uint32_t RingMarkComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of the flags asks for the memory to be freed too; without it the object is only torn
  // down in place. The returned address is just a value once the block has been freed.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x9B39E, RingMarkComponent::DeletingDestructor, guest::Thiscall);

}  // namespace powers
