// NpcType06Marker, the flat spinning model that shows on the ground where NpcType06's next
// slam strikes. NpcType06 drives its position, visibility, mode and sound.

#include "title/characters/npc_type06.h"

#include "host/runtime/fpu.h"

#include "title/characters/npc_type06_calls.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

constexpr uint32_t kN6MarkerName = 0x1C9254;
constexpr uint32_t kN6MarkerPack = 0x1C8FC8;
constexpr uint32_t kN6MarkerSound = 0x1C918C;
constexpr uint32_t kN6MarkerItemB = 0x1BDD0C;
constexpr uint32_t kN6MarkerItemA = 0x1BDD18;
// Added modulo 65536, 0xFDDE (64990) equals a step of -546. Starting from 0, the spin goes to
// 64990, then 64444; a full turn takes about 120 updates (65536 / 546).
constexpr uint16_t kN6MarkerSpinStep = 0xFDDE;  // -546

// Address of a word that holds the list, not the list itself. Draw loads it afresh each time, so a
// replaced list is picked up.
constexpr uint32_t kN6MarkerPatchList = 0x2AFD54;
constexpr uint32_t kN6MarkerKeyColumn = 0x1C45C4;
constexpr uint32_t kN6MarkerKeyTable = 0x1B4CC8;
constexpr uint32_t kN6MarkerTextSlot = 15;
constexpr uint32_t kN6MarkerDrawMode = 4;

inline NpcType06Marker& N6M(uint32_t self) { return memory::Ref<NpcType06Marker>(self); }

}  // namespace

// The base is constructed first and the marker's own table is stored afterwards, so that later
// slot calls reach the marker's routines. The object starts hidden, in tracking mode, at the
// origin.
uint32_t NpcType06Marker::Construct(X86Context& c, uint32_t self) {
  core::kGameObjectConstruct(c, self, kN6MarkerName, 0.0f, 0.0f, 0.0f, 0);
  N6M(self).base.vtable = kNpcType06MarkerVtable;
  N6M(self).position = {};
  audio::kSoundRefConstruct(c, self + offsetof(NpcType06Marker, sound), kN6MarkerPack, kN6MarkerSound);
  core::kEnterListState10(c, self);
  CharChangeMask(c, self, 0x20000200, 0, 0, 0);
  N6M(self).drawItemA = core::FindExpectedModel(c, "characters", kN6MarkerPack, kN6MarkerItemA);
  N6M(self).drawItemB = core::FindExpectedPicture(c, "characters", kN6MarkerPack, kN6MarkerItemB);
  NpcType06Marker& m = N6M(self);
  m.spin = 0;
  m.scale = N6F<0x1B4B2C>();
  m.position = {};
  // Draw returns at once while this is 0, so nothing shows until the owner has given a position
  // and set the flag.
  m.visible = 0;
  m.mode = 0;
  CharChangeMask(c, self, 0, 0, 0x2, 0);
  CharChangeMask(c, self, 0x4000000, 0, 0, 0);
  return self;
}
GUEST_ROUTINE(0x120FF3, NpcType06Marker::Construct, guest::Thiscall);

// Puts the marker's own table back, then stops the sound while the object is still whole; the base
// goes last because the sound lives inside this record.
void NpcType06Marker::Destroy(X86Context& c, uint32_t self) {
  N6M(self).base.vtable = kNpcType06MarkerVtable;
  audio::kSoundRefStop(c, self + offsetof(NpcType06Marker, sound));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x1210FA, NpcType06Marker::Destroy, guest::Thiscall);

uint32_t NpcType06Marker::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Only bit 0 of flags frees the storage. With it set, the returned address is just a value and
  // must not be used to reach the object.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x1238A2, NpcType06Marker::DeletingDestructor, guest::Thiscall);

void NpcType06Marker::Update(X86Context& c, uint32_t self) {
  CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotSetPosition, self + offsetof(NpcType06Marker, position));
  // The cast cuts the sum back to 16 bits, which is what makes the large step act as a negative
  // one.
  N6M(self).spin = uint16_t(N6M(self).spin + kN6MarkerSpinStep);
}
GUEST_ROUTINE(0x121371, NpcType06Marker::Update, guest::Thiscall);

void NpcType06Marker::Draw(X86Context& c, uint32_t self) {
  if (N6M(self).visible == 0) return;
  // The same lift serves three times below: added to the ground height, added to each object's
  // top, and as the upper limit for z.
  const double lift = N6F<0x1B4994>();
  N6M(self).position.z =
      float(fpu::Round(core::kObjectGroundHeight(c, memory::Load32(kN6MarkerPatchList), self) + lift));

  // Objects below it whose text entry says so lift it onto their top.
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0);
  memory::Store32(mask + 4, 0);
  const uint32_t list = frame.Alloc(4);
  memory::Store32(list, 0);
  // The pushed mask applies to the ray cast and must be popped before anything else queries, so
  // keep the pair together with no return between them.
  core::kPushQueryExcludeMask(c, mask);
  const math::Vec3f p = N6M(self).position;
  components::kCastRayAtObjects(c, p.x, p.y, p.z, 0, N6F<0x1B4A6C>(), N6F<0x1B47FC>(), 0, 0, list, 0, 0.0f, 0, 0, 0);
  core::kPopQueryExcludeMask(c);
  // Each node starts with the address of the next one and holds the object's address at +12; 0
  // ends the list, so an empty result skips the loop.
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t object = memory::Load32(node + 12);
    const uint32_t name = memory::Load32(object + 44);
    // The cell is asked for first, and the integer read only if that succeeds; objects with a
    // value other than 1 are ignored.
    if (!world::WorldAskCell(c, kN6MarkerTextSlot, kN6MarkerKeyTable, name, kN6MarkerKeyColumn)) continue;
    if (mainloop::kTextDatabaseGetIntByKeys(c, kN6MarkerKeyTable, name, kN6MarkerKeyColumn) != 1) continue;
    CharMember(c, object, 1);
    const double top = fpu::Round(double(CharSlot<float(uint32_t)>(c, object, 7)) + lift);
    // Only a higher top replaces z, so the highest accepted object wins whatever the list order.
    if (top > N6M(self).position.z) N6M(self).position.z = float(top);
  }
  // Caps the result. With a ground height of -2, a top at -1 gives z = -1 + lift, but a top at 1
  // is cut to lift alone.
  if (N6M(self).position.z > lift) N6M(self).position.z = float(lift);

  // The model lies flat: a half turn about the first axis comes before the spin.
  const uint32_t m = frame.Alloc(48), f = frame.Alloc(48);
  const NpcType06Marker& k = N6M(self);
  math::kMatrix43SetIdentity(c, m);
  math::kSetRotationZScale(c, m, k.position.x, k.position.y, k.position.z, k.spin, k.scale);
  math::kMatrix43SetIdentity(c, f);
  math::kRotateAboutAxis(c, f, 1, -0x8000);
  // The product is written back into m, which is also an operand; f is needed only for this step.
  math::kMatrix43Multiply(c, m, f, m);

  const uint32_t offsets = frame.Alloc(8);
  const bool tracking = N6M(self).mode == 0;
  memory::Store16(offsets, 0x80);
  // The second of the four 16-bit values is what differs between the modes: 0x80 while tracking,
  // 0x0A while striking.
  memory::Store16(offsets + 2, tracking ? 0x80 : 0x0A);
  memory::Store16(offsets + 4, 0);
  memory::Store16(offsets + 6, 0);
  core::kSetDrawColourOffsets(c, offsets);
  core::kSetModelDrawLevel(c, tracking ? 90 : 60);
  core::kSetModelDrawFlag(c);
  const NpcType06Marker& d = N6M(self);
  core::kDrawModel(c, d.drawItemA, d.drawItemB, d.position.x, d.position.y, d.position.z, kN6MarkerDrawMode, m, 0,
                     0xFFFFFFFFu, 0xFFFFFFFFu);
  // Comes after the draw call, because the level and flag set above have to be in force while the
  // model is drawn.
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
  // The list is released last, after the walk has finished with its nodes. The early return for a
  // hidden marker comes before the list exists, so it has nothing to release.
  math::kReleaseLinks(c, list);
}
GUEST_ROUTINE(0x121113, NpcType06Marker::Draw, guest::Thiscall);

}  // namespace characters
