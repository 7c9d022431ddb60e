// The beam device's registered instance, its target filter and the named slot objects.

#include "title/characters/beam_device.h"

#include "title/characters/character_calls.h"
#include "title/components/entries.h"

namespace characters {
namespace {

constexpr guest::Entry<components::kSlotTableFindByNameAt, guest::Cdecl, int32_t(uint32_t name)> kDeviceSlotFindByName;
constexpr guest::Entry<components::kSlotTableSetActiveAt, guest::Cdecl, void(int32_t slot, uint8_t reset)>
    kDeviceSlotSetActive;
constexpr guest::Entry<components::kSlotTableClearActiveAt, guest::Cdecl, void(int32_t slot, uint8_t release)>
    kDeviceSlotClearActive;

}  // namespace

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
