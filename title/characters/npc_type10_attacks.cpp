// NpcType10's attack machine (state 5) and its eight attacks: five melee moves that strike at
// animation markers, the barrage, the spread shot and the marked shot.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type10.h"
#include "title/characters/npc_type10_calls.h"
#include "title/characters/npc_type10_values.h"
#include "title/effects/effect_objects.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Thiscall;
using math::Vec3f;

// Bounds every use of currentAttack as an index. The checks compare as unsigned, so a negative
// index turns into a huge number and is refused as well.
constexpr uint32_t kN10AttackCount = 8;
constexpr int32_t kN10BarrageAttack = 5;
// Length of the firing window at the end of the barrage clip, in game ticks.
constexpr int32_t kN10BarrageTicks = 65;
constexpr uint32_t kN10MarkerKind = 3;

// Rounds an intermediate result under the context's floating-point state. The nesting of these
// calls in the formulas below fixes where rounding happens, so merging or reordering them can
// change the low bits of a result.
double N10ARnd(const X86Context& c, double v) { return fpu::Round(c, v); }

NpcType10MeleeAttack& Melee(uint32_t self) { return memory::Ref<NpcType10MeleeAttack>(self); }
NpcType10AttackMachine& Machine(uint32_t self) { return memory::Ref<NpcType10AttackMachine>(self); }

// Calls an attack through its vtable with the attack as self. Slot 1 is used for entering and slot
// 2 for the update; Draw calls slot 3 separately because it needs the returned byte.
void N10AttackSlot(X86Context& c, uint32_t attack, uint32_t slot, uint32_t owner) {
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(attack, slot), attack, owner);
}

void N10PlaySound(X86Context& c, uint32_t owner, uint32_t name) { audio::kPlaySoundByName(c, kN10SoundBank, name, owner, 1.0f); }

// The world matrix's translation and third row.
struct N10Muzzle {
  Vec3f start;
  Vec3f axis;
};
// The matrix is four rows of three floats, so the third row starts at byte 24 and the translation
// at 36. It lives in a scratch frame that ends with this function, hence the two vectors are
// returned as copies.
N10Muzzle N10MuzzleOf(X86Context& c, uint32_t owner) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  core::kGetWorldMatrix(c, m, owner, -1);
  return {memory::Ref<Vec3f>(m + 36), memory::Ref<Vec3f>(m + 24)};
}

// Allocates the memory without constructing anything. Callers test for 0 and then skip the
// constructor, so a failed allocation costs one shot and the attack carries on.
uint32_t N10NewShot(X86Context& c) { return core::kOperatorNew(c, uint32_t(sizeof(effects::EffectObject))); }

}  // namespace

void NpcType10AttackMachine::Enter(X86Context& c, uint32_t self) {
  const uint32_t owner = Machine(self).base.owner;
  // The choice is latched here so that Update, Draw and Exit all speak of the same attack even if
  // nextAttack is changed meanwhile.
  Machine(self).currentAttack = Machine(self).nextAttack;
  const uint32_t k = uint32_t(Machine(self).currentAttack);
  // An index outside 0..7 starts nothing and asks for state 0. It stays in currentAttack, which is
  // why Update and Draw repeat the range check.
  if (k >= kN10AttackCount) {
    N10Request(owner, 0);
    return;
  }
  N10AttackSlot(c, Machine(self).attacks[k], 1, owner);
}
GUEST_ROUTINE(kNpcType10AttackMachineEnterAt, NpcType10AttackMachine::Enter, Thiscall);

void NpcType10AttackMachine::Exit(X86Context& c, uint32_t self) {
  const uint32_t owner = Machine(self).base.owner;
  // Cleared whatever attack was running, because a melee move can end between the draw that turns
  // contact damage on and the one that turns it off.
  N10(owner).contactDamageOn = 0;
  audio::kSoundRefStop(c, owner + offsetof(NpcType10, loopSound));
  // Stopping the loop and playing the closing sound are separate steps. The barrage gets the
  // closing sound however it ended, be it by time, by distance or by an outside state change.
  if (Machine(self).currentAttack == kN10BarrageAttack) N10PlaySound(c, owner, kN10BarrageEndSound);
}
GUEST_ROUTINE(kNpcType10AttackMachineExitAt, NpcType10AttackMachine::Exit, Thiscall);

void NpcType10AttackMachine::Update(X86Context& c, uint32_t self) {
  const uint32_t k = uint32_t(Machine(self).currentAttack);
  if (k < kN10AttackCount) N10AttackSlot(c, Machine(self).attacks[k], 2, Machine(self).base.owner);
}
GUEST_ROUTINE(kNpcType10AttackMachineUpdateAt, NpcType10AttackMachine::Update, Thiscall);

void NpcType10AttackMachine::Draw(X86Context& c, uint32_t self) {
  const uint32_t k = uint32_t(Machine(self).currentAttack);
  if (k >= kN10AttackCount) return;
  const uint32_t owner = Machine(self).base.owner;
  const uint32_t attack = Machine(self).attacks[k];
  // The attack's Draw doubles as its end test: 0 means finished. The change is requested from
  // here, so the attacks themselves need not know about the state machine.
  const uint8_t running =
      guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t)>(c, core::VirtualSlot(attack, 3), attack, owner);
  if (running == 0) N10Request(owner, 0);
}
GUEST_ROUTINE(kNpcType10AttackMachineDrawAt, NpcType10AttackMachine::Draw, Thiscall);

void NpcType10MeleeAttack::Enter(X86Context& c, uint32_t self, uint32_t owner) {
  NpcType10MeleeAttack& a = Melee(self);
  a.hitIndex = 0;
  a.item = 0;
  a.hitMarker = 0;
  a.hitCount = 0;
  const int32_t variant = N10(owner).variant;
  // The record depends on the owner's variant at the moment of entry and is kept for the whole
  // move.
  a.moveRecord = NpcType10MeleeMove(a.index, variant);
  // Must be read before StartMove, which arms the first marker only when hitCount is above 0.
  a.hitCount = Move10(a.moveRecord).hitCount;
  // Attack 1 has its own animation for the combo variants.
  const uint32_t nameIndex = (a.index == 1 && variant != 0) ? 5u : uint32_t(a.index);
  // Animation names lie 16 bytes apart. Attack 1 of variants 1 and 2 therefore takes the name at
  // offset 80, while variant 0 takes the one at 16.
  StartMove(c, self, owner, kN10MeleeAnimations + 16 * nameIndex);
  if (Melee(self).index == 1 && variant == 2) N10PlaySound(c, owner, kN10ComboSound);
  Melee(self).frameCount = 0;
}
GUEST_ROUTINE(kNpcType10MeleeEnterAt, NpcType10MeleeAttack::Enter, Thiscall);

// Expects moveRecord, hitCount and hitIndex to be set already. It arms one hit, sets the end tick
// from the clip length and pushes the clip to the player.
void NpcType10MeleeAttack::StartMove(X86Context& c, uint32_t self, uint32_t owner, uint32_t name) {
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kN10PackName, name);
  Melee(self).item = item;
  Melee(self).hitMarker = 0;
  // A move without hits keeps hitMarker at 0, and Draw then skips the whole hit section.
  if (Melee(self).hitCount > 0) {
    const NpcType10Move& m = Move10(Melee(self).moveRecord);
    Melee(self).hitMarker = animation::kAnimationClipAddMarker(c, item, m.hits[Melee(self).hitIndex].time, kN10MarkerKind);
    // Moves on past the armed hit: after the first arming hitIndex is 1 while hits[0] is pending.
    Melee(self).hitIndex += 1;
  }
  Melee(self).base.endTick = state::GameTick.Get() + int32_t(animation::kAnimationLength(c, item));
  animation::kAnimationPlayerPushBlended(c, N10Player(c, owner), item, kN10Blend(), 0x804);
}
GUEST_ROUTINE(kNpcType10MeleeStartMoveAt, NpcType10MeleeAttack::StartMove, Thiscall);

// Casts a ray from the owner along its heading and stores what it finds as this attack's target.
// When nothing is hit the earlier target stays, as the handle is written only for a non-zero
// result.
void NpcType10MeleeAttack::FindTargetAhead(X86Context& c, uint32_t self, uint32_t owner) {
  guest::StackFrame frame(c);
  const uint32_t result = frame.Alloc(4);
  // The scratch handle must be initialised before the cast fills it and released after its object
  // has been copied into the attack, so that no link to frame memory is left behind.
  math::kObjectHandleInit(c, result);
  const Vec3f p = N10Position(c, owner);
  const uint32_t heading = N10Heading(c, owner);
  // The ray is widened by the owner's own radius, obtained through its virtual slot, plus a fixed
  // margin.
  const float radius =
      float(N10ARnd(c, CharSlot<double(uint32_t)>(c, owner, core::kSlotRadius) + double(kN10RayRadius())));
  world::kCastRayAtObjectsDefault(c, p.x, p.y, p.z, heading, radius, kN10RayRange(), 0, 8, result, 0, 0.0f, 1);
  if (memory::Load32(result) != 0) {
    math::kObjectHandleSet(c, self + offsetof(NpcType10Attack, target), core::kObjectHandleGet(c, result));
  }
  math::kReleaseLinks(c, result);
}
GUEST_ROUTINE(kNpcType10MeleeFindTargetAheadAt, NpcType10MeleeAttack::FindTargetAhead, Thiscall);

// Runs one frame of the move: count, look for a target, resolve a due hit, handle the timed
// windows, apply root motion, then report whether time is left. Since the count goes up first, a
// test for frame 54 matches the 54th Draw after Enter.
uint8_t NpcType10MeleeAttack::Draw(X86Context& c, uint32_t self, uint32_t owner) {
  Melee(self).frameCount += 1;
  FindTargetAhead(c, self, owner);
  const int32_t variant = N10(owner).variant;
  const int32_t index = Melee(self).index;
  const int32_t frames = Melee(self).frameCount;
  if (variant == 1 || variant == 2) {
    if ((index == 0 && frames == 60) || (index == 2 && frames == 30)) N10PlaySound(c, owner, kN10SwingSound);
  }

  // A hit is due once the marker test returns 0. At most one hit is resolved per Draw, because the
  // next marker is not tested before the following call.
  if (Melee(self).hitMarker != 0 &&
      animation::kAnimationPlayerTestMarker(c, N10Player(c, owner), Melee(self).item, Melee(self).hitMarker, 1) == 0) {
    const NpcType10Move& m = Move10(Melee(self).moveRecord);
    // Copied before hitIndex advances. With two hits, the first firing reads hits[0], arms hits[1]
    // and sets hitIndex to 2; the second reads hits[1], finds 2 == 2 and arms nothing.
    const NpcType10MoveHit hit = m.hits[Melee(self).hitIndex - 1];
    Melee(self).hitMarker = 0;
    if (Melee(self).hitIndex != Melee(self).hitCount) {
      Melee(self).hitMarker = animation::kAnimationClipAddMarker(c, Melee(self).item, m.hits[Melee(self).hitIndex].time, kN10MarkerKind);
      Melee(self).hitIndex += 1;
    }
    // Both player heroes are tested on their own, so one hit can damage both. A missing hero, or
    // one for whom N10IsOut holds, is passed over.
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t hero = PlayerHero(i);
      if (hero == 0 || N10IsOut(c, hero)) continue;
      const Vec3f hp = N10Position(c, hero);
      const Vec3f op = N10Position(c, owner);
      guest::StackFrame frame(c);
      // z is left at 0 because the range and bearing are taken in the ground plane; height is
      // judged separately below.
      auto d = frame.New<Vec3f>();
      *d = {float(N10ARnd(c, double(hp.x) - op.x)), float(N10ARnd(c, double(hp.y) - op.y)), 0.0f};
      const double r = core::kVec2fLength(c, d.address);
      // Both limits are inclusive: a hero exactly at minRange or maxRange can still be hit.
      if (double(hit.minRange) > r || r > double(hit.maxRange)) continue;
      const double dz = N10ARnd(c, double(hp.z) - op.z);
      const NpcType10Move& mm = Move10(Melee(self).moveRecord);
      // One matching gate is enough. A move with both flags set reaches heroes at or above the
      // high limit as well as those under the low one.
      if (!((mm.reachHigh != 0 && dz >= double(kN10HitHigh())) || (mm.reachLow != 0 && dz < double(kN10HitLow())))) continue;
      const int32_t toward = kCharAtan2Angle16(c, d->y, d->x);
      const int32_t offset = int32_t(N10ARnd(c, double(hit.angleOffset) * kN10AimOffsetScale()));
      const int32_t a = toward + offset - int32_t(N10Heading(c, owner));
      // Wraps the difference to the shortest signed turn. With a bearing of 1000, no offset and a
      // heading of 65000 the difference is -64000, which becomes 1536, so a hero just across the
      // zero angle counts as nearly straight ahead.
      const int32_t s = int16_t(uint16_t(a));
      // Turns the absolute error into the unit of maxAngle. An error equal to maxAngle still hits.
      const double error = N10ARnd(c, double(s < 0 ? -s : s) * kN10AngleScale());
      if (error > double(hit.maxAngle)) continue;
      mainloop::kApplyDamage(c, hero, owner, hit.damage, hit.damage, uint32_t(hit.kind), 0, 0, 0, 0);
    }
  }

  const uint32_t record = Melee(self).moveRecord;
  // Moves 2 and 3 keep following the target while they play. They are recognised by record
  // address, using the same variant that chose the record.
  if (record == NpcType10MeleeMove(2, variant) || record == NpcType10MeleeMove(3, variant)) N10TrackTarget(c, owner);
  // Matches attack 1 of variant 0 only. Contact damage is on from draw 54 through 67, while the
  // trail goes on through draw 80.
  if (record == NpcType10MeleeMove(1, 0)) {
    if (frames == 54) N10(owner).contactDamageOn = 1;
    if (frames == 68) N10(owner).contactDamageOn = 0;
    if (frames >= 54 && frames <= 80) {
      // The line is emitted before the saved point is overwritten. In the other order both ends
      // would be the current position and the line would have no length.
      EmitParticleLine(c, owner, NpcType10SweepTrailPoint, CharMember(c, owner, kCharSlotPosition));
      memory::Ref<Vec3f>(NpcType10SweepTrailPoint) = N10Position(c, owner);
    }
  }
  if (index == 4) {
    // Contact damage is on from draw 47 through 112, and the trail runs from draw 47 until the
    // move ends. Should the move end before draw 113, the attack machine's Exit does the switching
    // off.
    if (frames == 47) N10(owner).contactDamageOn = 1;
    if (frames == 113) N10(owner).contactDamageOn = 0;
    if (frames >= 47) {
      EmitParticleLine(c, owner, NpcType10RushTrailPoint, CharMember(c, owner, kCharSlotPosition));
      memory::Ref<Vec3f>(NpcType10RushTrailPoint) = N10Position(c, owner);
    }
  }
  N10RootMotion(c, owner, true, 0);
  // The record can end the move ahead of its clip. For a clip started at tick 1000 with length 100
  // and earlyFrames 20, the last 1 is returned at tick 1079.
  return state::GameTick.Get() < Melee(self).base.endTick - Move10(Melee(self).moveRecord).earlyFrames ? 1 : 0;
}
GUEST_ROUTINE(kNpcType10MeleeDrawAt, NpcType10MeleeAttack::Draw, Thiscall);

void NpcType10BarrageAttack::Enter(X86Context& c, uint32_t self, uint32_t owner) {
  NpcType10BarrageAttack& b = memory::Ref<NpcType10BarrageAttack>(self);
  const Vec3f t = N10Position(c, core::kObjectHandleGet(c, owner + offsetof(NpcType10, target)));
  const Vec3f p = N10Position(c, owner);
  // Decided once from the height difference on entry. A target that rises or drops later does not
  // change the clip or the aiming mode.
  b.highTarget = N10ARnd(c, double(t.z) - p.z) >= double(kN10HitLow()) ? 1 : 0;
  b.word16 = 0.0f;
  const uint32_t item =
      core::FindExpectedAnimation(c, "characters", kN10PackName, b.highTarget != 0 ? kN10BarrageHighAnimation : kN10BarrageLowAnimation);
  animation::kAnimationPlayerPushBlended(c, N10Player(c, owner), item, kN10Blend(), 0x804);
  memory::Ref<NpcType10BarrageAttack>(self).base.endTick = state::GameTick.Get() + int32_t(animation::kAnimationLength(c, item));
  // The high form has its loop sound from the start; the low form starts it in Draw when the
  // firing window opens.
  if (memory::Ref<NpcType10BarrageAttack>(self).highTarget != 0) {
    audio::kSoundRefPlay(c, owner + offsetof(NpcType10, loopSound), owner);
  }
}
GUEST_ROUTINE(kNpcType10BarrageEnterAt, NpcType10BarrageAttack::Enter, Thiscall);

uint8_t NpcType10BarrageAttack::Draw(X86Context& c, uint32_t self, uint32_t owner) {
  const int32_t tick = state::GameTick.Get();
  const int32_t endTick = memory::Ref<NpcType10BarrageAttack>(self).base.endTick;
  // Tested before any work, so nothing is fired and no turn is made on the end tick itself.
  if (tick >= endTick) return 0;
  const bool high = memory::Ref<NpcType10BarrageAttack>(self).highTarget != 0;
  const uint32_t target = core::kObjectHandleGet(c, owner + offsetof(NpcType10, target));
  guest::StackFrame frame(c);
  {
    const Vec3f t = N10Position(c, target);
    const Vec3f p = N10Position(c, owner);
    auto d = frame.New<Vec3f>();
    *d = {float(N10ARnd(c, double(t.x) - p.x)), float(N10ARnd(c, double(t.y) - p.y)), 0.0f};
    // With equal x and y there is no direction to normalise, so the distance test and the turn are
    // both skipped for that frame.
    if (d->x != 0.0f || d->y != 0.0f) {
      const double r = core::kVec2fLength(c, d.address);
      // Here maxRange is the closest distance allowed: the barrage ends as soon as the target is
      // nearer than that, and goes on when the distance is exactly equal.
      const float stop = Move10(NpcType10SpecialMove(high ? 2 : 3)).hits[0].maxRange;
      if (double(stop) > r) return 0;
      if (high) {
        auto n = frame.New<Vec3f>();
        math::kVec3fNormalize(c, d.address, n.address);
        // The direction was built with z at 0, so the owner turns about the vertical without
        // pitching towards a raised target.
        NpcType10::TurnTowardsDirection(c, owner, n->x, n->y, n->z, 0);
      }
    }
  }
  // Matches one single tick, 65 before the end, so the sound is started once and not restarted on
  // later frames.
  if (!high && endTick == tick + kN10BarrageTicks) audio::kSoundRefPlay(c, owner + offsetof(NpcType10, loopSound), owner);
  // Fires on even ticks strictly inside the window. With endTick 1200 the low form's sound starts
  // at 1135 and shots leave at 1136, 1138 and so on up to 1198, which makes 32 with one Draw per
  // tick.
  if (tick % 2 == 0 && tick > endTick - kN10BarrageTicks) {
    const N10Muzzle muzzle = N10MuzzleOf(c, owner);
    // The low form shoots straight along the matrix axis. The high form replaces this with the
    // normalised line from the muzzle to a point above the target's origin.
    Vec3f dir = muzzle.axis;
    if (high) {
      const Vec3f t = N10Position(c, target);
      auto aim = frame.New<Vec3f>();
      *aim = {float(N10ARnd(c, double(t.x) - muzzle.start.x)),
              float(N10ARnd(c, N10ARnd(c, double(t.y)) - muzzle.start.y)),
              float(N10ARnd(c, N10ARnd(c, double(t.z) + kN10AimHeight()) - muzzle.start.z))};
      auto n = frame.New<Vec3f>();
      math::kVec3fNormalize(c, aim.address, n.address);
      dir = *n;
    }
    const uint32_t shot = N10NewShot(c);
    if (shot != 0) {
      components::kEffectObjectConstructAt(c, shot, owner, muzzle.start.x, muzzle.start.y, muzzle.start.z, dir.x, dir.y, dir.z, 16,
                         kN10ShotName);
    }
  }
  return 1;
}
GUEST_ROUTINE(kNpcType10BarrageDrawAt, NpcType10BarrageAttack::Draw, Thiscall);

void NpcType10SpreadShotAttack::Enter(X86Context& c, uint32_t self, uint32_t owner) {
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kN10PackName, kN10SpreadAnimation);
  memory::Ref<NpcType10SpreadShotAttack>(self).item = item;
  animation::kAnimationPlayerPushBlended(c, N10Player(c, owner), item, kN10Blend(), 0x804);
  memory::Ref<NpcType10SpreadShotAttack>(self).base.endTick =
      state::GameTick.Get() + int32_t(animation::kAnimationLength(c, item));
}
GUEST_ROUTINE(kNpcType10SpreadShotEnterAt, NpcType10SpreadShotAttack::Enter, Thiscall);

uint8_t NpcType10SpreadShotAttack::Draw(X86Context& c, uint32_t self, uint32_t owner) {
  const int32_t endTick = memory::Ref<NpcType10SpreadShotAttack>(self).base.endTick;
  if (state::GameTick.Get() >= endTick) return 0;
  const uint32_t item = memory::Ref<NpcType10SpreadShotAttack>(self).item;
  // Equals the ticks since Enter, without a stored start tick. A clip of length 90 entered at tick
  // 500 ends at 590; at tick 520 this gives 90 + 520 - 590 = 20.
  const int32_t elapsed = int32_t(animation::kAnimationLength(c, item)) + state::GameTick.Get() - endTick;
  const NpcType10Move& s1 = Move10(NpcType10SpecialMove(1));
  bool fire = false;
  // Uses hits purely as a list of firing times. All five entries are compared whatever hitCount
  // says, and two entries that land on the same tick still give one shot.
  for (const NpcType10MoveHit& h : s1.hits) {
    // The product is cut to a whole tick and must match exactly, so an entry can fire on one tick
    // value only.
    if (elapsed == int32_t(N10ARnd(c, double(h.time) * kN10TicksPerSecond()))) fire = true;
  }
  if (fire) {
    guest::StackFrame frame(c);
    const N10Muzzle muzzle = N10MuzzleOf(c, owner);
    auto start = frame.New<Vec3f>();
    *start = muzzle.start;
    auto a = frame.New<Vec3f>();
    *a = muzzle.axis;
    auto flat = frame.New<Vec3f>();
    math::kVec2fNormalize(c, a.address, flat.address);
    // The low 16 bits of a random number, 0..65535, are scaled and shifted by a bias into a
    // sideways angle s. This draw comes before the one for the lift; swapping them would give
    // different shots from the same random sequence.
    const uint32_t r1 = math::kRandomNext(c) & 0xFFFF;
    const int32_t s = int32_t(N10ARnd(c, N10ARnd(c, double(r1) * kN10SpreadScale()) - kN10SpreadBias()));
    const double co = math::kCosAngle16(c, s), si = math::kSinAngle16(c, s);
    const Vec3f v = *a;
    const uint32_t r2 = math::kRandomNext(c) & 0xFFFF;
    // Rotates the muzzle axis about the vertical by s and adds a random lift to z. For an axis of
    // (1, 0) and a quarter turn the flat part becomes (0, 1). The sum no longer has a fixed
    // length, hence the normalisation that follows.
    auto dir = frame.New<Vec3f>();
    *dir = {float(N10ARnd(c, N10ARnd(c, v.x * co) - N10ARnd(c, v.y * si))),
            float(N10ARnd(c, N10ARnd(c, v.x * si) + N10ARnd(c, v.y * co))),
            float(N10ARnd(c, N10ARnd(c, v.z + N10ARnd(c, double(r2) * kN10LiftScale())) - kN10LiftBias()))};
    auto n = frame.New<Vec3f>();
    math::kVec3fNormalize(c, dir.address, n.address);
    const uint32_t itemA = core::FindExpectedModel(c, "characters", kN10PackName, kN10ShotItemA);
    const uint32_t itemB = core::FindExpectedPicture(c, "characters", kN10PackName, kN10ShotItemB);
    const uint32_t shot = N10NewShot(c);
    if (shot != 0) {
      // The heading passed in is turned by the same s as the direction, so the two agree on the
      // sideways spread.
      effects::kEffectObjectConstruct(c, shot, owner, start.address, int32_t(N10Heading(c, owner)) + s, n.address, itemA,
                                itemB, 32, kN10ShotName);
    }
  }
  N10TrackTarget(c, owner);
  return 1;
}
GUEST_ROUTINE(kNpcType10SpreadShotDrawAt, NpcType10SpreadShotAttack::Draw, Thiscall);

void NpcType10MarkedShotAttack::Enter(X86Context& c, uint32_t self, uint32_t owner) {
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kN10PackName, kN10MarkedAnimation);
  NpcType10MarkedShotAttack& m = memory::Ref<NpcType10MarkedShotAttack>(self);
  m.item = item;
  // Arms the first hit of S0 without looking at hitCount, so that record needs at least one hit.
  m.hitMarker = animation::kAnimationClipAddMarker(c, item, Move10(NpcType10SpecialMove(0)).hits[0].time, kN10MarkerKind);
  memory::Ref<NpcType10MarkedShotAttack>(self).hitIndex = 1;
  animation::kAnimationPlayerPushBlended(c, N10Player(c, owner), item, kN10Blend(), 0x804);
  memory::Ref<NpcType10MarkedShotAttack>(self).base.endTick =
      state::GameTick.Get() + int32_t(animation::kAnimationLength(c, item));
}
GUEST_ROUTINE(kNpcType10MarkedShotEnterAt, NpcType10MarkedShotAttack::Enter, Thiscall);

uint8_t NpcType10MarkedShotAttack::Draw(X86Context& c, uint32_t self, uint32_t owner) {
  if (state::GameTick.Get() >= memory::Ref<NpcType10MarkedShotAttack>(self).base.endTick) return 0;
  const NpcType10MarkedShotAttack& m = memory::Ref<NpcType10MarkedShotAttack>(self);
  // Same marker scheme as the melee attack. The marker is cleared first, so one firing cannot
  // release a second shot on the next Draw.
  if (m.hitMarker != 0 && animation::kAnimationPlayerTestMarker(c, N10Player(c, owner), m.item, m.hitMarker, 1) == 0) {
    NpcType10MarkedShotAttack& w = memory::Ref<NpcType10MarkedShotAttack>(self);
    w.hitMarker = 0;
    const NpcType10Move& s0 = Move10(NpcType10SpecialMove(0));
    // With a hitCount of 3, Enter arms hits[0], the first two firings arm hits[1] and hits[2], and
    // the third finds hitIndex equal to 3 and stops: three shots in all. Being a test for
    // inequality, it relies on hitIndex never starting beyond hitCount.
    if (w.hitIndex != s0.hitCount) {
      w.hitMarker = animation::kAnimationClipAddMarker(c, w.item, s0.hits[w.hitIndex].time, kN10MarkerKind);
      memory::Ref<NpcType10MarkedShotAttack>(self).hitIndex += 1;
    }
    guest::StackFrame frame(c);
    const N10Muzzle muzzle = N10MuzzleOf(c, owner);
    auto start = frame.New<Vec3f>();
    *start = muzzle.start;
    // The shot leaves along the owner's own axis, with no spread and no line to the target, so its
    // aim is only as good as the way the owner faces.
    auto dir = frame.New<Vec3f>();
    *dir = muzzle.axis;
    const uint32_t itemA = core::FindExpectedModel(c, "characters", kN10PackName, kN10ShotItemA);
    const uint32_t itemB = core::FindExpectedPicture(c, "characters", kN10PackName, kN10ShotItemB);
    const uint32_t shot = N10NewShot(c);
    if (shot != 0) {
      effects::kEffectObjectConstruct(c, shot, owner, start.address, -1, dir.address, itemA, itemB, 33, kN10ShotName);
    }
  }
  // Runs on each frame until the end tick, between shots as well as on the frames that fire, and
  // after the shot has taken its direction.
  N10TrackTarget(c, owner);
  return 1;
}
GUEST_ROUTINE(kNpcType10MarkedShotDrawAt, NpcType10MarkedShotAttack::Draw, Thiscall);

}  // namespace characters
