// NpcType10's simple states: idle, dying, the engage state that chooses a move, the charge and
// the recovery after it, with the particle line the charge and two melee attacks draw.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type10.h"
#include "title/characters/npc_type10_calls.h"
#include "title/characters/npc_type10_values.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/members/entries.h"
#include "title/components/entries.h"

namespace characters {
namespace {

using guest::Thiscall;
using math::Vec3f;

// Index into the creature's state table, as N10Request takes it. Entry 5 is the attack machine,
// which runs its own set of attacks.
constexpr uint8_t kN10ChargeState = 2;
constexpr uint8_t kN10EngageState = 3;
constexpr uint8_t kN10RecoverState = 4;
constexpr uint8_t kN10AttackState = 5;
constexpr uint32_t kN10OutOfIndexBit = 0x200;
// The candidates of the choice: melee attacks 0..4, then S4, S2, S3, S1, S0.
constexpr uint32_t kN10CandidateCount = 10;
// The order decides which variant gets which special, since the choice looks only at the first 8 +
// variant candidates: variant 0 has S4, S2 and S3, variant 1 adds S1 and variant 2 adds S0.
constexpr int32_t kN10SpecialOrder[5] = {4, 2, 3, 1, 0};
// What each special candidate starts: the attack machine's attack, or -1 for the charge.
constexpr int32_t kN10SpecialAttack[5] = {-1, 5, 5, 6, 7};

// Passes one intermediate through the context's rounding. Callers wrap the steps one by one, so
// folding two steps into one call can change the last bits of a result.
double N10Rnd(const X86Context& c, double v) { return fpu::Round(c, v); }

}  // namespace

// A zero name skips the lookup and pushes item 0, the case PlayVariantLoop reaches for a variant
// outside 0..2.
void N10PlayBlended(X86Context& c, uint32_t owner, uint32_t name, uint32_t flags) {
  const uint32_t item = name != 0 ? core::FindExpectedAnimation(c, "characters", kN10PackName, name) : 0;
  animation::kAnimationPlayerPushBlended(c, N10Player(c, owner), item, kN10Blend(), flags);
}

void N10RootMotion(X86Context& c, uint32_t owner, bool scaled, uint32_t narrow) {
  // The temporaries live on the guest stack because the routines called here take guest addresses.
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  const uint32_t part = members::kGetAnimatedPart(c, CharMember(c, owner, kN10SlotModel));
  members::kGetMotion(c, part, d.address, N10Heading(c, owner));
  if (scaled) {
    const double s = CharSlot<double(uint32_t)>(c, owner, core::kSlotScale);
    Vec3f& v = *d;
    v = {float(N10Rnd(c, double(v.x) * s)), float(N10Rnd(c, double(v.y) * s)), float(N10Rnd(c, double(v.z) * s))};
  }
  // `narrow` goes through unchanged and the other optional arguments stay 0. The home step passes
  // 1, while the charge and the recovery pass 0.
  core::kMoveWithCollision(c, owner, d.address, 0, narrow, 0, 0);
}

void N10TrackTarget(X86Context& c, uint32_t owner) {
  const Vec3f t = N10Position(c, core::kObjectHandleGet(c, owner + offsetof(NpcType10, target)));
  const Vec3f p = N10Position(c, owner);
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  *d = {float(N10Rnd(c, double(t.x) - p.x)), float(N10Rnd(c, double(t.y) - p.y)), float(N10Rnd(c, double(t.z) - p.z))};
  // A zero offset has no direction, so it must leave before the normalisation; the heading then
  // stays as it is.
  if (d->x == 0.0f && d->y == 0.0f && d->z == 0.0f) return;
  auto n = frame.New<Vec3f>();
  math::kVec3fNormalize(c, d.address, n.address);
  // The last argument is the instant flag. With 0 the turn is limited to one step a call, so
  // facing the target can take several ticks.
  NpcType10::TurnTowardsDirection(c, owner, n->x, n->y, n->z, 0);
}

void NpcType10::IdleUpdate(X86Context&, uint32_t state) {
  const uint32_t owner = N10Owner(state);
  // Engage reads the target's fields directly, so idle moves on only once the handle is set.
  if (N10(owner).target != 0) N10Request(owner, kN10EngageState);
}
GUEST_ROUTINE(kNpcType10IdleUpdateAt, NpcType10::IdleUpdate, Thiscall);

void NpcType10::EngageUpdate(X86Context& c, uint32_t state) {
  const uint32_t owner = N10Owner(state);
  const uint32_t target = core::kObjectHandleGet(c, owner + offsetof(NpcType10, target));
  N10TrackTarget(c, owner);
  // Turning happens on every update, but a move is chosen only on ticks that fall on the interval.
  if (!IsClockOnInterval(c, kN10ChoiceInterval())) return;
  const int32_t heroState = int32_t(memory::Load32(target + kHeroStateOffset));
  if (heroState >= 3 && heroState <= 5) return;

  guest::StackFrame frame(c);
  const uint32_t targetPosition = CharMember(c, target, kCharSlotPosition);
  const int32_t e = FacingAngleToPoint(c, owner, targetPosition);
  const Vec3f t = memory::Ref<Vec3f>(targetPosition);
  const Vec3f p = N10Position(c, owner);
  auto d = frame.New<Vec3f>();
  *d = {float(N10Rnd(c, double(t.x) - p.x)), float(N10Rnd(c, double(t.y) - p.y)), float(N10Rnd(c, double(t.z) - p.z))};
  const double r = core::kVec2fLength(c, d.address);
  const double h = N10Rnd(c, double(t.z) - p.z);

  const int32_t variant = N10(owner).variant;
  // `moves` and `attacks` run in parallel: the same index gives a candidate's move record and what
  // to start for it.
  uint32_t moves[kN10CandidateCount];
  int32_t attacks[kN10CandidateCount];
  for (int32_t a = 0; a < 5; ++a) {
    moves[a] = NpcType10MeleeMove(a, variant);
    attacks[a] = a;
  }
  for (uint32_t k = 0; k < 5; ++k) {
    moves[5 + k] = NpcType10SpecialMove(uint32_t(kN10SpecialOrder[k]));
    attacks[5 + k] = kN10SpecialAttack[k];
  }
  // Gives 8, 9 or 10 candidates for variants 0, 1 and 2. The loop's second bound keeps the index
  // inside the arrays.
  const uint32_t candidates = 8u + uint32_t(variant);
  uint32_t eligible[kN10CandidateCount];
  uint32_t count = 0;
  int32_t sum = 0;
  for (uint32_t k = 0; k < candidates && k < kN10CandidateCount; ++k) {
    const NpcType10Move& m = Move10(moves[k]);
    // The high limit is inclusive and the low one strict, and the high threshold lies above the
    // low one. Between the two no move reaches, whatever its flags say.
    const bool reach = (m.reachHigh != 0 && h >= double(kN10ChoiceHigh())) || (m.reachLow != 0 && h < double(kN10ChoiceLow()));
    // The facing limit is strict, so an error equal to maxFacingError is refused, while both
    // distance limits below are inclusive.
    if (!reach || !(double(m.maxFacingError) > double(e))) continue;
    if (double(m.minDistance) > r || r > double(m.maxDistance)) continue;
    eligible[count++] = k;
    sum += m.weight;
  }
  // With nothing eligible the creature stays in this state until the next interval; this also
  // keeps zero out of the modulo below.
  if (count == 0 || sum <= 0) return;
  const int32_t roll = int32_t((math::kRandomNext(c) & 0xFFFF) % uint32_t(sum));
  int32_t running = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t k = eligible[i];
    running += Move10(moves[k]).weight;
    // Picks the first candidate whose running sum exceeds the roll. With weights 10 and 11, rolls
    // 0..9 take the first and 10..20 the second.
    if (running <= roll) continue;
    if (attacks[k] < 0) {
      N10Request(owner, kN10ChargeState);
    } else {
      // Set before the request, because the machine takes nextAttack when it is entered.
      N10(owner).attackMachine.nextAttack = attacks[k];
      N10Request(owner, kN10AttackState);
    }
    return;
  }
}
GUEST_ROUTINE(kNpcType10EngageUpdateAt, NpcType10::EngageUpdate, Thiscall);

void NpcType10::PlayChargeAnimation(X86Context& c, uint32_t state) {
  N10PlayBlended(c, N10Owner(state), kN10ChargeAnimation, 0x802);
}
GUEST_ROUTINE(kNpcType10PlayChargeAnimationAt, NpcType10::PlayChargeAnimation, Thiscall);

void NpcType10ChargeState::Enter(X86Context& c, uint32_t self) {
  NpcType10::PlayChargeAnimation(c, self);
  const float time = Move10(NpcType10SpecialMove(4)).hits[0].time;
  // Converts the hit time from seconds to ticks and drops the fraction: 2.0 s at 60 ticks a second
  // gives 120.
  memory::Ref<NpcType10ChargeState>(self).countdown = int32_t(N10Rnd(c, double(time) * kN10TicksPerSecond()));
}
GUEST_ROUTINE(kNpcType10ChargeEnterAt, NpcType10ChargeState::Enter, Thiscall);

void NpcType10ChargeState::Update(X86Context& c, uint32_t self) {
  const uint32_t owner = N10Owner(self);
  N10RootMotion(c, owner, false, 0);
  guest::StackFrame frame(c);
  const uint32_t copy = frame.Alloc(4);
  // A handle of its own on the target for the length of this update. It must be released at the
  // end, so no path may return early.
  math::kInitFrom(c, copy, core::kObjectHandleGet(c, owner + offsetof(NpcType10, target)));
  int32_t& countdown = memory::Ref<NpcType10ChargeState>(self).countdown;
  countdown -= 1;
  const bool done = countdown <= 0;
  const NpcType10Move& s4 = Move10(NpcType10SpecialMove(4));
  // The countdown value 32 ticks after the start. For 2.0 s it is -32 - (-120) = 88, which the
  // countdown from 120 reaches on its 32nd update.
  const int32_t t = -32 - int32_t(N10Rnd(c, double(s4.hits[0].time) * kN10NegTicksPerSecond()));
  // Tested for equality so that the run animation is pushed once; the trail starts on the
  // following tick.
  if (memory::Ref<NpcType10ChargeState>(self).countdown == t) N10PlayBlended(c, owner, kN10ChargeRunAnimation, 0x803);
  const uint32_t position = CharMember(c, owner, kCharSlotPosition);
  if (memory::Ref<NpcType10ChargeState>(self).countdown < t) {
    EmitParticleLine(c, owner, NpcType10ChargeTrailPoint, position);
  }
  // Stored on every update, also before the trail begins, so the first line drawn spans just one
  // tick of movement.
  memory::Ref<Vec3f>(NpcType10ChargeTrailPoint) = memory::Ref<Vec3f>(CharMember(c, owner, kCharSlotPosition));

  const Vec3f tp = N10Position(c, core::kObjectHandleGet(c, copy));
  const Vec3f p = N10Position(c, owner);
  auto d = frame.New<Vec3f>();
  *d = {float(N10Rnd(c, double(tp.x) - p.x)), float(N10Rnd(c, double(tp.y) - p.y)), 0.0f};
  const bool near = double(Move10(NpcType10SpecialMove(4)).hits[0].maxRange) > core::kVec2fLength(c, d.address);
  const uint32_t heading = N10Heading(c, owner);
  // Projects the offset on the heading's unit vector; a negative result means the target is
  // behind. At heading 0 a target 300 units back gives -300.
  const double ahead = N10Rnd(c, N10Rnd(c, double(d->x) * math::kCosAngle16(c, int32_t(heading))) +
                                     N10Rnd(c, double(d->y) * math::kSinAngle16(c, int32_t(heading))));
  if (done || near || ahead < 0.0) {
    // The record is filled before the request because the recovery's Enter reads the animation
    // name from it.
    NpcType10RecoverState& r = N10(owner).recoverState;
    r.animation = kN10RecoverAnimation;
    r.nextState = kN10EngageState;
    r.word20 = 0;
    N10Request(owner, kN10RecoverState);
  }
  math::kReleaseLinks(c, copy);
}
GUEST_ROUTINE(kNpcType10ChargeUpdateAt, NpcType10ChargeState::Update, Thiscall);

void NpcType10::PlayIdleAnimation(X86Context& c, uint32_t state) {
  N10PlayBlended(c, N10Owner(state), kN10IdleAnimation, 0x803);
}
GUEST_ROUTINE(kNpcType10PlayIdleAnimationAt, NpcType10::PlayIdleAnimation, Thiscall);

void NpcType10::PlayVariantLoop(X86Context& c, uint32_t state) {
  const uint32_t owner = N10Owner(state);
  const int32_t v = N10(owner).variant;
  const uint32_t name = (v == 0 || v == 1) ? kN10LoopAnimation : v == 2 ? kN10LoopAnimationLarge : 0u;
  N10PlayBlended(c, owner, name, 0x806);
}
GUEST_ROUTINE(kNpcType10PlayVariantLoopAt, NpcType10::PlayVariantLoop, Thiscall);

void NpcType10::RootMotionHomeStep(X86Context& c, uint32_t state) {
  const uint32_t owner = N10Owner(state);
  N10RootMotion(c, owner, true, 1);
  const int32_t v = N10(owner).variant;
  const float hx = v == 0 ? kN10Home0X() : v == 1 ? kN10Home1X() : kN10Home2X();
  const float hy = v == 0 ? kN10Home0Y() : v == 1 ? kN10Home1Y() : kN10Home2Y();
  const Vec3f p = N10Position(c, owner);
  const double dx = N10Rnd(c, double(p.x) - hx), dy = N10Rnd(c, double(p.y) - hy);
  const double near = N10Rnd(c, N10Rnd(c, dx * dx) + N10Rnd(c, dy * dy));
  // Compares squares to avoid a root, and strictly: 5 units from home, a radius of 2.625 (limit
  // 5.25) counts as home and 2.5 (limit 5.0) does not.
  const double radius = N10Rnd(c, 2.0 * CharSlot<double(uint32_t)>(c, owner, core::kSlotRadius));
  if (near < N10Rnd(c, radius * radius)) {
    // The third argument sets bits and the fourth clears them, so the bit follows the position on
    // each step.
    CharChangeMask(c, owner, kN10OutOfIndexBit, 0, 0, 0);
  } else {
    CharChangeMask(c, owner, 0, kN10OutOfIndexBit, 0, 0);
  }
}
GUEST_ROUTINE(kNpcType10RootMotionHomeStepAt, NpcType10::RootMotionHomeStep, Thiscall);

// `from` and `to` are guest addresses of points. The side offset comes from the owner's heading
// and not from the line, so the two rows are square to the line only when the owner faces along
// it.
void EmitParticleLine(X86Context& c, uint32_t owner, uint32_t from, uint32_t to) {
  guest::StackFrame frame(c);
  const uint32_t h = N10Heading(c, owner);
  auto side = frame.New<Vec3f>();
  *side = {float(math::kSinAngle16(c, int32_t(h))), float(-math::kCosAngle16(c, int32_t(h))), 0.0f};
  auto unit = frame.New<Vec3f>();
  math::kVec3fNormalize(c, side.address, unit.address);
  const double w = kN10LineSide();
  *side = {float(N10Rnd(c, unit->x * w)), float(N10Rnd(c, unit->y * w)), float(N10Rnd(c, unit->z * w))};
  const Vec3f a = memory::Ref<Vec3f>(from), b = memory::Ref<Vec3f>(to);
  auto d = frame.New<Vec3f>();
  *d = {float(N10Rnd(c, double(b.x) - a.x)), float(N10Rnd(c, double(b.y) - a.y)), float(N10Rnd(c, double(b.z) - a.z))};
  const double length = math::kVec3Length(c, d.address);
  // Two equal points would divide by zero below, so an empty line emits nothing.
  if (!(length > 0.0)) return;
  const Vec3f u = {float(N10Rnd(c, d->x / length)), float(N10Rnd(c, d->y / length)), float(N10Rnd(c, d->z / length))};
  auto velocity = frame.New<Vec3f>();
  const double speed = kN10LineSpeed();
  *velocity = {float(N10Rnd(c, u.x * speed)), float(N10Rnd(c, u.y * speed)), float(N10Rnd(c, u.z * speed))};
  auto point = frame.New<Vec3f>();
  // The whole line takes the far end's height plus a fixed lift; the near end's height affects
  // only the direction and the length.
  const float z = float(N10Rnd(c, double(b.z) + kN10LineHeight()));
  // The far end itself gets no point: a length of 16 with a step of 8 gives points at 0 and 8.
  for (double s = 0.0; s < length; s = N10Rnd(c, s + kN10LineStep())) {
    const float px = float(N10Rnd(c, a.x + N10Rnd(c, u.x * s)));
    const float py = float(N10Rnd(c, a.y + N10Rnd(c, u.y * s)));
    for (int32_t sign : {-1, 1}) {
      *point = {float(N10Rnd(c, px + sign * double(side->x))), float(N10Rnd(c, py + sign * double(side->y))), z};
      const uint32_t def = components::kChooseImpactParticleTemplate(c, point.address);
      script::kEmit(c, def, point.address, velocity.address, 0.0f);
      script::kEmit(c, def, point.address, velocity.address, 0.0f);
    }
  }
}
GUEST_ROUTINE(kEmitParticleLineAt, EmitParticleLine, guest::Cdecl);

void NpcType10RecoverState::Enter(X86Context& c, uint32_t self) {
  const uint32_t owner = N10Owner(self);
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kN10PackName, memory::Ref<NpcType10RecoverState>(self).animation);
  animation::kAnimationPlayerPlay(c, N10Player(c, owner), item, kN10RecoverBlendIn(), kN10RecoverBlendOut(), 0x802);
  // The recovery ends 15 ticks before its animation does: entered at tick 500 with a length of 40,
  // it ends at 525.
  memory::Ref<NpcType10RecoverState>(self).endTick =
      state::GameTick.Get() + int32_t(animation::kAnimationLength(c, item)) - 15;
}
GUEST_ROUTINE(kNpcType10RecoverEnterAt, NpcType10RecoverState::Enter, Thiscall);

void NpcType10RecoverState::Update(X86Context& c, uint32_t self) {
  const uint32_t owner = N10Owner(self);
  N10RootMotion(c, owner, true, 0);
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  *p = N10Position(c, owner);
  const uint32_t render = CharMember(c, owner, kN10SlotRenderPart);
  // Done after the root motion, so the floor height replaces whatever height the move left.
  p->z = float(CharSlot<double(uint32_t)>(c, render, kN10RenderFloorHeight));
  CharSlot<void(uint32_t, uint32_t)>(c, owner, core::kSlotMoveTo, p.address);
  const NpcType10RecoverState& r = memory::Ref<NpcType10RecoverState>(self);
  // The comparison is >=, so the request still comes if the exact tick is skipped.
  if (state::GameTick.Get() >= r.endTick) N10Request(owner, uint8_t(r.nextState));
}
GUEST_ROUTINE(kNpcType10RecoverUpdateAt, NpcType10RecoverState::Update, Thiscall);

}  // namespace characters
