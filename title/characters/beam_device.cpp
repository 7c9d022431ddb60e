// The beam device's registered instance, its target filter and the named slot objects.

#include "title/characters/beam_device.h"

#include "title/characters/character_calls.h"
#include "title/characters/character_factory.h"
#include "title/components/entries.h"
#include "title/state/frame.h"

namespace characters {
namespace {

constexpr guest::Entry<components::kSlotTableFindByNameAt, guest::Cdecl, int32_t(uint32_t name)> kDeviceSlotFindByName;
constexpr guest::Entry<components::kSlotTableSetActiveAt, guest::Cdecl, void(int32_t slot, uint8_t reset)>
    kDeviceSlotSetActive;
constexpr guest::Entry<components::kSlotTableClearActiveAt, guest::Cdecl, void(int32_t slot, uint8_t release)>
    kDeviceSlotClearActive;

constexpr guest::Entry<0x6CBEE, guest::Thiscall, void(uint32_t self, uint32_t emitter)> kDeviceSoundRefPlay;
constexpr guest::Entry<0x6CBC6, guest::Cdecl, int32_t(uint32_t pack, uint32_t sound, uint32_t emitter, float volume)>
    kDevicePlaySoundByName;

}  // namespace

void BeamDeviceAdvancePhase(uint32_t self) {
  BeamDeviceFields& d = BeamDeviceOf(self);
  if (uint32_t(d.phase) <= 3) d.phase += 1;
  d.phaseStartTick = state::GameTick;
}
GUEST_ROUTINE(kBeamDeviceAdvancePhaseAt, BeamDeviceAdvancePhase, guest::Thiscall);

void BeamDevicePlayHitSound(X86Context& c, uint32_t self) {
  if (BeamDeviceOf(self).hitSoundTimer >= 0) return;
  BeamDeviceOf(self).hitSoundTimer = 150;
  kDeviceSoundRefPlay(c, self + kBeamDeviceFieldsAt + offsetof(BeamDeviceFields, hitSound), self);
}
GUEST_ROUTINE(kBeamDevicePlayHitSoundAt, BeamDevicePlayHitSound, guest::Thiscall);

void BeamDeviceOnTetheredCharacter(X86Context& c, uint32_t self) {
  BeamDeviceOf(self).zapCount += 1;
  kDevicePlaySoundByName(c, kNpc11AttackPack, kBeamCharacterHitSound,
                         kWorldHandleGet(c, kLastCreatedCharacter), 1.0f);
}
GUEST_ROUTINE(kBeamDeviceOnTetheredCharacterAt, BeamDeviceOnTetheredCharacter, guest::Thiscall);

uint32_t GetBeamDevice() { return RegisteredBeamDevice; }
GUEST_ROUTINE(kGetBeamDeviceAt, GetBeamDevice, guest::Cdecl);

uint8_t BeamDeviceIsBeamTarget(X86Context& c, uint32_t, uint32_t object) {
  if (object == 0) return 0;
  const uint64_t mask = kWorldGetStateMask(c, object);
  return ((uint32_t(mask) & 0x100000) != 0 || (uint32_t(mask >> 32) & 0x50) != 0) ? 1 : 0;
}
GUEST_ROUTINE(kBeamDeviceIsBeamTargetAt, BeamDeviceIsBeamTarget, guest::Thiscall);

void SwitchNamedSlotObjects(X86Context& c, uint8_t on) {
  for (uint32_t name : {kNpc11SlotName0, kNpc11SlotName1, kNpc11SlotName2}) {
    const int32_t slot = kDeviceSlotFindByName(c, name);
    if (on) kDeviceSlotSetActive(c, slot, 0);
    else kDeviceSlotClearActive(c, slot, 0);
  }
}
GUEST_ROUTINE(kSwitchNamedSlotObjectsAt, SwitchNamedSlotObjects, guest::Cdecl);

}  // namespace characters
