// The lift candidate: the first object the probe meets that is at the hero's height, liftable
// for this hero and free, and the spot against it where the hero must stand.

#include "title/hero/hero_lift_search.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_state_common.h"
#include "title/hero/player_slots.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x45381, Cdecl,
                int32_t(uint32_t k1a, uint32_t k1b, uint32_t k2a, uint32_t k2b, uint32_t k3a, uint32_t k3b)>
    kLiftGetIntByKeys;
constexpr Entry<0x39D1C, Cdecl, uint8_t(uint32_t segment, uint32_t rect, uint32_t t, uint32_t normal, uint32_t point)>
    kLiftContactSolve;

constexpr guest::ImageConstant<float, 0x1B83D4> kLiftRayLength;
constexpr guest::ImageConstant<float, 0x1B478C> kLiftRayWidth;
constexpr guest::ImageConstant<float, 0x1B4FEC> kLiftHeightReach;
constexpr guest::ImageConstant<float, 0x1B7F50> kLiftBoxRadius;
constexpr guest::ImageConstant<float, 0x1B7B10> kLiftContactSlack;
constexpr guest::ImageConstant<float, 0x1B4788> kLiftStandReach;
constexpr guest::ImageConstant<float, 0x1B4948> kLiftTrialScale;
constexpr guest::ImageConstant<float, 0x1B49E0> kLiftHeightSlack;

constexpr uint32_t kLiftKeyTable = 0x1B4CC8, kLiftKeyLiftable = 0x1BD2CC, kLiftKeyClass = 0x1BD2C4;
constexpr uint32_t kLiftPartnerSkips = 0x1BD2B4;
constexpr uint32_t kLiftDatabaseHasSlot = 15;
constexpr uint32_t kLiftFreeBit = 0x80000000;
constexpr uint32_t kLiftBoxBit = 0x2000;
constexpr uint32_t kLiftPhase = 16;
constexpr uint32_t kLiftRectPoint = 68;  // the point the rectangle record holds

uint32_t LiftSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(object, slot), object);
}
// The attachment part's busy test (slot 9) answers a byte: the rest of the result register is not
// its answer.
bool LiftPartBusy(X86Context& c, uint32_t part) {
  return guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, StateVirtual(part, 9), part) != 0;
}
double LiftFloatSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(object, slot), object);
}
Vec3f LiftPosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(LiftSlot(c, object, 1)); }

// Whether the text database has the entry (table key, object name, column key), and its number.
bool HasEntry(X86Context& c, uint32_t name, uint32_t column) {
  guest::StackFrame frame(c);
  const uint32_t r1 = frame.Alloc(8), r2 = frame.Alloc(8), r3 = frame.Alloc(8);
  script::kKeyedLookupSingletonLookup(c, r1, kLiftKeyTable);
  script::kKeyedLookupSingletonLookup(c, r2, name);
  script::kKeyedLookupSingletonLookup(c, r3, column);
  const uint32_t db = core::kTextDatabaseInstance(c);
  return guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
             c, StateVirtual(db, kLiftDatabaseHasSlot), db, r1, r2, r3) != 0;
}
int32_t EntryNumber(X86Context& c, uint32_t name, uint32_t column) {
  guest::StackFrame frame(c);
  const uint32_t r1 = frame.Alloc(8), r2 = frame.Alloc(8), r3 = frame.Alloc(8);
  script::kKeyedLookupSingletonLookup(c, r1, kLiftKeyTable);
  script::kKeyedLookupSingletonLookup(c, r2, name);
  script::kKeyedLookupSingletonLookup(c, r3, column);
  return kLiftGetIntByKeys(c, memory::Load32(r1), memory::Load32(r1 + 4), memory::Load32(r2), memory::Load32(r2 + 4),
                           memory::Load32(r3), memory::Load32(r3 + 4));
}

bool Accepts(X86Context& c, uint32_t hero, uint32_t x, bool partner) {
  const double reach = kLiftHeightReach();
  const double hz = LiftPosition(c, hero).z, xz = LiftPosition(c, x).z;
  if (!(fpu::Round(c, xz - reach) <= hz && hz <= fpu::Round(c, xz + reach))) return false;
  const uint32_t name = memory::Load32(x + 44);
  if (!HasEntry(c, name, kLiftKeyLiftable) || EntryNumber(c, name, kLiftKeyLiftable) != 1) return false;
  if (HasEntry(c, name, kLiftKeyClass) && EntryNumber(c, name, kLiftKeyClass) > int32_t(Hero(hero).liftClass)) {
    return false;
  }
  if ((uint32_t(core::kGetStateMask(c, x)) & kLiftFreeBit) == 0) return false;
  const uint32_t part = LiftSlot(c, x, 37);
  if ((LiftSlot(c, part, 2) & 1) == 0 || LiftPartBusy(c, part)) return false;
  const uint32_t holder = LiftSlot(c, x, 36);
  if (guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, StateVirtual(holder, 6), holder) != 0) return false;
  if (partner && crt::kStricmp(c, name, kLiftPartnerSkips) == 0) return false;
  return true;
}

// The spot against the object: a sphere's surface towards the origin, or a box's side.
bool Contact(X86Context& c, uint32_t x, const Vec3f& o, uint32_t contact, uint32_t normal) {
  const Vec3f p = LiftPosition(c, x);
  const double radius = LiftFloatSlot(c, x, 5);
  if ((uint32_t(core::kGetStateMask(c, x)) & kLiftBoxBit) != 0 && radius >= kLiftBoxRadius()) {
    guest::StackFrame frame(c);
    const uint32_t centre = frame.Alloc(8), rect = frame.Alloc(96), probe = frame.Alloc(16);
    const uint32_t t = frame.Alloc(4), n = frame.Alloc(8), point = frame.Alloc(8);
    memory::StoreF32(centre, p.x);
    memory::StoreF32(centre + 4, p.y);
    core::kOrientedRectConstruct(c, rect, centre, float(radius), x + 24, memory::Load16(x + 4));
    memory::StoreF32(probe, o.x);
    memory::StoreF32(probe + 4, o.y);
    memory::StoreF32(probe + 8, float(fpu::Round(c, double(p.x) - o.x)));
    memory::StoreF32(probe + 12, float(fpu::Round(c, double(p.y) - o.y)));
    if (kLiftContactSolve(c, probe, rect, t, n, point) == 0) return false;
    if (!(core::kDistance2D(c, point, rect + kLiftRectPoint) < kLiftContactSlack())) return false;
    memory::Ref<Vec3f>(contact) = {memory::LoadF32(point), memory::LoadF32(point + 4), p.z};
    memory::Ref<Vec3f>(normal) = {memory::LoadF32(n), memory::LoadF32(n + 4), 0.0f};
    math::kVec3Normalize(c, normal);
    return true;
  }
  memory::Ref<Vec3f>(normal) = {float(fpu::Round(c, double(o.x) - p.x)), float(fpu::Round(c, double(o.y) - p.y)),
                                float(fpu::Round(c, double(o.z) - p.z))};
  math::kVec3Normalize(c, normal);
  const Vec3f b = memory::Ref<Vec3f>(normal);
  memory::Ref<Vec3f>(contact) = {float(fpu::Round(c, p.x + fpu::Round(c, b.x * radius))),
                                 float(fpu::Round(c, p.y + fpu::Round(c, b.y * radius))),
                                 float(fpu::Round(c, p.z + fpu::Round(c, b.z * radius)))};
  return true;
}

}  // namespace

void LiftState::Enter(uint32_t self) { memory::Store8(self + kLiftPhase, 0); }
GUEST_ROUTINE(kLiftEnterAt, LiftState::Enter, guest::Thiscall);

bool LiftState::AllowsChangeTo(uint32_t, int32_t state) { return state != 2; }
GUEST_ROUTINE(kLiftAllowsAt, LiftState::AllowsChangeTo, guest::Thiscall);

uint8_t LiftableObject::IsReleaseReady(uint32_t self) {
  return memory::Load8(self + 227) != 0 && memory::Load8(self + 228) == 0 ? 1 : 0;
}
GUEST_ROUTINE(kLiftableReleaseReadyAt, LiftableObject::IsReleaseReady, guest::Thiscall);

uint32_t LiftState::FindLiftCandidate(X86Context& c, uint32_t self, float x, float y, float z, int32_t heading,
                                      uint32_t contact, uint32_t normal) {
  const uint32_t hero = StateOwner(self);
  const uint32_t holder = LiftSlot(c, hero, 36);
  if (guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, StateVirtual(holder, 6), holder) != 0 ||
      Hero(hero).hoverMode != 0) {
    return 0;
  }
  const bool partner = platform::kIsPlayerSlotAiDriven(c, Hero(hero).player);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(4);
  memory::Store32(mask, 0);
  memory::Store32(mask + 4, partner ? 4 : 0);
  memory::Store32(list, 0);
  core::kPushQueryExcludeMask(c, mask);
  world::kCastRayAtObjectsDefault(c, x, y, z, int32_t(int16_t(heading)), kLiftRayLength(), kLiftRayWidth(), 0, 0, list, 0, 0.0f, 1);
  core::kPopQueryExcludeMask(c);
  uint32_t found = 0;
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t object = memory::Load32(node + 12);
    if (object != 0 && Accepts(c, hero, object, partner)) {
      found = object;
      break;
    }
  }
  if (found != 0 && contact != 0 && normal != 0 && !Contact(c, found, {x, y, z}, contact, normal)) found = 0;
  math::kReleaseLinks(c, list);
  return found;
}
GUEST_ROUTINE(kLiftFindCandidateAt, LiftState::FindLiftCandidate, guest::Thiscall);

uint32_t LiftState::FindReachableCandidate(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  guest::StackFrame frame(c);
  const uint32_t a = frame.New<Vec3f>().address, b = frame.New<Vec3f>().address;
  const Vec3f at = LiftPosition(c, hero);
  const int32_t heading = int16_t(LiftSlot(c, hero, 3));
  const uint32_t x = FindLiftCandidate(c, self, at.x, at.y, at.z, heading, a, b);
  if (x == 0 || Hero(hero).noCandidates != 0) return 0;
  const double r = LiftFloatSlot(c, hero, 5);
  const Vec3f av = memory::Ref<Vec3f>(a), bv = memory::Ref<Vec3f>(b);
  const Vec3f spot = {float(fpu::Round(c, av.x + fpu::Round(c, bv.x * r))),
                      float(fpu::Round(c, av.y + fpu::Round(c, bv.y * r))), av.z};
  const Vec3f q = LiftPosition(c, hero);
  const uint32_t gap = frame.Alloc(12);
  memory::Ref<Vec3f>(gap) = {float(fpu::Round(c, double(spot.x) - q.x)), float(fpu::Round(c, double(spot.y) - q.y)),
                             0.0f};
  if (!(mainloop::kVec2fNorm(c, gap) < fpu::Round(c, r * kLiftStandReach()))) return 0;
  const double scale = kLiftTrialScale();
  const uint32_t step = frame.Alloc(12);
  memory::Ref<Vec3f>(step) = {float(fpu::Round(c, fpu::Round(c, double(spot.x) - q.x) * scale)),
                              float(fpu::Round(c, fpu::Round(c, double(spot.y) - q.y) * scale)),
                              float(fpu::Round(c, fpu::Round(c, double(spot.z) - q.z) * scale))};
  core::kMoveWithCollision(c, hero, step, 0, 0, 0, 1);
  const Vec3f r2 = LiftPosition(c, hero);
  const uint32_t back = frame.Alloc(12);
  memory::Ref<Vec3f>(back) = q;
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, StateVirtual(hero, 0), hero, back);
  const double dx = fpu::Round(c, double(r2.x) - spot.x), dy = fpu::Round(c, double(r2.y) - spot.y);
  const double d2 = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
  if (d2 <= 1.0 && std::fabs(fpu::Round(c, double(r2.z) - spot.z)) <= kLiftHeightSlack()) return x;
  return 0;
}
GUEST_ROUTINE(kLiftFindReachableAt, LiftState::FindReachableCandidate, guest::Thiscall);

}  // namespace hero
