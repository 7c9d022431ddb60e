// TimedBomb: construction and teardown, the per-frame update (blink, component and model step,
// phase step), its flight, landing and armed countdown with the blast, the blinking light and
// the contact test that lets it pass its thrower and what lies behind its throw.

#include "title/characters/timed_bomb.h"

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type10_calls.h"
#include "title/components/object_vtable.h"
#include "title/core/link_pairs.h"
#include "title/core/missing_items.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

using guest::Thiscall;

constexpr guest::Entry<0x40A70, guest::Cdecl,
                       void(float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc, float value)>
    kBombSpawnEffectBurst;
// UpdateFrame reaches the armed step through this entry, at the address where ArmedStep is
// registered below, whereas it calls the other two phase steps directly.
constexpr guest::Entry<kTimedBombArmedStepAt, Thiscall, void(uint32_t self)> kBombArmedStep;
constexpr guest::Entry<0x5A1CB, Thiscall, void(uint32_t self, float value)> kBombSetIndexedWord8;
constexpr uint32_t kBombListDraw = 6, kBombListStep = 7;
// The attachment member's queries: thrown, and held by a carrier.
constexpr uint32_t kBombCarrySetOwner = 1, kBombCarryThrown = 8, kBombCarryHeld = 9;
constexpr uint32_t kBombRenderSlotModel = 1;
// The armed countdown: 180 updates.
constexpr uint32_t kBombArmedState = 2 | (180u << kBombCountdownShift);

// One word packs the phase, a 16-bit countdown, two five-bit blink fields and the light bit, so a
// writer must mask out its own field and keep the others. The starting value 0x1EF00000 is 30 <<
// 24 plus 30 << 19, the two blink fields; phase, countdown and light bit are 0 in it.
uint32_t& BombState(uint32_t self) { return memory::Ref<TimedBomb>(self).bombState; }
uint32_t BombCarry(uint32_t self) { return self + offsetof(TimedBomb, carry); }
// The player is embedded in the part inside the model holder, so this address is usable once the
// holder has been constructed.
uint32_t BombPlayer(uint32_t self) {
  return self + offsetof(TimedBomb, model) + offsetof(members::AnimatedPartHolder, part) + members::kAnimatedPartPlayer;
}
// Asks the attachment member through its own table, with the member rather than the bomb as
// `this`.
uint8_t BombCarryAsks(X86Context& c, uint32_t self, uint32_t slot) {
  return CharSlot<uint8_t(uint32_t)>(c, BombCarry(self), slot);
}

// The members the bomb hands out through its table.
uint32_t TimedBombMotion(uint32_t self) { return self + offsetof(TimedBomb, motion); }
uint32_t TimedBombCarry(uint32_t self) { return BombCarry(self); }
uint32_t TimedBombRenderPart(uint32_t self) { return self + offsetof(TimedBomb, renderPart); }
uint32_t TimedBombVitals(uint32_t self) { return self + offsetof(TimedBomb, vitals); }

// The last four slots hand out addresses inside the bomb, so a caller must not keep them beyond
// the bomb's lifetime. The phase steps have no slot here; they run from UpdateFrame.
const dispatch::OwnedVtable kTimedBombTable = components::GameObjectTable(
    "TimedBomb", {{core::kSlotDelete, &guest::Thunk<&TimedBomb::DeletingDestructor, Thiscall>},
                  {core::kSlotUpdate, &guest::Thunk<&TimedBomb::UpdateFrame, Thiscall>},
                  {core::kSlotDraw, &guest::Thunk<&TimedBomb::Draw, Thiscall>},
                  {core::kSlotNoCollide, &guest::Thunk<&TimedBomb::IgnoresContact, Thiscall>},
                  {world::kSlotMotion, &guest::Thunk<&TimedBombMotion, Thiscall>},
                  {world::kSlotAttachment, &guest::Thunk<&TimedBombCarry, Thiscall>},
                  {world::kSlotRenderPart, &guest::Thunk<&TimedBombRenderPart, Thiscall>},
                  {world::kSlotHitPoints, &guest::Thunk<&TimedBombVitals, Thiscall>}});

// The flight's move: the motion vector with this step's fall added, moved with collision and
// stored back as the move left it. Returns the contact flags; `hit` gets the object hit.
uint32_t BombMove(X86Context& c, uint32_t self, uint32_t hit) {
  // The vector is worked on as a copy in the guest frame, because the move takes it by address.
  const uint32_t motion = self + offsetof(TimedBomb, motion);
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  members::kGetVector(c, motion, v.address);
  v->z = float(fpu::Round(c, double(v->z) + members::kGetFallAmount(c, motion)));
  // Cleared before the move so that a caller can read 0 as "no object hit".
  memory::Store32(hit, 0);
  const uint32_t flags = core::kMoveWithCollision(c, self, v.address, self, 0, hit, 0);
  // Writing the vector back carries the added fall into the next step, so the fall builds up from
  // update to update.
  members::kSetVector(c, motion, self, v.address);
  return flags;
}

// Shows the effect at the bomb's position and nothing more; damage and retirement are left to the
// caller.
void BombBurst(X86Context& c, uint32_t self) {
  const math::Vec3f at = memory::Ref<TimedBomb>(self).base.position;
  kBombSpawnEffectBurst(c, at.x, at.y, at.z, kBombEffectSize(), 0, 0, 0, 0.0f);
}

void BombDamage(X86Context& c, uint32_t self, uint32_t object) {
  mainloop::kApplyDamage(c, object, self, kBombDamage(), kBombDamage(), 0x08000000, 0, 0, 0, 0);
}

// The blast: every object in the radius but the defeated, unindexed and masked-off ones.
void BombExplode(X86Context& c, uint32_t self) {
  // Burst, query, damage, retire, release: the effect needs the bomb's position, and the list must
  // outlive the loop. The list head is in this frame, not in the bomb, so it can still be released
  // after the retirement.
  BombBurst(c, self);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0x800200);
  memory::Store32(mask + 4, 0x30);
  const uint32_t list = frame.Alloc(4);
  memory::Store32(list, 0);
  // The push must be matched by the pop below, or the exclusion would stay in force for later
  // queries. The mask is two words, low 0x800200 and high 0x30.
  core::kPushQueryExcludeMask(c, mask);
  const math::Vec3f at = memory::Ref<TimedBomb>(self).base.position;
  const uint32_t heading = CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading);
  components::kCastRayAtObjects(c, at.x, at.y, at.z, heading, kBombBlastRadius(), -1.0f, 0, 8, list, self, 0.0f, 0, 0, 0);
  core::kPopQueryExcludeMask(c);
  // Each node's first word links to the next and is read after the damage call, so nodes may not
  // be released inside the loop.
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node))
    BombDamage(c, self, memory::Ref<core::LinkNode>(node).value);
  core::kGameObjectRetire(c, self);
  math::kReleaseLinks(c, list);
}

// One update of the blink: when the frames run out they reload from the period (1 for a
// period of 0), the period shrinks by the decay and the light toggles.
void BombBlinkStep(X86Context& c, uint32_t self) {
  uint32_t s = BombState(self);
  // The field is five bits wide, so decrementing 0 would wrap to 31; the reload of at least 1
  // below keeps that from happening.
  const uint32_t frames = ((s >> kBombBlinkFramesShift) - 1) & 0x1F;
  s = (s & ~(0x1Fu << kBombBlinkFramesShift)) | (frames << kBombBlinkFramesShift);
  if (frames == 0) {
    const uint32_t period = (s >> kBombBlinkPeriodShift) & 0x1F;
    // The reload uses the period from before the shrink. With a decay of 0.5, for example, a start
    // of 30 and 30 gives toggles after 30, 30, 15, 7, 3 and 1 updates, then on every update.
    const uint32_t reload = period != 0 ? period : 1;
    const double next = fpu::Round(c, double(kBombBlinkDecay()) * double(period));
    // The conversion drops the fraction, so 7.5 becomes 7 and a decay below 1 ends at a period of
    // 0.
    const uint32_t shrunk = uint32_t(int64_t(next)) & 0x1F;
    s = (s & ~(0x1Fu << kBombBlinkFramesShift)) | (reload << kBombBlinkFramesShift);
    s = (s & ~(0x1Fu << kBombBlinkPeriodShift)) | (shrunk << kBombBlinkPeriodShift);
    s ^= kBombBlinkOn;
  }
  BombState(self) = s;
}

}  // namespace

uint32_t TimedBombVtable() { return kTimedBombTable.address(); }

// Builds the base first, then stores the bomb's table, then constructs the members, which the
// later steps rely on. The unnamed argument is not read, but it must stay in the signature because
// a thiscall callee removes its own arguments from the stack.
uint32_t TimedBomb::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t,
                              uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  memory::Ref<TimedBomb>(self).base.vtable = TimedBombVtable();
  world::kMemberGConstruct(c, self + offsetof(TimedBomb, vitals));
  mainloop::kMemberAConstruct(c, self + offsetof(TimedBomb, renderPart));
  world::kMemberDConstruct(c, BombCarry(self));
  world::kAnimatedPartHolderConstruct(c, self + offsetof(TimedBomb, model), self);
  components::kMemberBConstruct(c, self + offsetof(TimedBomb, motion));
  // Flying, no countdown, light off, 30 frames to the first toggle and a period of 30.
  BombState(self) = (BombState(self) & 0xE0000000u) | 0x1EF00000u;
  core::kEnterListState10(c, self);
  kBombSetIndexedWord8(c, self, kBombRadius());
  const uint32_t definition = memory::Ref<TimedBomb>(self).base.name;
  // The name is read back from the object and compared without regard to case. A bomb with the
  // empty object name skips the definition and keeps what the constructors set.
  if (crt::kStricmp(c, definition, core::kEmptyObjectName) != 0) {
    components::kReadDefinitionProperties(c, self, definition);
    world::kReadDefinitionBehaviour(c, self, definition);
    world::kReadDefinitionValuePair(c, self, definition);
  }
  CharSlot<void(uint32_t, uint32_t)>(c, BombCarry(self), kBombCarrySetOwner, self);
  CharChangeMask(c, self, 0x80001000u, 0, 0x10, 0);
  const uint32_t part = self + offsetof(TimedBomb, renderPart);
  // Reads the flags first and ORs in bit 0, so the other flags of the part survive.
  members::kSetFlag36(c, part, members::kGetFlag36(c, part) | 1u);
  memory::Ref<TimedBomb>(self).base.scaleDefault = kBombSizeFactor();
  // The idle animation starts with a blend of 0; it is pushed into the player inside the model, so
  // it has to come after that member's construction.
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kBombPack, kBombIdleItem);
  animation::kAnimationPlayerPushBlended(c, BombPlayer(self), item, 0.0f, 0x806);
  return self;
}
GUEST_ROUTINE(kTimedBombConstructAt, TimedBomb::Construct, Thiscall);

// Puts the bomb's own table back first, so calls through the table during teardown reach this
// class. The members then go in the reverse order of their construction, and the base goes last.
void TimedBomb::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<TimedBomb>(self).base.vtable = TimedBombVtable();
  components::kMemberBDestroy(c, self + offsetof(TimedBomb, motion));
  world::kAnimatedPartHolderDestroy(c, self + offsetof(TimedBomb, model));
  world::kMemberDDestroy(c, BombCarry(self));
  mainloop::kMemberADestroy(c, self + offsetof(TimedBomb, renderPart));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(kTimedBombDestroyAt, TimedBomb::Destroy, Thiscall);

// Bit 0 of `flags` asks for the memory to be freed as well. The return value is then just an
// address and must not be dereferenced.
uint32_t TimedBomb::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kTimedBombDeletingDestructorAt, TimedBomb::DeletingDestructor, Thiscall);

// The blink advances in every phase, even while the bomb is carried. The phase step comes last
// because it may retire the bomb, and one step runs per update, so a phase entered now first acts
// on the next update.
void TimedBomb::UpdateFrame(X86Context& c, uint32_t self) {
  BombBlinkStep(c, self);
  {
    guest::StackFrame frame(c);
    // One record serves both the component list and the model; it is zeroed first so that fields
    // not set here read as 0.
    auto record = frame.New<FrameStepRecord>();
    *record = {};
    record->object = self;
    record->factor = 1.0f;
    CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotComponents), kBombListStep, record.address);
    members::kAnimatedPartUpdate(c, self + offsetof(TimedBomb, model) + offsetof(members::AnimatedPartHolder, part),
                     record.address, 1.0f);
  }
  // The phase is read after the component and model steps, so a change they make to it counts in
  // this update. Phase 3 has no step.
  switch (BombState(self) & kBombPhaseMask) {
    case 0: FlyStep(c, self); break;
    case 1: LandedStep(self); break;
    case 2: kBombArmedStep(c, self); break;
    default: break;
  }
}
GUEST_ROUTINE(kTimedBombUpdateFrameAt, TimedBomb::UpdateFrame, Thiscall);

void TimedBomb::FlyStep(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto hit = frame.New<uint32_t>();
  const uint32_t flags = BombMove(c, self, hit.address);
  // The landing bit is tested before the others, so flags of 5 land the bomb instead of bursting
  // it, and the object hit is then ignored. With no flag set the bomb just flies on.
  if (flags & 4) {
    const uint32_t item = core::FindExpectedAnimation(c, "characters", kBombPack, kBombLandingItem);
    animation::kAnimationPlayerPushBlended(c, BombPlayer(self), item, kBombLandingBlend(), 0x806);
    // Sets phase 1 with a countdown of 1, which LandedStep brings to 0 on the next update.
    BombState(self) = (BombState(self) & ~(kBombPhaseMask | kBombCountdownMask)) | 1 | (1u << kBombCountdownShift);
  } else if (flags & 3) {
    // A direct hit harms the one object struck; the radius query belongs to BombExplode.
    if (*hit != 0) BombDamage(c, self, *hit);
    BombBurst(c, self);
    core::kGameObjectRetire(c, self);
  }
}
GUEST_ROUTINE(kTimedBombFlyStepAt, TimedBomb::FlyStep, Thiscall);

// Touches nothing but the state word. After a landing in update n, this step arms the bomb in n+1
// and the first ArmedStep runs in n+2; if the bomb is never picked up, the 180th count falls in
// n+181 and sets off the blast.
void TimedBomb::LandedStep(uint32_t self) {
  uint32_t s = BombState(self);
  // The countdown is masked to 16 bits, so entering with 0 would wrap to 65535 instead of
  // finishing.
  const uint32_t count = (((s & kBombCountdownMask) >> kBombCountdownShift) - 1) & 0xFFFF;
  s = (s & ~kBombCountdownMask) | (count << kBombCountdownShift);
  if (count == 0) s = (s & ~(kBombPhaseMask | kBombCountdownMask)) | kBombArmedState;
  BombState(self) = s;
}
GUEST_ROUTINE(kTimedBombLandedStepAt, TimedBomb::LandedStep, Thiscall);

// A thrown bomb flies, a held one waits, and a resting one counts down. Throwing or holding leaves
// the countdown as it stands, so it resumes from the same number once both queries answer no.
void TimedBomb::ArmedStep(X86Context& c, uint32_t self) {
  if (BombCarryAsks(c, self, kBombCarryThrown)) {
    guest::StackFrame frame(c);
    auto hit = frame.New<uint32_t>();
    // Here any contact flag bursts the bomb, including the landing bit that FlyStep treats as a
    // touchdown.
    if (BombMove(c, self, hit.address) != 0) {
      BombBurst(c, self);
      if (*hit != 0) BombDamage(c, self, *hit);
      core::kGameObjectRetire(c, self);
    }
    return;
  }
  // Held, or thrown by the time it is asked again: the countdown waits.
  if (BombCarryAsks(c, self, kBombCarryHeld) || BombCarryAsks(c, self, kBombCarryThrown)) return;
  uint32_t s = BombState(self);
  const uint32_t count = (((s & kBombCountdownMask) >> kBombCountdownShift) - 1) & 0xFFFF;
  s = (s & ~kBombCountdownMask) | (count << kBombCountdownShift);
  // The new count is stored before the blast, so code called from BombExplode sees the finished
  // countdown.
  BombState(self) = s;
  if (count == 0) BombExplode(c, self);
}
GUEST_ROUTINE(kTimedBombArmedStepAt, TimedBomb::ArmedStep, Thiscall);

void TimedBomb::Draw(X86Context& c, uint32_t self) {
  // The light is drawn during the lit half of the blink; the components and the render part below
  // are drawn either way.
  if (BombState(self) & kBombBlinkOn) {
    guest::StackFrame frame(c);
    auto point = frame.New<math::Vec3f>();
    const uint32_t matrix = frame.Alloc(48);
    const uint32_t model = CharMember(c, self + offsetof(TimedBomb, renderPart), kBombRenderSlotModel);
    // Yields the light node's point relative to the model. The bomb's attached world matrix then
    // turns it into a world position, written over the same vector.
    core::kModelNodePoint(c, model, BombPlayer(self), kBombLightNode, point.address, 0);
    memory::FillGuest(matrix, 0, 48);
    components::kGetAttachedWorldMatrix(c, self, matrix);
    math::kTransformPoint(c, point.address, matrix, point.address);
    const math::Vec3f p = *point;
    audio::kQueueSprite(c, p.x, p.y, p.z, 0.0f, kBombLightSize(), 255, 0, 0, 128, BombSpriteTexture, 0, 0);
  }
  CharSlot<void(uint32_t)>(c, CharMember(c, self, kCharSlotComponents), kBombListDraw);
  effects::kUpdateRenderPart(c, self, 0, 1, 1);
}
GUEST_ROUTINE(kTimedBombDrawAt, TimedBomb::Draw, Thiscall);

// Returns 1 to let the bomb pass through `other` and 0 to collide. In flight the name decides,
// compared without regard to case; a landed bomb, or an armed one that is not thrown, ignores
// nothing.
uint8_t TimedBomb::IgnoresContact(X86Context& c, uint32_t self, uint32_t other) {
  const uint32_t phase = BombState(self) & kBombPhaseMask;
  if (phase == 0) return crt::kStricmp(c, memory::Ref<core::GameObject>(other).name, kBombPassThroughName) == 0 ? 1 : 0;
  if (phase != 2 || !BombCarryAsks(c, self, kBombCarryThrown)) return 0;
  const math::Vec3f o = memory::Ref<math::Vec3f>(CharMember(c, other, kCharSlotPosition));
  const math::Vec3f b = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  members::kGetVector(c, self + offsetof(TimedBomb, motion), v.address);
  // The offset runs from the bomb to the other object, so its dot product with the motion is
  // negative when the object lies behind the throw. With motion (0, 5, 0), an object at dy = -2
  // gives -10 and is ignored, while one at dy = 2 gives 10 and collides.
  const double dx = fpu::Round(c, double(o.x) - b.x), dy = fpu::Round(c, double(o.y) - b.y),
               dz = fpu::Round(c, double(o.z) - b.z);
  // Each product and partial sum is rounded in x, y, z order; regrouping the terms could flip the
  // sign of a result near zero.
  const double dot = fpu::Round(
      c, fpu::Round(c, fpu::Round(c, dx * v->x) + fpu::Round(c, dy * v->y)) + fpu::Round(c, dz * v->z));
  // An object exactly abreast gives 0 and still collides.
  return dot < 0.0 ? 1 : 0;
}
GUEST_ROUTINE(kTimedBombIgnoresContactAt, TimedBomb::IgnoresContact, Thiscall);

}  // namespace characters
