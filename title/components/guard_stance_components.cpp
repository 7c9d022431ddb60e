// The updates and draws of the guard stance components.

#include "title/components/guard_stance_components.h"

#include <array>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/components/damage_event.h"
#include "title/components/guard_component.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B3D70> kStanceOne;
constexpr guest::ImageConstant<float, 0x1B4990> kStanceRaise;
constexpr guest::ImageConstant<float, 0x1B4A68> kStanceSpark;
constexpr guest::ImageConstant<float, 0x1B5974> kStanceHand;
constexpr guest::ImageConstant<float, 0x1B49F4> kStanceNear;
constexpr guest::ImageConstant<float, 0x1B47FC> kStanceNearLimit;
constexpr guest::ImageConstant<float, 0x1B59A0> kStanceSpread;
constexpr guest::ImageConstant<float, 0x1B49D8> kStanceShard;

constexpr uint32_t kStanceBurstDef = 0x2AF250;
constexpr uint32_t kStanceShellDef = 0x2AF2A8;
constexpr uint32_t kStanceFlashDef = 0x2AF300;
constexpr uint32_t kStanceRiseDef = 0x2AF358;
constexpr uint32_t kStanceStillVelocity = 0x2AFA3C;
// The power object a growth leaves behind as shards: the four image words its spawn is handed.
constexpr uint32_t kStanceShardParts[4] = {0x1B5978, 0x1B5984, 0x1B598C, 0x1B5998};

constexpr int kStanceBurstCount = 10;
constexpr int kStanceShellCount = 150;
constexpr uint32_t kStanceRenderValueSlot = 8;
constexpr uint32_t kStanceColourSlot = 9;
constexpr uint32_t kStanceSetColourSlot = 10;
constexpr uint32_t kStanceDrawObjectSlot = 1;
constexpr uint32_t kStanceFlashColour = 0xFF000000;
constexpr uint32_t kStanceNearColour = 0x64000000;
// The top byte of kStanceNearColour, 0x64, is this same 100. The near tint can therefore be
// renewed while it shows, whereas the flash's 0xFF blocks it.
constexpr uint32_t kStanceNearAlpha = 100;
constexpr uint32_t kStanceNearCategory = 16;
constexpr uint32_t kStanceGrowStages = 4;
constexpr uint32_t kStancePulseStages = 5;
// The comparison includes 4, so five of the hundred remainders pass, about one growth in twenty.
constexpr uint32_t kStanceShardChance = 4;  // r mod 100 up to this
// A quarter of the 65536 steps in a full turn.
constexpr int32_t kStanceQuarterTurn = 0x4000;
constexpr int32_t kStanceShieldLevel = 64;

uint32_t StanceOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}
// Returns a reference into the component itself, so assigning to it updates the stored flags. The
// stance components share this base, and the byte holds the active bit as well as a small count.
uint8_t& StanceFlags(uint32_t self) { return memory::Ref<GuardStanceBase>(self).flags; }
// Looser than the guard's own test, since a pending mode is ignored: mode 15 with 3 pending keeps
// these components alive while the guard deletes itself.
bool StanceActive(uint32_t self, uint32_t owner) { return (StanceFlags(self) & 1) && GuardStanceHeld(owner); }

// Returns false so that an update can end with this call. After it self is gone and must not be
// read.
bool StanceDelete(X86Context& c, uint32_t self) {
  CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, self, kDeletingDestructorSlot, 1u);
  return false;
}

uint32_t StanceRender(X86Context& c, uint32_t owner) {
  return CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
}
// The render object is asked for on each call and is not kept between updates.
void StanceSetRenderValue(X86Context& c, uint32_t owner, uint32_t value) {
  CallObjectSlot<void(uint32_t, uint32_t)>(c, StanceRender(c, owner), kStanceRenderValueSlot, value);
}
void StanceSetColour(X86Context& c, uint32_t owner, uint32_t colour) {
  CallObjectSlot<void(uint32_t, uint32_t)>(c, StanceRender(c, owner), kStanceSetColourSlot, colour);
}
// The pointer is used as read, so the owner must have a draw object whenever this runs.
void StanceRunDrawObject(X86Context& c, uint32_t owner) {
  const uint32_t drawObject = memory::Load32(owner + kGuardOwnerDrawObject);
  CallObjectSlot<void(uint32_t)>(c, drawObject, kStanceDrawObjectSlot);
}

// Returns a copy, which lets StanceRaised change z without moving the owner.
math::Vec3f StancePosition(X86Context& c, uint32_t owner) {
  return memory::Ref<math::Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition));
}
int32_t StanceHeading(X86Context& c, uint32_t owner) {
  return int16_t(CallObjectSlot<uint16_t(uint32_t)>(c, owner, core::kSlotHeading));
}
// The owner's position raised by its height times K_raise.
math::Vec3f StanceRaised(X86Context& c, uint32_t owner) {
  math::Vec3f p = StancePosition(c, owner);
  const double height = CallObjectSlot<double(uint32_t)>(c, owner, core::kSlotHeight);
  // With a height of 4 and a factor of 0.5, z goes up by 2. The product is rounded before the sum.
  p.z = float(fpu::Round(c, fpu::Round(c, height * kStanceRaise()) + p.z));
  return p;
}

// The point is copied into guest memory because the emitter takes addresses. The velocity is
// already a guest address, either a fixed image vector or one in the caller's frame, which must
// outlive the call.
void StanceEmit(X86Context& c, uint32_t def, const math::Vec3f& at, uint32_t velocity) {
  guest::StackFrame frame(c);
  auto p = frame.New<math::Vec3f>();
  *p = at;
  script::kEmit(c, def, p.address, velocity, 0.0f);
}

// The aura's group transform follows the owner: at its raised position, facing +y.
void StanceAuraFollow(X86Context& c, uint32_t self, uint32_t owner) {
  guest::StackFrame frame(c);
  auto p = frame.New<math::Vec3f>();
  *p = StanceRaised(c, owner);
  auto up = frame.New<math::Vec3f>();
  *up = {0.0f, kStanceOne(), 0.0f};
  kSetTransformFromDirection(c, self + offsetof(GuardAuraComponent, particles), p.address, up.address);
}

}  // namespace

// Throws ten sparks from a point on the line through two nodes of one hand, each leaving on the
// side away from the owner.
void StanceBurstComponent::EmitNodeBurst(X86Context& c, uint32_t self, int32_t hand) {
  const uint32_t owner = StanceOwner(c, self);
  guest::StackFrame frame(c);
  auto f = frame.New<math::Vec3f>();
  auto g = frame.New<math::Vec3f>();
  // Hand 1 uses nodes 0 and 4; any other value uses nodes 1 and 5.
  core::kGetNodePoint(c, f.address, owner, hand != 1 ? 1 : 0);
  core::kGetNodePoint(c, g.address, owner, hand != 1 ? 5 : 4);
  const float fa[3] = {f->x, f->y, f->z}, ga[3] = {g->x, g->y, g->z};
  // The point is f + (g - f) x kStanceHand: a factor of 0 gives f, 1 gives g, and a larger one
  // goes past g.
  float q[3];
  for (int i = 0; i < 3; ++i)
    q[i] = float(fpu::Round(c, fa[i] + fpu::Round(c, fpu::Round(c, double(ga[i]) - fa[i]) * kStanceHand())));
  auto at = frame.New<math::Vec3f>();
  *at = {q[0], q[1], q[2]};
  // The direction from the owner's position to that point is what counts as outward.
  const math::Vec3f o = StancePosition(c, owner);
  auto d = frame.New<math::Vec3f>();
  *d = {float(fpu::Round(c, double(q[0]) - o.x)), float(fpu::Round(c, double(q[1]) - o.y)),
        float(fpu::Round(c, double(q[2]) - o.z))};
  auto out = frame.New<math::Vec3f>();
  math::kVec3fNormalize(c, d.address, out.address);
  auto v = frame.New<math::Vec3f>();
  for (int k = 0; k < kStanceBurstCount; ++k) {
    kRandomUnitVector(c, v.address);
    // The random unit vector is scaled first, so its length becomes the spark's speed.
    const double s = kStanceSpark();
    *v = {float(fpu::Round(c, v->x * s)), float(fpu::Round(c, v->y * s)), float(fpu::Round(c, v->z * s))};
    // Only the horizontal part of the outward direction counts.
    const double along = fpu::Round(c, fpu::Round(c, double(v->x) * out->x) + fpu::Round(c, double(v->y) * out->y));
    // Turns an inward spark round instead of drawing again, so each pass emits exactly one. With
    // out = (1, 0, 0), v = (-2, 1, 3) becomes (2, -1, -3); z flips along with the rest.
    if (along < 0.0) *v = {-v->x, -v->y, -v->z};
    script::kEmit(c, kStanceBurstDef, at.address, v.address, 0.0f);
  }
}
GUEST_ROUTINE(0x27F0A, StanceBurstComponent::EmitNodeBurst, Thiscall);

// Emits half a shell of particles in front of the owner on each update while the guard is held.
// Once the guard ends it emits nothing more, but lives on until its particle group is no longer
// valid.
bool GuardAuraComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = StanceOwner(c, self);
  if (!StanceActive(self, owner)) {
    if (!kIsParticleGroupValid(c, memory::Ref<GuardAuraComponent>(self).particles.group))
      return StanceDelete(c, self);
    // The group still has to follow the owner while its last particles run out.
    StanceAuraFollow(c, self, owner);
    return true;
  }
  // The points emitted below are offsets without the owner's position, so they depend on this
  // transform.
  StanceAuraFollow(c, self, owner);
  // Opens the group for the emissions in the loop; kEndParticleGroup closes it after them, and an
  // early exit between the two would leave it open.
  kParticleGroupRefBegin(c, self + offsetof(GuardAuraComponent, particles));
  const int32_t h = StanceHeading(c, owner);
  // The shell is twice the owner's radius across and reaches one full height above and below its
  // centre. For radius 1 and height 4, (1, 0, 0) goes to (2, 0, 0) and (0, 0, 1) to (0, 0, 4).
  const double radius = fpu::Round(c, 2.0 * CallObjectSlot<double(uint32_t)>(c, owner, core::kSlotRadius));
  const double height = CallObjectSlot<double(uint32_t)>(c, owner, core::kSlotHeight);
  const double ch = math::kCosAngle16(c, h), sh = math::kSinAngle16(c, h);
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  auto rise = frame.New<math::Vec3f>();
  *rise = {0.0f, 0.0f, kStanceSpark()};
  // Read once, so all 150 points of an update are of the same kind.
  const uint32_t count = GuardStanceCount(StanceFlags(self));
  for (int k = 0; k < kStanceShellCount; ++k) {
    kRandomUnitVector(c, v.address);
    // The dot product with the heading. A negative value means behind the owner, and the vector is
    // then turned round.
    const double front = fpu::Round(c, fpu::Round(c, ch * v->x) + fpu::Round(c, sh * v->y));
    if (front < 0.0) *v = {-v->x, -v->y, -v->z};  // the half shell in front
    const math::Vec3f p{float(fpu::Round(c, v->x * radius)), float(fpu::Round(c, v->y * radius)),
                        float(fpu::Round(c, v->z * height))};
    // While the count lasts, each point gets a still flash and a rising particle, 300 in all.
    // Afterwards it gets one still shell particle.
    if (count != 0) {
      StanceEmit(c, kStanceFlashDef, p, kStanceStillVelocity);
      StanceEmit(c, kStanceRiseDef, p, rise.address);
    } else {
      StanceEmit(c, kStanceShellDef, p, kStanceStillVelocity);
    }
  }
  // Taken down once per update, not per point, so a count of 3 gives three flashing updates.
  if (count != 0) StanceFlags(self) = WithGuardStanceCount(StanceFlags(self), count - 1);
  kEndParticleGroup(c, memory::Ref<GuardAuraComponent>(self).particles.group);
  return true;
}
GUEST_ROUTINE(0x280D3, GuardAuraComponent::Update, Thiscall);

// Tints the owner: the flash colour for as many updates as the count says, then a weaker tint
// while something stands close in front.
bool GuardTintComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = StanceOwner(c, self);
  if (!StanceActive(self, owner)) {
    // Leaving the guard clears the colour before the component goes.
    StanceSetColour(c, owner, 0);
    return StanceDelete(c, self);
  }
  const uint32_t count = GuardStanceCount(StanceFlags(self));
  if (count != 0) {
    // Set again on each counted update, which keeps the flash at full alpha until the count
    // reaches 0.
    StanceSetColour(c, owner, kStanceFlashColour);
    StanceFlags(self) = WithGuardStanceCount(StanceFlags(self), count - 1);
  } else if ((CallObjectSlot<uint32_t(uint32_t)>(c, StanceRender(c, owner), kStanceColourSlot) >> 24) <=
             kStanceNearAlpha) {
    // Reached only with the count at 0 and the current alpha at 100 or less, so a flash still
    // showing at 255 is not cut short by the near tint.
    guest::StackFrame frame(c);
    const uint32_t list = frame.Alloc(4);
    const math::Vec3f p = StancePosition(c, owner);
    const int32_t h = StanceHeading(c, owner);
    // The distance searched grows with the owner's radius.
    const float reach =
        float(fpu::Round(c, CallObjectSlot<double(uint32_t)>(c, owner, core::kSlotRadius) * kStanceNear()));
    kCastRayAtObjects(c, p.x, p.y, p.z, uint32_t(h), reach, kStanceNearLimit(), 0, kStanceNearCategory, list, 0,
                            0.0f, 0, 0, 0);
    // With nothing in reach the colour is left as it is, not cleared. The list is released in both
    // cases.
    if (memory::Load32(list) != 0) StanceSetColour(c, owner, kStanceNearColour);
    math::kReleaseLinks(c, list);
  }
  // Runs on each active update, after the colour has been settled.
  StanceRunDrawObject(c, owner);
  return true;
}
GUEST_ROUTINE(0x28402, GuardTintComponent::Update, Thiscall);

// Four stages raise the render value to 4, 8, 16 and 32 at their ticks; past the fourth the
// record holds no tick, so the last stage stays.
bool GuardGrowComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = StanceOwner(c, self);
  if (StanceActive(self, owner)) {
    // The count is the number of stages already done, and so also the index of the next tick to
    // wait for. Testing it against 4 first keeps the index inside the record.
    const uint32_t s = GuardStanceCount(StanceFlags(self));
    if (s < kStanceGrowStages &&
        int32_t(state::GameTick) >= memory::Ref<GuardGrowComponent>(self).stageEnds[s] - 1) {
      // Shifts 0 to 3 give 4, 8, 16 and 32. A stage fires one tick before its stored end, so an
      // end of 100 fires from tick 99. One update takes at most one stage, so a late one catches
      // up step by step.
      StanceSetRenderValue(c, owner, 4u << s);
      StanceFlags(self) = WithGuardStanceCount(StanceFlags(self), s + 1);
    }
    return true;
  }
  // Reached when the guard ends: the growing mark and the render value are cleared on the owner
  // before the component goes, whether or not shards follow.
  memory::Store8(owner + kGuardOwnerGrowing, 0);
  StanceSetRenderValue(c, owner, 0);
  if ((math::kRandomNext(c) & 0xFFFF) % 100 <= kStanceShardChance) {
    // One or two shards, from the lowest random bit.
    const uint32_t n = (math::kRandomNext(c) & 1) + 1;
    guest::StackFrame frame(c);
    auto r = frame.New<math::Vec3f>();
    auto d = frame.New<math::Vec3f>();
    auto unit = frame.New<math::Vec3f>();
    auto p = frame.New<math::Vec3f>();
    for (uint32_t k = 0; k < n; ++k) {
      const int32_t h = StanceHeading(c, owner);
      kRandomPointInUnitSphere(c, r.address);
      // Adds a random offset to the horizontal heading. The absolute value on z keeps a shard from
      // being thrown downwards.
      const double spread = kStanceSpread();
      *d = {float(fpu::Round(c, math::kCosAngle16(c, h) + fpu::Round(c, r->x * spread))),
            float(fpu::Round(c, math::kSinAngle16(c, h) + fpu::Round(c, r->y * spread))),
            float(std::fabs(fpu::Round(c, r->z * spread)))};
      // Normalized and then scaled, so the random offset changes only the direction and each shard
      // leaves at the same speed. The vector d is reused for that velocity.
      math::kVec3fNormalize(c, d.address, unit.address);
      const double shard = kStanceShard();
      *d = {float(fpu::Round(c, unit->x * shard)), float(fpu::Round(c, unit->y * shard)),
            float(fpu::Round(c, unit->z * shard))};
      *p = StanceRaised(c, owner);
      kSpawnPowerObject(c, p.address, d.address, 1.0f, kStanceShardParts[0], kStanceShardParts[1],
                              kStanceShardParts[2], kStanceShardParts[3], 0.0f, 0.0f);
    }
  }
  return StanceDelete(c, self);
}
GUEST_ROUTINE(0x28632, GuardGrowComponent::Update, Thiscall);

// The shield in front of node 1, turned to the owner's heading and stood upright.
void ShieldModelComponent::Draw(X86Context& c, uint32_t self) {
  const uint32_t owner = StanceOwner(c, self);
  // The owner's own draw object runs before the shield's colour offsets and draw level are set.
  StanceRunDrawObject(c, owner);
  guest::StackFrame frame(c);
  auto dir = frame.New<math::Vec3f>();
  camera::kDirectionFromAngle16(c, owner, dir.address);
  auto node = frame.New<math::Vec3f>();
  core::kGetNodePoint(c, node.address, owner, 1);
  auto m = frame.New<math::Matrix43>();
  const double raise = kStanceRaise();
  math::kSetTranslation(c, m.address, float(fpu::Round(c, node->x - fpu::Round(c, dir->x * raise))),
                        float(fpu::Round(c, node->y - fpu::Round(c, dir->y * raise))),
                        float(fpu::Round(c, node->z - fpu::Round(c, dir->z * raise))));
  // The order matters, since rotations do not commute: the heading turn about axis 2 is applied
  // first, then the quarter turn about axis 1.
  math::kRotateAboutAxis(c, m.address, 2, StanceHeading(c, owner));
  math::kRotateAboutAxis(c, m.address, 1, kStanceQuarterTurn);
  const uint32_t colour = memory::Load32(memory::Load32(owner + kGuardOwnerDrawObject) + 8);
  // Each of the low three colour bytes is halved into 0 to 127, and the mask drops the bit shifted
  // in from the byte above. 0x00C86432 gives 25, 50 and 100.
  auto offsets = frame.New<std::array<int16_t, 4>>();
  *offsets = {int16_t((colour >> 1) & 0x7F), int16_t((colour >> 9) & 0x7F), int16_t((colour >> 17) & 0x7F), 0};
  // Offsets and level have to be in place before kDrawModel; the two calls after it deal with the
  // draw state once the shield is drawn.
  core::kSetDrawColourOffsets(c, offsets.address);
  core::kSetModelDrawLevel(c, kStanceShieldLevel);
  const ShieldModelComponent shield = memory::Ref<ShieldModelComponent>(self);
  const math::Vec3f p = StancePosition(c, owner);
  core::kDrawModel(c, shield.model, shield.item, p.x, p.y, p.z, 0, m.address, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
  core::kLoadDrawSettings(c);
  core::kResetModelDrawState(c);
}
GUEST_ROUTINE(0x288CB, ShieldModelComponent::Draw, Thiscall);

// Stages 1 to 5 set 64 .. 1024; the pulse then holds while the owner guards.
bool GuardPulseComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = StanceOwner(c, self);
  if (!StanceActive(self, owner)) {
    // The value would otherwise stay on the owner's render object, since the component that set it
    // is about to go.
    StanceSetRenderValue(c, owner, 0);
    return StanceDelete(c, self);
  }
  const uint32_t s = GuardStanceCount(StanceFlags(self));
  if (s < kStancePulseStages) {
    // No tick is tested, so the stages pass on five updates in a row. A count of 0 gives 32 << 1 =
    // 64 and a count of 4 gives 32 << 5 = 1024; at 5 the value is left alone.
    StanceFlags(self) = WithGuardStanceCount(StanceFlags(self), s + 1);
    StanceSetRenderValue(c, owner, 32u << (s + 1));
  }
  return true;
}
GUEST_ROUTINE(0x28B4E, GuardPulseComponent::Update, Thiscall);

// Has no effect of its own per update; it stays while the stance is held and deletes itself on the
// first update after that.
bool GuardFlinchComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  if (StanceActive(self, StanceOwner(c, self))) return true;
  return StanceDelete(c, self);
}
GUEST_ROUTINE(0x28CBD, GuardFlinchComponent::Update, Thiscall);

}  // namespace components
