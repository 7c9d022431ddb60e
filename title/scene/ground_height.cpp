/*
 * Works out the height an object rests at from two sources: contacts with nearby objects and the
 * level's floor. The scan clears one bit of the object's state mask, queries a box around it, and
 * gives each neighbour that passes the filters to the support test matching the two shapes. Those
 * tests share one contact word in guest stack memory, seeded with a no-contact value. The mask is
 * put back before the floor is looked up, and the higher of floor and contact is returned.
 */
#include "title/scene/ground_height.h"

#include <cstring>

#include "host/runtime/fpu.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/core/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x22BFB, Cdecl, uint8_t(uint32_t handle, uint32_t object)> kGroundHandleDiffers;

constexpr guest::ImageConstant<float, 0x1B4A40> kNoContactHeight;
constexpr guest::ImageConstant<float, 0x1B4798> kNeighbourHalfHeight;
constexpr guest::ImageConstant<float, 0x1B4A54> kProxyDrop;
constexpr guest::ImageConstant<float, 0x1B4990> kFloorReachFactor;
constexpr guest::ImageConstant<float, 0x1B49E0> kLeastFloorReach;

constexpr uint32_t kProxyVtable = 0x1BBC94;
constexpr uint32_t kAttachedSideBits = 0x18;  // high word
constexpr int32_t kNeighbourListWords = 64;
constexpr uint32_t kSubObjectHandleSlot = 5;

core::GameObject& Obj(uint32_t o) { return memory::Ref<core::GameObject>(o); }
Vec3f Position(X86Context& c, uint32_t o) {
  // The slot answers an address; copying the vector out keeps the value stable if the object's own
  // position is written later.
  return memory::Ref<Vec3f>(guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(o, core::kSlotPosition), o));
}
double Radius(X86Context& c, uint32_t o) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, core::VirtualSlot(o, core::kSlotRadius), o);
}

// A neighbour attached to a parent on the object's own side (high bits 0x8, 0x10) is not one
// to stand on.
bool AttachedToOwnSide(X86Context& c, uint32_t object, uint32_t neighbour) {
  const uint32_t sub = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(neighbour, core::kSlotAttachment),
                                                                   neighbour);
  const uint32_t handle = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(sub, kSubObjectHandleSlot), sub);
  // A handle that does not differ from 0 means no parent, so it is not looked up and the neighbour
  // stays a candidate.
  if (!kGroundHandleDiffers(c, handle, 0)) return false;
  const uint32_t parent = core::kObjectHandleGet(c, handle);
  return (Obj(object).stateMaskHigh & Obj(parent).stateMaskHigh & kAttachedSideBits) != 0;
}

// Only the neighbour tests by shapes: a stand-in for the object, its height raised and set a
// little lower, is tested against it instead.
void TestWithProxy(X86Context& c, uint32_t object, uint32_t neighbour, uint32_t contact) {
  guest::StackFrame frame(c);
  const uint32_t proxy = frame.Alloc(sizeof(core::GameObject));
  const uint32_t place = frame.Alloc(12);
  core::kConstructDefault(c, proxy, 0);
  // Comes after construction, so a table address the constructor stores is the one replaced.
  memory::Store32(proxy, kProxyVtable);
  const double height = guest::CallAt<Thiscall, double(uint32_t)>(c, core::VirtualSlot(object, core::kSlotHeight), object);
  Obj(proxy).objectHeight = float(fpu::Round(c, double(kNeighbourHalfHeight()) + height));
  const Vec3f p = Position(c, object);
  memory::Ref<Vec3f>(place) = {p.x, p.y, p.z - kProxyDrop()};
  core::kSetPosition(c, proxy, place);
  // Read while the scan has the not-indexed bit cleared, so the proxy gets the cleared mask too.
  const uint64_t mask = core::kGetStateMask(c, object);
  core::kSetStateMask(c, proxy, uint32_t(mask), uint32_t(mask >> 32));
  core::kSupportCircleRect(c, proxy, neighbour, contact, 1);
  core::kGameObjectDestroy(c, proxy);
}

}  // namespace

double ObjectGroundHeight(X86Context& c, uint32_t level, uint32_t object) {
  const uint64_t saved = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, uint32_t(saved) & ~core::kMaskNotIndexed, uint32_t(saved >> 32));
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kNeighbourListWords);
  const uint32_t contact = frame.Alloc(4);
  // Stays in place if no test reports a contact, and is recognised again at the end.
  memory::StoreF32(contact, kNoContactHeight());
  {
    const Vec3f p = Position(c, object);
    const double r = Radius(c, object);
    const double h = kNeighbourHalfHeight();
    core::kQueryObjectsInBox(c, float(fpu::Round(c, p.x - r)), float(fpu::Round(c, p.y - r)),
                             float(fpu::Round(c, p.z - h)), float(fpu::Round(c, p.x + r)),
                             float(fpu::Round(c, p.y + r)), float(fpu::Round(c, p.z + h)), list, kNeighbourListWords);
  }
  for (uint32_t at = list;; at += 4) {
    // The walk carries no count: it relies on the query ending the list with a zero word.
    const uint32_t n = memory::Load32(at);
    if (n == 0) break;
    if ((Obj(n).stateMaskLow & core::kMaskNotIndexed) || n == object) continue;
    if (AttachedToOwnSide(c, object, n)) continue;
    const bool own = Obj(object).stateMaskLow & core::kMaskRectangle, other = Obj(n).stateMaskLow & core::kMaskRectangle;
    if (own && other)
      core::kSupportRects(c, object, n, contact);
    else if (own)
      core::kSupportRectCircle(c, object, n, contact);
    else if (!other)
      core::kSupportCircles(c, object, n, contact);
    else
      TestWithProxy(c, object, n, contact);
  }
  // Writes only if the mask changed; an object whose bit was already clear gets no second write.
  if (core::kGetStateMask(c, object) != saved) core::kSetStateMask(c, object, uint32_t(saved), uint32_t(saved >> 32));
  // With a factor of 0.5 and a least reach of 12, radius 30 gives 15, while radius 20 gives 10 and
  // is lifted to 12.
  const float k = float(fpu::Round(c, double(kFloorReachFactor()) * Radius(c, object)));
  const float m = kLeastFloorReach();
  const float reach = k > m ? k : m;
  const Vec3f p = Position(c, object);
  const double floor = core::kFloorHeightAt(c, level, p.x, p.y, p.z, reach);
  const float height = memory::LoadF32(contact);
  const float none = kNoContactHeight();
  // Compares bit patterns, so only the exact seed counts as no contact; a value one above it is a
  // real height.
  if (std::memcmp(&height, &none, 4) == 0) return floor;
  return double(height) >= floor ? double(height) : floor;
}
GUEST_ROUTINE(0x79371, ObjectGroundHeight, Cdecl);

}  // namespace scene
