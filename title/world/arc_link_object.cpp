// ArcLinkObject: construction, deletion, the drawn arc, the enable switch, and the per-frame
// update with its particles and the hero pass across the arc.

#include "title/world/arc_link_object.h"

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Guest address of the property key Construct looks up; its value names the object to link.
constexpr uint32_t kArcNameKey = 0x1C7610;
constexpr uint32_t kArcPack = 0x1C6AF4, kArcOffSound = 0x1C6B04, kArcLoopSound = 0x1C76D0;
constexpr uint32_t kArcLineColour = 0x00003200, kArcHeroTint = 0x80003200;
constexpr uint32_t kArcPointTemplate = 0x453530, kArcSparkTemplate = 0x453588;
// Slot numbers count within one object's own table, so 12 means three different calls here: the
// factor on a hero's components member, the tint on its render part and the push on its session.
constexpr uint32_t kArcFactorSlot = 12, kArcSetColourB = 12;
constexpr uint32_t kArcSessionActive = 14, kArcSessionPush = 12;
// Points are walked as 0 to 4. The hero pass hangs on point 2 and on ticks that divide evenly by
// 15.
constexpr int32_t kArcPoints = 5, kArcHeroPoint = 2, kArcHeroInterval = 15;

// Called on this object with one of its own point indices; the result is the index of the linked
// object's point that forms the other end of the line.
constexpr guest::Entry<0xFD445, Thiscall, int32_t(uint32_t self, int32_t slot)> kArcModelPointForSlot;

// These floats are read from the guest image at the point of use. The push and hurt distances are
// compared with a squared offset, so a hurt value of 9 reaches less than 3 units from the arc.
constexpr guest::ImageConstant<float, 0x1B47FC> kArcBack;
constexpr guest::ImageConstant<float, 0x1B49DC> kArcSpread;
constexpr guest::ImageConstant<float, 0x1B49F4> kArcSparkSpeed;
constexpr guest::ImageConstant<float, 0x1BEF34> kArcPushDistance;
constexpr guest::ImageConstant<float, 0x1B4990> kArcPushFactor;
constexpr guest::ImageConstant<float, 0x1C76CC> kArcHurtDistance;
constexpr guest::ImageConstant<float, 0x1B4A68> kArcDamage;
constexpr guest::ImageConstant<float, 0x1B4A04> kArcSlowFactor;
constexpr guest::ImageConstant<float, 0x1B4A0C> kArcDamageFactor;

ArcLinkObject& Arc(uint32_t self) { return memory::Ref<ArcLinkObject>(self); }
// The handle routines take the guest address of the handle field, not the value held in it.
uint32_t ArcHandle(uint32_t self) { return self + offsetof(ArcLinkObject, linked); }

// Sets the factor on the hero's components member. The hero pass lowers it near the arc; 1.0 is
// the value written to undo that, both there and in SetEnabled.
void ArcHeroFactor(X86Context& c, uint32_t hero, float factor) {
  WorldSlot<void(uint32_t, float)>(c, WorldMember(c, hero, kSlotComponents), kArcFactorSlot, factor);
}

// Heroes across the arc from model point 2 (at a) to the linked object's matching point.
void ArcHeroPass(X86Context& c, uint32_t self, const math::Vec3f& a) {
  if (Arc(self).linked == 0) return;
  const auto R = [&](double v) { return fpu::Round(c, v); };
  guest::StackFrame frame(c);
  const uint32_t b = frame.Alloc(12), d = frame.Alloc(12), p = frame.Alloc(12);
  // Point 2 need not face point 2 on the other object, so the far end is looked up through the
  // same mapping Draw uses.
  const int32_t n = kArcModelPointForSlot(c, self, kArcHeroPoint);
  core::kGetNodePoint(c, b, core::kObjectHandleGet(c, ArcHandle(self)), n);
  const math::Vec3f bv = LevelVec(b);
  // The height difference is dropped, so the arc is treated as a line in the xy plane and a hero's
  // height plays no part in the distance.
  LevelStoreVec(d, {float(R(double(bv.x) - a.x)), float(R(double(bv.y) - a.y)), 0.0f});
  // The length has to be taken before the next call, which normalises d in place.
  const double length = core::kVec3fLength(c, d);
  math::kVec3fNormalize(c, d, d);
  const math::Vec3f dv = LevelVec(d);
  for (int i = 0; i < 2; ++i) {
    const uint32_t slot = LevelSlot(i), hero = memory::Load32(slot + kLevelSlotHero);
    // A slot without a hero, or one whose hero has state bit 0x800000 set, is passed over before
    // any of its members are asked for.
    if (hero == 0 || (memory::Ref<core::GameObject>(hero).stateMaskLow & 0x800000) != 0) continue;
    const math::Vec3f h = WorldPosition(c, hero);
    const double dx = R(double(h.x) - a.x), dy = R(double(h.y) - a.y);
    // t is how far along the arc direction the hero stands, measured from a. The band runs from
    // -length to +length, both ends included: with an arc from (0, 2) to (20, 2), a hero at x =
    // -20 is still tested and one at x = -20.5 is skipped.
    const double t = R(R(R(dx * dv.x) + R(dy * dv.y)) + R(0.0 * dv.z));
    if (!(t >= -length && t <= length)) continue;
    // Taking the part along the arc away from the hero's offset leaves p, the shortest vector from
    // the arc line to the hero. It measures the distance and also gives the push its direction.
    LevelStoreVec(p, {float(R(dx - R(dv.x * t))), float(R(dy - R(dv.y * t))), float(-R(dv.z * t))});
    const math::Vec3f pv = LevelVec(p);
    // w stays squared, which saves a root as long as the limits it meets are squared too.
    const double w = R(R(double(pv.x) * pv.x) + R(double(pv.y) * pv.y));
    const uint32_t session = memory::Load32(slot + kLevelSlotSession);
    // The push is tried before the damage and ends this hero's turn, so a pushed hero is neither
    // hurt nor slowed. An active session outside the push distance falls through to the damage
    // test.
    if (session != 0 && WorldSlot<uint8_t(uint32_t)>(c, session, kArcSessionActive) != 0 &&
        w < double(kArcPushDistance())) {
      WorldSlot<void(uint32_t, uint32_t, float)>(c, session, kArcSessionPush, p, kArcPushFactor());
      continue;
    }
    // A zero in the slot's leading word selects the hero that gets the slow factor, the tint and
    // damage scaled to its hit points; other heroes take the fixed kArcDamage.
    const bool first = memory::Load32(slot) == 0;
    if (w < double(kArcHurtDistance())) {
      if (!first) {
        mainloop::kApplyDamage(c, hero, self, kArcDamage(), kArcDamage(), 0x80, 0, 0, 0, 0);
        continue;
      }
      ArcHeroFactor(c, hero, kArcSlowFactor());
      WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, hero, kSlotRenderPart), kArcSetColourB, kArcHeroTint);
      // The maximum is asked for afresh at each call, once for the low bound and once for the
      // high. A maximum of 80 with a factor of 0.125 gives 10 for both.
      const auto amount = [&] {
        return float(R(WorldSlot<double(uint32_t)>(c, WorldMember(c, hero, kSlotHitPoints), kValueMaximum) *
                       kArcDamageFactor()));
      };
      const float lo = amount(), hi = amount();
      mainloop::kApplyDamage(c, hero, self, lo, hi, 0x80, 0, 0, 0, 0);
    } else if (first) {
      // Still inside the band but no longer close enough to be hurt: the slow factor from an
      // earlier pass is lifted.
      ArcHeroFactor(c, hero, 1.0f);
    }
  }
}

}  // namespace

// The fourth argument is accepted and ignored. position is the guest address of a vector, which
// the base constructor wants as three floats.
uint32_t ArcLinkObject::Construct(X86Context& c, uint32_t self, uint32_t name, uint32_t, uint32_t position,
                                  uint32_t properties) {
  const math::Vec3f p = LevelVec(position);
  kGroupObjectConstruct(c, self, name, p.x, p.y, p.z, properties);
  // Written after the base constructor has run, so this class's table is the one that stays in
  // place.
  memory::Store32(self, kArcLinkObjectVtable);
  Arc(self).enabled = 1;
  math::kObjectHandleInit(c, ArcHandle(self));
  Arc(self).loopHandle = -1;
  Arc(self).loopItem = 0;
  // The mask is 64 bits wide and is set as two halves. Reading it first keeps the bits the object
  // already has and adds one to each half.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x2000, uint32_t(mask >> 32) | 0x20);
  core::kEnterListState10(c, self);
  // Only the name is kept here. Update resolves it later, so the named object does not have to
  // exist yet.
  Arc(self).linkName = core::kFindPropertyIn(c, properties, kArcNameKey, 0);
  core::kLoadPackByName(c, kArcPack);
  return self;
}
GUEST_ROUTINE(0x101D84, ArcLinkObject::Construct, Thiscall);

// The handle is released while the object is still whole, then the base part is destroyed. Bit 0
// of flags decides whether the memory is freed as well; self is returned either way, as a plain
// number.
uint32_t ArcLinkObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  math::kReleaseLinks(c, ArcHandle(self));
  kGroupObjectDestroy(c, self);
  if ((flags & 1) != 0) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x103545, ArcLinkObject::DeletingDestructor, Thiscall);

void ArcLinkObject::Draw(X86Context& c, uint32_t self) {
  if (Arc(self).enabled != 0) {
    WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartSetColourA, kArcLineColour);
    if (Arc(self).linked != 0) {
      const auto R = [&](double v) { return fpu::Round(c, v); };
      guest::StackFrame frame(c);
      const uint32_t dAt = frame.Alloc(12), a = frame.Alloc(12), b = frame.Alloc(12), w = frame.Alloc(12);
      camera::kDirectionFromAngle16(c, self, dAt);
      const math::Vec3f d = LevelVec(dAt);
      const double back = kArcBack();
      // The same shift along the facing direction goes into every offset below. With a factor of
      // -1 and a random 0.75, r1 is 1.5 and the part along the facing is 1.5 - 1 = 0.5.
      const float cx = float(R(d.x * back)), cy = float(R(d.y * back));
      for (int32_t n = 0; n < kArcPoints; ++n) {
        core::kGetNodePoint(c, a, self, n);
        const int32_t m = kArcModelPointForSlot(c, self, n);
        core::kGetNodePoint(c, b, core::kObjectHandleGet(c, ArcHandle(self)), m);
        // 25 lines for each of five points make 125 per draw, with two random floats each. r1 is
        // drawn before r2, and swapping them would change what the generator yields for each.
        for (int i = 0; i < 25; ++i) {
          const double r1 = R(2.0 * core::kNextRandomFloat(c, self));
          const double r2 = R(R(2.0 * core::kNextRandomFloat(c, self)) - 1.0);
          LevelStoreVec(w, {float(R(R(d.x * r1) + cx)), float(R(R(d.y * r1) + cy)), float(r2)});
          math::kVec3fNormalize(c, w, w);
          const math::Vec3f wv = LevelVec(w);
          const double x = kArcSpread();
          // One offset is added to both ends, so a line is shifted as a whole and stays parallel
          // to the one joining the two points.
          const math::Vec3f o{float(R(wv.x * x)), float(R(wv.y * x)), float(R(wv.z * x))};
          const math::Vec3f av = LevelVec(a), bv = LevelVec(b);
          effects::kQueueLine(c, float(R(double(av.x) + o.x)), float(R(double(av.y) + o.y)), float(R(double(av.z) + o.z)),
                        float(R(double(bv.x) + o.x)), float(R(double(bv.y) + o.y)), float(R(double(bv.z) + o.z)), 0,
                        255, 0, 128, 0, 255, 0, 128, 0);
        }
      }
    }
  }
  // Reached in every case: a disabled or unlinked object is still prepared for rendering and only
  // lacks the lines.
  kPrepareObjectRenderNow(c, self);
}
GUEST_ROUTINE(0x101E11, ArcLinkObject::Draw, Thiscall);

// Any nonzero flag enables, and that does no more than set the byte. Disabling also undoes the
// effects that outlast a frame.
void ArcLinkObject::SetEnabled(X86Context& c, uint32_t self, uint32_t flag) {
  if (flag != 0) {
    Arc(self).enabled = 1;
    return;
  }
  // Once enabled is 0, Update returns before the hero pass, so nothing later would lift a slow
  // factor still in force.
  for (int32_t i = 0; i < state::PlayerCount.Get(); ++i)
    if (const uint32_t hero = memory::Load32(LevelSlot(int(i)) + kLevelSlotHero)) ArcHeroFactor(c, hero, 1.0f);
  Arc(self).enabled = 0;
  script::kStopSound(c, Arc(self).loopHandle);
  Arc(self).loopHandle = -1;
  Arc(self).loopItem = 0;
  const math::Vec3f p = WorldPosition(c, self);
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "objects", kArcPack, kArcOffSound), p.x, p.y, p.z, 1.0f);
}
GUEST_ROUTINE(0xFD39A, ArcLinkObject::SetEnabled, Thiscall);

void ArcLinkObject::Update(X86Context& c, uint32_t self) {
  // Runs ahead of the enabled test, so the activation by distance is kept up for a disabled object
  // too.
  const bool active = core::kUpdateActivationByDistance(c, self, 600);
  ArcLinkObject& o = Arc(self);
  if (o.enabled == 0 || !active) return;
  // The search is repeated on each active update until the handle is filled. The loop sound does
  // not wait for a match, and loopItem keeps it from being started again while the search goes on.
  if (o.linked == 0 && o.linkName != 0) {
    math::kObjectHandleSet(c, ArcHandle(self), core::kFindObjectByName(c, o.linkName));
    if (Arc(self).loopItem == 0) {
      Arc(self).loopItem = core::FindExpectedSample(c, "objects", kArcPack, kArcLoopSound);
      if (Arc(self).loopItem != 0) {
        const math::Vec3f p = WorldPosition(c, self);
        Arc(self).loopHandle = audio::kPlaySoundAtAt6C759(c, Arc(self).loopItem, p.x, p.y, p.z, 1.0f);
        script::kHoldSound(c, Arc(self).loopHandle);
      }
    }
  }
  guest::StackFrame frame(c);
  const uint32_t sideAt = frame.Alloc(12), a = frame.Alloc(12), d = frame.Alloc(12), spark = frame.Alloc(12);
  components::kSideDirectionFromAngle16(c, self, sideAt);
  const math::Vec3f side = LevelVec(sideAt);
  // Each point gives off one point particle and ten sparks, 55 emissions per update.
  for (int32_t k = 0; k < kArcPoints; ++k) {
    core::kGetNodePoint(c, a, self, k);
    script::kEmit(c, kArcPointTemplate, a, kLevelNoVelocity, 0.0f);
    for (int i = 0; i < 10; ++i) {
      kRandomDirection(c, d);
      const math::Vec3f dv = LevelVec(d);
      const float f = kArcSparkSpeed();
      math::Vec3f o2{dv.x * f, dv.y * f, dv.z * f};
      // A spark with a positive part along the side direction is turned round, so none flies to
      // that side. With side (0, -1, 0), a velocity of (0, -3, 0) has a product of 3 and becomes
      // (0, 3, 0); one at a right angle stays.
      if (fpu::Round(c, fpu::Round(c, fpu::Round(c, double(o2.x) * side.x) + fpu::Round(c, double(o2.y) * side.y)) +
                            fpu::Round(c, double(o2.z) * side.z)) > 0.0)
        o2 = {-o2.x, -o2.y, -o2.z};
      LevelStoreVec(spark, o2);
      script::kEmit(c, kArcSparkTemplate, a, spark, 0.0f);
    }
    // Placed inside the loop because a holds point 2 only during this turn; the next turn
    // overwrites it.
    if (state::GameTick.Get() % kArcHeroInterval == 0 && k == kArcHeroPoint) ArcHeroPass(c, self, LevelVec(a));
  }
}
GUEST_ROUTINE(0x101FF5, ArcLinkObject::Update, Thiscall);

// The hero pass is a continuation inside the update, sharing its frame: nothing enters it on its
// own, and arriving here means a jump the update never makes.
void ArcLinkObject::HeroPass(X86Context& c) {
  runtime::Trap(&c, 0x1021B9, "the arc link object's hero pass is a continuation of its update, not an entry");
}
GUEST_ROUTINE(0x1021B9, ArcLinkObject::HeroPass, guest::Raw);

}  // namespace world
