// The computer partner's perception record, rebuilt every update: where the hero and its
// leader stand and how far apart, how far the follow point is, and the objects in front of
// the hero sorted into the first hostile candidate and further ones, an object it can lift
// or grab, the first threat and everything else. Objects are held through handles and link
// lists, so one destroyed in between drops out by itself.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/hero/hero_ai_controller.h"
#include "title/hero/hero_character.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kAiBlackboardResetAt = 0x90565;

// Laid over guest memory, so the offsets are fixed. The two lists and five handles sit side by
// side from +36 to +60, which lets the code below walk them in steps of four.
struct AiBlackboard {
  Vec3f hero;                // +0
  Vec3f leader;              // +12
  Vec3f toLeader;            // +24
  uint32_t others;           // +36, list
  uint32_t hostiles;         // +40, list
  uint32_t firstHostile;     // +44, handle
  uint32_t liftable;         // +48, handle
  uint32_t heroTarget;       // +52, handle
  uint32_t leaderTarget;     // +56, handle
  uint32_t firstThreat;      // +60, handle
  float leaderDistance;      // +64
  float liftableDistance;    // +68
  float hostileDistance;     // +72
  float leaderGap;           // +76
  float followDistance;      // +80
  int32_t otherCount;        // +84
  // Leaves out firstHostile: three accepted hostiles give one handle and a count of 2. The
  // threatCount, by contrast, includes firstThreat, so three threats give 3.
  int32_t hostileCount;      // +88
  int32_t threatCount;       // +92
  uint32_t sectionKey[2];    // +96
  uint32_t liftClassKey[2];  // +104
  uint32_t liftableKey[2];   // +112
  uint32_t grabbableKey[2];  // +120
};
static_assert(sizeof(AiBlackboard) == 128 && offsetof(AiBlackboard, firstThreat) == 60 &&
              offsetof(AiBlackboard, followDistance) == 80 && offsetof(AiBlackboard, sectionKey) == 96);

// In the order of the key fields from +96 on: section, lift class, liftable, grabbable. Reordering
// them would make the lookups ask for the wrong column.
constexpr uint32_t kBoardKeys[4] = {0x1B4CC8, 0x1BD2C4, 0x1BD2CC, 0x1BD34C};
constexpr guest::ImageConstant<float, 0x1B47FC> kBoardFar;
constexpr guest::ImageConstant<float, 0x1B4A94> kBoardSweepLength;
constexpr uint32_t kBoardExcludeLow = 0x800100, kBoardExcludeHigh = 0xAC;
constexpr uint32_t kBoardPositionSlot = 1, kBoardHeadingSlot = 3, kBoardAttachmentSlot = 37;
constexpr uint32_t kAttachmentFlagsSlot = 2, kAttachmentBusySlot = 9;
constexpr uint32_t kBoardTargetList = 432;
constexpr uint32_t kBoardReferrers = 32;
constexpr uint32_t kBoardName = 44;
constexpr uint32_t kBoardLiftClass = 1136;
constexpr uint32_t kBoardIntSlot = 6;
// These bits belong to the low half of the 64-bit state mask; kHostileHighBit belongs to the high
// half, where 0x10 is bit 36 of the whole.
constexpr uint32_t kThreatBit = 0x200, kOwnedBit = 0x40000000, kLiftableBit = 0x80000000;
constexpr uint32_t kHostileHighBit = 0x10;

AiBlackboard& Board(uint32_t self) { return memory::Ref<AiBlackboard>(self); }
// Copies the vector out of guest memory at once, so the result does not depend on what later calls
// do to the object.
Vec3f BoardPosition(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(guest::CallAt<Thiscall, uint32_t(uint32_t)>(
      c, core::VirtualSlot(object, kBoardPositionSlot), object));
}
// The difference is put in guest memory because the length routine takes a guest address.
float DistanceTo(X86Context& c, const Vec3f& from, const Vec3f& to) {
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  memory::Ref<Vec3f>(v) = Vec3f{float(fpu::Round(c, double(to.x) - from.x)), float(fpu::Round(c, double(to.y) - from.y)),
                                float(fpu::Round(c, double(to.z) - from.z))};
  return float(core::kVec3fLength(c, v));
}
// Loads v whether or not the entry was found, so v has a meaning just when the result is true.
bool AskBoardInt(X86Context& c, uint32_t self, uint32_t column, uint32_t name, int32_t& v) {
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(4);
  const uint32_t db = core::kTextDatabaseInstance(c);
  const uint8_t found = guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, core::VirtualSlot(db, kBoardIntSlot), db, self + offsetof(AiBlackboard, sectionKey), name, column, out);
  v = int32_t(memory::Load32(out));
  return found != 0;
}

// Whether the hero can lift or grab t, by its definition's entries and its attachment part.
bool CanLiftOrGrab(X86Context& c, uint32_t self, uint32_t hero, uint32_t t, uint64_t mask) {
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(8);
  script::kKeyedLookupSingletonLookup(c, name, memory::Load32(t + kBoardName));
  const int32_t heroClass = memory::Load8(hero + kBoardLiftClass);
  int32_t v = 0;
  // A liftable entry settles the matter: if it exists with a value other than 1, the object is
  // refused without looking at the grabbable entry.
  if (AskBoardInt(c, self, self + offsetof(AiBlackboard, liftableKey), name, v)) {
    if (v != 1) return false;
    if (!AskBoardInt(c, self, self + offsetof(AiBlackboard, liftClassKey), name, v)) return false;
    // The hero's class must reach the entry's: class 2 against 3 is refused, 3 against 3 passes.
    // Lifting also needs kLiftableBit, which the grab branch does not ask for.
    if (!(heroClass >= v) || (uint32_t(mask) & kLiftableBit) == 0) return false;
  } else {
    if (!AskBoardInt(c, self, self + offsetof(AiBlackboard, grabbableKey), name, v) || v != 1) return false;
    if (!AskBoardInt(c, self, self + offsetof(AiBlackboard, liftClassKey), name, v) || !(heroClass >= v)) return false;
  }
  const uint32_t part = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(t, kBoardAttachmentSlot), t);
  if ((guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(part, kAttachmentFlagsSlot), part) & 1) == 0) {
    return false;
  }
  // The busy test answers a byte.
  return guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, core::VirtualSlot(part, kAttachmentBusySlot), part) == 0;
}

// Answers the value at the head of the object's target list, or 0 when the list is empty.
uint32_t FirstTargetOf(uint32_t object) {
  const uint32_t node = memory::Load32(object + kBoardTargetList);
  return node != 0 ? memory::Ref<core::LinkNode>(node).value : 0;
}

}  // namespace

uint32_t AiBlackboardConstruct(X86Context& c, uint32_t self) {
  // Eleven words cover the three vectors and both list heads, up to +43. Distances and counts are
  // not set here, so they hold nothing useful until a reset or an update.
  for (uint32_t k = 0; k < 11; ++k) memory::Store32(self + 4 * k, 0);
  for (uint32_t h = 44; h <= 60; h += 4) math::kObjectHandleInit(c, self + h);
  for (uint32_t k = 0; k < 4; ++k) script::kKeyedLookupSingletonLookup(c, self + 96 + 8 * k, kBoardKeys[k]);
  return self;
}
GUEST_ROUTINE(kAiBlackboardConstructAt, AiBlackboardConstruct, guest::Thiscall);

void AiBlackboardDestruct(X86Context& c, uint32_t self) {
  // Handles and list heads are released by the same call, from +60 down to +36, the reverse of
  // their layout.
  for (uint32_t h = 60; h >= 36; h -= 4) math::kReleaseLinks(c, self + h);
}
GUEST_ROUTINE(kAiBlackboardDestructAt, AiBlackboardDestruct, guest::Thiscall);

void AiBlackboardReset(X86Context& c, uint32_t self) {
  AiBlackboard& b = Board(self);
  // A distance still at kBoardFar after an update means that no such object was found. The
  // followDistance is not reset here; the update overwrites it.
  b.leaderDistance = b.liftableDistance = b.hostileDistance = b.leaderGap = kBoardFar();
  b.otherCount = b.hostileCount = b.threatCount = 0;
  for (uint32_t h = 44; h <= 60; h += 4) math::kObjectHandleSet(c, self + h, 0);
  math::kReleaseLinks(c, self + offsetof(AiBlackboard, others));
  math::kReleaseLinks(c, self + offsetof(AiBlackboard, hostiles));
}
GUEST_ROUTINE(kAiBlackboardResetAt, AiBlackboardReset, guest::Thiscall);

void AiBlackboardUpdate(X86Context& c, uint32_t self, uint32_t hero, uint32_t leader, Vec3f follow) {
  // Must come first: the tests for an empty firstHostile, liftable and firstThreat below depend on
  // handles cleared from the previous update.
  AiBlackboardReset(c, self);
  AiBlackboard& b = Board(self);
  b.hero = BoardPosition(c, hero);
  b.leader = BoardPosition(c, leader);
  b.toLeader = Vec3f{float(fpu::Round(c, double(b.leader.x) - b.hero.x)),
                     float(fpu::Round(c, double(b.leader.y) - b.hero.y)),
                     float(fpu::Round(c, double(b.leader.z) - b.hero.z))};
  b.leaderDistance = float(core::kVec3fLength(c, self + offsetof(AiBlackboard, toLeader)));
  b.leaderGap = float(core::kObjectGapDistance(c, hero, leader));
  guest::StackFrame frame(c);
  const uint32_t toFollow = frame.Alloc(12);
  memory::Ref<Vec3f>(toFollow) = Vec3f{float(fpu::Round(c, double(follow.x) - b.hero.x)),
                                       float(fpu::Round(c, double(follow.y) - b.hero.y)),
                                       float(fpu::Round(c, double(follow.z) - b.hero.z))};
  b.followDistance = float(mainloop::kVec2fNorm(c, toFollow));

  const uint32_t mask = frame.Alloc(8), found = frame.Alloc(4), held = frame.Alloc(4);
  memory::Store32(mask, kBoardExcludeLow);
  memory::Store32(mask + 4, kBoardExcludeHigh);
  // The exclusion mask applies to the ray cast alone, so the pop has to follow on the same path;
  // an early return between them would leave it pushed.
  core::kPushQueryExcludeMask(c, mask);
  // Just the low 16 bits of the answer are the heading, taken as signed: 0xC000 becomes -16384.
  const int32_t heading = int32_t(int16_t(guest::CallAt<Thiscall, uint32_t(uint32_t)>(
      c, core::VirtualSlot(hero, kBoardHeadingSlot), hero)));
  world::kCastRayAtObjectsDefault(c, b.hero.x, b.hero.y, b.hero.z, heading, kBoardSweepLength(), kBoardFar(), 0, 0, found, 0, 0.0f, 1);
  core::kPopQueryExcludeMask(c);

  // Set before the loop, which compares each found object with heroTarget.
  if (const uint32_t t = FirstTargetOf(hero); t != 0) math::kObjectHandleSet(c, self + offsetof(AiBlackboard, heroTarget), t);
  if (const uint32_t t = FirstTargetOf(leader); t != 0) {
    math::kObjectHandleSet(c, self + offsetof(AiBlackboard, leaderTarget), t);
  }
  for (uint32_t node = memory::Load32(found); node != 0; node = memory::Ref<core::LinkNode>(node).next.address) {
    const uint32_t t = memory::Ref<core::LinkNode>(node).value;
    // Keeps a handle on the object while it is being sorted; it is released at the end of each
    // pass so the same slot can be reused.
    math::kInitFrom(c, held, t);
    const uint64_t m = core::kGetStateMask(c, t);
    const uint32_t low = uint32_t(m), high = uint32_t(m >> 32);
    const bool ownTarget = b.heroTarget != 0 && core::kObjectHandleGet(c, self + offsetof(AiBlackboard, heroTarget)) == t;
    if ((low & kThreatBit) != 0) {
      // An object with kThreatBit that lacks either of these bits is recorded nowhere; it does not
      // fall through to the others list.
      if ((low & kOwnedBit) != 0 && (high & kHostileHighBit) != 0) {
        ++b.threatCount;
        if (b.firstThreat == 0) math::kObjectHandleSet(c, self + offsetof(AiBlackboard, firstThreat), t);
      }
    } else if ((high & kHostileHighBit) != 0 && !ownTarget) {
      // A hostile with kOwnedBit set is left out altogether. The hero's own target skips this
      // branch and goes on to the lift test.
      if ((low & kOwnedBit) == 0) {
        // First means first in the order of the found list; distances are not compared.
        if (b.firstHostile == 0) {
          math::kObjectHandleSet(c, self + offsetof(AiBlackboard, firstHostile), t);
          b.hostileDistance = DistanceTo(c, b.hero, BoardPosition(c, t));
        } else {
          core::kLinkPair(c, self + offsetof(AiBlackboard, hostiles), t + kBoardReferrers, t);
          ++b.hostileCount;
        }
      }
    } else if (b.liftable == 0 && CanLiftOrGrab(c, self, hero, t, m)) {
      // Once this is set, the lift test is skipped for the remaining objects, and further liftable
      // ones land in others.
      math::kObjectHandleSet(c, self + offsetof(AiBlackboard, liftable), t);
      b.liftableDistance = DistanceTo(c, b.hero, BoardPosition(c, t));
    } else {
      core::kLinkPair(c, self + offsetof(AiBlackboard, others), t + kBoardReferrers, t);
      ++b.otherCount;
    }
    math::kReleaseLinks(c, held);
  }
  math::kReleaseLinks(c, found);
}
GUEST_ROUTINE(kAiBlackboardUpdateAt, AiBlackboardUpdate, guest::Thiscall);

}  // namespace hero
