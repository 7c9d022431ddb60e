// NpcType07BallField, the ball at rest: it pushes NpcType07 and the heroes away, hurts heroes
// that come close, shows turning rings with dust and inflow, marks NpcType07 for its retreat
// when it lies on the ring around it, and turns back into the ball after 600 frames, on
// NpcType07's request or when a hero it hurts is not in one of three hero states. Also the
// ball prop, the plain looping copy shown before the ball comes into play.

#include "title/characters/npc_type07_ball.h"

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type07_calls.h"
#include "title/components/damage_event.h"
#include "title/state/frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/damage/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// The base value replaces the whole mask first and the other two bits are then added, giving
// 0x4000200 low and 0x20 high.
constexpr uint32_t kN7FieldStateLow = 0x4000000, kN7FieldStateHigh = 0x20, kN7FieldBaseLow = 0x200;
constexpr uint32_t kN7FieldPlayFlags = 0x1001;
// The late mark is compared with a strict greater-than, so it takes effect from age 300.
constexpr int32_t kN7FieldLifetime = 600, kN7FieldLateMark = 299;
constexpr uint32_t kN7FieldHurtKind = 32;
// Sixty ticks make one turn of 16-bit angle. Tick 15 gives 15 * 65534 / 60 = 16383 in whole
// numbers, one unit short of a quarter turn; the largest product, 59 * 65534, fits in 32 bits.
constexpr int32_t kN7FieldRingTicks = 60, kN7FieldRingTurn = 65534, kN7FieldDust = 5;

NpcType07BallField& N7F(uint32_t self) { return memory::Ref<NpcType07BallField>(self); }
// Gives 0 while no boss is registered, so callers test the result before using it.
uint32_t N7FBoss() { return memory::Load32(CurrentNpcType07.kAddress); }
// Asks the object through its vtable slot and returns a copy, so a position taken earlier does not
// follow the object when it moves.
Vec3f N7FPosition(X86Context& c, uint32_t o) { return memory::Ref<Vec3f>(CharMember(c, o, kCharSlotPosition)); }
bool N7FOut(X86Context& c, uint32_t o) { return (uint32_t(core::kGetStateMask(c, o)) & kStateOut) != 0; }
// Each component is computed as a double, rounded by fpu::Round and then narrowed to float. The
// order of these steps can change the last bits of a result.
Vec3f N7FSub(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(fpu::Round(c, double(a.x) - b.x)), float(fpu::Round(c, double(a.y) - b.y)),
          float(fpu::Round(c, double(a.z) - b.z))};
}
// The planar distance between two objects.
double N7FDistance(X86Context& c, const Vec3f& d) {
  // The length routine takes a guest address, hence the copy on the guest stack. Height does not
  // count: a hero 3.99 away in the plane and 0.5 lower measures 3.99, not about 4.02.
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  *v = d;
  return core::kVec2fLength(c, v.address);
}

// Reads the base table when called, not when the owned table is built, so whatever the base slot
// holds at that moment is what runs.
template <uint32_t Slot>
void N7FForward(X86Context& c) {
  dispatch::JumpIndirect(c, memory::Load32(world::kAnimatedObjectVtable + 4 * Slot));
}
// Picks the host function for one slot: deletion and update have their own, and the rest pass on
// to AnimatedObject. A new override needs a line here, or the base version keeps running.
template <uint32_t Slot>
HostFunction N7FFieldSlot() {
  if constexpr (Slot == core::kSlotDelete) return &guest::Thunk<&NpcType07BallField::DeletingDestructor, Thiscall>;
  if constexpr (Slot == core::kSlotUpdate) return &guest::Thunk<&NpcType07BallField::UpdateFrame, Thiscall>;
  return &N7FForward<Slot>;
}
// The prop replaces deletion alone, so its per-frame update is the base's.
template <uint32_t Slot>
HostFunction N7FPropSlot() {
  if constexpr (Slot == core::kSlotDelete) return &guest::Thunk<&NpcType07BallProp::DeletingDestructor, Thiscall>;
  return &N7FForward<Slot>;
}
// Expands the slot numbers in order, so list position and slot number agree.
template <uint32_t... Slots>
dispatch::OwnedVtable N7FFieldTable(std::integer_sequence<uint32_t, Slots...>) {
  return dispatch::OwnedVtable("NpcType07BallField", {N7FFieldSlot<Slots>()...});
}
template <uint32_t... Slots>
dispatch::OwnedVtable N7FPropTable(std::integer_sequence<uint32_t, Slots...>) {
  return dispatch::OwnedVtable("NpcType07BallProp", {N7FPropSlot<Slots>()...});
}
// Both tables hold slots 0 to 47. A virtual call to a higher slot would read past the end.
const dispatch::OwnedVtable kNpcType07BallFieldTable = N7FFieldTable(std::make_integer_sequence<uint32_t, 48>());
const dispatch::OwnedVtable kNpcType07BallPropTable = N7FPropTable(std::make_integer_sequence<uint32_t, 48>());

// With hold set, the handle is kept in humSound for Destroy to stop. A second held sound would
// overwrite the first handle, which could then no longer be stopped from here.
void N7FPlayAt(X86Context& c, uint32_t self, uint32_t item, bool hold) {
  const Vec3f p = N7FPosition(c, self);
  const uint32_t sound = core::FindExpectedSample(c, "characters", kNpcType07BallPack, item);
  const int32_t h = audio::kPlaySoundAtAt6C759(c, sound, p.x, p.y, p.z, 1.0f);
  if (hold) {
    N7F(self).humSound = h;
    script::kHoldSound(c, h);
  }
}

// Retires the field, builds the ball where it lies and plays the end sound.
void N7FTurnBack(X86Context& c, uint32_t self) {
  // The field's memory must outlive this call, because its position is read and its replaced flag
  // written below.
  core::kGameObjectRetire(c, self);
  const Vec3f p = N7FPosition(c, self);
  // The ball gets the field's own position, including the field's height as z. If the allocation
  // gives 0, no ball is built, but the flag is still set and the sound still plays.
  if (const uint32_t ball = core::kOperatorNew(c, kNpcType07BallSize)) NpcType07Ball::Construct(c, ball, p.x, p.y, p.z);
  N7F(self).replaced = 1;
  N7FPlayAt(c, self, kNpcType07FieldEndSound, false);
}

}  // namespace

uint32_t NpcType07BallFieldVtable() { return kNpcType07BallFieldTable.address(); }
uint32_t NpcType07BallPropVtable() { return kNpcType07BallPropTable.address(); }

// Runs the base constructor first, then lays the field's own state over it. The memory may hold
// anything beforehand, so each member must be written here or by the sound helper.
uint32_t NpcType07BallField::Construct(X86Context& c, uint32_t self, float x, float y, float z) {
  world::kAnimatedObjectConstruct(c, self, kNpcType07BallPack, kNpcType07FieldModel, kNpcType07FieldModel2,
                            kNpcType07BallAnimation, x, y, z);
  NpcType07BallField& f = N7F(self);
  // Must follow the base constructor, which installs its own table; without it, update and
  // deletion would go to the base versions.
  f.base.base.base.vtable = NpcType07BallFieldVtable();
  f.age = 0;
  f.nearBoss = f.releaseRequest = f.released = f.weak = f.replaced = 0;
  {
    // Keeps x and y and swaps z for the field height. It comes before the sounds, which play at
    // the object's position.
    guest::StackFrame frame(c);
    auto p = frame.New<Vec3f>();
    const Vec3f own = N7FPosition(c, self);
    *p = {own.x, own.y, kNpcType07FieldHeight()};
    core::kSetPosition(c, self, p.address);
  }
  core::kSetStateMask(c, self, kN7FieldBaseLow, 0);
  // Switches the boss from ball to field in one step, so that it does not point at both. Without a
  // boss the field still works, but unregistered.
  if (const uint32_t boss = N7FBoss()) {
    memory::Ref<NpcType07>(boss).ballField = self;
    memory::Ref<NpcType07>(boss).ball = 0;
  }
  // Adds bits to the mask stored above; in the other order that store would wipe them out.
  CharChangeMask(c, self, kN7FieldStateLow, 0, kN7FieldStateHigh, 0);
  N7F(self).base.drawModel = 0;
  // Stores humSound, which has no valid value until this line has run.
  N7FPlayAt(c, self, kNpcType07FieldLoopSound, true);
  N7FPlayAt(c, self, kNpcType07FieldStartSound, false);
  return self;
}
GUEST_ROUTINE(kNpcType07BallFieldConstructAt, NpcType07BallField::Construct, Thiscall);

// Puts the class's own table back first, as C++ destructors do, so virtual calls during teardown
// still find it. The hum is stopped while the record is still intact, before the base is torn
// down.
void NpcType07BallField::Destroy(X86Context& c, uint32_t self) {
  N7F(self).base.base.base.vtable = NpcType07BallFieldVtable();
  if (N7F(self).humSound != -1) script::kStopSound(c, N7F(self).humSound);
  world::kAnimatedObjectDestroy(c, self);
}
GUEST_ROUTINE(kNpcType07BallFieldDestroyAt, NpcType07BallField::Destroy, Thiscall);

// Bit 0 of flags asks for the memory to be freed as well. The returned address is then just a
// number and must not be read through.
uint32_t NpcType07BallField::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kNpcType07BallFieldDeletingDestructorAt, NpcType07BallField::DeletingDestructor, Thiscall);

// One frame in fixed order: rings, pushes, the boss mark, hurting, ageing, the two ways back into
// the ball, then the base update, which runs even in the frame the field is replaced.
void NpcType07BallField::UpdateFrame(X86Context& c, uint32_t self) {
  EmitRings(c, self);
  PushObjects(c, self);
  if (!N7F(self).nearBoss) MarkBoss(c, self);
  // Tests age before it is raised, so 60 frames pass without harm and the 61st is the first that
  // can hurt.
  if (N7F(self).age >= BallFieldHurtDelay) HurtPlayers(c, self);
  N7F(self).age += 1;
  // Age goes from 599 to 600 in the 600th frame, which turns the field back. A field that has
  // marked the boss stays beyond this.
  if (!N7F(self).nearBoss && N7F(self).age >= kN7FieldLifetime && !N7F(self).replaced) N7FTurnBack(c, self);
  // Ignores nearBoss, as this is the way out for a field that has marked the boss. The replaced
  // test keeps a lifetime end in the same frame from building two balls.
  if (N7F(self).releaseRequest && !N7F(self).released && !N7F(self).replaced) {
    N7FTurnBack(c, self);
    N7F(self).released = 1;
  }
  if (kIsClockOnInterval(c, 1.0f)) kCharacterCheckPlayersInRange(c, self, kNpcType07FieldPushRadius(), 1.0f);
  world::kAnimatedObjectUpdate(c, self);
}
GUEST_ROUTINE(kNpcType07BallFieldUpdateFrameAt, NpcType07BallField::UpdateFrame, Thiscall);

// Hurts each hero who is present, within the radius and on the clock interval. A normal field
// deals the hero's scaled maximum health plus a margin and may turn back afterwards; a weak one
// deals its fixed damage and goes on to the next hero.
void NpcType07BallField::HurtPlayers(X86Context& c, uint32_t self) {
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t hero = PlayerHero(i);
    if (hero == 0 || N7FOut(c, hero)) continue;
    const double d = N7FDistance(c, N7FSub(c, N7FPosition(c, hero), N7FPosition(c, self)));
    // Written as a negated less-than, so a distance that is not a number counts as out of reach.
    if (!(d < double(BallFieldHurtRadius.Get()))) continue;
    if (!kIsClockOnInterval(c, kNpcType07FieldHurtInterval())) continue;
    if (N7F(self).weak) {
      const float w = kNpcType07FieldWeakDamage();
      mainloop::kApplyDamage(c, hero, 0, w, w, kN7FieldHurtKind, 0, 0, 0, 0);
      continue;
    }
    const double scale = damage::kGetDamageScale(c);
    const float amount =
        float(double(kNpcType07FieldDamageMargin()) + float(float(N7MaxHealth(c, hero)) / float(scale)));
    mainloop::kApplyDamage(c, hero, 0, amount, amount, kN7FieldHurtKind, 0, 0, 0, 0);
    // Fetched again because applying damage may have changed who is in the slot; the old address
    // is not used for the state test.
    const uint32_t still = PlayerHero(i);
    if (!N7F(self).nearBoss && still != 0) {
      const int32_t state = int32_t(memory::Load32(still + kHeroStateOffset));
      // States 3, 4 and 5 leave the field in place, while 2 or 6 turns it back. The replaced test
      // matters when both heroes are hurt in one frame.
      if ((state < 3 || state > 5) && !N7F(self).replaced) N7FTurnBack(c, self);
    }
  }
}
GUEST_ROUTINE(kNpcType07BallFieldHurtPlayersAt, NpcType07BallField::HurtPlayers, Thiscall);

// Asks the boss to retreat when the field lies on the ring around it, or inside the ring once old
// enough. Does nothing if the boss is missing, out, shielded or in another state.
void NpcType07BallField::MarkBoss(X86Context& c, uint32_t self) {
  const uint32_t boss = N7FBoss();
  if (boss == 0 || N7FOut(c, boss)) return;
  const NpcType07& n = memory::Ref<NpcType07>(boss);
  if (n.shieldUp) return;
  const int32_t s = n.state;
  // The last part is a range, so any state numbered between the two ends counts; renumbering
  // states changes what is accepted.
  if (!(s == kN7StateEngage || s == kN7StateRoam || (s >= kN7StateShockwave && s <= kN7StateBeam))) return;
  const double d = N7FDistance(c, N7FSub(c, N7FPosition(c, self), N7FPosition(c, boss)));
  const double ring = kNpcType07FieldRingDistance(), margin = kNpcType07FieldRingMargin();
  const bool onRing = fpu::Round(c, ring - margin) <= d && d <= fpu::Round(c, ring + margin);
  // At distance 5 a field of age 299 does not mark the boss, but one of age 300 does. Beyond 11 no
  // age is enough.
  if (onRing || (d <= ring && N7F(self).age > kN7FieldLateMark)) {
    memory::Ref<NpcType07>(boss).retreatRequest = 1;
    N7F(self).nearBoss = 1;
  }
}
GUEST_ROUTINE(kNpcType07BallFieldMarkBossAt, NpcType07BallField::MarkBoss, Thiscall);

// Moves the boss and both heroes away from the field. Index 0 must stay the boss, since the index
// picks the strength, the fading and the nearBoss exception.
void NpcType07BallField::PushObjects(X86Context& c, uint32_t self) {
  const uint32_t boss = N7FBoss();
  const uint32_t objects[3] = {boss, PlayerHero(0), PlayerHero(1)};
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t o = objects[k];
    if (o == 0 || N7FOut(c, o)) continue;
    if (k == 0 && N7F(self).nearBoss) continue;
    guest::StackFrame frame(c);
    auto diff = frame.New<Vec3f>();
    auto scratch = frame.New<Vec3f>();
    *diff = N7FSub(c, N7FPosition(c, o), N7FPosition(c, self));
    const double d = N7FDistance(c, *diff);
    const double radius = kNpcType07FieldPushRadius();
    if (!(d < radius)) continue;
    double strength = k == 0 ? double(kNpcType07FieldBossPush()) : double(kNpcType07FieldPush());
    const double falloff = BallFieldFalloffRadius.Get();
    // Fades linearly from the falloff radius to the push radius: at 4.5, (4.5 - 3) / (6 - 3) =
    // 0.5, so a hero's 0.5 push becomes 0.25. The divisor is above zero here because the distance
    // lies between the two radii.
    if (k != 0 && d > falloff) {
      const double share = fpu::Round(c, fpu::Round(c, d - falloff) / fpu::Round(c, radius - falloff));
      strength = fpu::Round(c, strength * fpu::Round(c, 1.0 - share));
    }
    // The move is still made, with a zero vector.
    if (N7F(self).weak) strength = 0.0;
    // Normalizes in place using all three components, so a height difference tilts the push
    // although the distance test ignored it.
    math::kVec3fNormalize(c, diff.address, scratch.address);
    *diff = {float(fpu::Round(c, diff->x * strength)), float(fpu::Round(c, diff->y * strength)),
             float(fpu::Round(c, diff->z * strength))};
    core::kMoveWithCollision(c, o, diff.address, 0, 0, 0, 0);
  }
}
GUEST_ROUTINE(kNpcType07BallFieldPushObjectsAt, NpcType07BallField::PushObjects, Thiscall);

// Emits eight particles per call: two opposite ring pieces, five of dust and one of inflow.
void NpcType07BallField::EmitRings(X86Context& c, uint32_t self) {
  const Vec3f p = N7FPosition(c, self);
  // The unsigned cast keeps the remainder within 0 to 59 even for a negative tick count.
  const int32_t t = int32_t(uint32_t(state::GameTick) % kN7FieldRingTicks);
  const int32_t a = t * kN7FieldRingTurn / kN7FieldRingTicks;
  const double cs = math::kCosAngle16(c, a), sn = math::kSinAngle16(c, a);
  const double r = kNpcType07FieldRingRadius();
  const double w = N7F(self).weak ? double(kNpcType07FieldWeakRingScale()) : double(kNpcType07FieldRingScale());
  guest::StackFrame frame(c);
  auto at = frame.New<Vec3f>();
  auto v = frame.New<Vec3f>();
  auto zero = frame.New<Vec3f>();
  *at = p;
  const double ax = fpu::Round(c, fpu::Round(c, cs * r) * w), ay = fpu::Round(c, fpu::Round(c, sn * r) * w);
  // The direction above turned back by a quarter: (cos, sin) becomes (sin, -cos). Odd ticks use it
  // with the second template, so the two rings cross.
  const double cx = fpu::Round(c, fpu::Round(c, sn * r) * w), cy = fpu::Round(c, fpu::Round(c, -cs * r) * w);
  const bool even = (t & 1) == 0;
  const uint32_t ring = even ? kNpcType07RingTemplate1 : kNpcType07RingTemplate2;
  const float vx = float(even ? ax : cx), vy = float(even ? ay : cy);
  *v = {vx, vy, 0.0f};
  script::kEmit(c, ring, at.address, v.address, 0.0f);
  *v = {-vx, -vy, -0.0f};
  script::kEmit(c, ring, at.address, v.address, 0.0f);
  const double dust = fpu::Round(c, w * kNpcType07FieldDustFactor());
  for (int32_t i = 0; i < kN7FieldDust; ++i) {
    // The cut to 16 bits makes any random number a valid angle, with 0x4000 a quarter turn.
    const int32_t q = int16_t(core::kNextRandom(c, self));
    *at = {float(fpu::Round(c, p.x + fpu::Round(c, math::kCosAngle16(c, q) * dust))),
           float(fpu::Round(c, p.y + fpu::Round(c, math::kSinAngle16(c, q) * dust))), p.z};
    script::kEmit(c, kNpcType07DustTemplate, at.address, zero.address, 0.0f);
  }
  const int32_t q = int16_t(core::kNextRandom(c, self));
  // Not scaled by weak: the inflow starts at the full push radius and heads for the middle.
  const double push = kNpcType07FieldPushRadius();
  const Vec3f offset = {float(fpu::Round(c, math::kCosAngle16(c, q) * push)),
                        float(fpu::Round(c, math::kSinAngle16(c, q) * push)), 0.0f};
  *at = {float(fpu::Round(c, double(p.x) + offset.x)), float(fpu::Round(c, double(p.y) + offset.y)),
         float(fpu::Round(c, double(p.z) + offset.z))};
  auto inflow = frame.New<Vec3f>();
  auto scratch = frame.New<Vec3f>();
  *inflow = {-offset.x, -offset.y, -offset.z};
  math::kVec3fNormalize(c, inflow.address, scratch.address);
  const double speed = kNpcType07FieldInflowSpeed();
  *v = {float(fpu::Round(c, inflow->x * speed)), float(fpu::Round(c, inflow->y * speed)),
        float(fpu::Round(c, inflow->z * speed))};
  script::kEmit(c, kNpcType07InflowTemplate, at.address, v.address, 0.0f);
}
GUEST_ROUTINE(kNpcType07BallFieldEmitRingsAt, NpcType07BallField::EmitRings, Thiscall);

// Uses the field's models and masks but leaves the boss's links alone, plays no sound and starts
// the animation itself.
uint32_t NpcType07BallProp::Construct(X86Context& c, uint32_t self, float x, float y, float z) {
  world::kAnimatedObjectConstruct(c, self, kNpcType07BallPack, kNpcType07FieldModel, kNpcType07FieldModel2,
                            kNpcType07BallAnimation, x, y, z);
  memory::Store32(self, NpcType07BallPropVtable());
  core::kSetStateMask(c, self, kN7FieldBaseLow, 0);
  CharChangeMask(c, self, kN7FieldStateLow, 0, kN7FieldStateHigh, 0);
  world::kPlayAnimation(c, self, kNpcType07BallAnimation, kN7FieldPlayFlags);
  memory::Ref<world::AnimatedObject>(self).drawModel = 0;
  components::kAttachSlotTableComponent(c, self);
  return self;
}
GUEST_ROUTINE(kNpcType07BallPropConstructAt, NpcType07BallProp::Construct, Thiscall);

// Has no handle of its own to give back, so it goes straight to the base teardown and frees the
// memory when bit 0 is set.
uint32_t NpcType07BallProp::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  world::kAnimatedObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kNpcType07BallPropDeletingDestructorAt, NpcType07BallProp::DeletingDestructor, Thiscall);

}  // namespace characters
