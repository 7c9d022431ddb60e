/*
 * Builds the pair of masks that describes which objects may be picked, then searches a box around
 * an object for the best candidate those masks let through. The exclusion mask works inside the
 * box query through a global, while the required bits, the takeable test, the distance and the
 * view angle are checked here per candidate. IsTakeableBy serves both as a guest entry of its own
 * and as the filter behind kTargetTakeable.
 */
#include "title/world/target_search.h"

#include <cstdlib>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/core/object_queries.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using math::Vec3f;

constexpr Entry<0x22BFB, Cdecl, bool(uint32_t handle, uint32_t object)> kSearchHandleDiffers;

constexpr uint32_t kTakeTable = 0x1BD304;
constexpr uint32_t kTakeColumn = 0x1C1B5C;
constexpr int32_t kSearchCandidates = 192;

// The side exclusions a relation adds for an object of side `s` (relations 1 to 4).
uint32_t SideExclusions(uint32_t s, uint8_t relation) {
  if (relation == 0 || relation > 4) return 0;
  // Sides 2 and 4 have tables because the general formulas give other values: side 4 with relation
  // 1 yields 14 here, where s | 6 would be 6.
  if (s == 2) {
    static constexpr uint32_t kSideTwo[4] = {2, 28, 0, 28};
    return kSideTwo[relation - 1];
  }
  if (s == 4) {
    static constexpr uint32_t kSideFour[4] = {14, 22, 26, 28};
    return kSideFour[relation - 1];
  }
  switch (relation) {
    case 1: return s | 6;
    // Flips the four side bits, which excludes the sides other than its own: 8 ^ 0x1E = 0x16.
    case 2: return s ^ 0x1E;
    case 3: return 26;
    default: return 28;
  }
}

}  // namespace

void BuildTargetMasks(X86Context& c, uint32_t object, uint8_t relation, uint8_t flags, uint32_t required,
                      uint32_t excluded) {
  memory::Store32(required, 0);
  memory::Store32(required + 4, 0);
  memory::Store32(excluded, relation ? 0x40800200u : 0x40000000u);
  memory::Store32(excluded + 4, relation ? 0x20u : 0u);
  // Keeps bits 1 to 4 of the high state word, so 0x108 counts as side 8.
  const uint32_t side = uint32_t(core::kGetStateMask(c, object) >> 32) & 0x1E;
  // The sum acts as an OR, since exclusions stay within 0x1E and the base is 0x20 or 0. Side 8
  // with relation 2 gives 0x20 + 0x16 = 0x36.
  memory::Store32(excluded + 4, memory::Load32(excluded + 4) + SideExclusions(side, relation));
  if (flags & kTargetTakeable) memory::Store32(required, memory::Load32(required) | 0x80000000u);
}
GUEST_ROUTINE(0xCDBDC, BuildTargetMasks, Cdecl);

uint32_t FindNearestObjectInView(X86Context& c, uint32_t object, uint8_t flags, uint32_t requiredLow,
                                 uint32_t requiredHigh, uint32_t excludedLow, uint32_t excludedHigh) {
  const uint32_t params = WorldMember(c, WorldMember(c, object, kSlotMemberE), 12);
  const float range = float(WorldSlot<double(uint32_t)>(c, params, 5));
  const Vec3f p = WorldPosition(c, object);
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kSearchCandidates);
  auto lo = [&](float v) { return float(fpu::Round(c, double(v) - range)); };
  auto hi = [&](float v) { return float(fpu::Round(c, double(v) + range)); };
  // The query takes its exclusions from this global, so the previous value must be put back before
  // anything else queries.
  const uint64_t saved = memory::Load64(core::kQueryExcludeMask);
  memory::Store32(core::kQueryExcludeMask, excludedLow);
  memory::Store32(core::kQueryExcludeMask + 4, excludedHigh);
  core::kQueryObjectsInBox(c, lo(p.x), lo(p.y), lo(p.z), hi(p.x), hi(p.y), hi(p.z), list, kSearchCandidates);
  memory::Store64(core::kQueryExcludeMask, saved);

  const uint64_t required = (uint64_t(requiredHigh) << 32) | requiredLow;
  double best = fpu::Round(c, double(range) * range);
  uint32_t result = 0;
  for (int32_t i = 0; i < kSearchCandidates; ++i) {
    const uint32_t o = memory::Load32(list + 4 * uint32_t(i));
    // A zero entry ends the list; a full list ends at the capacity.
    if (o == 0) break;
    if (o == object) continue;
    if ((core::kGetStateMask(c, o) & required) != required) continue;
    if ((flags & kTargetTakeable) && !IsTakeableBy(c, o, object)) continue;
    const Vec3f q = WorldPosition(c, o);
    const Vec3f from = WorldPosition(c, object);
    const double dx = fpu::Round(c, double(q.x) - from.x), dy = fpu::Round(c, double(q.y) - from.y);
    const double r = WorldSlot<double(uint32_t)>(c, o, kSlotRadius);
    // Squared horizontal distance less the squared radius, not the squared gap: 10 away with
    // radius 1 gives 99. Height is limited by the box alone.
    const double d =
        fpu::Round(c, fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)) - fpu::Round(c, r * r));
    // Equal distances pass, so the later of two equal candidates wins.
    if (d > best) continue;
    const double nearRange = WorldSlot<double(uint32_t)>(c, params, 3);
    if (d > fpu::Round(c, nearRange * nearRange)) {
      const int32_t angle = int32_t(math::kAtan2Angle16(c, float(dy), float(dx)));
      const int32_t heading = WorldSlot<uint16_t(uint32_t)>(c, object, kSlotHeading);
      // Narrowing to 16 bits wraps the difference: angle 0 against heading 0xE000 gives 0x2000,
      // not 0xE000.
      const int32_t off = std::abs(int32_t(int16_t(uint32_t(angle) - uint32_t(heading))));
      if (off > int32_t(WorldSlot<uint16_t(uint32_t)>(c, params, 7))) continue;
    }
    best = d;
    result = o;
  }
  return result;
}
GUEST_ROUTINE(0xD0282, FindNearestObjectInView, Cdecl);

bool IsTakeableBy(X86Context& c, uint32_t candidate, uint32_t holder) {
  if ((core::kGetStateMask(c, candidate) & 0x80000000u) == 0) return false;
  const uint32_t attachment = WorldMember(c, candidate, kSlotAttachment);
  if ((WorldSlot<uint8_t(uint32_t)>(c, attachment, kAttachmentFlags) & 4) == 0) return false;
  const uint32_t handle = WorldMember(c, attachment, kAttachmentParentHandle);
  // With a parent set, only that same holder may take it, and holder 0 is refused; without one the
  // holder does not matter.
  if (kSearchHandleDiffers(c, handle, 0)) {
    if (holder == 0) return false;
    if (kSearchHandleDiffers(c, handle, holder)) return false;
  }
  const uint32_t name = memory::Ref<core::GameObject>(candidate).name;
  // No row in the table means takeable; with a row, any nonzero cell refuses.
  if (!WorldHasRow(c, kTakeTable, name)) return true;
  return mainloop::kTextDatabaseGetIntByKeys(c, kTakeTable, name, kTakeColumn) == 0;
}
GUEST_ROUTINE(0xCF3A5, IsTakeableBy, Cdecl);

}  // namespace world
