// AnimatedHeroPusher: construction, the touch damage, switching it on and off, and the update
// that steps its animation and moves the heroes in its band.

#include "title/world/animated_hero_pusher.h"

#include "host/runtime/fpu.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kPusherPack = 0x1C6BEC, kPusherRunning = 0x1C6BF8, kPusherStopping = 0x1C6CBC,
                   kPusherLoop = 0x1C76F0;
// PusherHero uses one index for these words and for LevelSlot, so their order must follow the
// level slots. The two words lie 184 bytes apart.
constexpr uint32_t kPusherHeroWords[2] = {0x44A88C, 0x44A944};
constexpr uint32_t kPusherPartSlot = 7, kPusherPlayerSlot = 10, kPusherStepSlot = 1;
constexpr uint32_t kPusherSessionPush = 12;
constexpr uint8_t kPusherDoneFlag = 0x80;

// These constants are read from their image addresses when called, which lets the tests plant
// their own values there.
constexpr guest::ImageConstant<float, 0x1B3D70> kPusherOne;
constexpr guest::ImageConstant<float, 0x1B4A24> kPusherBlend;
constexpr guest::ImageConstant<float, 0x1B4A68> kPusherTouchDamage;
constexpr guest::ImageConstant<float, 0x1C76EC> kPusherAxisOffset;
constexpr guest::ImageConstant<float, 0x1B3D48> kPusherZero;
constexpr guest::ImageConstant<float, 0x1C76E8> kPusherBandNear;
constexpr guest::ImageConstant<float, 0x1C76E4> kPusherBandFar;
// Compared with a squared distance, as kPusherPushReach is: the 25 that the tests plant means 5
// units.
constexpr guest::ImageConstant<float, 0x1BBD98> kPusherReach;
constexpr guest::ImageConstant<float, 0x1B4948> kPusherMoveA;
constexpr guest::ImageConstant<float, 0x1B49FC> kPusherMoveB;
constexpr guest::ImageConstant<float, 0x1B47FC> kPusherBack;
constexpr guest::ImageConstant<float, 0x1C6BD0> kPusherPushReach;
constexpr guest::ImageConstant<float, 0x1B83D0> kPusherPushFactor;

AnimatedHeroPusher& Pusher(uint32_t self) { return memory::Ref<AnimatedHeroPusher>(self); }
// The chain is walked afresh on every call: the object's slot gives the holder, the holder's slot
// 7 the part, and the part's slot 10 the animation player. The object's table and the holder must
// therefore be in place first.
uint32_t PusherPart(X86Context& c, uint32_t self) { return WorldMember(c, WorldMember(c, self, kSlotMemberE), kPusherPartSlot); }
uint32_t PusherPlayer(X86Context& c, uint32_t self) { return WorldMember(c, PusherPart(c, self), kPusherPlayerSlot); }
bool PusherDone(X86Context& c, uint32_t self) { return (memory::Load8(PusherPlayer(c, self) + 6) & kPusherDoneFlag) != 0; }

// Splits the hero's offset into a part along the side vector s, which must lie in the band, and a
// remainder whose squared length must stay below the reach. The sign of the offset along the
// facing direction then decides: ahead, the hero is moved; behind, the push direction is turned
// round. Height differences are not looked at.
void PusherHero(X86Context& c, uint32_t self, int i, const math::Vec3f& s) {
  const auto R = [&](double v) { return fpu::Round(c, v); };
  const uint32_t hero = memory::Load32(kPusherHeroWords[i]);
  if (hero == 0 || (memory::Ref<core::GameObject>(hero).stateMaskLow & 0x800000) != 0) return;
  const double k = kPusherAxisOffset();
  const math::Vec3f h = WorldPosition(c, hero), p = WorldPosition(c, self);
  // The offset constant shifts the origin along s. With s = (1, 0) and k = 2, a hero exactly at
  // the object counts as 2 along the axis.
  const double dx = R(R(double(h.x) - p.x) + R(s.x * k)), dy = R(R(double(h.y) - p.y) + R(s.y * k));
  const double a = R(R(R(dx * s.x) + R(dy * s.y)) + R(double(s.z) * kPusherZero()));
  // Both ends of the band are inside. As a negated test it also drops the hero when a is not a
  // number.
  if (!(double(kPusherBandNear()) <= a && a <= double(kPusherBandFar()))) return;
  // Taking the axis part away leaves the distance from the axis line. For an offset of (2, 3) and
  // s = (1, 0), a is 2, the remainder (0, 3) and r is 9.
  const double ex = R(dx - R(a * s.x)), ey = R(dy - R(a * s.y));
  const double r = R(R(ex * ex) + R(ey * ey));
  if (!(r < double(kPusherReach()))) return;
  guest::StackFrame frame(c);
  const uint32_t f = frame.Alloc(12), move = frame.Alloc(12);
  camera::kDirectionFromAngle16(c, self, f);
  const math::Vec3f fv = LevelVec(f);
  const double w = R(R(dx * fv.x) + R(dy * fv.y));
  // The enabled flag gates the move alone; the session push below goes out even when the object is
  // switched off.
  if (Pusher(self).enabled != 0 && w > 0.0) {
    const double ka = kPusherMoveA(), kb = kPusherMoveB();
    LevelStoreVec(move, {float(R(R(fv.x * ka) * kb)), float(R(R(fv.y * ka) * kb)), float(R(R(fv.z * ka) * kb))});
    core::kMoveWithCollision(c, hero, move, 0, 0, 0, 0);
  }
  if (w < 0.0) {
    const double back = kPusherBack();
    // Overwrites the guest vector that the push passes on, while fv keeps the original direction.
    // At w = 0 the vector goes out unturned.
    LevelStoreVec(f, {float(R(fv.x * back)), float(R(fv.y * back)), float(R(fv.z * back))});
  }
  const uint32_t session = memory::Load32(LevelSlot(i) + kLevelSlotSession);
  if (session != 0 && r < double(kPusherPushReach()))
    WorldSlot<void(uint32_t, uint32_t, float)>(c, session, kPusherSessionPush, f, kPusherPushFactor());
}

}  // namespace

uint32_t AnimatedHeroPusher::Construct(X86Context& c, uint32_t self, uint32_t name, uint32_t position,
                                       uint32_t properties) {
  const math::Vec3f p = LevelVec(position);
  kGroupObjectConstruct(c, self, name, p.x, p.y, p.z, properties);
  // Must follow the base construction and precede PusherPlayer, which reaches the holder through
  // this table.
  memory::Store32(self, kAnimatedHeroPusherVtable);
  kAnimatedPartHolderConstruct(c, self + offsetof(AnimatedHeroPusher, holder), self);
  AnimatedHeroPusher& o = Pusher(self);
  o.loopHandle = -1;
  o.loopItem = 0;
  o.enabled = 1;
  core::kEnterListState10(c, self);
  const uint32_t item = core::FindExpectedAnimation(c, "objects", kPusherPack, kPusherRunning);
  animation::kAnimationPlayerPushBlended(c, PusherPlayer(c, self), item, kPusherBlend(), 3);
  core::kLoadPackByName(c, kPusherPack);
  // The state mask is 64 bits wide but written as two words, so the high half is handed back
  // unchanged while 0x2000 is added to the low one.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x2000, uint32_t(mask >> 32));
  return self;
}
GUEST_ROUTINE(0xFDAE7, AnimatedHeroPusher::Construct, Thiscall);

void AnimatedHeroPusher::OnTouch(X86Context& c, uint32_t self, uint32_t, uint32_t other) {
  if (Pusher(self).enabled == 0 || other == 0 || PusherDone(c, self)) return;
  mainloop::kApplyDamage(c, other, self, kPusherTouchDamage(), kPusherTouchDamage(), 1, 0, 0, 0, 0);
}
GUEST_ROUTINE(0xFDB96, AnimatedHeroPusher::OnTouch, Thiscall);

// Enabling starts no sound itself: disabling leaves loopItem at 0, and the next Update takes that
// as the cue to look the sample up and play it again.
void AnimatedHeroPusher::SetEnabled(X86Context& c, uint32_t self, uint32_t flag) {
  if (flag != 0) {
    Pusher(self).enabled = 1;
    animation::kAnimationPlayerPushBlended(c, PusherPlayer(c, self), core::FindExpectedAnimation(c, "objects", kPusherPack, kPusherRunning), kPusherBlend(),
                       3);
    return;
  }
  animation::kAnimationPlayerPlayFromCurrent(c, PusherPlayer(c, self), core::FindExpectedAnimation(c, "objects", kPusherPack, kPusherStopping), 6);
  AnimatedHeroPusher& o = Pusher(self);
  o.enabled = 0;
  script::kStopSound(c, o.loopHandle);
  o.loopHandle = -1;
  o.loopItem = 0;
}
GUEST_ROUTINE(0xFDBF3, AnimatedHeroPusher::SetEnabled, Thiscall);

// The animation is stepped before the done flag is read, so a flag raised by this step stops the
// heroes being moved in the same call. The result of the activation check is not used.
void AnimatedHeroPusher::Update(X86Context& c, uint32_t self) {
  core::kUpdateActivationByDistance(c, self, 600);
  {
    guest::StackFrame frame(c);
    auto step = frame.New<MotionStep>();
    step->object = self;
    step->scale = kPusherOne();
    WorldSlot<void(uint32_t, uint32_t, float)>(c, PusherPart(c, self), kPusherStepSlot, step.address, kPusherOne());
  }
  AnimatedHeroPusher& o = Pusher(self);
  // A failed lookup leaves loopItem at 0, so it is tried again on the next Update; a successful
  // one keeps the sound from being started twice.
  if (o.enabled != 0 && o.loopItem == 0) {
    o.loopItem = core::FindExpectedSample(c, "objects", kPusherPack, kPusherLoop);
    if (o.loopItem != 0) {
      const math::Vec3f p = WorldPosition(c, self);
      o.loopHandle = audio::kPlaySoundAtAt6C759(c, o.loopItem, p.x, p.y, p.z, 1.0f);
      script::kHoldSound(c, o.loopHandle);
    }
  }
  // Copies the player's flag into state bit 0x200, which stays set when the flag later clears.
  // Testing the bit first keeps the mask from being written again.
  if (PusherDone(c, self) && (memory::Ref<core::GameObject>(self).stateMaskLow & 0x200) == 0) {
    const uint64_t mask = core::kGetStateMask(c, self);
    core::kSetStateMask(c, self, uint32_t(mask) | 0x200, uint32_t(mask >> 32));
  }
  if ((memory::Ref<core::GameObject>(self).stateMaskLow & 0x200) != 0) return;
  guest::StackFrame frame(c);
  const uint32_t side = frame.Alloc(12);
  components::kSideDirectionFromAngle16(c, self, side);
  const math::Vec3f s = LevelVec(side);
  for (int i = 0; i < 2; ++i) PusherHero(c, self, i, s);
}
GUEST_ROUTINE(0x102466, AnimatedHeroPusher::Update, Thiscall);

}  // namespace world
