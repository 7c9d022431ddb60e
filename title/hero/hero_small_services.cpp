// Short hero methods the states and the update call: the handle-holding state's constructor,
// the reset of the damage state, the choice between lift and grab candidates, the ground
// height, and the view envelope of a one-player game.

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_small_services.h"
#include "title/hero/player_slots.h"
#include "title/math/vector.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kHeroStateWithHandleVtable = 0x1B9D78;
// The handle lies inside the state object, so the constructor initialises it in place at self +
// 16.
constexpr uint32_t kStateHandle = 16;
constexpr uint32_t kParamComponentType = 0x1DDC3C;
constexpr uint32_t kSmallComponentListSlot = 41;
constexpr uint32_t kSmallFindComponentSlot = 2;
constexpr uint32_t kParamRewindSlot = 33;
constexpr uint32_t kParamValueSlot = 22;
constexpr uint32_t kSmallPositionSlot = 1;
constexpr uint32_t kSmallRenderPartSlot = 38;
constexpr uint32_t kRenderPartFloorSlot = 15;
// Two neighbouring 16-bit words, 960 and 962, cleared one by one; together they fill the four
// bytes from +960.
constexpr uint32_t kDamageWordA = 960;
constexpr uint32_t kDamageWordB = 962;
// The lift and grab states are embedded in the hero, so their addresses are the hero plus an
// offset, with no pointer to load.
constexpr uint32_t kLiftStateObject = 1616;
constexpr uint32_t kGrabStateObject = 1672;
constexpr guest::ImageConstant<float, 0x1BBD54> kNoFloorHeight;
constexpr uint32_t kMinimumFloor = 0x2C2F2C;
constexpr uint32_t kGroundMargin = 0x2C2F30;
constexpr uint32_t kSmallViewObjectWord = 0x2C2FA4;
constexpr uint32_t kViewEnvelopeFlag = 76;
constexpr int32_t kHeroWithoutEnvelope = 2;
constexpr uint32_t kReachComponentType = 0x1DE5C0;
constexpr int32_t kReachComponentHero = 1;
constexpr uint32_t kReachRadiusSlot = 5;
constexpr uint32_t kReachHeadingSlot = 3;
constexpr uint32_t kReachHolderSlot = 36;
constexpr uint32_t kReachHolderHandleSlot = 2;
constexpr uint32_t kReachModelSlot = 1;
constexpr uint32_t kReachLiftDirection = 1660;  // three floats inside the lift state
constexpr int32_t kReachTurnAxis = 2;
constexpr int32_t kReachQuarterTurn = 0x4000;
constexpr guest::ImageConstant<float, 0x1BC264> kReachRadiusFactor;
constexpr guest::ImageConstant<float, 0x1B7B10> kReachShort;
constexpr guest::ImageConstant<float, 0x1B83D4> kReachBare;
constexpr guest::ImageConstant<float, 0x1BC5FC> kReachNoModel;
constexpr auto SmallSessionPlayerCount = state::ModalPortsToPoll;  // 0x2C2F90

// An object's first word is the address of its table, whose entries are four bytes each: slot 41
// is read at table + 164. The object must not be 0.
uint32_t SmallVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

uint32_t CallSlot0(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, SmallVirtual(object, slot), object);
}

// Slot 1 answers the address of the position. The vector is copied out, so a later guest call
// can't change a position already taken.
Vec3f PositionOf(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(CallSlot0(c, object, kSmallPositionSlot));
}

// Start and stop share this test and each evaluates it afresh; nothing records that an envelope
// was started. Only bit 0 of the flags counts, so flags of 2 fail.
bool EnvelopeApplies(uint32_t self) {
  const int32_t player = Hero(self).player;
  return SmallSessionPlayerCount.Get() == 1 && !IsPlayerSlotAiDriven(player) && (Hero(self).heroFlags & 1) != 0 &&
         PlayerSlotOf(player).heroIndex != kHeroWithoutEnvelope;
}

}  // namespace

// Sets the class table and the handle only. The owner word at +4 is left for the binding through
// slot 3. The address comes back as the result, as callers of a constructor expect.
uint32_t HeroStateWithHandle::Construct(X86Context& c, uint32_t self) {
  memory::Store32(self, kHeroStateWithHandleVtable);
  math::kObjectHandleInit(c, self + kStateHandle);
  return self;
}
GUEST_ROUTINE(kHeroStateWithHandleAt, HeroStateWithHandle::Construct, guest::Thiscall);

// The component's own slot 22 supplies the value that its slot 33 is then given, so the order of
// those two calls matters.
void HeroCharacter::ResetDamageState(X86Context& c, uint32_t self) {
  memory::Store16(self + kDamageWordA, 0);
  memory::Store16(self + kDamageWordB, 0);
  const uint32_t list = CallSlot0(c, self, kSmallComponentListSlot);
  const uint32_t param = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, SmallVirtual(list, kSmallFindComponentSlot), list, kParamComponentType);
  // A hero without this component skips just the rewind; the player slot below is cleared either
  // way.
  if (param != 0) {
    const uint32_t value = CallSlot0(c, param, kParamValueSlot);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, SmallVirtual(param, kParamRewindSlot), param, value);
  }
  PlayerSlot& slot = PlayerSlotOf(Hero(self).player);
  slot.cleared4C = 0.0f;
  slot.lastLoss = 0.0f;
}
GUEST_ROUTINE(kResetDamageStateAt, HeroCharacter::ResetDamageState, guest::Thiscall);

// Answers 0 for no target, 1 for the lift candidate and 2 for the grab candidate. Unless the
// hero's flag rules candidates out, both searches run before anything is compared.
int32_t HeroCharacter::PickNearerTarget(X86Context& c, uint32_t self) {
  if (Hero(self).noCandidates != 0) return 0;
  const uint32_t a = kLiftStateFindReachableCandidate(c, self + kLiftStateObject);
  const uint32_t b = kGrabStateFindReachableCandidate(c, self + kGrabStateObject);
  // With a single candidate no positions are read: it wins at any distance.
  if (a == 0) return b != 0 ? 2 : 0;
  if (b == 0) return 1;
  const Vec3f h = PositionOf(c, self);
  const Vec3f pa = PositionOf(c, a);
  const Vec3f pb = PositionOf(c, b);
  // Squared distance in x and y, height ignored; squares order the same way as distances, so no
  // root is needed. Each step is rounded by fpu::Round, so close cases are decided on the rounded
  // values. From (1, 1), a candidate at (4, 5) gives 9 + 16 = 25.
  auto distance2 = [&](const Vec3f& p) {
    const double dx = fpu::Round(c, double(p.x) - h.x);
    const double dy = fpu::Round(c, double(p.y) - h.y);
    return fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
  };
  return distance2(pa) <= distance2(pb) ? 1 : 2;
}
GUEST_ROUTINE(kPickNearerTargetAt, HeroCharacter::PickNearerTarget, guest::Thiscall);

void HeroCharacter::UpdateGroundHeight(X86Context& c, uint32_t self) {
  const uint32_t part = CallSlot0(c, self, kSmallRenderPartSlot);
  const double v = guest::CallAt<Thiscall, double(uint32_t)>(c, SmallVirtual(part, kRenderPartFloorSlot), part);
  const double minimum = memory::LoadF32(kMinimumFloor);
  // The "no floor" value is tested by itself, so the result doesn't depend on it lying below the
  // minimum. With a minimum of -50 and a margin of 0.25, a floor of 12 gives 12.25 and one of -60
  // gives -49.75.
  const double g = (v != double(kNoFloorHeight()) && v > minimum) ? v : minimum;
  Hero(self).groundHeight = float(fpu::Round(c, g + memory::LoadF32(kGroundMargin)));
}
GUEST_ROUTINE(kUpdateGroundHeightAt, HeroCharacter::UpdateGroundHeight, guest::Thiscall);

void HeroCharacter::StartViewEnvelope(X86Context& c, uint32_t self) {
  if (!EnvelopeApplies(self)) return;
  camera::kViewStateLockZoomPreset(c, memory::Load32(kSmallViewObjectWord));
}
GUEST_ROUTINE(kStartViewEnvelopeAt, HeroCharacter::StartViewEnvelope, guest::Thiscall);

void HeroCharacter::StopViewEnvelope(uint32_t self) {
  if (!EnvelopeApplies(self)) return;
  memory::Store8(memory::Load32(kSmallViewObjectWord) + kViewEnvelopeFlag, 0);
}
GUEST_ROUTINE(kStopViewEnvelopeAt, HeroCharacter::StopViewEnvelope, guest::Thiscall);

// The first rule that fits decides: the component's scaled radius, then the fixed reach of mode 4,
// then the bare reach for modes other than 1, and last the measured width of the carried object.
double HeroCharacter::GetReach(X86Context& c, uint32_t self) {
  if (PlayerSlotOf(Hero(self).player).heroIndex == kReachComponentHero) {
    const uint32_t list = CallSlot0(c, self, kSmallComponentListSlot);
    const uint32_t found = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
        c, SmallVirtual(list, kSmallFindComponentSlot), list, kReachComponentType);
    // When the component is found the carry mode is never looked at; when it is missing, this hero
    // falls through to the rules for the others.
    if (found != 0) {
      const double radius =
          guest::CallAt<Thiscall, double(uint32_t)>(c, SmallVirtual(self, kReachRadiusSlot), self);
      return fpu::Round(c, radius * kReachRadiusFactor());
    }
  }
  const int32_t mode = Hero(self).carryMode;
  if (mode == 4) return kReachShort();
  if (mode != 1) return kReachBare();

  // Carrying: the width of the carried object's model across the lift direction.
  const uint32_t holder = CallSlot0(c, self, kReachHolderSlot);
  // The holder gives a handle, which must be resolved to reach the object. Mode 1 relies on
  // something being held.
  const uint32_t carried = core::kObjectHandleGet(c, CallSlot0(c, holder, kReachHolderHandleSlot));
  const uint32_t model = CallSlot0(c, CallSlot0(c, carried, kSmallRenderPartSlot), kReachModelSlot);
  if (model == 0) return kReachNoModel();
  guest::StackFrame frame(c);
  const uint32_t bounds = frame.Alloc(24);  // minimum x, y, z, maximum x, y, z
  core::kComputeModelBounds(c, model, -1, -1, bounds, bounds + 4, bounds + 8, bounds + 12, bounds + 16, bounds + 20);
  // The bounds are signed, since a minimum may be negative: from -2 to 6 the width is 8.
  auto bound = [&](uint32_t k) { return int32_t(memory::Load32(bounds + 4 * k)); };
  const int32_t widthX = bound(3) - bound(0);
  const int32_t widthY = bound(4) - bound(1);
  const uint16_t heading =
      guest::CallAt<Thiscall, uint16_t(uint32_t)>(c, SmallVirtual(carried, kReachHeadingSlot), carried);
  const uint32_t turn = frame.Alloc(48);
  auto direction = frame.New<Vec3f>();
  math::kMatrix33SetIdentity(c, turn);
  // Undoes the heading and turns a quarter further, so the larger component below picks the width
  // across the lift direction instead of along it. The casts wrap the sum into the signed 16-bit
  // range: 0x1000 gives -0x5000, while 0x8000 gives -0xC000, which wraps to 0x4000.
  math::kRotateAboutAxis(c, turn, kReachTurnAxis, int32_t(int16_t(uint16_t(-int32_t(heading) - kReachQuarterTurn))));
  math::kTransformVector(c, direction.address, turn, self + kReachLiftDirection);
  // Equal components take the x width.
  const float width = float(std::fabs(direction->x) < std::fabs(direction->y) ? widthY : widthX);
  // The short reach is also the lower limit: a width of 8 against a limit of 10 answers 10.
  return width < kReachShort() ? double(kReachShort()) : double(width);
}
GUEST_ROUTINE(kGetReachAt, HeroCharacter::GetReach, guest::Thiscall);

}  // namespace hero
