// StaggeredMinion: the shared release counter, passing through arena machines and the death
// script.

#include "title/characters/staggered_minion.h"

#include <utility>

#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/libs/entries.h"
#include "title/world/object_frame.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x1087B8, Thiscall,
                uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                         uint32_t properties)>
    kMinionCharacterConstruct;
constexpr Entry<0x10894B, Thiscall, void(uint32_t self)> kMinionCharacterDestroy;
constexpr Entry<0x13C80, Thiscall, uint32_t(uint32_t handle)> kMinionHandleInit;
constexpr Entry<0x528A8, Cdecl, uint32_t(uint32_t head)> kMinionReleaseLinks;
constexpr Entry<0x5A845, Cdecl, void(uint32_t object)> kMinionEnterListState10;
constexpr Entry<0xD0B52, Cdecl, uint8_t(uint32_t object, uint32_t step)> kMinionUpdateObjectFrame;
constexpr Entry<0x10F20C, Cdecl, void(uint32_t character, uint32_t name)> kMinionStartNamedScript;
constexpr Entry<0x10EAF3, Cdecl, bool(uint32_t character)> kMinionAIModeBelow2;
constexpr guest::ImageConstant<float, 0x1B3D70> kMinionUnit;

constexpr uint32_t kMinionPending = 0x200000;
constexpr int32_t kMinionReleaseAt = 10;

// Slots the class replaces; the others tail-jump to the character's table in the image.
template <uint32_t Slot>
void MinionForwardToCharacterSlot(X86Context& c) {
  dispatch::JumpIndirect(c, memory::Load32(members::kCharacterVtable + 4 * Slot));
}
using MinionOwnSlots = std::initializer_list<std::pair<uint32_t, HostFunction>>;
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
  kMinionCharacterConstruct(c, self, name, x, y, z, heading, properties);
  Minion(self).base.base.vtable = StaggeredMinionVtable();
  Minion(self).passThrough = 1;
  Minion(self).queued = 1;
  Minion(self).deathScriptStarted = 0;
  kMinionHandleInit(c, self + offsetof(StaggeredMinion, link));
  kMinionEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0x13AB83, StaggeredMinion::Construct, guest::Thiscall);

void StaggeredMinion::Destroy(X86Context& c, uint32_t self) {
  Minion(self).base.base.vtable = StaggeredMinionVtable();
  kMinionReleaseLinks(c, self + offsetof(StaggeredMinion, link));
  kMinionCharacterDestroy(c, self);
}
GUEST_ROUTINE(kMinionEntry(0), StaggeredMinion::Destroy, guest::Thiscall);

uint32_t StaggeredMinion::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) kWorldOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kMinionEntry(1), StaggeredMinion::DeletingDestructor, guest::Thiscall);

uint8_t StaggeredMinion::IgnoresContact(X86Context& c, uint32_t self, uint32_t other) {
  if (Minion(self).passThrough &&
      libs::kStricmp(c, memory::Ref<core::GameObject>(other).name, kMinionArenaMachineName) == 0)
    return 1;
  const uint32_t base = memory::Load32(members::kCharacterVtable + 4 * core::kSlotNoCollide);
  return guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t)>(c, base, self, other);
}
GUEST_ROUTINE(kMinionEntry(2), StaggeredMinion::IgnoresContact, guest::Thiscall);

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
  if (uint32_t(kWorldGetStateMask(c, self)) & kStateOut) {
    if (!Minion(self).deathScriptStarted) {
      Minion(self).deathScriptStarted = 1;
      kMinionStartNamedScript(c, self, kMinionDeathScript);
    }
  } else {
    if (Minion(self).queued) ReleaseStep(c, self);
    if (Minion(self).passThrough && kMinionAIModeBelow2(c, self)) Minion(self).passThrough = 0;
  }
  guest::StackFrame frame(c);
  auto step = frame.New<world::MotionStep>();
  step->object = self;
  step->scale = kMinionUnit();
  step->displacement = {0.0f, 0.0f, 0.0f};
  step->turn = 0;
  step->pad22 = 0;
  step->flags = 0;
  kMinionUpdateObjectFrame(c, self, step.address);
}
GUEST_ROUTINE(kMinionEntry(4), StaggeredMinion::UpdateFrame, guest::Thiscall);

}  // namespace characters
