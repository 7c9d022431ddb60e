// The script command registrations built at start-up: each initialiser registers one command
// name with its handler through its registrar object, whose constructor appends the pair to
// the script command table. Rows in initialiser order: initialiser, the name's text and the
// handler, all in the image.

#include <iterator>

#include "title/init/startup_rows.h"
#include "title/init/startup_statics.h"
#include "title/script/entries.h"

namespace init {
namespace {

struct RegistrationRow {
  uint32_t initialiser, name, handler;
};

constexpr RegistrationRow kRegistrations[] = {
    {0x16FF4A, 0x1B4854, 0x113DE},  // 1 ScriptCmdViewNamedObject
    {0x16FF5F, 0x1B4864, 0x1144F},  // 2 ScriptCmdPlayRandomMusic
    {0x16FF74, 0x1B4870, 0x11498},  // 3 ScriptCmdSetPlayerEntryState
    {0x16FF89, 0x1B4880, 0x114E2},  // 4 ScriptCmdSetPlayerSlotFlag
    {0x16FF9E, 0x1B4890, 0x1150E},  // 5 ScriptCmdSetViewMode
    {0x16FFB3, 0x1B489C, 0x1155C},  // 6 ScriptCmdSetViewPointFlags
    {0x16FFC8, 0x1B48B0, 0x115B6},  // 7 ScriptCmdSetViewPointByte
    {0x16FFDD, 0x1B48C4, 0x1160A},  // 8 ScriptCmdGetViewWord
    {0x16FFF2, 0x1B48D0, 0x11615},  // 9 ScriptCmdSetViewDistanceLimit
    {0x170007, 0x1B48DC, 0x1162D},  // 10 ScriptCmdAddViewPoint
    {0x17001C, 0x1B48F4, 0x11762},  // 11 ScriptCmdRequestModalScreen
    {0x170031, 0x1B4900, 0x117B0},  // 12 ScriptCmdSetModalScreenText
    {0x170046, 0x1B4918, 0x117F3},  // 13 ScriptCmdRequestModalScreenWithText
    {0x17005B, 0x1B4930, 0x1185E},  // 14 ScriptCmdIsPlatformQueueFull
    {0x17677D, 0x1C1C70, 0xD154E},  // 15 ScriptCmdRenderPartSetA
    {0x176792, 0x1C1C84, 0xD1570},  // 16 ScriptCmdConfigureRenderPart
    {0x1767A7, 0x1C1C9C, 0xD1749},  // 17 ScriptCmdSpawnRigidBody
    {0x1767BC, 0x1C1CB4, 0xD1A3E},  // 18 ScriptCmdRenderPartSetB
    {0x1767D1, 0x1C1CC8, 0xD1A5B},  // 19 ScriptCmdLoadRenderPartItemA
    {0x1767E6, 0x1C1CD8, 0xD1B01},  // 20 ScriptCmdLoadRenderPartItemB
    {0x1767FB, 0x1C1CE8, 0xD1BA7},  // 21 ScriptCmdToggleRenderPartBit
    {0x176810, 0x1C1CFC, 0xD1C0D},  // 22 ScriptCmdLoadControllerItems
    {0x176825, 0x1C1D10, 0xD1CDA},  // 23 ScriptCmdLoadControllerItem
    {0x17683A, 0x1C1D30, 0xD1D85},  // 24 ScriptCmdControllerHeading
    {0x176853, 0x1C1D48, 0xD1E46},  // 25 ScriptCmdControllerSetValue
    {0x176868, 0x1C1D60, 0xD1E7E},  // 26 ScriptCmdLoadObjectPackItem
    {0x17687D, 0x1C1D74, 0xD1F35},  // 27 ScriptCmdGetControllerByte
    {0x176892, 0x1C1D88, 0xD1F68},  // 28 ScriptCmdSetObjectScriptHook
    {0x1768A7, 0x1C1D98, 0xD2040},  // 29 ScriptCmdClearObjectScriptHook
    {0x1768BC, 0x1C1DAC, 0xD2088},  // 30 ScriptCmdSetAIOrderA
    {0x1768D1, 0x1C1DC0, 0xD20B6},  // 31 ScriptCmdSetAIOrderB
    {0x1768E6, 0x1C1DD8, 0xD20E4},  // 32 ScriptCmdAIOrderWithState
    {0x1768FB, 0x1C1DEC, 0xD215A},  // 33 ScriptCmdSetTargetValue
    {0x176910, 0x1C1DFC, 0xD219A},  // 34 ScriptCmdGetAITarget
    {0x176925, 0x1C1E0C, 0xD21D3},  // 35 ScriptCmdSetTargetTimingA
    {0x17693A, 0x1C1E20, 0xD221A},  // 36 ScriptCmdSetTargetTimingB
    {0x17694F, 0x1C1E3C, 0xD2277},  // 37 ScriptCmdSetTargetWordA
    {0x176964, 0x1C1E58, 0xD22AB},  // 38 ScriptCmdCopyTargetWordA
    {0x176979, 0x1C1E78, 0xD230B},  // 39 ScriptCmdGetTargetWordA
    {0x17698E, 0x1C1E98, 0xD2340},  // 40 ScriptCmdSetTargetWordB
    {0x1769A3, 0x1C1EB4, 0xD2374},  // 41 ScriptCmdCopyTargetWordB
    {0x1769B8, 0x1C1ED4, 0xD23D4},  // 42 ScriptCmdGetTargetWordB
    {0x1769CD, 0x1C1EF0, 0xD2409},  // 43 ScriptCmdGetTargetByte
    {0x1769E2, 0x1C1F04, 0xD2438},  // 44 ScriptCmdSetTargetName
    {0x1769F7, 0x1C1F18, 0xD24A1},  // 45 ScriptCmdSetTargetFromProperty
    {0x176A0C, 0x1C1F34, 0xD2534},  // 46 ScriptCmdSetTargetObjectFromProperty
    {0x176A21, 0x1C1F4C, 0xD25D2},  // 47 ScriptCmdFindLinkedObject
    {0x176A36, 0x1C1F64, 0xD263D},  // 48 ScriptCmdGetControllerFlag
    {0x176A4B, 0x1C1F7C, 0xD2664},  // 49 ScriptCmdDistanceToAITarget
    {0x176A60, 0x1C1F94, 0xD2708},  // 50 ScriptCmdSetTargetScriptA
    {0x176A75, 0x1C1FA8, 0xD27FD},  // 51 ScriptCmdSetTargetScriptB
    {0x176A8A, 0x1C1FBC, 0xD28F2},  // 52 ScriptCmdSetTargetScriptC
    {0x176A9F, 0x1C1FD0, 0xD29E7},  // 53 ScriptCmdHasTargetScript
    {0x176AB4, 0x1C1FE4, 0xD2B02},  // 54 ScriptCmdControllerCommand
    {0x176AC9, 0x1C1FFC, 0xD2B26},  // 55 ScriptCmdSetControllerFlags
    {0x176ADE, 0x1C2014, 0xD2B75},  // 56 ScriptCmdGetControllerWord
    {0x176AF3, 0x1C202C, 0xD2B9D},  // 57 ScriptCmdObjectSetValue
    {0x176B08, 0x1C203C, 0xD2BBA},  // 58 ScriptCmdClearControllerFlags
    {0x176B1D, 0x1C2054, 0xD2C10},  // 59 ScriptCmdSetControllerScaled
    {0x176B32, 0x1C2070, 0xD2C49},  // 60 ScriptCmdSetControllerPercent
    {0x176B47, 0x1C2090, 0xD2C85},  // 61 ScriptCmdSetControllerFloat
    {0x176B5C, 0x1C20AC, 0xD2CB6},  // 62 ScriptCmdAttachNamedScript
    {0x176B71, 0x1C20C4, 0xD2DD8},  // 63 ScriptCmdDetachScript
    {0x176B86, 0x1C20E0, 0xD2E80},  // 64 ScriptCmdSetMotionFromHeading
    {0x176B9B, 0x1C20F8, 0xD2FCC},  // 65 ScriptCmdSetVitalFlags
    {0x176BB0, 0x1C2110, 0xD300C},  // 66 ScriptCmdGetVitalFlags
    {0x176BC5, 0x1C2128, 0xD302D},  // 67 ScriptCmdClearVitalFlags
    {0x176BDA, 0x1C2140, 0xD3071},  // 68 ScriptCmdChangeObjectStateA
    {0x176BEF, 0x1C2154, 0xD31D1},  // 69 ScriptCmdCheckObjectStateA
    {0x176C04, 0x1C2168, 0xD330E},  // 70 ScriptCmdCheckObjectStateB
    {0x176C19, 0x1C217C, 0xD3419},  // 71 ScriptCmdChangeObjectStateB
    {0x176C2E, 0x1C2190, 0xD3525},  // 72 ScriptCmdDistanceBetweenObjects
    {0x176C43, 0x1C21A8, 0xD3556},  // 73 ScriptCmdGetLinkedObjectA
    {0x176C58, 0x1C21BC, 0xD35B5},  // 74 ScriptCmdGetLinkedObjectB
    {0x176C6D, 0x1C21D4, 0xD361D},  // 75 ScriptCmdMoveTowardsLinkedObject
    {0x176C82, 0x1C21F0, 0xD37E3},  // 76 ScriptCmdAngleToObject
    {0x176C97, 0x1C2208, 0xD388A},  // 77 ScriptCmdAngleDifferenceToObject
    {0x176CAC, 0x1C221C, 0xD391D},  // 78 ScriptCmdDistanceAndAngleToObject
    {0x176CC1, 0x1C2234, 0xD39AC},  // 79 ScriptCmdQueryObjectsNear
    {0x176CD6, 0x1C224C, 0xD0FFC},  // 80 ScriptCmdCompareTexts
    {0x176CEB, 0x1C2254, 0xD39DA},  // 81 ScriptCmdCompareTextNoCase
    {0x176D00, 0x1C2268, 0xD3A3D},  // 82 ScriptCmdCheckObjectKind
    {0x176D15, 0x1C2278, 0xD10E8},  // 83 ScriptCmdClampedSettings
    {0x176D2A, 0x1C2288, 0x105137},  // 84 ReturnZero
    {0x176D3F, 0x1C229C, 0xD3A99},  // 85 ScriptCmdObjectSetFloatA
    {0x176D54, 0x1C22B0, 0xD3AB7},  // 86 ScriptCmdObjectSetFloatB
    {0x176D69, 0x1C22C4, 0xD3AD1},  // 87 ScriptCmdEnableObject
    {0x176D7E, 0x1C22D0, 0xD3AE6},  // 88 ScriptCmdDisableObject
    {0x176D93, 0x1C22DC, 0xD113A},  // 89 ScriptCmdFindObjectByText
    {0x176DA8, 0x1C22E8, 0xD11F9},  // 90 ScriptCmdGetPlayerHero
    {0x176DBD, 0x1C22F4, 0xD1220},  // 91 ScriptCmdMatchObjectName
    {0x176DD2, 0x1C2308, 0xD128A},  // 92 ScriptCmdFindObjectsByName
    {0x176DE7, 0x1C231C, 0xD3AFB},  // 93 ScriptCmdFindObjectsByProperty
    {0x176DFC, 0x1C2334, 0xD12E0},  // 94 ScriptCmdNextFoundObject
    {0x176E11, 0x1C2348, 0xD1305},  // 95 ScriptCmdCollectObjectsByName
    {0x176E26, 0x1C235C, 0xD12E0},  // 96 ScriptCmdNextFoundObject
    {0x176E3B, 0x1C2370, 0xD135B},  // 97 ScriptCmdRandomNumber
    {0x176E50, 0x1C2384, 0x105137},  // 98 ReturnZero
    {0x176E65, 0x1C2394, 0xD3B3D},  // 99 ScriptCmdFireAtTargetA
    {0x176E7A, 0x1C23AC, 0xD3DC3},  // 100 ScriptCmdFireAtTargetB
    {0x176E8F, 0x1C23C8, 0xD4184},  // 101 ScriptCmdSpawnEffectObject
    {0x176EA4, 0x1C23DC, 0xD4283},  // 102 ScriptCmdGetHealthRatio
    {0x176EB9, 0x1C23F4, 0xD55B0},  // 103 ScriptCmdAdjustVitals
    {0x176F12, 0x1C240C, 0xD42DC},  // 104 ScriptCmdEmitEffectAtNode
    {0x176F27, 0x1C2428, 0xD43A7},  // 105 ScriptCmdQueueSpriteAtNode
    {0x176F3C, 0x1C2440, 0xD449D},  // 106 ScriptCmdDamageTarget
    {0x176F51, 0x1C2458, 0xD47B1},  // 107 ScriptCmdDamageNearbyObjects
    {0x176F66, 0x1C2470, 0xD489B},  // 108 ScriptCmdTestNearbyObjects
    {0x176F7B, 0x1C2488, 0xD4927},  // 109 ScriptCmdQueryNearbyObjects
    {0x176F90, 0x1C24A4, 0xD49B3},  // 110 ScriptCmdSetObjectStateBits
    {0x176FA5, 0x1C24B4, 0xD4A06},  // 111 ScriptCmdTestObjectStateBits
    {0x176FBA, 0x1C24C4, 0xD4A4E},  // 112 ScriptCmdPlaySoundOnObjectA
    {0x176FCF, 0x1C24D4, 0xD4AE9},  // 113 ScriptCmdPlaySoundOnObjectB
    {0x176FE4, 0x1C24EC, 0xD4B83},  // 114 ScriptCmdFindObjectInBox
    {0x176FF9, 0x1C2504, 0xD4CD9},  // 115 ScriptCmdHasProperty
    {0x17700E, 0x1C251C, 0xD4D37},  // 116 ScriptCmdSpawnCompositeEffectAtNode
    {0x177023, 0x1C253C, 0xD4DA2},  // 117 ScriptCmdSpawnEffectByKind
    {0x177038, 0x1C255C, 0xD50B4},  // 118 ScriptCmdSetObjectHandle
    {0x17704D, 0x1C256C, 0xD136D},  // 119 ScriptCmdSegmentEffects
    {0x177062, 0x1C2584, 0xD50EB},  // 120 ScriptCmdAttachComponentByKind
    {0x177077, 0x1C259C, 0xD5253},  // 121 ScriptCmdAttachComponentJ
    {0x17708C, 0x1C25B4, 0xD528F},  // 122 ScriptCmdDeleteComponentByKind
    {0x1770A1, 0x1C25CC, 0xD5342},  // 123 ScriptCmdAttachComponentM
    {0x1770B6, 0x1C25E4, 0x105137},  // 124 ReturnZero
    {0x1770CB, 0x1C2600, 0xD5374},  // 125 ScriptCmdAttachComponentN
    {0x1770E0, 0x1C2618, 0x105137},  // 126 ReturnZero
    {0x1770F5, 0x1C2634, 0xD53AC},  // 127 ScriptCmdAttachComponentA
    {0x17710A, 0x1C264C, 0x105137},  // 128 ReturnZero
    {0x17711F, 0x1C2668, 0xD53CB},  // 129 ScriptCmdAttachNamedSound
    {0x177134, 0x1C2680, 0xD547F},  // 130 ScriptCmdComponentCommand
    {0x177149, 0x1C269C, 0xD54BA},  // 131 ScriptCmdAttachComponentO
    {0x17715E, 0x1C26B0, 0xD54D3},  // 132 ScriptCmdControllerCommandB
    {0x177173, 0x1C26C0, 0x105137},  // 133 ReturnZero
    {0x177188, 0x1C26E0, 0x105137},  // 134 ReturnZero
    {0x17719D, 0x1C26FC, 0x105137},  // 135 ReturnZero
    {0x1771B2, 0x1C2718, 0x105137},  // 136 ReturnZero
    {0x1771C7, 0x1C2730, 0xD5504},  // 137 ScriptCmdInvokeEventHook
    {0x179860, 0x1C5BBC, 0xF7228},  // 138 ScriptCmdFindObjectSlot
    {0x179875, 0x1C5BD0, 0xF7269},  // 139 ScriptCmdClearObjectSlotActive
    {0x17988A, 0x1C5BDC, 0xF727C},  // 140 ScriptCmdSetObjectSlotActive
    {0x17989F, 0x1C5BEC, 0xF728F},  // 141 ScriptCmdIsObjectSlotActive
    {0x1798B4, 0x1C5C00, 0xF72A3},  // 142 ScriptCmdGetObjectSlotKind
    {0x1798C9, 0x1C5C1C, 0xF72B1},  // 143 ScriptCmdGetObjectSlotCounter
    {0x1798DE, 0x1C5C34, 0xF72BF},  // 144 ScriptCmdGetObjectSlotActive
    {0x1798F3, 0x1C5C48, 0xF72D0},  // 145 ScriptCmdGetObjectSlotValueA
    {0x179908, 0x1C5C60, 0xF72E2},  // 146 ScriptCmdGetObjectSlotFlagField
    {0x17991D, 0x1C5C78, 0xF77B4},  // 147 ScriptCmdSetObjectSlotFlagField
    {0x179932, 0x1C5C90, 0xF72F3},  // 148 ScriptCmdGetObjectSlotValueB
    {0x179947, 0x1C5CA4, 0xF77CB},  // 149 ScriptCmdSetObjectSlotValueB
    {0x17995C, 0x1C5CB8, 0xF730B},  // 150 ScriptCmdIsObjectSlotFlag1
    {0x179971, 0x1C5CD0, 0xF731F},  // 151 ScriptCmdSetObjectSlotFlag1
    {0x179986, 0x1C5CE8, 0xF7338},  // 152 ScriptCmdGetObjectSlotObjectValue
    {0x17999B, 0x1C5CFC, 0xF734A},  // 153 ScriptCmdSetObjectSlotObjectValue
};

// The registrar objects are one-byte objects in four runs: the object of position p (counted
// from 1) is its run's first object plus p minus the run's first position.
struct RegistrarRun {
  uint32_t firstPosition, lastPosition, firstObject;
};
constexpr RegistrarRun kRegistrarRuns[] = {
    {1, 14, 0x1EA644}, {15, 103, 0x44F520}, {104, 137, 0x44F5D8}, {138, 153, 0x4529B0}};

uint32_t RegistrarObject(uint32_t position) {
  for (const RegistrarRun& run : kRegistrarRuns) {
    if (position >= run.firstPosition && position <= run.lastPosition) return run.firstObject + position - run.firstPosition;
  }
  return 0;
}
uint32_t PositionOf(const RegistrationRow& row) { return uint32_t(&row - std::begin(kRegistrations)) + 1; }

void RunRegistration(X86Context& c, const RegistrationRow& row) {
  script::kScriptCommandRegistrarCtor(c, RegistrarObject(PositionOf(row)), row.name, row.handler);
}

const StartupRows<RegistrationRow, &RegistrationRow::initialiser, &RunRegistration> kRegistrationsBound(
    kRegistrations, "RunRegistration", __FILE__, __LINE__);
GUEST_HANDED_ENTRIES(kRegistrations, &RegistrationRow::initialiser, contracts::kInitialiserUse, void(), guest::Cdecl);
// The script machine calls each handler with the running module and its argument block.
GUEST_HANDED_ENTRIES(kRegistrations, &RegistrationRow::handler, "script command handler",
                     uint32_t(uint32_t module, uint32_t args), guest::Cdecl);

}  // namespace

std::vector<ScriptRegistrationStatic> ScriptRegistrationStatics() {
  std::vector<ScriptRegistrationStatic> all;
  for (const RegistrationRow& row : kRegistrations)
    all.push_back({row.initialiser, RegistrarObject(PositionOf(row)), row.name, row.handler});
  return all;
}

}  // namespace init
