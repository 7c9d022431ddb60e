// The global point markers' constructors: each reads its position component by component
// (through its slot 1 every time) into its triple.

#include "title/world/global_point_markers.h"

#include "host/runtime/fpu.h"
#include "title/core/game_object.h"
#include "title/core/object_system.h"
#include "title/world/plain_object_deletion.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"

namespace world {
namespace {

using guest::Thiscall;

// Factor for the truncating kinds A and B; kind C never reads it.
constexpr guest::ImageConstant<float, 0x1B4990> kPointMarkerScale;

// Shared body of the three constructors. The triple is overwritten unconditionally, so when
// several markers of one kind are built, the last one's position stands. Returns self, as the
// guest constructors do.
uint32_t ConstructPointMarker(X86Context& c, uint32_t self, float x, float y, float z, uint32_t vtable,
                              uint32_t triple, bool whole) {
  // The base constructor has to run first, since the loop below reads the position back from the
  // object, not from x, y and z. The table store must also come before the loop, because the
  // position is reached through that table.
  core::kGameObjectConstruct(c, self, 0, x, y, z, 0);
  memory::Store32(self, vtable);
  // Read, OR and write back keeps the bits the base set in both halves: a low half of 0x10000
  // becomes 0x210200 and the high half passes through.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x200200, uint32_t(mask >> 32));
  for (uint32_t i = 0; i < 3; ++i) {
    const float v = memory::LoadF32(WorldMember(c, self, kSlotPosition) + 4 * i);
    // The product is formed in double, passed through fpu::Round, then cut toward zero. With a
    // scale of 0.5, -9 gives -4.5 and stores -4; 5e10 gives 2.5e10, beyond 32 bits, and stores
    // INT32_MIN.
    if (whole)
      memory::Store32(triple + 4 * i, uint32_t(WorldTruncate32(fpu::Round(c, double(v) * kPointMarkerScale()))));
    else
      memory::StoreF32(triple + 4 * i, v);
  }
  return self;
}

}  // namespace

uint32_t GlobalPointMarker::ConstructA(X86Context& c, uint32_t self, float x, float y, float z) {
  return ConstructPointMarker(c, self, x, y, z, kGlobalPointMarkerAVtable, core::kLevelParameters + kGlobalPointAOffset,
                              true);
}
GUEST_ROUTINE(0xE2848, GlobalPointMarker::ConstructA, Thiscall);

uint32_t GlobalPointMarker::ConstructB(X86Context& c, uint32_t self, float x, float y, float z) {
  return ConstructPointMarker(c, self, x, y, z, kGlobalPointMarkerBVtable, core::kLevelParameters + kGlobalPointBOffset,
                              true);
}
GUEST_ROUTINE(0xE28DB, GlobalPointMarker::ConstructB, Thiscall);

// Copies the floats unscaled into bytes 0x18 to 0x23 of the block, directly after B's triple.
uint32_t GlobalPointMarker::ConstructC(X86Context& c, uint32_t self, float x, float y, float z) {
  return ConstructPointMarker(c, self, x, y, z, kGlobalPointMarkerCVtable, core::kLevelParameters + kGlobalPointCOffset,
                              false);
}
GUEST_ROUTINE(0xE296E, GlobalPointMarker::ConstructC, Thiscall);

// The three classes share the one deleting destructor; one of their tables holds it at
// 0xE3918.
uint32_t GlobalPointMarker::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  // Bit 0 of flags decides whether the memory is freed after the teardown: 2 only destroys, 3
  // destroys and frees.
  return DeletePlainObject(c, self, flags, 0);
}
GUEST_ROUTINE(0xE3918, GlobalPointMarker::DeletingDestructor, Thiscall);
GUEST_VIRTUAL(kGlobalPointMarkerAVtable, kSlotDelete, GlobalPointMarker::DeletingDestructor, Thiscall);
GUEST_VIRTUAL(kGlobalPointMarkerBVtable, kSlotDelete, GlobalPointMarker::DeletingDestructor, Thiscall);
GUEST_VIRTUAL(kGlobalPointMarkerCVtable, kSlotDelete, GlobalPointMarker::DeletingDestructor, Thiscall);

}  // namespace world
