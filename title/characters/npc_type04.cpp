// NpcType04's construction with its barrier sectors and second model, its destruction and the
// test of what it carries.

#include "title/characters/npc_type04.h"

#include "host/runtime/fpu.h"
#include "title/characters/npc_type04_calls.h"
#include "title/core/guest_text.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

// Builds, destroys and queries one character that lives in guest memory and is reached by its
// address. Construct runs the base constructor first, then gives the character's own fields their
// start values, lays out the barrier arcs and creates the second model, keeping its address or 0.
// Destroy takes these apart with the base last, and DeletingDestructor adds the optional release
// of the memory. CreateAttachedModel asks the character for its position and heading, so it needs
// a constructed base.
constexpr uint32_t kN4Pack = 0x1B77F8;
constexpr uint32_t kN4ModelPack = 0x1C891C;
constexpr uint32_t kN4FirstNameFormat = 0x1BCF1C;
constexpr uint32_t kN4SecondNameFormat = 0x1BCF10;
// Both the size of the name buffers in CreateAttachedModel and the limit of the write into them,
// so the two cannot drift apart.
constexpr uint32_t kN4NameBytes = 16;
constexpr uint32_t kN4ModelSize = 1008;
// Goes into both item names and both grid arguments of the cloth model, so the items looked up are
// the ones named for the grid being built.
constexpr uint32_t kN4ModelGrid = 16;
constexpr uint32_t kN4ModelDeleteSlot = 1;

// The item name of the format with the grid size, always ended inside its 16 bytes.
void N4FormatName(uint32_t buffer, uint32_t format) {
  const std::string text = core::FormatGuest(format, {kN4ModelGrid});
  memory::WriteGuestCString(buffer, text, kN4NameBytes);
}

}  // namespace

// Leaves word0 as the memory held it. The zero end points last only until NpcType04::Construct
// writes the real ones.
uint32_t NpcType04Sector::Construct(uint32_t self) {
  NpcType04Sector& s = memory::Ref<NpcType04Sector>(self);
  s.start = s.end = {};
  for (float& f : s.unused) f = 0.0f;
  return self;
}
GUEST_ROUTINE(0x118291, NpcType04Sector::Construct, guest::Thiscall);

uint32_t NpcType04::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                              uint32_t properties) {
  members::kCharacterConstruct(c, self, name, x, y, z, heading, properties);
  {
    NpcType04& n = N4(self);
    n.loopSound = -1;
    // Replaces the table the base constructor left; the virtual calls on self in
    // CreateAttachedModel further down go through this one.
    n.base.base.vtable = kNpcType04Vtable;
    n.hitCounterArmed = n.glowOn = n.minionsSpawned = n.holdInPlace = 0;
    n.firstApproach = 1;
    n.state5Repeat = n.lowHealthLatch = 0;
    n.state = n.previousState = n.engageMode = n.stateFrames = n.throwFrames = 0;
    n.playerScriptIndex = n.nextPlan = n.state6Count = 0;
    n.glowRed = 30;
    n.glowGreen = 0;
    n.glowBlue = 255;
    n.glowAlpha = 0;
    n.glowSize = 3000;
  }
  // The handle and both list heads need a defined empty start, because Destroy releases all three
  // even if nothing was ever carried or called up.
  math::kInitFrom(c, N4Field(self, N4(self).carried), 0);
  N4(self).approachPoint = {};
  N4(self).carriedLinks = N4(self).minionLinks = 0;
  for (float& w : N4(self).words1256) w = 0.0f;
  for (uint32_t i = 0; i < 8; ++i) NpcType04Sector::Construct(N4Field(self, N4(self).sectors[i]));
  core::kEnterListState10(c, self);
  CharChangeMask(c, self, 0x1000, 0, 0, 0);

  {
    const N4Math m{c};
    const float one = N3F<0x1B3D70>(), minus = N3F<0x1B47FC>();
    guest::StackFrame frame(c);
    auto diagonal = frame.New<math::Vec3f>();
    auto copy = frame.New<math::Vec3f>();
    *diagonal = {one, one, 0.0f};
    math::kVec3fNormalize(c, diagonal.address, copy.address);
    // The normalised vector is read back from the first argument: equal positive x and y become
    // about (0.707, 0.707, 0).
    const math::Vec3f d = *diagonal;
    const math::Vec3f ax = {one, 0.0f, 0.0f}, ay = {0.0f, one, 0.0f};
    const math::Vec3f mx = {minus, 0.0f, 0.0f}, my = {0.0f, minus, 0.0f};
    const math::Vec3f md = {m.R(double(minus) * d.x), m.R(double(minus) * d.y), m.R(double(minus) * d.z)};
    const math::Vec3f d1 = {m.R(double(minus) * d.x), d.y, d.z};
    const math::Vec3f d2 = {d.x, m.R(double(minus) * d.y), d.z};
    // The directions go round from +x in 45-degree steps: 0, 45, 90 and so on to 315. The ninth
    // entry repeats the first, so arc 7 runs from 315 degrees back to 0 and closes the ring
    // without a special case.
    const math::Vec3f ends[9] = {ax, d, ay, d1, mx, md, my, d2, ax};
    for (uint32_t i = 0; i < 8; ++i) {
      N4(self).sectors[i].start = ends[i];
      N4(self).sectors[i].end = ends[i + 1];
    }
  }
  N4(self).value1228 = 0.0f;
  // A result of 0 does not stop construction; the field then simply says that there is no cloth.
  N4(self).attachedModel = CreateAttachedModel(c, self);
  kN1AttachTypedComponentJ(c, self, 0, 0, 1);
  components::kAttachTypedComponentMOfCharacters(c, self);
  core::kLoadPackByName(c, kN4Pack);
  return self;
}
GUEST_ROUTINE(0x119A7E, NpcType04::Construct, guest::Thiscall);

void NpcType04::Destroy(X86Context& c, uint32_t self) {
  // Virtual calls made during the teardown must reach this class, even if a derived constructor
  // had installed another table.
  N4(self).base.base.vtable = kNpcType04Vtable;
  const uint32_t model = N4(self).attachedModel;
  if (model != 0) {
    CharSlot<uint32_t(uint32_t, uint32_t)>(c, model, kN4ModelDeleteSlot, 1u);
    // Cleared at once so that nothing later in the teardown can reach the deleted model.
    N4(self).attachedModel = 0;
  }
  // Released in the reverse of their order in memory, and before the base destructor, which ends
  // the character they belong to.
  math::kReleaseLinks(c, N4Field(self, N4(self).minionLinks));
  math::kReleaseLinks(c, N4Field(self, N4(self).carriedLinks));
  math::kReleaseLinks(c, N4Field(self, N4(self).carried));
  members::kCharacterDestroy(c, self);
}
GUEST_ROUTINE(0x119D71, NpcType04::Destroy, guest::Thiscall);

uint32_t NpcType04::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Only bit 0 counts. When it is clear the storage stays with the caller; when it is set the
  // returned address is no longer usable.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x11A21F, NpcType04::DeletingDestructor, guest::Thiscall);

uint32_t NpcType04::CreateAttachedModel(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto matrix = frame.New<math::Matrix43>();
  memory::FillGuest(matrix.address, 0, sizeof(math::Matrix43));
  // Widened from an unsigned 16-bit value, so 0xC000 becomes 49152 and not a negative angle.
  const int32_t heading = int32_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading));
  const math::Vec3f p = N3Position(c, self);
  math::kMatrix43SetRotationZ(c, matrix.address, p.x, p.y, p.z, heading);
  const uint32_t first = frame.Alloc(kN4NameBytes);
  const uint32_t second = frame.Alloc(kN4NameBytes);
  N4FormatName(first, kN4FirstNameFormat);
  N4FormatName(second, kN4SecondNameFormat);
  // Both lookups come before the allocation, so a missing item can return 0 with nothing to free.
  const uint32_t itemA = core::FindExpectedPackItem(c, "characters", "cloth model", kN4ModelPack, first);
  if (itemA == 0) return 0;
  const uint32_t itemB = core::FindExpectedPackItem(c, "characters", "cloth model", kN4ModelPack, second);
  if (itemB == 0) return 0;
  const uint32_t memory = core::kAllocWithTagA(c, kN4ModelSize);
  if (memory == 0) return 0;
  auto p1 = frame.New<math::Vec3f>();
  auto p2 = frame.New<math::Vec3f>();
  auto p3 = frame.New<math::Vec3f>();
  auto p4 = frame.New<math::Vec3f>();
  auto zero = frame.New<math::Vec3f>();
  *p1 = {N3F<0x1B49E0>(), N3F<0x1B4B2C>(), N3F<0x1B4960>()};
  *p2 = {N3F<0x1B7B0C>(), N3F<0x1B4DF0>(), N3F<0x1BCF38>()};
  *p3 = *p2;
  *p4 = {0.0f, N3F<0x1BCF34>(), N3F<0x1B4F3C>()};
  *zero = {};
  return mainloop::kClothModelCreate(c, memory, itemA, itemB, matrix.address, p1.address, p2.address, p3.address, p4.address,
                        kN4ModelGrid, kN4ModelGrid, N3F<0x1B4DF0>(), N3F<0x1C8928>(), N3F<0x1B4A60>(), N3F<0x1BCEDC>(),
                        zero.address);
}
GUEST_ROUTINE(0x1182D3, NpcType04::CreateAttachedModel, guest::Thiscall);

uint8_t NpcType04::HoldsObject(X86Context& c, uint32_t self, uint32_t object) {
  return effects::kObjectHandleRefersTo(c, object, N4Field(self, N4(self).carried)) ? 1 : 0;
}
GUEST_ROUTINE(0x118BAF, NpcType04::HoldsObject, guest::Thiscall);

}  // namespace characters
