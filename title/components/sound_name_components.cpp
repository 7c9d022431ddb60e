/*
 * Builds, destroys and attaches two components that remember which sound to play for an owner. An
 * attach routine allocates the storage, runs the constructor and hands the object to the owner's
 * component list. The constructors start no sound: they leave the handle at -1, and the
 * destructors stop whatever handle is there by then. One class keeps the addresses of its names,
 * the other copies the text into itself. In both, the base constructor runs first and the base
 * destructor last.
 */
#include "title/components/sound_name_components.h"

#include <string>

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/core/game_object.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Seconds to steps: the image word the object constants declare.
constexpr guest::ImageConstant<float, 0x1B4948> kSoundNameTicksPerSecond;

// The product is rounded under the guest's floating point state before it is truncated toward
// zero. At 60 ticks a second, 1.99 gives 119 and -0.01 gives 0.
int32_t SecondsToTicks(const X86Context& c, float seconds) {
  return fpu::Truncate(fpu::Round(c, double(seconds) * kSoundNameTicksPerSecond()));
}

// Names longer than the record's room are cut to 31 characters rather than run into the
// members after them.
void CopySoundName(uint32_t to, uint32_t from) {
  // Reading one character less than the capacity leaves room for the terminator: a 40-character
  // name becomes 31 characters and a zero byte.
  memory::WriteGuestCString(to, memory::ReadGuestCString(from, kSoundNameCapacity - 1), kSoundNameCapacity);
}

}  // namespace

// The two names stay guest addresses, so their text must outlive the component. A position of 0
// means that there is no point; hasPosition records this, since the zero vector stored in that
// case could also be a real point.
uint32_t PositionalSoundComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t packName,
                                             uint32_t soundName, float secondsA, uint32_t position, uint8_t flagA,
                                             float secondsB, uint8_t flagB) {
  kRegisteredObjectConstruct(c, self, owner);
  PositionalSoundComponent& s = memory::Ref<PositionalSoundComponent>(self);
  s.base.vtable = kPositionalSoundVtable;
  s.soundFlagA = flagA;
  s.hasPosition = position != 0;
  s.soundFlagB = flagB;
  s.soundName = soundName;
  s.packName = packName;
  s.soundTicksA = SecondsToTicks(c, secondsA);
  s.soundTicksB = SecondsToTicks(c, secondsB);
  // -1 stands for no sound held; Destroy tests for it.
  s.sound = -1;
  s.position = position ? memory::Ref<math::Vec3f>(position) : math::Vec3f{0, 0, 0};
  return self;
}
GUEST_ROUTINE(kPositionalSoundConstructAt, PositionalSoundComponent::Construct, Thiscall);

void PositionalSoundComponent::Destroy(X86Context& c, uint32_t self) {
  PositionalSoundComponent& s = memory::Ref<PositionalSoundComponent>(self);
  // Puts this class's table back, since a derived class may have left its own here.
  s.base.vtable = kPositionalSoundVtable;
  if (s.sound != -1) script::kStopSound(c, s.sound);
  // Cleared before the base destructor runs, so a second Destroy finds nothing to stop.
  memory::Ref<PositionalSoundComponent>(self).sound = -1;
  kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(kPositionalSoundDestroyAt, PositionalSoundComponent::Destroy, Thiscall);

// Bit 0 of flags decides whether the storage is freed. The returned address may therefore belong
// to freed memory and must not be read through.
uint32_t PositionalSoundComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_VIRTUAL(kPositionalSoundVtable, 20, PositionalSoundComponent::DeletingDestructor, Thiscall);

// False means that the allocation failed. A refusal by the list still answers true, because its
// outcome is not looked at.
bool AttachPositionalSoundComponent(X86Context& c, uint32_t owner, uint32_t packName, uint32_t soundName,
                                    float secondsA, uint32_t position, uint8_t flagA, float secondsB, uint8_t flagB) {
  const uint32_t at = core::kOperatorNew(c, sizeof(PositionalSoundComponent));
  if (!at) return false;  // nothing to add when storage ran out
  PositionalSoundComponent::Construct(c, at, owner, packName, soundName, secondsA, position, flagA, secondsB, flagB);
  kOwnedObjectListAdd(c, ComponentListOf(c, owner), at);
  return true;
}
GUEST_ROUTINE(kAttachPositionalSoundComponentAt, AttachPositionalSoundComponent, Cdecl);

// Both names are copied, so the caller's text may change or go away afterwards. Unless atOwner is
// set, the position stays at the origin.
uint32_t NamedSoundComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t packName,
                                        uint32_t soundName, uint8_t atOwner) {
  kRegisteredObjectConstruct(c, self, owner);
  NamedSoundComponent& s = memory::Ref<NamedSoundComponent>(self);
  s.base.vtable = kNamedSoundVtable;
  s.position = {0, 0, 0};
  s.sound = -1;
  s.atOwner = atOwner;
  CopySoundName(self + offsetof(NamedSoundComponent, packName), packName);
  CopySoundName(self + offsetof(NamedSoundComponent, soundName), soundName);
  if (atOwner) {
    // Reads the owner member back from the new object, so it has to come after the base
    // constructor.
    const uint32_t o = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
    const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(o, core::kSlotPosition), o);
    // A copy of the position at this moment; the component does not follow the owner when it moves
    // later.
    memory::Ref<NamedSoundComponent>(self).position = memory::Ref<math::Vec3f>(at);
  }
  return self;
}
GUEST_ROUTINE(kNamedSoundConstructAt, NamedSoundComponent::Construct, Thiscall);

void NamedSoundComponent::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<NamedSoundComponent>(self).base.vtable = kNamedSoundVtable;
  // Called without a test for -1 and without clearing the member, unlike in the positional class:
  // the stop routine receives -1 when no sound was started, and the base destructor still sees the
  // old handle.
  script::kStopSound(c, memory::Ref<NamedSoundComponent>(self).sound);
  kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(kNamedSoundDestroyAt, NamedSoundComponent::Destroy, Thiscall);

uint32_t NamedSoundComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_VIRTUAL(kNamedSoundVtable, 20, NamedSoundComponent::DeletingDestructor, Thiscall);

bool AttachNamedSoundComponent(X86Context& c, uint32_t owner, uint32_t packName, uint32_t soundName, uint8_t atOwner) {
  // The helper finds the storage and passes its address to the lambda, which builds the component
  // there.
  return AttachAlwaysAdds(c, owner, sizeof(NamedSoundComponent), [&](uint32_t at) {
    return NamedSoundComponent::Construct(c, at, owner, packName, soundName, atOwner);
  });
}
GUEST_ROUTINE(kAttachNamedSoundComponentAt, AttachNamedSoundComponent, Cdecl);

}  // namespace components
