#pragma once
// Guest entries of the object-component layer whose address in the image is not known:
// each stands at an unlocated entry of this role, where it is bound and where other
// families call it.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace components {}  // namespace components

namespace components {

// The factory of kind objects (bound at 0xF25FF) reaches the constructor of each kind class
// here. Index: the class's row in the factory's table (kind_factory.cpp).
inline constexpr uint32_t kKindClassConstructorBase = 0x910;
inline constexpr uint32_t KindClassConstructorAt(uint32_t row) {
  return dispatch::TitleEntry(14, kKindClassConstructorBase + row);
}

}  // namespace components

namespace components {

// Spawn points and the object slot table.
inline constexpr uint32_t kSpawnPointDestroyAt = dispatch::TitleEntry(14, 0xC00);
inline constexpr uint32_t kSpawnPointPruneSpawnedAt = dispatch::TitleEntry(14, 0xC01);
inline constexpr uint32_t kSpawnPointSpawnAt = dispatch::TitleEntry(14, 0xC02);
inline constexpr uint32_t kSpawnPointWriteStateAt = dispatch::TitleEntry(14, 0xC03);
inline constexpr uint32_t kSpawnPointReadStateAt = dispatch::TitleEntry(14, 0xC04);
inline constexpr uint32_t kSlotTableIsOccupiedAt = dispatch::TitleEntry(14, 0xC10);
inline constexpr uint32_t kSlotTableFindByNameAt = dispatch::TitleEntry(14, 0xC11);
inline constexpr uint32_t kSlotTableFindObjectByNameAt = dispatch::TitleEntry(14, 0xC12);
inline constexpr uint32_t kSlotTableIsActiveAt = dispatch::TitleEntry(14, 0xC13);
inline constexpr uint32_t kSlotTableSetActiveAt = dispatch::TitleEntry(14, 0xC14);
inline constexpr uint32_t kSlotTableClearActiveAt = dispatch::TitleEntry(14, 0xC15);
inline constexpr uint32_t kSlotTableGetLiveCountAt = dispatch::TitleEntry(14, 0xC16);
inline constexpr uint32_t kSlotTableGetSpawnCountAt = dispatch::TitleEntry(14, 0xC17);
inline constexpr uint32_t kSlotTableGetSpawnLimitAt = dispatch::TitleEntry(14, 0xC18);
inline constexpr uint32_t kSlotTableGetGroupSizeAt = dispatch::TitleEntry(14, 0xC19);
inline constexpr uint32_t kSlotTableSetGroupSizeAt = dispatch::TitleEntry(14, 0xC1A);
inline constexpr uint32_t kSlotTableGetIntervalAt = dispatch::TitleEntry(14, 0xC1B);
inline constexpr uint32_t kSlotTableSetIntervalAt = dispatch::TitleEntry(14, 0xC1C);
inline constexpr uint32_t kSlotTableGetCountdownAt = dispatch::TitleEntry(14, 0xC1D);
inline constexpr uint32_t kSlotTableGetWaitForClearAt = dispatch::TitleEntry(14, 0xC1E);
inline constexpr uint32_t kSlotTableSetWaitForClearAt = dispatch::TitleEntry(14, 0xC1F);
inline constexpr uint32_t kSlotTableGetSizeValueAt = dispatch::TitleEntry(14, 0xC20);
inline constexpr uint32_t kSlotTableSetSizeValueAt = dispatch::TitleEntry(14, 0xC21);
inline constexpr uint32_t kSlotTableAttachListenerAt = dispatch::TitleEntry(14, 0xC22);
inline constexpr uint32_t kSlotTableRelinkObjectAt = dispatch::TitleEntry(14, 0xC23);

}  // namespace components

namespace components {

// Kind holder component.
inline constexpr uint32_t kAttachKindHolderComponentAt = dispatch::TitleEntry(14, 0xC30);
inline constexpr uint32_t kKindHolderConstructAt = dispatch::TitleEntry(14, 0xC31);
inline constexpr uint32_t kKindHolderDestroyAt = dispatch::TitleEntry(14, 0xC32);

}  // namespace components

namespace components {

// State-bit, handle, script and value components.
inline constexpr uint32_t kAttachStateBitComponentAt = 0x34B41;
inline constexpr uint32_t kAttachStateBitComponentBAt = 0x34C26;
inline constexpr uint32_t kAttachMarkerComponentBAt = 0x355CB;
inline constexpr uint32_t kAttachMarkerComponentCAt = 0x35738;
inline constexpr uint32_t kAttachTypedComponentIAt = 0x35653;
inline constexpr uint32_t kAttachFloatValueComponentAt = dispatch::TitleEntry(14, 0xC40);
inline constexpr uint32_t kAttachHandleByteComponentAt = dispatch::TitleEntry(14, 0xC41);
inline constexpr uint32_t kAttachPairedMoveComponentAt = dispatch::TitleEntry(14, 0xC42);
inline constexpr uint32_t kAttachBlockComponentAt = dispatch::TitleEntry(14, 0xC43);
inline constexpr uint32_t kAttachScriptHandleComponentAt = dispatch::TitleEntry(14, 0xC44);
inline constexpr uint32_t kAttachScriptComponentAt = dispatch::TitleEntry(14, 0xC45);
inline constexpr uint32_t kPairedMoveUpdateAt = dispatch::TitleEntry(14, 0xC46);
inline constexpr uint32_t kKindObjectComponentConstructAt = dispatch::TitleEntry(14, 0xC47);

}  // namespace components

namespace components {

// Sound-name components.
inline constexpr uint32_t kAttachNamedSoundComponentAt = dispatch::TitleEntry(14, 0xC50);
inline constexpr uint32_t kPositionalSoundDestroyAt = dispatch::TitleEntry(14, 0xC51);
inline constexpr uint32_t kNamedSoundDestroyAt = dispatch::TitleEntry(14, 0xC52);

}  // namespace components

namespace components {

// Data holder components.
inline constexpr uint32_t kAttachTypedComponentDAt = 0x33D0F;
inline constexpr uint32_t kAttachTypedComponentEAt = 0x33E11;
inline constexpr uint32_t kAttachTypedComponentGAt = 0x34132;
inline constexpr uint32_t kAttachTypedComponentHAt = 0x34393;
inline constexpr uint32_t kAttachTemplatePulseComponentAt = dispatch::TitleEntry(14, 0xC60);
inline constexpr uint32_t kAttachAnchorPointsComponentAt = dispatch::TitleEntry(14, 0xC61);
inline constexpr uint32_t kAttachTypedComponentFAt = dispatch::TitleEntry(14, 0xC62);
inline constexpr uint32_t kAttachNameSetComponentAt = dispatch::TitleEntry(14, 0xC63);
inline constexpr uint32_t kAttachValueRecordComponentAt = dispatch::TitleEntry(14, 0xC64);
inline constexpr uint32_t kAttachTickStampComponentAt = dispatch::TitleEntry(14, 0xC65);
inline constexpr uint32_t kAttachTemplateReinitComponentAt = dispatch::TitleEntry(14, 0xC66);
inline constexpr uint32_t kAttachOwnerHandleComponentAt = dispatch::TitleEntry(14, 0xC67);
inline constexpr uint32_t kAttachRangeComponentAt = dispatch::TitleEntry(14, 0xC68);
inline constexpr uint32_t kAttachRangeComponentSetAt = dispatch::TitleEntry(14, 0xC69);
// The world objects' colour of a collectible's type number (their routine, not located).
inline constexpr uint32_t kGetTypeColourAt = dispatch::TitleEntry(19, 0xC00);

}  // namespace components

namespace components {

// Hero state flag components.
inline constexpr uint32_t kAttachHeroStateFlagComponentAAt = dispatch::TitleEntry(14, 0xC70);
inline constexpr uint32_t kAttachHeroStateFlagComponentBAt = dispatch::TitleEntry(14, 0xC71);
inline constexpr uint32_t kAttachHeroStateFlagComponentCAt = dispatch::TitleEntry(14, 0xC72);
inline constexpr uint32_t kAttachHeroStateFlagComponentDAt = dispatch::TitleEntry(14, 0xC73);

}  // namespace components

namespace components {

// Record array and the model record component.
inline constexpr uint32_t kRecordArrayPushBackAt = dispatch::TitleEntry(14, 0xC80);
inline constexpr uint32_t kRecordArrayGrowAt = dispatch::TitleEntry(14, 0xC81);
inline constexpr uint32_t kAttachModelRecordComponentAt = dispatch::TitleEntry(14, 0xC82);
inline constexpr uint32_t kModelRecordConstructAt = dispatch::TitleEntry(14, 0xC83);
inline constexpr uint32_t kModelRecordDestroyAt = dispatch::TitleEntry(14, 0xC84);
// The array's construction, destruction and reallocation belong to the component behaviours;
// they stand here until those are built.
inline constexpr uint32_t kRecordArrayConstructAt = dispatch::TitleEntry(15, 0xC00);
inline constexpr uint32_t kRecordArrayDestroyAt = dispatch::TitleEntry(15, 0xC01);
inline constexpr uint32_t kRecordArraySetCapacityAt = dispatch::TitleEntry(15, 0xC02);

}  // namespace components

namespace components {

// State and marker components.
inline constexpr uint32_t kAttachTypedComponentJAt = 0x3596E;
inline constexpr uint32_t kAttachOwnerFlagComponentAAt = dispatch::TitleEntry(14, 0xC90);
inline constexpr uint32_t kAttachOwnerFlagComponentBAt = dispatch::TitleEntry(14, 0xC91);
inline constexpr uint32_t kAttachOwnerFlagComponentCAt = dispatch::TitleEntry(14, 0xC92);
inline constexpr uint32_t kAttachTypedComponentKAt = dispatch::TitleEntry(14, 0xC93);
inline constexpr uint32_t kAttachDefinitionModeComponentAt = dispatch::TitleEntry(14, 0xC94);
inline constexpr uint32_t kAttachMarkerComponentDAt = dispatch::TitleEntry(14, 0xC95);
inline constexpr uint32_t kAttachMarkerComponentEAt = dispatch::TitleEntry(14, 0xC96);
inline constexpr uint32_t kAttachIntValueComponentAt = dispatch::TitleEntry(14, 0xC97);
inline constexpr uint32_t kAttachKindObjectComponentAt = dispatch::TitleEntry(14, 0xC98);

}  // namespace components

namespace components {

// Box sweep damage component.
inline constexpr uint32_t kAttachBoxSweepDamageComponentAt = dispatch::TitleEntry(14, 0xCA0);
inline constexpr uint32_t kBoxSweepConstructAt = dispatch::TitleEntry(14, 0xCA1);
inline constexpr uint32_t kBoxSweepDamageInBoxAt = dispatch::TitleEntry(14, 0xCA2);

}  // namespace components
