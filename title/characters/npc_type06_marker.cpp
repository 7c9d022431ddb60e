// NpcType06Marker, the flat spinning model that shows on the ground where NpcType06's next
// slam strikes. NpcType06 drives its position, visibility, mode and sound.

#include "title/characters/npc_type06.h"

#include "title/characters/npc_type06_calls.h"

namespace characters {
namespace {

constexpr uint32_t kN6MarkerName = 0x1C9254;
constexpr uint32_t kN6MarkerPack = 0x1C8FC8;
constexpr uint32_t kN6MarkerSound = 0x1C918C;
constexpr uint32_t kN6MarkerItemB = 0x1BDD0C;
constexpr uint32_t kN6MarkerItemA = 0x1BDD18;
constexpr uint16_t kN6MarkerSpinStep = 0xFDDE;  // -546

inline NpcType06Marker& N6M(uint32_t self) { return memory::Ref<NpcType06Marker>(self); }

}  // namespace

uint32_t NpcType06Marker::Construct(X86Context& c, uint32_t self) {
  kWorldGameObjectConstruct(c, self, kN6MarkerName, 0.0f, 0.0f, 0.0f, 0);
  N6M(self).base.vtable = kNpcType06MarkerVtable;
  N6M(self).position = {};
  kN6SoundRefConstruct(c, self + offsetof(NpcType06Marker, sound), kN6MarkerPack, kN6MarkerSound);
  kWorldEnterListState10(c, self);
  CharChangeMask(c, self, 0x20000200, 0, 0, 0);
  N6M(self).drawItemA = kWorldFindPackItem(c, kN6MarkerPack, kN6MarkerItemA, 1);
  N6M(self).drawItemB = kWorldFindPackItem(c, kN6MarkerPack, kN6MarkerItemB, 1);
  NpcType06Marker& m = N6M(self);
  m.spin = 0;
  m.scale = N6F<0x1B4B2C>();
  m.position = {};
  m.visible = 0;
  m.mode = 0;
  CharChangeMask(c, self, 0, 0, 0x2, 0);
  CharChangeMask(c, self, 0x4000000, 0, 0, 0);
  return self;
}
GUEST_ROUTINE(0x120FF3, NpcType06Marker::Construct, guest::Thiscall);

void NpcType06Marker::Destroy(X86Context& c, uint32_t self) {
  N6M(self).base.vtable = kNpcType06MarkerVtable;
  kN6SoundRefStop(c, self + offsetof(NpcType06Marker, sound));
  kN6GameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x1210FA, NpcType06Marker::Destroy, guest::Thiscall);

uint32_t NpcType06Marker::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) kWorldOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x1238A2, NpcType06Marker::DeletingDestructor, guest::Thiscall);

void NpcType06Marker::Update(X86Context& c, uint32_t self) {
  CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotSetPosition, self + offsetof(NpcType06Marker, position));
  N6M(self).spin = uint16_t(N6M(self).spin + kN6MarkerSpinStep);
}
GUEST_ROUTINE(0x121371, NpcType06Marker::Update, guest::Thiscall);

}  // namespace characters
