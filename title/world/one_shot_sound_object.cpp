// The one-shot sound object: its constructor resolves the item from the pack and item names
// (the pack name gets the pack extension when it lacks it), and its update plays it once.

#include "title/world/one_shot_sound_object.h"

#include <string>

#include "title/state/session.h"
#include "title/world/plain_object_deletion.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kPackExtension = 0x1C1B7C;

// A name copied into a buffer of kOneShotSoundNameBytes: longer names are cut.
std::string SoundObjectName(uint32_t text) {
  return text ? memory::ReadGuestCString(text, kOneShotSoundNameBytes - 1) : std::string();
}

}  // namespace

uint32_t OneShotSoundObject::Construct(X86Context& c, uint32_t self, uint32_t pack, uint32_t item, float x, float y,
                                       float z) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, 0);
  memory::Store32(self, kOneShotSoundVtable);
  std::string packName = SoundObjectName(pack);
  const std::string itemName = SoundObjectName(item);
  const std::string extension = memory::ReadGuestCString(kPackExtension, kOneShotSoundNameBytes);
  // The extension is appended only as far as the buffer holds it.
  if (packName.find(extension) == std::string::npos)
    packName = (packName + extension).substr(0, kOneShotSoundNameBytes - 1);
  // Without both names nothing is looked up and the word stays 0: an unset word never
  // reaches the sound code.
  memory::Ref<OneShotSoundObject>(self).sound = 0;
  if (pack != 0 && item != 0) {
    guest::StackFrame frame(c);
    const uint32_t packBuffer = frame.Alloc(kOneShotSoundNameBytes);
    const uint32_t itemBuffer = frame.Alloc(kOneShotSoundNameBytes);
    memory::WriteGuestCString(packBuffer, packName, kOneShotSoundNameBytes);
    memory::WriteGuestCString(itemBuffer, itemName, kOneShotSoundNameBytes);
    const uint32_t sound = core::FindExpectedSample(c, "objects", packBuffer, itemBuffer);
    memory::Ref<OneShotSoundObject>(self).sound = sound;
  }
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0xE345F, OneShotSoundObject::Construct, Thiscall);

void OneShotSoundObject::Update(X86Context& c, uint32_t self) {
  if (state::StreamingWaitCount != 0 || mainloop::kIsModalScreenPending(c) != 0) return;
  const uint32_t sound = memory::Ref<OneShotSoundObject>(self).sound;
  if (sound != 0) {
    const math::Vec3f p = WorldPosition(c, self);
    script::kHoldSound(c, audio::kPlaySoundAtAt6C759(c, sound, p.x, p.y, p.z, 1.0f));
  }
  WorldSlot<uint32_t(uint32_t, uint32_t)>(c, self, kSlotDelete, 1u);
}
GUEST_ROUTINE(0xE3521, OneShotSoundObject::Update, Thiscall);

uint32_t OneShotSoundObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return DeletePlainObject(c, self, flags, kOneShotSoundVtable);
}
GUEST_ROUTINE(0xE5A96, OneShotSoundObject::DeletingDestructor, Thiscall);

}  // namespace world
