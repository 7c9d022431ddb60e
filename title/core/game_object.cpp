/*
 * Builds, resets and tears down the base game object and keeps it filed in the world index and the
 * position grid. Setters of indexed fields take the object out of the index, write the field and
 * put it back if the state mask permits. A shared global seed gives constructed objects their own
 * random generator, from which the float draws and sphere points come. The node transforms collect
 * model, pose, placement and scale through virtual calls and pass them to the model routines.
 */
#include <cstring>

#include "host/runtime/fpu.h"
#include "title/core/game_object.h"
#include "title/core/hero_copy.h"  // the base class's virtual table
#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/math/noise.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x5AB33, Cdecl, void(uint32_t object)> kLinkIntoPositionGrid;
constexpr Entry<0x5B990, Cdecl, void(uint32_t object, uint32_t name)> kObjectNameTableAdd;
constexpr Entry<0x593C4, Cdecl, void(uint32_t object, uint32_t name)> kObjectNameTableRemove;

GameObject& Obj(uint32_t o) { return memory::Ref<GameObject>(o); }

// Calls a virtual slot that takes no arguments. It serves the object's members as well, since they
// too keep a vtable address in their first word.
uint32_t Member(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(object, slot), object);
}

// Whether the mask lets an object back into the world index after an indexed field changed.
bool MayReindex(uint32_t low) {
  // A mask of 0x10000 passes; 0x10200 and 0x18000 fail, because one excluding bit outweighs the
  // indexable bit.
  return (low & kMaskIndexable) && !(low & (kMaskSecondGrid | kMaskNotIndexed));
}

void StoreDefaults(GameObject& g) {
  g.rectAngle = 0;
  g.word8 = kDefaultObjectRadius();
  g.objectHeight = kDefaultObjectHeight();
  g.drawRadius = 25;
  g.drawHeight = 73;
}

// What the two node transforms gather from the object, in the order they ask for it.
struct NodeSources {
  uint32_t model, pose;
  float x, y, z, scale;
  int32_t heading;
};
// The position's address is fetched early but its floats are read last, so a change made by the
// virtual calls in between is picked up.
NodeSources GatherNodeSources(X86Context& c, uint32_t object) {
  NodeSources s{};
  const uint32_t animation = Member(c, object, kSlotAnimation);
  const uint32_t poseSource = Member(c, animation, 7);
  const uint32_t render = Member(c, object, kSlotRender);
  const uint32_t position = Member(c, object, kSlotPosition);
  s.scale = float(guest::CallAt<Thiscall, double(uint32_t)>(c, VirtualSlot(object, kSlotScale), object));
  s.pose = Member(c, poseSource, 10);
  // The heading comes back as 16 bits and is widened unsigned, so 0xC000 becomes 49152 rather than
  // a negative number.
  s.heading = guest::CallAt<Thiscall, uint16_t(uint32_t)>(c, VirtualSlot(object, kSlotHeading), object);
  s.model = Member(c, render, 1);
  s.x = memory::LoadF32(position);
  s.y = memory::LoadF32(position + 4);
  s.z = memory::LoadF32(position + 8);
  return s;
}

}  // namespace

uint32_t GameObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                               uint32_t properties) {
  // The fields are filled before the object is handed to the index, the grid and the property
  // lookups, which take it by address.
  GameObject& g = Obj(self);
  g.vtable = kGameObjectVtable;
  StoreDefaults(g);
  g.scaleDefault = math::kOne();
  g.rectHalfSize[0] = g.rectHalfSize[1] = 0;
  g.referrers = g.listMembership = g.gridMembership = 0;
  // A zero name is replaced by the address of the empty name, so the field does not hold 0 after
  // construction.
  g.name = name ? name : kEmptyObjectName;
  g.properties = properties;
  g.randomState = 0;
  g.position = {x, y, z};
  g.short68 = 1;
  g.flags70 = 0xFC;
  g.byte71 = g.byte72 = 0;
  // The starting mask has the indexable bit and neither excluding bit, so the setters will put the
  // object back after a change.
  g.stateMaskLow = kMaskIndexable;
  // Bit 1 of the high word makes IsOpposedTo return 0 for a new object, whatever it is compared
  // with.
  g.stateMaskHigh = 2;
  kWorldIndexInsert(c, self);
  kLinkIntoPositionGrid(c, self);
  if (kGetPropertyInt(c, self, kObjectDisabledKey, 0) != 0) kSetObjectDisabled(c, self);
  // The global seed moves on once per constructed object and its upper 16 bits become the object's
  // own state, so construction order decides which random sequence an object gets.
  ObjectSeedState = ObjectSeedState * 1664525u + 1013904223u;
  Obj(self).randomState = ObjectSeedState >> 16;
  // An object may carry several names; occurrences are counted from 0 until the lookup returns 0.
  // Destroy walks the same properties, so they must not change in between or table entries would
  // be left behind.
  for (int32_t n = 0; kFindProperty(c, self, kObjectNameKey, n) != 0; ++n)
    kObjectNameTableAdd(c, self, kFindProperty(c, self, kObjectNameKey, n));
  return self;
}
GUEST_ROUTINE(0x5D65A, GameObject::Construct, Thiscall);

// Enters neither the index nor the grid, and registers no names. The zero low mask also makes
// MayReindex false, so the indexed setters will not insert the object until its mask changes.
uint32_t GameObject::ConstructDefault(uint32_t self, uint32_t) {
  GameObject& g = Obj(self);
  g.vtable = kGameObjectVtable;
  StoreDefaults(g);
  g.rectHalfSize[0] = g.rectHalfSize[1] = 0;
  g.referrers = g.listMembership = g.gridMembership = 0;
  g.name = kDefaultObjectName;
  g.properties = 0;
  g.randomState = 0;
  g.position = {0, 0, 0};
  g.short68 = 1;
  g.flags70 = 0xFC;
  g.byte71 = g.byte72 = 0;
  g.stateMaskLow = 0;
  g.stateMaskHigh = 2;
  return self;
}
GUEST_ROUTINE(0x5D76B, GameObject::ConstructDefault, Thiscall);

void GameObject::Destroy(X86Context& c, uint32_t self) {
  // Restoring this class's vtable first makes virtual calls during teardown land here and not in a
  // derived class that is already destroyed.
  Obj(self).vtable = kGameObjectVtable;
  for (int32_t n = 0; kFindProperty(c, self, kObjectNameKey, n) != 0; ++n)
    kObjectNameTableRemove(c, self, kFindProperty(c, self, kObjectNameKey, n));
  // The address of the link word is passed, not the value stored in it.
  math::kReleaseLinks(c, self + offsetof(GameObject, gridMembership));
  math::kReleaseLinks(c, self + offsetof(GameObject, listMembership));
  math::kReleaseLinks(c, self + offsetof(GameObject, referrers));
}
GUEST_ROUTINE(0x5D7EA, GameObject::Destroy, Thiscall);

// Returns the object to its starting state but keeps its position, name, properties and random
// state. The index entry is removed before the fields change and made again afterwards.
void GameObject::Reset(X86Context& c, uint32_t self) {
  kWorldIndexRemove(c, self);
  GameObject& g = Obj(self);
  g.rectAngle = 0;
  g.flags70 &= 0xFC;
  StoreDefaults(g);
  g.scaleDefault = math::kOne();
  g.short68 = 1;
  g.byte71 = g.byte72 = 0;
  g.stateMaskLow = kMaskIndexable;
  g.stateMaskHigh = 2;
  kWorldIndexInsert(c, self);
  // The grid is linked only when the object is in no cell, so a reset does not link it twice.
  if (Obj(self).gridMembership == 0) kLinkIntoPositionGrid(c, self);
}
GUEST_ROUTINE(0x5D85A, GameObject::Reset, Thiscall);

// position is the address of three floats. Removal comes first, while the object still has the
// values it was filed under. The grid is relinked even when the mask keeps the object out of the
// index.
void GameObject::SetPosition(X86Context& c, uint32_t self, uint32_t position) {
  kWorldIndexRemove(c, self);
  Obj(self).position = memory::Ref<math::Vec3f>(position);
  if (MayReindex(Obj(self).stateMaskLow)) kWorldIndexInsert(c, self);
  kRelinkInPositionGrid(c, self);
}
GUEST_ROUTINE(0x5D8CE, GameObject::SetPosition, Thiscall);

void GameObject::SetIndexedShort4(X86Context& c, uint32_t self, uint32_t value) {
  kWorldIndexRemove(c, self);
  // Just the low 16 bits are kept: 0x12345 is stored as 0x2345.
  Obj(self).rectAngle = uint16_t(value);
  if (MayReindex(Obj(self).stateMaskLow)) kWorldIndexInsert(c, self);
}
GUEST_ROUTINE(0x5A186, GameObject::SetIndexedShort4, Thiscall);

void GameObject::SetIndexedWord8(X86Context& c, uint32_t self, uint32_t value) {
  kWorldIndexRemove(c, self);
  // value carries the raw bits of a float and is stored as a word; 0x41200000 means 10.0, and a
  // numeric conversion would ruin it.
  memory::Store32(self + offsetof(GameObject, word8), value);
  if (MayReindex(Obj(self).stateMaskLow)) kWorldIndexInsert(c, self);
}
GUEST_ROUTINE(0x5A1CB, GameObject::SetIndexedWord8, Thiscall);

void GameObject::SetIndexedShort68(X86Context& c, uint32_t self, uint32_t value) {
  // Unlike the other indexed setters, this one skips the removal when the mask says the object is
  // not indexed.
  if (!(Obj(self).stateMaskLow & kMaskNotIndexed)) kWorldIndexRemove(c, self);
  Obj(self).short68 = uint16_t(value);
  if (MayReindex(Obj(self).stateMaskLow)) kWorldIndexInsert(c, self);
}
GUEST_ROUTINE(0x5A217, GameObject::SetIndexedShort68, Thiscall);

uint16_t GameObject::GetShort68(uint32_t self) { return Obj(self).short68; }
GUEST_ROUTINE(0x5A212, GameObject::GetShort68, Thiscall);

uint32_t GameObject::GetFlags70Low(uint32_t self) { return Obj(self).flags70 & 3u; }
GUEST_ROUTINE(0x5A271, GameObject::GetFlags70Low, Thiscall);

void GameObject::SetFlags70Low(uint32_t self, uint32_t value) {
  // Replaces the low two bits and keeps the upper six: 0xFD with value 2 becomes 0xFE, and higher
  // bits of value are dropped.
  Obj(self).flags70 = uint8_t((Obj(self).flags70 & 0xFC) | (value & 3));
}
GUEST_ROUTINE(0x5A27A, GameObject::SetFlags70Low, Thiscall);

uint32_t GameObject::GetByte71(uint32_t self) { return Obj(self).byte71; }
GUEST_ROUTINE(0x5A289, GameObject::GetByte71, Thiscall);
uint32_t GameObject::GetByte72(uint32_t self) { return Obj(self).byte72; }
GUEST_ROUTINE(0x5A28E, GameObject::GetByte72, Thiscall);
void GameObject::SetByte71(uint32_t self, uint32_t value) { Obj(self).byte71 = uint8_t(value); }
GUEST_ROUTINE(0x5A293, GameObject::SetByte71, Thiscall);
void GameObject::SetByte72(uint32_t self, uint32_t value) { Obj(self).byte72 = uint8_t(value); }
GUEST_ROUTINE(0x5A29D, GameObject::SetByte72, Thiscall);

// Compares bits 1 to 4 of the high mask words. They must differ, and neither side may have bit 1
// or 2 set: 8 against 16 gives 1, 8 against 8 gives 0, and 2 against 16 gives 0. A null other
// gives 0.
uint32_t GameObject::IsOpposedTo(uint32_t self, uint32_t other) {
  if (other == 0) return 0;
  const uint32_t a = Obj(self).stateMaskHigh, b = Obj(other).stateMaskHigh;
  return ((a & 0x1E) != (b & 0x1E) && (a & 6) == 0 && (b & 6) == 0) ? 1 : 0;
}
GUEST_ROUTINE(0x5A2A7, GameObject::IsOpposedTo, Thiscall);

// A linear congruential step that wraps modulo 2^32. The upper half is returned because the low
// bits of such a generator repeat quickly; the signed shift gives -32768 to 32767. State 0 yields
// 15470.
int32_t GameObject::NextRandom(uint32_t self) {
  GameObject& g = Obj(self);
  g.randomState = g.randomState * 1664525u + 1013904223u;
  return int32_t(g.randomState) >> 16;
}
GUEST_ROUTINE(0x5A06A, GameObject::NextRandom, Thiscall);

double GameObject::NextRandomFloat(X86Context& c, uint32_t self) {
  GameObject& g = Obj(self);
  g.randomState = g.randomState * 1664525u + 1013904223u;
  // Here the shift is unsigned, so the draw is 0 to 65535 before scaling and the result is never
  // negative.
  return fpu::Round(c, double(g.randomState >> 16) * double(math::kNoiseRandomScale()));
}
GUEST_ROUTINE(0x5A07F, GameObject::NextRandomFloat, Thiscall);

namespace {
// One component of a candidate point: a draw mapped from [0, 1) to [-1, 1).
float UnitSphereComponent(X86Context& c, uint32_t self) {
  // A draw of 0.25 becomes -0.5.
  const double r = GameObject::NextRandomFloat(c, self);
  return float(fpu::Round(c, fpu::Round(c, r * double(math::kTwo())) - double(math::kOne())));
}
}  // namespace

// Draws points in the surrounding cube until one falls in the sphere, surface included. About half
// are accepted, so the number of draws taken from the generator varies. Components are stored as
// they are drawn, so out briefly holds rejected points.
void GameObject::RandomPointInUnitSphereInPlace(X86Context& c, uint32_t self, uint32_t out) {
  for (;;) {
    const float x = UnitSphereComponent(c, self);
    memory::StoreF32(out, x);
    const float y = UnitSphereComponent(c, self);
    memory::StoreF32(out + 4, y);
    const float z = UnitSphereComponent(c, self);
    memory::StoreF32(out + 8, z);
    if ((y * y + x * x) + z * z <= math::kOne()) return;
  }
}
GUEST_ROUTINE(0x5A0A8, GameObject::RandomPointInUnitSphereInPlace, Thiscall);

// Same rejection loop, but result is written only once a point is accepted. The x, y, z draw order
// must stay, or the same seed would give other points.
uint32_t GameObject::RandomPointInUnitSphere(X86Context& c, uint32_t self, uint32_t result) {
  float x, y, z;
  do {
    x = UnitSphereComponent(c, self);
    y = UnitSphereComponent(c, self);
    z = UnitSphereComponent(c, self);
  } while (fpu::Round(c, fpu::Round(c, fpu::Round(c, double(y) * y) + fpu::Round(c, double(x) * x)) + fpu::Round(c, double(z) * z)) >
           double(math::kOne()));
  memory::StoreF32(result, x);
  memory::StoreF32(result + 4, y);
  memory::StoreF32(result + 8, z);
  return result;
}
GUEST_ROUTINE(0x5A119, GameObject::RandomPointInUnitSphere, Thiscall);

// The matrix is 48 bytes, twelve floats, built in scratch space and copied to result once
// complete.
uint32_t GameObject::GetWorldMatrix(X86Context& c, uint32_t result, uint32_t object, int32_t node) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  const NodeSources s = GatherNodeSources(c, object);
  kModelNodeMatrixScaled(c, s.model, s.x, s.y, s.z, s.heading, s.pose, node, m, s.scale);
  memory::MoveInGuest(result, m, 48);
  return result;
}
GUEST_ROUTINE(0x5A2E5, GameObject::GetWorldMatrix, Cdecl);

uint32_t GameObject::GetNodePoint(X86Context& c, uint32_t result, uint32_t object, int32_t node) {
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  // Uses the same gathering step as the matrix, so both transforms see the object's placement,
  // pose and scale in the same way.
  const NodeSources s = GatherNodeSources(c, object);
  kModelNodePointPlaced(c, s.model, s.x, s.y, s.z, s.heading, s.pose, node, v, 0, s.scale);
  memory::MoveInGuest(result, v, 12);
  return result;
}
GUEST_ROUTINE(0x5A379, GameObject::GetNodePoint, Cdecl);

}  // namespace core
