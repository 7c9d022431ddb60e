// The landing: the hero stops, plays the landing of what it carries and stands again when the
// animation ends or the stick moves; objects under its feet may push it off first.

#include "title/hero/hero_landing_state.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_state_common.h"
#include "title/hero/player_slots.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B4944> kLandingAirJumpSpeed;
constexpr guest::ImageConstant<float, 0x1B4A24> kLandingStick;
constexpr guest::ImageConstant<float, 0x1B49F4> kLandingBoxHeight;
constexpr guest::ImageConstant<uint32_t, 0x1B59AC> kLandingFadeWord;
constexpr guest::ImageConstant<float, 0x1B4A60> kLandingPushLight;
constexpr guest::ImageConstant<float, 0x1B84E0> kLandingPushHeavy;
constexpr guest::ImageConstant<float, 0x1BD2B0> kLandingPushOther;

constexpr uint32_t kLandingExcludeMask = 0x3189B0;
constexpr uint32_t kLandingQueryExclude = 0x800200;
constexpr int32_t kLandingQueryRoom = 5;
constexpr uint32_t kLandingCastSource = 0x1DCEC4;
constexpr uint32_t kLandingCastTarget = 0x1E37B0;
constexpr uint32_t kLandingContactRecordBytes = 64;
constexpr uint32_t kLandingStartTick = 8, kLandingEndTick = 12, kLandingSpeed = 16, kLandingFlag = 20;
constexpr uint32_t kLandingJumpKind = 1420;  // word +16 of the state-6 object
constexpr int32_t kLandingAirJump = 2;
constexpr int32_t kLandingFastHero = 4;
constexpr uint32_t kLandingPositionSlot = 1;
constexpr uint32_t kLandingRadiusSlot = 5;
constexpr uint32_t kLandingMemberASlot = 38;
constexpr uint32_t kLandingFloorSlot = 15;
constexpr int32_t kLandingCarryLong = 1, kLandingCarryHeavy = 4;

int32_t LandingAnimationEntry(int32_t carry) {
  if (carry == kLandingCarryLong) return 31;
  if (carry == kLandingCarryHeavy) return 53;
  return 24;
}

float LandingPushAmount(int32_t index) {
  if (index == 2 || index == 4) return kLandingPushLight();
  if (index == 3 || index == 6) return kLandingPushHeavy();
  return kLandingPushOther();
}

Vec3f LandingPosition(X86Context& c, uint32_t hero) {
  return memory::Ref<Vec3f>(
      guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(hero, kLandingPositionSlot), hero));
}

}  // namespace

void PushOffObjectsUnderFeet(X86Context& c, uint32_t hero, float amount) {
  const uint32_t memberA = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(hero, kLandingMemberASlot), hero);
  const double floor =
      guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(memberA, kLandingFloorSlot), memberA);
  if (!(LandingPosition(c, hero).z > floor)) return;
  const double k = guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(hero, kLandingRadiusSlot), hero);
  const Vec3f p = LandingPosition(c, hero);
  const double ex = fpu::Round(c, k * kLandingStick()), ez = fpu::Round(c, k * kLandingBoxHeight());
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(4 * kLandingQueryRoom);
  const uint64_t saved = memory::Load64(kLandingExcludeMask);
  memory::Store64(kLandingExcludeMask, kLandingQueryExclude);
  core::kQueryObjectsInBox(c, float(fpu::Round(c, p.x - ex)), float(fpu::Round(c, p.y - ex)),
                            float(fpu::Round(c, p.z - ez)), float(fpu::Round(c, p.x + ex)),
                            float(fpu::Round(c, p.y + ex)), float(fpu::Round(c, p.z + ez)), found, kLandingQueryRoom);
  memory::Store64(kLandingExcludeMask, saved);
  const uint32_t contact = frame.Alloc(kLandingContactRecordBytes);
  for (int32_t i = 0; i < kLandingQueryRoom; ++i) {
    const uint32_t o = memory::Load32(found + 4 * uint32_t(i));
    if (o == 0) break;
    const uint32_t pusher = crt::kDynamicCast(c, o, 0, kLandingCastSource, kLandingCastTarget, 0);
    if (pusher == 0) continue;
    if (core::kTestObjectContact(c, hero, pusher, contact, 0) & 2) world::kPushFrom(c, pusher, hero, amount);
  }
}

uint32_t LandingState::Construct(uint32_t self) {
  memory::Store32(self, kLandingStateVtable);
  return self;
}
GUEST_ROUTINE(kLandingConstructAt, LandingState::Construct, guest::Thiscall);

void LandingState::Enter(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  const uint32_t animation = HeroAnimationEntry(hero, LandingAnimationEntry(kGetSubState(c, hero)));
  animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, animation, kStateBlend(), 6);
  memory::Store32(self + kLandingStartTick, uint32_t(StateTick()));
  SetHeroVelocity(c, hero, 0.0f, 0.0f, 0.0f);
  const int32_t index = PlayerSlotOf(Hero(hero).player).heroIndex;
  int32_t length;
  if (index == kLandingFastHero && int32_t(memory::Load32(hero + kLandingJumpKind)) == kLandingAirJump) {
    memory::Store32(hero + kLandingJumpKind, 0);
    memory::StoreF32(self + kLandingSpeed, kLandingAirJumpSpeed());
    length = int32_t(animation::kAnimationLength(c, animation)) >> 1;
  } else {
    memory::StoreF32(self + kLandingSpeed, 1.0f);
    length = int32_t(animation::kAnimationLength(c, animation));
  }
  memory::Store32(self + kLandingEndTick, memory::Load32(self + kLandingStartTick) + uint32_t(length));
  PushOffObjectsUnderFeet(c, hero, LandingPushAmount(index));
  kEmitPositionCue(c, hero);
}
GUEST_ROUTINE(kLandingEnterAt, LandingState::Enter, guest::Thiscall);

void LandingState::Exit(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  const int32_t carry = kGetSubState(c, hero);
  if (carry == 0) animation::kAnimationPlayerDetachFirst(c, hero + kHeroAnimationPlayer, -1);
  const int32_t count = int8_t(memory::Load8(hero + kHeroTrackCount));
  for (int32_t k = 4; k < count; ++k) {
    memory::StoreF32(HeroTrack(hero, k) + 16, 1.0f);
    memory::Store32(HeroTrack(hero, k) + 20, kLandingFadeWord());
  }
  if (carry == kLandingCarryLong) {
    kSetTurnTracks(c, hero);
  } else if (carry == kLandingCarryHeavy) {
    kSetMoveTracks(c, hero);
  } else {
    kSetBaseTracks(c, hero);
  }
  kStateStopViewEnvelope(c, hero);
}
GUEST_ROUTINE(kLandingExitAt, LandingState::Exit, guest::Thiscall);

void LandingState::Update(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = StateOwner(self);
  const double x = memory::LoadF32(pad + 24), y = memory::LoadF32(pad + 28);
  const double m = std::sqrt(fpu::Round(c, fpu::Round(c, x * x) + fpu::Round(c, y * y)));
  if (m > kLandingStick() || StateTick() >= int32_t(memory::Load32(self + kLandingEndTick))) {
    Hero(hero).hoverMode = 0;
    memory::Store8(self + kLandingFlag, 0);
    components::kRequestState(c, hero, kStateDefault);
    return;
  }
  components::kUpdateAnimation(c, hero, memory::LoadF32(self + kLandingSpeed));
  memory::Store8(self + kLandingFlag, 0);
}
GUEST_ROUTINE(kLandingUpdateAt, LandingState::Update, guest::Thiscall);

bool LandingState::AllowsChangeTo(uint32_t, int32_t state) { return state != 2 && state != 11; }
GUEST_ROUTINE(kLandingAllowsAt, LandingState::AllowsChangeTo, guest::Thiscall);

}  // namespace hero
