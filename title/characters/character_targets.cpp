// The target a character's AI tracks, distances and facing angles, turning, and the choice
// of which player's hero a character targets.

#include <cstdlib>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace characters {
namespace {

using guest::Cdecl;

// Scales the size of a 16-bit angle difference to the unit that FacingAngleToPoint returns.
constexpr guest::ImageConstant<float, 0x1BD134> kTargetsAngleUnits;
constexpr guest::ImageConstant<float, 0x1B4A24> kTargetsTurnRate;
constexpr guest::ImageConstant<float, 0x1B47FC> kTargetsNoLimit;
// Stands in for the distance to a player slot without a hero, so the comparisons between the two
// slots still have a number to work with.
constexpr guest::ImageConstant<float, 0x1B7B58> kTargetsNoHeroDistance;
constexpr guest::ImageConstant<float, 0x1B80A4> kTargetsEngageGoalA;

// Order codes of the target record, and the target channel's flags words.
constexpr uint32_t kTargetsOrderPlayer = 1;
// Written only by TargetsEngage when the player argument is 2, the case that follows a goal and no
// hero.
constexpr uint32_t kTargetsOrderNoPlayer = 33;
constexpr uint32_t kTargetsFlagsPlayer = 0x14;
constexpr uint32_t kTargetsFlagsCleared = 0x11;

// Target record slots.
constexpr uint32_t kRecordSetTarget = 4;
// These numbers index the table of whichever object is called, so they mean something only
// together with that object: 7 is the point on a target record but the flags setter on a channel.
constexpr uint32_t kRecordHandle = 5;
constexpr uint32_t kRecordPoint = 7;
constexpr uint32_t kRecordOrder = 12;
constexpr uint32_t kRecordValue14 = 14;
constexpr uint32_t kRecordValue16 = 16;
constexpr uint32_t kChannelSetFlags = 7;
constexpr uint32_t kGoalSetValueA = 8;
constexpr uint32_t kGoalSetPoint = 10;

// Takes two virtual calls: the character's parts accessor first, then the given slot of the parts
// it answers.
uint32_t TargetsChannel(X86Context& c, uint32_t character, uint32_t slot) {
  return CharMember(c, CharMember(c, character, kCharSlotParts), slot);
}
// The target record, looked up afresh at each use.
uint32_t TargetsRecord(X86Context& c, uint32_t character) {
  return CharMember(c, TargetsChannel(c, character, kPartsTarget), kChannelRecord);
}
uint32_t TargetsHandle(X86Context& c, uint32_t character) {
  return CharMember(c, TargetsRecord(c, character), kRecordHandle);
}
// The record is looked up here for each write, so a caller that sets three values walks from
// character to parts to channel to record three times and never holds a stale record address.
void TargetsRecordCall(X86Context& c, uint32_t character, uint32_t slot, uint32_t value) {
  const uint32_t r = TargetsRecord(c, character);
  CharSlot<void(uint32_t, uint32_t)>(c, r, slot, value);
}
void TargetsSetFlags(X86Context& c, uint32_t character, uint32_t flags) {
  const uint32_t channel = TargetsChannel(c, character, kPartsTarget);
  CharSlot<void(uint32_t, uint32_t)>(c, channel, kChannelSetFlags, flags);
}
uint32_t TargetsPosition(X86Context& c, uint32_t object) { return CharMember(c, object, kCharSlotPosition); }
// The state mask is 64 bits wide and the out flag is tested in its low half;
// CharacterTargetHasState8 tests the high half.
bool TargetsIsOut(X86Context& c, uint32_t object) {
  return (uint32_t(core::kGetStateMask(c, object)) & kStateOut) != 0;
}
// The direction to a point as an angle.
int32_t TargetsAngleTo(X86Context& c, uint32_t object, uint32_t point) {
  const math::Vec3f& p = memory::Ref<math::Vec3f>(point);
  // Only x and y count, so a height difference does not affect the angle. The difference is taken
  // in double, rounded, then narrowed to float, and the position accessor runs once for each axis.
  const float dx = float(fpu::Round(double(p.x) - memory::Ref<math::Vec3f>(TargetsPosition(c, object)).x));
  const float dy = float(fpu::Round(double(p.y) - memory::Ref<math::Vec3f>(TargetsPosition(c, object)).y));
  return kCharAtan2Angle16(c, dy, dx);
}
// An empty slot is answered before any position is asked for, so the accessor is not called on a
// null hero.
double TargetsHeroDistance(X86Context& c, uint32_t object, uint32_t i) {
  const uint32_t hero = PlayerHero(i);
  if (hero == 0) return kTargetsNoHeroDistance();
  const uint32_t own = TargetsPosition(c, object);
  return core::kDistance2D(c, own, TargetsPosition(c, hero));
}
// Shared by the engage routines. Player 0 or 1 sets the handle to that hero, 3 picks the nearer
// one, and other values leave the handle as it was. The flags are written last, after the record
// and the handle.
void TargetsEngage(X86Context& c, uint32_t character, int32_t p, uint32_t k, uint32_t flags) {
  uint32_t order = kTargetsOrderNoPlayer;
  if (p != 2) {
    order = kTargetsOrderPlayer;
    const uint32_t goal = TargetsChannel(c, character, kPartsGoal);
    CharSlot<void(uint32_t, float)>(c, goal, kGoalSetValueA, kTargetsEngageGoalA());
  }
  TargetsRecordCall(c, character, kRecordOrder, order);
  TargetsRecordCall(c, character, kRecordValue14, 2);
  TargetsRecordCall(c, character, kRecordValue16, k);
  // The unsigned comparison also rejects negative numbers: -1 becomes 4294967295 and does not
  // reach PlayerHero.
  if (uint32_t(p) < 2) {
    math::kObjectHandleSet(c, TargetsHandle(c, character), PlayerHero(uint32_t(p)));
  } else if (p == 3) {
    CharacterPickNearestPlayer(c, character);
  }
  TargetsSetFlags(c, character, flags);
}
// Targets the first candidate that exists, is not out and passes `allowed`, else the second.
template <class Allowed>
void TargetsPickOf(X86Context& c, uint32_t character, uint32_t first, uint32_t second, Allowed allowed) {
  const uint32_t heroes[2] = {first, second};
  for (const uint32_t i : heroes) {
    const uint32_t hero = PlayerHero(i);
    // The null test must come first because the out test calls into the hero. If neither candidate
    // passes, the handle is not written and the earlier target stays.
    if (hero != 0 && !TargetsIsOut(c, hero) && allowed(i)) {
      math::kObjectHandleSet(c, TargetsHandle(c, character), hero);
      return;
    }
  }
}

}  // namespace

uint32_t CharacterGetTarget(X86Context& c, uint32_t character) {
  return core::kObjectHandleGet(c, TargetsHandle(c, character));
}
GUEST_ROUTINE(0x10E9EC, CharacterGetTarget, guest::Cdecl);

double CharacterDistanceToTarget(X86Context& c, uint32_t character) {
  // The point is copied into the guest stack frame because the distance routine takes guest
  // addresses. The copy is made before the character's position is asked for.
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  *point = memory::Ref<math::Vec3f>(CharMember(c, TargetsRecord(c, character), kRecordPoint));
  return core::kDistance2D(c, TargetsPosition(c, character), point.address);
}
GUEST_ROUTINE(0x10E91B, CharacterDistanceToTarget, guest::Cdecl);

int32_t FacingAngleToPoint(X86Context& c, uint32_t object, uint32_t point) {
  const int32_t a = TargetsAngleTo(c, object, point);
  const uint16_t heading = CharSlot<uint16_t(uint32_t)>(c, object, kCharSlotHeading);
  // Cutting the difference to 16 bits takes the short way round the circle. With an angle of
  // 0x1000 and a heading of 0xF000 the result is 0x2000, or 8192, and not -57344.
  const int32_t d = int16_t(uint16_t(uint32_t(a) - heading));
  // The sign is dropped, so a point to the left and one equally far to the right give the same
  // answer. The absolute value is taken in 32 bits, so -32768 does not overflow.
  return fpu::Truncate(fpu::Round(double(std::abs(d)) * kTargetsAngleUnits()));
}
GUEST_ROUTINE(0x10E966, FacingAngleToPoint, guest::Cdecl);

int32_t CharacterFacingAngleToTarget(X86Context& c, uint32_t character) {
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  *point = memory::Ref<math::Vec3f>(CharMember(c, TargetsRecord(c, character), kRecordPoint));
  return FacingAngleToPoint(c, character, point.address);
}
GUEST_ROUTINE(0x10F10B, CharacterFacingAngleToTarget, guest::Cdecl);

void CharacterTurnTowardsPoint(X86Context& c, uint32_t object, uint32_t point) {
  const int32_t a = TargetsAngleTo(c, object, point);
  const uint16_t heading = CharSlot<uint16_t(uint32_t)>(c, object, kCharSlotHeading);
  // The wanted angle is not stored directly: the helper gets the current heading, the turn rate
  // and the same constant for both limits, and its answer goes through the heading setter of the
  // object's own class.
  const int32_t h = math::kTurnTowardsAngle16(c, heading, a, kTargetsTurnRate(), kTargetsNoLimit(), kTargetsNoLimit());
  CharSlot<void(uint32_t, int32_t)>(c, object, kCharSlotSetHeading, h);
}
GUEST_ROUTINE(0x10EBE9, CharacterTurnTowardsPoint, guest::Cdecl);

void CharacterTurnTowardsTarget(X86Context& c, uint32_t character) {
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  // The point comes from the record of the facing channel, while CharacterFacingAngleToTarget
  // reads the target channel. Setting a target through the target record does not by itself show
  // that this point has changed.
  const uint32_t record = CharMember(c, TargetsChannel(c, character, kPartsFacing), kChannelRecord);
  *point = memory::Ref<math::Vec3f>(CharMember(c, record, kRecordPoint));
  CharacterTurnTowardsPoint(c, character, point.address);
}
GUEST_ROUTINE(0x10EC93, CharacterTurnTowardsTarget, guest::Cdecl);

bool IsPlayerIndex(int32_t p) { return uint32_t(p) < 2; }
GUEST_ROUTINE(0x10EBAF, IsPlayerIndex, guest::Cdecl);

// An index other than 0 or 1, negative ones included, asks for the smaller of the two distances.
// If both slots are empty, the answer is the no-hero constant.
double DistanceToPlayerHero(X86Context& c, uint32_t object, int32_t p) {
  if (uint32_t(p) < 2) return TargetsHeroDistance(c, object, uint32_t(p));
  const double d0 = TargetsHeroDistance(c, object, 0);
  const double d1 = TargetsHeroDistance(c, object, 1);
  return d0 < d1 ? d0 : d1;
}
GUEST_ROUTINE(0x10F035, DistanceToPlayerHero, guest::Cdecl);

int32_t FacingAngleToPlayerHero(X86Context& c, uint32_t object, int32_t p) {
  uint32_t hero = 0;
  if (uint32_t(p) < 2) {
    hero = PlayerHero(uint32_t(p));
  } else {
    const uint32_t h0 = PlayerHero(0), h1 = PlayerHero(1);
    // Distances are compared only when both heroes exist; a lone hero is taken however far away it
    // is. Equal distances choose hero 1, because the comparison is strict.
    if (h0 != 0 && h1 != 0) {
      const uint32_t own = TargetsPosition(c, object);
      const double d0 = core::kDistance2D(c, own, TargetsPosition(c, h0));
      const uint32_t own1 = TargetsPosition(c, object);
      const double d1 = core::kDistance2D(c, own1, TargetsPosition(c, h1));
      hero = d0 < d1 ? h0 : h1;
    } else {
      hero = h0 != 0 ? h0 : h1;
    }
  }
  // -1 tells the caller that there was no hero to face. The position lookup below needs a hero.
  if (hero == 0) return -1;
  return FacingAngleToPoint(c, object, TargetsPosition(c, hero));
}
GUEST_ROUTINE(0x10F14F, FacingAngleToPlayerHero, guest::Cdecl);

bool CharacterTargetHasState8(X86Context& c, uint32_t character) {
  // After the shift, 0x8 selects bit 35 of the full 64-bit mask, so narrowing the mask to 32 bits
  // first would lose it.
  return ((core::kGetStateMask(c, CharacterGetTarget(c, character)) >> 32) & 0x8) != 0;
}
GUEST_ROUTINE(0x10ECD7, CharacterTargetHasState8, guest::Cdecl);

bool CharacterTargetInStates3To5(X86Context& c, uint32_t character) {
  if (!CharacterTargetHasState8(c, character)) return false;
  // The target is resolved again here rather than kept from the check above. Both ends of the
  // range count, so states 3, 4 and 5 pass.
  const int32_t state = int32_t(memory::Load32(CharacterGetTarget(c, character) + kHeroStateOffset));
  return state >= 3 && state <= 5;
}
GUEST_ROUTINE(0x10EE78, CharacterTargetInStates3To5, guest::Cdecl);

void CharacterSetTargetObject(X86Context& c, uint32_t character, uint32_t object) {
  TargetsRecordCall(c, character, kRecordSetTarget, object);
}
GUEST_ROUTINE(0x10F00F, CharacterSetTargetObject, guest::Cdecl);

void CharacterClearTargetMode(X86Context& c, uint32_t character) { TargetsRecordCall(c, character, kRecordSetTarget, 0); }
GUEST_ROUTINE(0x10EFEB, CharacterClearTargetMode, guest::Cdecl);

void CharacterPickNearestPlayer(X86Context& c, uint32_t character) {
  const double d0 = DistanceToPlayerHero(c, character, 0);
  const double d1 = DistanceToPlayerHero(c, character, 1);
  const uint32_t h0 = PlayerHero(0), h1 = PlayerHero(1);
  // This first step matters when the nearer hero is out. With distances 9 and 5 and hero 1 out, it
  // sets hero 0, and both later tests then fail, so that choice stands. If both are out, hero 1 is
  // set and remains.
  if (h0 != 0 && TargetsIsOut(c, h0)) {
    math::kObjectHandleSet(c, TargetsHandle(c, character), h1);
  } else if (h1 != 0 && TargetsIsOut(c, h1)) {
    math::kObjectHandleSet(c, TargetsHandle(c, character), h0);
  }
  // A tie falls through to hero 1. With distances 5 and 9 and both heroes in play, hero 0 is set
  // and the return keeps the last line from replacing it.
  if (d1 > d0 && h0 != 0 && !TargetsIsOut(c, h0)) {
    math::kObjectHandleSet(c, TargetsHandle(c, character), h0);
    return;
  }
  if (h1 != 0 && !TargetsIsOut(c, h1)) math::kObjectHandleSet(c, TargetsHandle(c, character), h1);
}
GUEST_ROUTINE(0x10F6D6, CharacterPickNearestPlayer, guest::Cdecl);

void CharacterTargetRandomHero(X86Context& c, uint32_t character) {
  // The draw decides only which slot is tried first. The other one is the fallback, so a missing
  // or out hero does not waste the choice.
  const bool zeroFirst = kCharPercentChance(c, 50) != 0;
  TargetsPickOf(c, character, zeroFirst ? 0 : 1, zeroFirst ? 1 : 0, [](uint32_t) { return true; });
}
GUEST_ROUTINE(0x10EEA6, CharacterTargetRandomHero, guest::Cdecl);

void CharacterTargetRandomInactiveHero(X86Context& c, uint32_t character) {
  const bool zeroFirst = kCharPercentChance(c, 50) != 0;
  // The added condition accepts a hero only if kIsPlayerSlotAiDriven answers 0 for its slot. It is
  // asked last, after the hero is known to exist and not to be out.
  TargetsPickOf(c, character, zeroFirst ? 0 : 1, zeroFirst ? 1 : 0,
                [&c](uint32_t i) { return platform::kIsPlayerSlotAiDriven(c, int32_t(i)) == 0; });
}
GUEST_ROUTINE(0x10EF39, CharacterTargetRandomInactiveHero, guest::Cdecl);

// The three record values are written for any p. After that 0, 1 and 3 set a hero and the player
// flags, a negative p clears the target, and 2 or anything above 3 leaves both handle and flags
// alone.
void CharacterSetTargetPlayer(X86Context& c, uint32_t character, int32_t p) {
  TargetsRecordCall(c, character, kRecordOrder, kTargetsOrderPlayer);
  TargetsRecordCall(c, character, kRecordValue14, 2);
  TargetsRecordCall(c, character, kRecordValue16, 2);
  if (uint32_t(p) < 2) {
    math::kObjectHandleSet(c, TargetsHandle(c, character), PlayerHero(uint32_t(p)));
    TargetsSetFlags(c, character, kTargetsFlagsPlayer);
  } else if (p == 3) {
    CharacterPickNearestPlayer(c, character);
    TargetsSetFlags(c, character, kTargetsFlagsPlayer);
  } else if (p < 0) {
    CharacterClearTargetMode(c, character);
    TargetsSetFlags(c, character, kTargetsFlagsCleared);
  }
}
GUEST_ROUTINE(0x10F938, CharacterSetTargetPlayer, guest::Cdecl);

void CharacterEngagePlayer(X86Context& c, uint32_t character, int32_t p, uint32_t flag) {
  // Only the low byte of the flag counts: 0x100 gives 2 like zero does, while 0x101 gives 6.
  TargetsEngage(c, character, p, (flag & 0xFF) != 0 ? 6 : 2, 0x22);
}
GUEST_ROUTINE(0x10F7B8, CharacterEngagePlayer, guest::Cdecl);

// Differs from CharacterEngagePlayer only in the value passed for record slot 16, here 1, and in
// the flags word.
void CharacterEngagePlayerDirect(X86Context& c, uint32_t character, int32_t p) { TargetsEngage(c, character, p, 1, 0x24); }
GUEST_ROUTINE(0x10F882, CharacterEngagePlayerDirect, guest::Cdecl);

void CharacterGoToPoint(X86Context& c, uint32_t character, uint32_t point, float valueA) {
  const uint32_t goal = TargetsChannel(c, character, kPartsGoal);
  CharSlot<void(uint32_t, uint32_t)>(c, goal, kGoalSetPoint, point);
  const uint32_t goal2 = TargetsChannel(c, character, kPartsGoal);
  CharSlot<void(uint32_t, float)>(c, goal2, kGoalSetValueA, valueA);
  // Player 2 makes TargetsEngage skip its own write of goal value A, so the value set just above
  // survives. It also writes order 33, leaves the target handle alone and sets the channel flags
  // once the goal is complete.
  CharacterEngagePlayer(c, character, 2, 0);
}
GUEST_ROUTINE(0x10F9E5, CharacterGoToPoint, guest::Cdecl);

}  // namespace characters
