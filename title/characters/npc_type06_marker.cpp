// NpcType06Marker, the flat spinning model that shows on the ground where NpcType06's next
// slam strikes. NpcType06 drives its position, visibility, mode and sound.

#include "title/characters/npc_type06.h"

#include "host/runtime/fpu.h"

#include "title/characters/npc_type06_calls.h"
#include "title/world/world_calls.h"

namespace characters {
namespace {

constexpr uint32_t kN6MarkerName = 0x1C9254;
constexpr uint32_t kN6MarkerPack = 0x1C8FC8;
constexpr uint32_t kN6MarkerSound = 0x1C918C;
constexpr uint32_t kN6MarkerItemB = 0x1BDD0C;
constexpr uint32_t kN6MarkerItemA = 0x1BDD18;
constexpr uint16_t kN6MarkerSpinStep = 0xFDDE;  // -546

constexpr uint32_t kN6MarkerPatchList = 0x2AFD54;
constexpr uint32_t kN6MarkerKeyColumn = 0x1C45C4;
constexpr uint32_t kN6MarkerKeyTable = 0x1B4CC8;
constexpr uint32_t kN6MarkerTextSlot = 15;
constexpr uint32_t kN6MarkerDrawMode = 4;

constexpr guest::Entry<0x79371, guest::Cdecl, double(uint32_t level, uint32_t object)> kN6MarkerGroundContact;
constexpr guest::Entry<0x590FF, guest::Cdecl, void(uint32_t mask)> kN6MarkerPushExcludeMask;
constexpr guest::Entry<0x59128, guest::Cdecl, void()> kN6MarkerPopExcludeMask;
constexpr guest::Entry<0xE3573, guest::Cdecl,
                       void(float x, float y, float z, uint32_t heading, float radius, float wedge, uint32_t maskLow,
                            uint32_t maskHigh, uint32_t list, uint32_t filter, float corridor, uint32_t sorted,
                            uint32_t frontOnly, uint32_t keep)>
    kN6MarkerCastRay;
constexpr guest::Entry<0x36D00, guest::Cdecl, uint32_t(uint32_t m)> kN6MarkerSetIdentity;
constexpr guest::Entry<0x3762E, guest::Cdecl, uint32_t(uint32_t out, float x, float y, float z, int32_t angle, float scale)>
    kN6MarkerSetRotationZScale;
constexpr guest::Entry<0x3836A, guest::Cdecl, uint32_t(uint32_t m, int32_t mode, int32_t angle)> kN6MarkerRotateX;
constexpr guest::Entry<0x382AE, guest::Cdecl, uint32_t(uint32_t out, uint32_t a, uint32_t b)> kN6MarkerMultiply;
constexpr guest::Entry<0x5131D, guest::Cdecl, void(uint32_t values)> kN6MarkerSetColourOffsets;
constexpr guest::Entry<0x56B65, guest::Cdecl, void(int32_t level)> kN6MarkerSetDrawLevel;
constexpr guest::Entry<0x55EE5, guest::Cdecl, void()> kN6MarkerSetDrawFlag;
constexpr guest::Entry<0x5779D, guest::Cdecl,
                       uint32_t(uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode,
                                uint32_t matrix, uint32_t pose, uint32_t maskLow, uint32_t maskHigh)>
    kN6MarkerDrawModel;
constexpr guest::Entry<0x55F14, guest::Cdecl, uint32_t()> kN6MarkerResetDrawState;
constexpr guest::Entry<0x51491, guest::Cdecl, void()> kN6MarkerLoadDrawSettings;
constexpr guest::Entry<0x528A8, guest::Cdecl, uint32_t(uint32_t head)> kN6MarkerReleaseLinks;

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

void NpcType06Marker::Draw(X86Context& c, uint32_t self) {
  if (N6M(self).visible == 0) return;
  const double lift = N6F<0x1B4994>();
  N6M(self).position.z =
      float(fpu::Round(kN6MarkerGroundContact(c, memory::Load32(kN6MarkerPatchList), self) + lift));

  // Objects below it whose text entry says so lift it onto their top.
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0);
  memory::Store32(mask + 4, 0);
  const uint32_t list = frame.Alloc(4);
  memory::Store32(list, 0);
  kN6MarkerPushExcludeMask(c, mask);
  const math::Vec3f p = N6M(self).position;
  kN6MarkerCastRay(c, p.x, p.y, p.z, 0, N6F<0x1B4A6C>(), N6F<0x1B47FC>(), 0, 0, list, 0, 0.0f, 0, 0, 0);
  kN6MarkerPopExcludeMask(c);
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t object = memory::Load32(node + 12);
    const uint32_t name = memory::Load32(object + 44);
    if (!world::WorldAskCell(c, kN6MarkerTextSlot, kN6MarkerKeyTable, name, kN6MarkerKeyColumn)) continue;
    if (world::kWorldGetIntByKeys(c, kN6MarkerKeyTable, name, kN6MarkerKeyColumn) != 1) continue;
    CharMember(c, object, 1);
    const double top = fpu::Round(double(CharSlot<float(uint32_t)>(c, object, 7)) + lift);
    if (top > N6M(self).position.z) N6M(self).position.z = float(top);
  }
  if (N6M(self).position.z > lift) N6M(self).position.z = float(lift);

  // The model lies flat: a half turn about the first axis comes before the spin.
  const uint32_t m = frame.Alloc(48), f = frame.Alloc(48);
  const NpcType06Marker& k = N6M(self);
  kN6MarkerSetIdentity(c, m);
  kN6MarkerSetRotationZScale(c, m, k.position.x, k.position.y, k.position.z, k.spin, k.scale);
  kN6MarkerSetIdentity(c, f);
  kN6MarkerRotateX(c, f, 1, -0x8000);
  kN6MarkerMultiply(c, m, f, m);

  const uint32_t offsets = frame.Alloc(8);
  const bool tracking = N6M(self).mode == 0;
  memory::Store16(offsets, 0x80);
  memory::Store16(offsets + 2, tracking ? 0x80 : 0x0A);
  memory::Store16(offsets + 4, 0);
  memory::Store16(offsets + 6, 0);
  kN6MarkerSetColourOffsets(c, offsets);
  kN6MarkerSetDrawLevel(c, tracking ? 90 : 60);
  kN6MarkerSetDrawFlag(c);
  const NpcType06Marker& d = N6M(self);
  kN6MarkerDrawModel(c, d.drawItemA, d.drawItemB, d.position.x, d.position.y, d.position.z, kN6MarkerDrawMode, m, 0,
                     0xFFFFFFFFu, 0xFFFFFFFFu);
  kN6MarkerResetDrawState(c);
  kN6MarkerLoadDrawSettings(c);
  kN6MarkerReleaseLinks(c, list);
}
GUEST_ROUTINE(0x121113, NpcType06Marker::Draw, guest::Thiscall);

}  // namespace characters
