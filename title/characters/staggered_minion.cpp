// StaggeredMinion: the shared release counter, passing through arena machines and the death
// script.

#include "title/characters/staggered_minion.h"

#include <utility>

#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/libs/entries.h"
#include "title/world/object_frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B3D70> kMinionUnit;

constexpr uint32_t kMinionPending = 0x200000;
constexpr int32_t kMinionReleaseAt = 10;

// Slots the class replaces; the others tail-jump to the character's table in the image.
template <uint32_t Slot>
void MinionForwardToCharacterSlot(X86Context& c) {
  dispatch::JumpIndirect(c, memory::Load32(members::kCharacterVtable + 4 * Slot));
}
using MinionOwnSlots = std::initializer_list<std::pair<uint32_t, HostFunction>>;
// Picks the class's own function for a slot, or else a forwarder. The slot is a template argument
// because each forwarder is a plain function with no room for an index, so every slot needs its
// own.
template <uint32_t Slot>
HostFunction MinionOwnOrBase(MinionOwnSlots own) {
  for (const auto& [slot, fn] : own)
    if (slot == Slot) return fn;
  return &MinionForwardToCharacterSlot<Slot>;
}
template <uint32_t... Slots>
dispatch::OwnedVtable MinionMakeTable(MinionOwnSlots own, std::integer_sequence<uint32_t, Slots...>) {
  return dispatch::OwnedVtable("StaggeredMinion", {MinionOwnOrBase<Slots>(own)...});
}
// Covers slots 0 to 43. A replacement listed under a higher slot would be dropped without notice,
// as the lookup runs only for these 44.
const dispatch::OwnedVtable kMinionTable =
    MinionMakeTable({{core::kSlotDelete, &guest::Thunk<&StaggeredMinion::DeletingDestructor, Thiscall>},
                     {core::kSlotUpdate, &guest::Thunk<&StaggeredMinion::UpdateFrame, Thiscall>},
                     {core::kSlotNoCollide, &guest::Thunk<&StaggeredMinion::IgnoresContact, Thiscall>}},
                    std::make_integer_sequence<uint32_t, 44>());

StaggeredMinion& Minion(uint32_t self) { return memory::Ref<StaggeredMinion>(self); }

}  // namespace

uint32_t StaggeredMinionVtable() { return kMinionTable.address(); }

uint32_t StaggeredMinion::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                    uint32_t heading, uint32_t properties) {
  // The base is built first and the table stored after it, so the class's own slots are the ones
  // left in place.
  members::kCharacterConstruct(c, self, name, x, y, z, heading, properties);
  Minion(self).base.base.vtable = StaggeredMinionVtable();
  Minion(self).passThrough = 1;
  Minion(self).queued = 1;
  Minion(self).deathScriptStarted = 0;
  math::kObjectHandleInit(c, self + offsetof(StaggeredMinion, link));
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0x13AB83, StaggeredMinion::Construct, guest::Thiscall);

void StaggeredMinion::Destroy(X86Context& c, uint32_t self) {
  Minion(self).base.base.vtable = StaggeredMinionVtable();
  // The link lies past the base's fields and is released while the character is still whole; the
  // base is torn down last.
  math::kReleaseLinks(c, self + offsetof(StaggeredMinion, link));
  members::kCharacterDestroy(c, self);
}
GUEST_ROUTINE(kMinionEntry(0), StaggeredMinion::Destroy, guest::Thiscall);

uint32_t StaggeredMinion::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kMinionEntry(1), StaggeredMinion::DeletingDestructor, guest::Thiscall);

uint8_t StaggeredMinion::IgnoresContact(X86Context& c, uint32_t self, uint32_t other) {
  if (Minion(self).passThrough &&
      crt::kStricmp(c, memory::Ref<core::GameObject>(other).name, kMinionArenaMachineName) == 0)
    return 1;
  // Read from the character's table, not the object's own, whose slot leads back to this function
  // and would recurse without end.
  const uint32_t base = memory::Load32(members::kCharacterVtable + 4 * core::kSlotNoCollide);
  return guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t)>(c, base, self, other);
}
GUEST_ROUTINE(kMinionEntry(2), StaggeredMinion::IgnoresContact, guest::Thiscall);

// The counter counts calls, not frames, so more queued minions mean a quicker release. Three of
// them reach 9 after three frames, and the first to update in the fourth makes it 10 and is let
// go; the other two then count on from 0. A minion queued alone waits ten updates.
void StaggeredMinion::ReleaseStep(X86Context& c, uint32_t self) {
  MinionReleaseCounter = MinionReleaseCounter.Get() + 1;
  if (MinionReleaseCounter.Get() == kMinionReleaseAt) {
    CharChangeMask(c, self, 0, kMinionPending, 0, 0);
    MinionReleaseCounter = 0;
    Minion(self).queued = 0;
  }
}
GUEST_ROUTINE(kMinionEntry(3), StaggeredMinion::ReleaseStep, guest::Thiscall);

void StaggeredMinion::UpdateFrame(X86Context& c, uint32_t self) {
  // A minion that is out no longer counts towards a release, even if still queued. The flag keeps
  // the script from starting again on later frames, since this branch is taken for as long as the
  // state bit stays set.
  if (uint32_t(core::kGetStateMask(c, self)) & kStateOut) {
    if (!Minion(self).deathScriptStarted) {
      Minion(self).deathScriptStarted = 1;
      kCharacterStartNamedScript(c, self, kMinionDeathScript);
    }
  } else {
    if (Minion(self).queued) ReleaseStep(c, self);
    // Nothing in the update sets passThrough again, so once the AI mode test succeeds the arena
    // machines are left to the character's own contact rule for good.
    if (Minion(self).passThrough && kCharacterAIModeBelow2(c, self)) Minion(self).passThrough = 0;
  }
  // The step lives in the guest's stack because the routine below takes a guest address, so the
  // frame has to last until that call returns. It asks for no movement or turn of its own, and it
  // runs for living and defeated minions alike.
  guest::StackFrame frame(c);
  auto step = frame.New<world::MotionStep>();
  step->object = self;
  step->scale = kMinionUnit();
  step->displacement = {0.0f, 0.0f, 0.0f};
  step->turn = 0;
  step->pad22 = 0;
  step->flags = 0;
  mainloop::kUpdateObjectFrame(c, self, step.address);
}
GUEST_ROUTINE(kMinionEntry(4), StaggeredMinion::UpdateFrame, guest::Thiscall);

}  // namespace characters
