/*
 * Looks up text records, fills points for the cell grid and does two-component vector arithmetic,
 * all on guest memory addressed by 32-bit values. A text lookup first obtains the shared database,
 * which is created on first use, then resolves three keys into records on the guest stack and
 * hands their addresses to a virtual method. A grid node is completely filled before it is
 * inserted. The GUEST_ROUTINE lines tie the functions to guest addresses and calling conventions.
 */
#include "title/main/game_state.h"

#include <cmath>

#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace mainloop {

uint32_t TextDatabase::Instance(X86Context& c) {
  // The result of the create call is not used; the global is read again afterwards, so creation
  // has to store the pointer there.
  if (TextDatabasePointer == 0) script::kTextDatabaseCreate(c);
  return TextDatabasePointer;
}
GUEST_ROUTINE(0x1C90F, TextDatabase::Instance, guest::Cdecl);

uint32_t TextDatabase::FindByKeys(X86Context& c, uint32_t key1, uint32_t key2, uint32_t key3) {
  guest::StackFrame frame(c);
  auto r1 = frame.New<TextLookupRecord>(), r2 = frame.New<TextLookupRecord>(), r3 = frame.New<TextLookupRecord>();
  // The keys are resolved last to first, while the records are passed on in key order.
  script::kKeyedLookupSingletonLookup(c, r3.address, key3);
  script::kKeyedLookupSingletonLookup(c, r2.address, key2);
  script::kKeyedLookupSingletonLookup(c, r1.address, key1);
  const uint32_t db = Instance(c);
  // The first word of the database is its method table, so slot 11 is read 44 bytes into that
  // table.
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, memory::Load32(memory::Load32(db) + 4 * kFindSlot), db, r1.address, r2.address, r3.address);
}
GUEST_ROUTINE(0x1C923, TextDatabase::FindByKeys, guest::Cdecl);

// The ninth word is not read.
uint32_t GridNode::Set(X86Context& c, uint32_t self, float x, float y, float z, float radius, float value, int16_t a,
                       int16_t b, int16_t cc, uint32_t unused, uint8_t kind) {
  GridNode& n = memory::Ref<GridNode>(self);
  n.x = n.y = n.z = 0.0f;
  n.x = x, n.y = y, n.z = z;
  // Old links are overwritten without unlinking, so the node must not be in a list when this runs.
  n.next = n.prev = 0;
  n.kind = kind;
  n.zero = 0;
  n.radius = radius;
  // With kOne at 1, a radius of 4 gives 1/16 = 0.0625.
  const float inverse = math::kOne() / (radius * radius);
  n.inverseRadiusSquared = inverse;
  n.radiusAgain = radius;
  n.inverseRadiusSquaredAgain = inverse;
  n.value = value;
  n.first[0] = a, n.first[1] = b, n.first[2] = cc;
  n.firstTail = 128;
  n.second[0] = a, n.second[1] = b, n.second[2] = cc;
  n.secondTail = 128;
  // Inserted last, because the cell follows from x and y, which must be set by then.
  core::kCellGridInsert(c, self);
  return self;
}
GUEST_ROUTINE(0x1C964, GridNode::Set, guest::Thiscall);

}  // namespace mainloop

uint32_t math::Vec2f::Construct(uint32_t self) {
  memory::Ref<Vec2f>(self) = {0.0f, 0.0f};
  return self;
}
GUEST_ROUTINE(0x1C892, math::Vec2f::Construct, guest::Thiscall);

double math::Vec2f::Length(uint32_t v) {
  const Vec2f& p = memory::Ref<Vec2f>(v);
  // The sum is narrowed to float before the root is taken in double; (3, 4) gives 25, then 5.
  const float s = p.y * p.y + p.x * p.x;
  return std::sqrt(double(s));
}
GUEST_ROUTINE(0x1C8A1, math::Vec2f::Length, guest::Cdecl);

// A zero vector is not guarded: the division gives infinities or NaN.
void math::Vec2f::NormalizeExact(uint32_t v) {
  const float len = float(Length(v));
  const float k = kOne() / len;
  Vec2f& p = memory::Ref<Vec2f>(v);
  p.x = p.x * k;
  p.y = p.y * k;
}
GUEST_ROUTINE(0x1C8D8, math::Vec2f::NormalizeExact, guest::Cdecl);
