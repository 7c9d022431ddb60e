/*
 * Moves one object by a displacement while testing it against the world, other objects and the
 * ground. MoveWithCollision sweeps the path, places the object, resolves contacts with the objects
 * found around it, refreshes the stored ground height and finally snaps a falling object onto its
 * support. Most facts about an object come from virtual calls wrapped in the small helpers, so
 * they are read afresh after each step that may move it. The result gathers bits from all stages,
 * and a quiet move skips the events, the ground refresh and the fall-out check.
 */
#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/core/game_object.h"
#include "title/core/object_system.h"
#include "title/core/progress.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/math/contacts.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x5C6E2, Cdecl, uint32_t(uint32_t a, uint32_t b, uint32_t support)> kMoveContactRectsPush;
constexpr Entry<0x5C682, Cdecl, uint32_t(uint32_t a, uint32_t b, uint32_t support)> kMoveContactRectOfOtherSwapped;
constexpr Entry<0x5C5F7, Cdecl, uint32_t(uint32_t a, uint32_t b, uint32_t support)> kMoveContactCirclesPush;

GameObject& Mover(uint32_t o) { return memory::Ref<GameObject>(o); }

uint32_t Slot0(X86Context& c, uint32_t o, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(o, slot), o);
}
uint32_t Slot1(X86Context& c, uint32_t o, uint32_t slot, uint32_t a) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, VirtualSlot(o, slot), o, a);
}
double FloatSlot(X86Context& c, uint32_t o, uint32_t slot) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, VirtualSlot(o, slot), o);
}
void Event(X86Context& c, uint32_t o, uint32_t code, uint32_t other) {
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, VirtualSlot(o, kSlotContact), o, code, other);
}
// Returns a copy, so a value taken earlier does not follow later moves. Callers ask again after
// anything that may have changed the position.
math::Vec3f PositionNow(X86Context& c, uint32_t o) { return memory::Ref<math::Vec3f>(Slot0(c, o, kSlotPosition)); }
double StoredGround(X86Context& c, uint32_t o) { return FloatSlot(c, Slot0(c, o, kSlotRender), 15); }
// The height is kept by the object's render part, as a float; slot 16 writes what StoredGround
// reads through slot 15.
void StoreGround(X86Context& c, uint32_t o, double h) {
  const uint32_t render = Slot0(c, o, kSlotRender);
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, VirtualSlot(render, 16), render, float(h));
}
bool Attached(X86Context& c, uint32_t o) { return Slot0(c, Slot0(c, o, kSlotAttachment), 8) != 0; }
// Resolves the handle held by the attachment. Callers test Attached first.
uint32_t ParentOf(X86Context& c, uint32_t o) {
  return kObjectHandleGet(c, Slot0(c, Slot0(c, o, kSlotAttachment), 5));
}

// Compares the exact dynamic type, so an object of a derived class does not count.
bool IsHeroCharacter(X86Context& c, uint32_t o) {
  const uint32_t type = guest::CallAt<Cdecl, uint32_t(uint32_t)>(c, crt::kTypeIdOfObject.kAddress, o);
  return crt::kTypeInfoEquals(c, type, kHeroCharacterType) != 0;
}

// The airborne flag of the sweep mode.
bool Airborne(X86Context& c, uint32_t m) {
  const uint32_t low = Mover(m).stateMaskLow;
  // Indoors the height above the stored ground decides: more than kTwo counts as airborne.
  if (LevelOutdoorFlag == 0) {
    return fpu::Round(c, double(PositionNow(c, m).z) - StoredGround(c, m)) > double(math::kTwo());
  }
  if (low & 0x100000) {
    // The rule reads fields only the hero character has; anything else sweeps as grounded.
    if (!IsHeroCharacter(c, m)) return false;
    const bool a = memory::Load8(m + 978) != 0;
    const uint32_t slot = memory::Load32(m + 872);
    const bool b = memory::Load32(kPlayerSlots + kPlayerSlotStride * slot) != 2 && (memory::Load8(m + 991) & 1);
    // Condition b is needed either way; when a is false, the word at 1872 must also be 6. Without
    // b the character is therefore airborne whatever the other fields say.
    const bool grounded = a ? b : (memory::Load32(m + 1872) == 6 && b);
    return !grounded;
  }
  const uint32_t animation = Slot0(c, m, kSlotAnimation);
  const uint32_t state = Slot0(c, animation, 6);
  // For other objects the animation state decides, and an attached object is never airborne by
  // this rule.
  return Slot0(c, state, 8) == 2 && !Attached(c, m);
}

}  // namespace

// Returns bit 1 when the sweep hit something, the codes of object contacts, and bit 4 for a
// landing. The object to ignore and contactOut may be 0.
uint32_t MoveWithCollision(X86Context& c, uint32_t m, uint32_t displacement, uint32_t ignore, uint32_t narrow,
                           uint32_t contactOut, uint32_t quiet) {
  guest::StackFrame frame(c);
  const uint32_t support = frame.Alloc(4), p = frame.Alloc(12), found = frame.Alloc(4 * 64), landing = frame.Alloc(12);
  // The contact routines receive this address and can raise the value to the height of something
  // to stand on. The landing test below reads it, so it needs a defined start even when no contact
  // is tested.
  memory::StoreF32(support, kNoSupport());
  uint32_t result = 0;
  // The start height is taken before the object moves, because the landing test compares against
  // start plus displacement.
  const float z0 = PositionNow(c, m).z;
  const float f = kMoveDisplacementScale();
  const math::Vec3f& asked = memory::Ref<math::Vec3f>(displacement);
  const math::Vec3f d = {asked.x * f, asked.y * f, asked.z * f};
  // A tiny displacement skips the sweep, contacts and ground refresh, but the landing and fall-out
  // tests still run.
  if (d.x * d.x + d.y * d.y + d.z * d.z > math::kContactEps()) {
    const uint32_t low = Mover(m).stateMaskLow;
    // The base mode is 5, 1 or 3, and being airborne adds 8, so an airborne object with bit
    // 0x100000 sweeps with 13.
    uint32_t mode = (low & 0x100000) ? 5 : ((Mover(m).stateMaskHigh & 2) ? 1 : 3);
    if (Airborne(c, m)) mode |= 0x8;
    memory::Ref<math::Vec3f>(p) = PositionNow(c, m);
    const float radius = float(FloatSlot(c, m, kSlotRadius));
    if (kSweepTestObjects(c, p, d.x, d.y, d.z, radius, mode, 0, 0)) {
      result |= 1;
      if (!quiet) Event(c, m, 1, 0);
    }
    // The object is moved to p whether or not the sweep reported a hit, and contacts are then
    // tested from the new place.
    Slot1(c, m, kSlotMoveTo, p);
    if (!(Mover(m).stateMaskLow & kMaskNotIndexed)) {
      const math::Vec3f at = PositionNow(c, m);
      const double rho = FloatSlot(c, m, kSlotRadius), z1 = kMoveBoxHalfHeight();
      const uint64_t saved = memory::Load64(kQueryExcludeMask);
      uint64_t mask = saved | kMaskNotIndexed;
      // The upper half of the mask applies to stateMaskHigh, so 0x1C there leaves out objects with
      // bit 4, 8 or 0x10.
      if (narrow) mask |= 0x80000 | (uint64_t(0x1C) << 32);
      memory::Store64(kQueryExcludeMask, mask);
      kQueryObjectsInBox(c, float(fpu::Round(c, at.x - rho)), float(fpu::Round(c, at.y - rho)),
                             float(fpu::Round(c, at.z - z1)), float(fpu::Round(c, at.x + rho)),
                             float(fpu::Round(c, at.y + rho)), float(fpu::Round(c, at.z + z1)), found, 64);
      // Restored before the contact loop, so that event handlers run with the caller's mask.
      memory::Store64(kQueryExcludeMask, saved);
      // The contacts stage: each object found, in order.
      for (uint32_t i = 0;; ++i) {
        const uint32_t o = memory::Load32(found + 4 * i);
        if (o == 0) break;
        if (o == m) continue;
        if (Attached(c, m) && ParentOf(c, m) == o) continue;
        if (Attached(c, o) && ParentOf(c, o) == m) continue;
        if (o == ignore) continue;
        // Either side can refuse the pair; each is asked about the other.
        if (Slot1(c, m, kSlotNoCollide, o) != 0 || Slot1(c, o, kSlotNoCollide, m) != 0) continue;
        const bool rm = Mover(m).stateMaskLow & kMaskRectangle, ro = Mover(o).stateMaskLow & kMaskRectangle;
        uint32_t code;
        if (rm && ro) {
          code = kMoveContactRectsPush(c, m, o, support);
        } else if (rm) {
          code = kMoveContactRectOfOtherSwapped(c, m, o, support);
        } else if (ro) {
          code = kTestObjectContact(c, m, o, support, 0);
        } else {
          // Two round objects must overlap in height before the push. Touching counts: with the
          // other at z 0 and height 50, a mover at 50 goes on and one at 51 is skipped.
          const double mz = PositionNow(c, m).z, oz = PositionNow(c, o).z;
          if (mz > fpu::Round(c, oz + FloatSlot(c, o, kSlotHeight))) continue;
          if (oz > fpu::Round(c, mz + FloatSlot(c, m, kSlotHeight))) continue;
          code = kMoveContactCirclesPush(c, m, o, support);
        }
        if (!(code & 2)) continue;
        if (!quiet) {
          // The other object hears of the contact first, unless the mover carries bit 0x8. The
          // mover's code also includes a 4 left by an earlier contact.
          if (!(Mover(m).stateMaskLow & 0x8)) Event(c, o, 10, m);
          Event(c, m, (result & 4) | code, o);
        }
        // The last contact wins, and nothing is written without one, so callers must set the
        // variable beforehand.
        if (contactOut) memory::Store32(contactOut, o);
        result |= code;
      }
    }
    if (!quiet) {
      const double rho = FloatSlot(c, m, kSlotRadius);
      // The probe radius is half the object's radius but at least the margin: with a margin of 20,
      // radius 10 gives 20 and radius 50 gives 25.
      const float r = float(std::max(fpu::Round(c, rho * double(math::kHalf())), double(kOverlapMargin())));
      const uint32_t level = memory::Load32(kCurrentLevel);
      double ground;
      if (GroundContactMode != 0) {
        ground = kObjectGroundHeight(c, level, m);
      } else {
        const math::Vec3f at = PositionNow(c, m);
        ground = kFloorHeightAt(c, level, at.x, at.y, at.z, r);
      }
      StoreGround(c, m, ground);
      // A height below kNoSupport means no usable floor was found, so the simpler query replaces
      // it.
      if (StoredGround(c, m) < double(kNoSupport())) {
        const math::Vec3f at = PositionNow(c, m);
        StoreGround(c, m, kFloorHeightAtSimple(c, level, at.x, at.y, at.z, r));
      }
    }
  }
  if (d.z < 0) {
    // The higher of the stored ground and the contact support wins. Starting at z 10 and falling
    // by 4, the object lands if that height is at least 6 minus the tolerance. In a quiet move the
    // stored ground is the one from before.
    const double g = std::max(StoredGround(c, m), double(memory::LoadF32(support)));
    if (g >= fpu::Round(c, fpu::Round(c, double(d.z) + z0) - double(kLandingTolerance())) &&
        !(Mover(m).stateMaskHigh & 0x100)) {
      const math::Vec3f at = PositionNow(c, m);
      memory::Ref<math::Vec3f>(landing) = {at.x, at.y, float(g)};
      Slot1(c, m, kSlotMoveTo, landing);
      if (!quiet) Event(c, m, 4, 0);
      result |= 4;
    }
  }
  if (!quiet && !(Mover(m).stateMaskLow & 0x100000) && PositionNow(c, m).z < LevelFallOutHeight) kGameObjectRetire(c, m);
  return result;
}
GUEST_ROUTINE(0x5C83C, MoveWithCollision, Cdecl);

// The contacts stage runs inside the step's frame; it has no entry of its own.
void MoveWithCollisionContacts(X86Context& c) {
  runtime::Trap(&c, c.eip, "the contacts stage of the movement step is entered only from the step itself");
}
GUEST_ROUTINE(0x5CB3C, MoveWithCollisionContacts, guest::Raw);

}  // namespace core
