// The grab beam component of NpcType11's grab attack.

#include "title/characters/grab_beam_component.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/characters/beam_components.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type11_calls.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/math/random.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr int kGrabSparks = 45;

constexpr uint32_t kGrabBeamTypeOffset = 0xCFA00;
constexpr uint32_t kGrabSlotRadius = 5, kGrabSlotHeight = 7, kGrabRenderSlotModel = 1;

uint32_t GrabDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  return GrabBeamComponent::DeletingDestructor(c, self, flags);
}
uint8_t GrabStep(X86Context& c, uint32_t self, uint32_t record) { return GrabBeamComponent::Update(c, self, record); }
void GrabDraw(X86Context& c, uint32_t self) { GrabBeamComponent::Draw(c, self); }

const components::ComponentClass kGrabBeamClass(
    "GrabBeamComponent", kGrabBeamTypeOffset,
    {{components::kDeletingDestructorSlot, &guest::Thunk<&GrabDeleting, Thiscall>},
     {components::kComponentStepSlot, &guest::Thunk<&GrabStep, Thiscall>},
     {kGrabBeamDrawSlot, &guest::Thunk<&GrabDraw, Thiscall>}});

GrabBeamComponent& Grab(uint32_t self) { return memory::Ref<GrabBeamComponent>(self); }

// Each intermediate result goes through this, so the grouping of the nested calls is part of the
// result: merging two roundings can change the last bits.
double GrabRound(const X86Context& c, double v) { return fpu::Round(c, v); }

}  // namespace

uint32_t GrabBeamComponentType() { return kGrabBeamClass.typeId(); }

double GrabRandomFraction() {
  // A linear congruential step that wraps modulo 2^32; the upper half is used because the low bits
  // repeat quickly. From state 0 the next state is 0x3C6EF35F, its upper half 0x3C6E is 15470, and
  // a scale of 1/65536 makes that about 0.236. The state is shared, so each call shifts the
  // sequence for its other users.
  math::RandomState = math::RandomState.Get() * 1664525u + 1013904223u;
  return double(math::RandomState.Get() >> 16) * kGrabFractionScale();
}
GUEST_ROUTINE(kGrabRandomFractionAt, GrabRandomFraction, Cdecl);

uint32_t GrabRandomDirection(X86Context& c, uint32_t out) {
  float v[3];
  // Draws x, y, z in that order and maps each fraction to the range from -1 to 1: 0.75 x 2 - 1
  // gives 0.5. The subtracted 1 is kGrabSweepLimit, so changing the sweep's limit would skew these
  // directions as well.
  for (float& k : v)
    k = float(GrabRound(c, GrabRound(c, GrabRandomFraction() * kGrabDirectionFactor()) - kGrabSweepLimit()));
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  *d = {v[0], v[1], v[2]};
  math::kVec3fNormalize(c, d.address, out);
  return out;
}
GUEST_ROUTINE(kGrabRandomDirectionAt, GrabRandomDirection, Cdecl);

uint32_t GrabBeamComponent::Construct(X86Context& c, uint32_t self, uint32_t grabber, uint32_t target) {
  components::ConstructComponentBase(c, self, grabber, kGrabBeamClass.vtable());
  math::kObjectHandleInit(c, self + offsetof(GrabBeamComponent, grabber));
  math::kObjectHandleSet(c, self + offsetof(GrabBeamComponent, grabber), grabber);
  math::kObjectHandleInit(c, self + offsetof(GrabBeamComponent, target));
  math::kObjectHandleSet(c, self + offsetof(GrabBeamComponent, target), target);
  // Zero makes the next Update choose the end point and keeps Draw silent until then.
  Grab(self).sweepFrames = 0;
  Grab(self).endPoint = {};
  Grab(self).tip = {};
  Grab(self).handPoint = {};
  return self;
}
GUEST_ROUTINE(kGrabBeamConstructAt, GrabBeamComponent::Construct, Thiscall);

// Releases the target's handle, then the grabber's, then the base, the reverse of Construct. The
// memory stays allocated; DeletingDestructor frees it when bit 0 of its flags is set.
void GrabBeamComponent::Destroy(X86Context& c, uint32_t self) {
  Grab(self).base.vtable = kGrabBeamClass.vtable();
  math::kReleaseLinks(c, self + offsetof(GrabBeamComponent, target));
  math::kReleaseLinks(c, self + offsetof(GrabBeamComponent, grabber));
  components::kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(kGrabBeamDestroyAt, GrabBeamComponent::Destroy, Thiscall);

uint32_t GrabBeamComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kGrabBeamDeletingDestructorAt, GrabBeamComponent::DeletingDestructor, Thiscall);

// Moves the tip one step and returns 1 while the beam lives, 0 once it has asked for its own
// deletion. The hand point is worked out anew as the sweep goes on, so the beam follows the
// grabber, while the end point stays where the first step put it.
uint8_t GrabBeamComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t target = core::kObjectHandleGet(c, self + offsetof(GrabBeamComponent, target));
  const uint32_t grabber = core::kObjectHandleGet(c, self + offsetof(GrabBeamComponent, grabber));
  // The slot call with flag 1 deletes this component, so nothing may touch self afterwards; its 0
  // is returned at once.
  auto end = [&] {
    Grab(self).sweepFrames = 0;
    CharSlot<uint32_t(uint32_t, uint32_t)>(c, self, kCharSlotDelete, 1u);
    return uint8_t(0);
  };
  guest::StackFrame frame(c);
  auto a = frame.New<math::Vec3f>();
  auto b = frame.New<math::Vec3f>();
  const double radius = CharSlot<double(uint32_t)>(c, target, kGrabSlotRadius);
  if (Grab(self).sweepFrames == 0) {
    // Checked in the first step alone and before an end point is chosen, so this ending plays no
    // effects and does no damage.
    if ((uint32_t(core::kGetStateMask(c, target)) & 0x100000) != 0 && memory::Load8(target + kN11HeroVariantByte) == 0)
      return end();
    const math::Vec3f t = N11Position(c, target);
    camera::kDirectionFromAngle16(c, target, a.address);
    // Copied out because a is filled again with the grabber's facing below.
    const math::Vec3f fwd = *a;
    // One fraction serves the three axes, which keeps this offset along the target's facing. It is
    // drawn before the random direction, and that order decides which random numbers each gets.
    const double frac = GrabRandomFraction();
    GrabRandomDirection(c, b.address);
    const math::Vec3f side = *b;
    camera::kDirectionFromAngle16(c, grabber, a.address);
    const math::Vec3f own = *a;
    // Per axis: the target's facing x radius x fraction x jitter, the random side x radius x
    // jitter, less the grabber's facing x radius.
    auto axis = [&](float tv, float fv, float sv, float ov) {
      // With target x 50, radius 2, fraction 0.5, both jitters 0.5, both facings 1 and side 0, the
      // result is 50 + 0.5 + 0 - 2 = 48.5.
      const double fwdPart = GrabRound(c, GrabRound(c, GrabRound(c, fv * radius) * frac) * kGrabForwardJitter());
      const double sidePart = GrabRound(c, GrabRound(c, sv * radius) * kGrabSideJitter());
      return float(GrabRound(c, GrabRound(c, GrabRound(c, tv + fwdPart) + sidePart) - GrabRound(c, ov * radius)));
    };
    math::Vec3f p{axis(t.x, fwd.x, side.x, own.x), axis(t.y, fwd.y, side.y, own.y), axis(t.z, fwd.z, side.z, own.z)};
    const double h = CharSlot<double(uint32_t)>(c, target, kGrabSlotHeight);
    p.z = float(GrabRound(c, p.z + GrabRound(c, kGrabMidFactor() * h)));
    Grab(self).endPoint = p;
  }
  // At a rate of 0.05, frame 0 gives 0, frame 10 gives 0.5 and frame 20 reaches the limit of 1.
  const double t = std::min(GrabRound(c, double(Grab(self).sweepFrames) * kGrabSweepRate()), double(kGrabSweepLimit()));
  const uint32_t model = CharMember(c, CharMember(c, grabber, kCharSlotRender), kGrabRenderSlotModel);
  const math::Vec3f g = N11Position(c, grabber);
  const int32_t heading = N11Heading(c, grabber);
  core::kModelNodePointPlaced(c, model, g.x, g.y, g.z, heading, N11Player(grabber), 1, a.address, 0, 1.0f);
  core::kModelNodePointPlaced(c, model, g.x, g.y, g.z, heading, N11Player(grabber), 2, b.address, 0, 1.0f);
  const math::Vec3f A = *a, B = *b;
  const double m = kGrabMidFactor();
  // The midpoint between model nodes 1 and 2. The same factor picks the target's mid-height, so it
  // cannot be changed for one use alone.
  math::Vec3f hand{float(GrabRound(c, A.x + GrabRound(c, GrabRound(c, double(B.x) - A.x) * m))),
                   float(GrabRound(c, A.y + GrabRound(c, GrabRound(c, double(B.y) - A.y) * m))),
                   float(GrabRound(c, A.z + GrabRound(c, GrabRound(c, double(B.z) - A.z) * m)))};
  Grab(self).handPoint = hand;
  const math::Vec3f e = Grab(self).endPoint;
  math::Vec3f tip{float(GrabRound(c, hand.x + GrabRound(c, GrabRound(c, double(e.x) - hand.x) * t))),
                  float(GrabRound(c, hand.y + GrabRound(c, GrabRound(c, double(e.y) - hand.y) * t))),
                  float(GrabRound(c, hand.z + GrabRound(c, GrabRound(c, double(e.z) - hand.z) * t)))};
  Grab(self).tip = tip;
  const math::Vec3f tp = N11Position(c, target);
  const double h = CharSlot<double(uint32_t)>(c, target, kGrabSlotHeight);
  // Contact is tested against the target's present middle, not the end point, so a target that
  // moves away can be missed.
  const double cz = GrabRound(c, tp.z + GrabRound(c, m * h));
  const double dx = GrabRound(c, double(tp.x) - tip.x), dy = GrabRound(c, double(tp.y) - tip.y),
               dz = GrabRound(c, cz - tip.z);
  const double distance =
      std::sqrt(GrabRound(c, GrabRound(c, GrabRound(c, dx * dx) + GrabRound(c, dy * dy)) + GrabRound(c, dz * dz)));
  // Radius 2 and factor 1.5 give a reach of 3; a distance of exactly 3 is no contact. The factor
  // is also passed to the puff effect below.
  const double contact = GrabRound(c, double(kGrabContactFactor()) * radius);
  if (contact > distance || t >= kGrabSweepLimit()) {
    auto at = frame.New<math::Vec3f>();
    *at = tip;
    components::kSpawnPuffEffect(c, at.address, kGrabContactFactor());
    components::kEmitRandomEffectPair(c, at.address, kGrabEffectValue());
    if (contact > distance) {
      components::kRequestState(c, target, 10);
      mainloop::kApplyDamage(c, target, grabber, kGrabDamage(), kGrabDamage(), 0, 0, 0, 0, 0);
    }
    return end();
  }
  // Counted after the end test, so the first step runs with t 0 and the tip at the hands.
  Grab(self).sweepFrames += 1;
  return 1;
}
GUEST_ROUTINE(kGrabBeamUpdateAt, GrabBeamComponent::Update, Thiscall);

void GrabBeamComponent::Draw(X86Context& c, uint32_t self) {
  if (Grab(self).sweepFrames <= 0) return;
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  auto copy = frame.New<math::Vec3f>();
  const math::Vec3f hand = Grab(self).handPoint, tip = Grab(self).tip;
  *d = {float(GrabRound(c, double(tip.x) - hand.x)), float(GrabRound(c, double(tip.y) - hand.y)),
        float(GrabRound(c, double(tip.z) - hand.z))};
  // Taken before the normalise call, which overwrites d. It covers x and y alone, and the pad
  // keeps it above zero, so the division below works for a vertical beam.
  const double length = GrabRound(c, core::kVec2fLength(c, d.address) + kGrabDrawLengthPad());
  math::kVec3fNormalize(c, d.address, copy.address);
  const math::Vec3f dir = *d;

  // Sprites from the hands, shrinking along the beam's horizontal length.
  const double spacing = kGrabSpriteSpacing();
  const double fade = GrabRound(c, spacing / length);
  double s = 0.0, f = kGrabSweepLimit();
  if (length > 0.0) {
    // s runs along the full 3D direction but stops at the horizontal length, so a steep beam's
    // sprites end short of the tip. Length 5.01 with spacing 0.5 gives s from 0 to 5.0, which is
    // 11 sprites.
    do {
      const double size = std::max(GrabRound(c, f * kGrabSpriteSize()), double(kGrabSpriteMinSize()));
      audio::kQueueSprite(c, float(GrabRound(c, hand.x + GrabRound(c, dir.x * s))),
                       float(GrabRound(c, hand.y + GrabRound(c, dir.y * s))),
                       float(GrabRound(c, hand.z + GrabRound(c, dir.z * s))), kGrabSpriteConstant(), float(size), 92,
                       128, 196, 25, GrabSpriteTexture, 0, 0);
      f = GrabRound(c, f - fade);
      s = GrabRound(c, s + spacing);
    } while (s < length);
  }

  // Sparks from around the hands to the tip.
  auto r = frame.New<math::Vec3f>();
  // Each spark draws three random numbers, 135 per Draw, so drawing moves the shared sequence that
  // Update's end point uses. The starts lie one spacing from the hands, stretched in z by the
  // height factor.
  for (int i = 0; i < kGrabSparks; ++i) {
    GrabRandomDirection(c, r.address);
    const math::Vec3f v = *r;
    const double x = GrabRound(c, v.x * spacing), y = GrabRound(c, v.y * spacing);
    const double z = GrabRound(c, GrabRound(c, v.z * spacing) * kGrabSparkHeightFactor());
    const math::Vec3f from{float(GrabRound(c, hand.x + x)), float(GrabRound(c, hand.y + y)),
                           float(GrabRound(c, hand.z + z))};
    effects::kQueueLine(c, from.x, from.y, from.z, tip.x, tip.y, tip.z, 100, 100, 200, 64, 0, 0, 255, 0, 0);
  }
}
GUEST_ROUTINE(kGrabBeamDrawAt, GrabBeamComponent::Draw, Thiscall);

// Both lookups search the target's list, but the beam goes to the grabber's. AddOrDelete deletes a
// refused beam, so its address must not be used after that.
uint8_t AttachGrabBeam(X86Context& c, uint32_t grabber, uint32_t target) {
  if (components::FindComponent(c, target, kGrabBeamClass.typeId()) != 0 ||
      components::FindComponent(c, target, BeamTetherComponentType()) != 0)
    return 0;
  const uint32_t at = core::kOperatorNew(c, sizeof(GrabBeamComponent));
  if (at == 0) return 0;
  const uint32_t beam = GrabBeamComponent::Construct(c, at, grabber, target);
  return components::AddOrDelete(c, grabber, beam) ? 1 : 0;
}
GUEST_ROUTINE(kNpcType11GrabBeamAttachAt, AttachGrabBeam, Cdecl);

}  // namespace characters
