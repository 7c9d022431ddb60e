#pragma once
// Copying the player's hero character: the copy constructors of the base game object, of
// HeroCharacterBase and HeroCharacter, of their embedded members and of the nineteen
// embedded hero states, the virtual clone built on them, and the deleting destructors and
// small accessors of the same unit. Plain fields are copied as they are; link lists start
// empty; handles take their own reference; point lights file themselves in the light grid
// again; animation players copy their head and first track.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"

namespace core {

inline constexpr uint32_t kHeroCharacterSize = 2048;

// Class tables of the copies.
inline constexpr uint32_t kGameObjectVtable = 0x1B9F3C;
inline constexpr uint32_t kHeroCharacterBaseVtable = 0x1BA19C;
inline constexpr uint32_t kHeroCharacterBaseVtable88 = 0x1BA15C;
inline constexpr uint32_t kHeroCharacterVtable = 0x1BA2BC;
inline constexpr uint32_t kHeroCharacterVtable88 = 0x1BA27C;
// The state base class's own table: its address is not known here, and every state class's copy
// replaces it at once; a table of empty slots stands in for it.
GUEST_UNLOCATED_DATA(kHeroStateVtable, 8, 0x1A00, 16);
inline constexpr uint32_t kMemberAVtable = kRenderPartVtable;
inline constexpr uint32_t kMemberBVtable = 0x1BA08C;
inline constexpr uint32_t kMemberEVtable = 0x1B9EFC;
inline constexpr uint32_t kMemberHVtable = 0x1BA0F8;
inline constexpr uint32_t kMemberCVtable = 0x1BA120;
inline constexpr uint32_t kMemberBaseVtable = 0x1BA0C4;  // MemberC's second table word
inline constexpr uint32_t kOwnedObjectListVtable = 0x1BA04C;

// The nineteen states: where each sits in the hero, its size and its class table.
struct HeroStateSlot {
  uint32_t offset, size, vtable, copyEntry;
};
inline constexpr HeroStateSlot kHeroStates[19] = {
    {1196, 20, 0x1B9D94, 0x58021}, {1216, 88, 0x1B9D5C, 0x58042}, {1304, 16, 0x1B9DAC, 0x58104},
    {1320, 16, 0x1B9DC4, 0x5811C}, {1336, 48, 0x1B9DDC, 0x58134}, {1384, 20, 0x1B9DF4, 0x58178},
    {1404, 44, 0x1B9E0C, 0x58199}, {1448, 28, 0x1B9D78, 0x581E4}, {1476, 24, 0x1B9E24, 0x58217},
    {1500, 16, 0x1B9E3C, 0x58248}, {1516, 32, 0x1B9E54, 0x58260}, {1548, 24, 0x1B9E6C, 0x58293},
    {1572, 24, 0x1B9E84, 0x582BA}, {1616, 56, 0x1B9CC8, 0x58302}, {1672, 44, 0x1B9CE4, 0x58351},
    {1596, 20, 0x1B9E9C, 0x582E1}, {1716, 16, 0x1B9EB4, 0x58397}, {1732, 36, 0x1B9ECC, 0x583AF},
    {1768, 16, 0x1B9EE4, 0x583E8},
};

// The classes whose copies this unit holds, as far as it needs them: their routines here.
struct HeroCharacter {
  static uint32_t Clone(X86Context& c, uint32_t self);  // HeroCharacter::Clone
};
struct HeroState {
  static uint32_t CopyConstruct(uint32_t self, uint32_t source);  // HeroState copy
};
struct AnimationPlayer {
  static uint32_t CopyConstruct(X86Context& c, uint32_t self, uint32_t source);  // eight-track AnimationPlayer copy
};
struct MemberA {
  static uint32_t CopyConstruct(uint32_t self, uint32_t source);  // MemberA copy
};
struct MemberB {
  static uint32_t CopyConstruct(uint32_t self, uint32_t source);  // MemberB copy
};
struct MemberH {
  static uint32_t CopyConstruct(uint32_t self, uint32_t source);  // MemberH copy
};
struct OwnedObjectList {
  static uint32_t CopyConstruct(X86Context& c, uint32_t self, uint32_t source);  // OwnedObjectList copy
};

uint32_t HeroCharacterCopy(X86Context& c, uint32_t self, uint32_t source);
uint32_t HeroCharacterBaseCopy(X86Context& c, uint32_t self, uint32_t source);
uint32_t GameObjectCopy(X86Context& c, uint32_t self, uint32_t source);
uint32_t PointLightCopy(X86Context& c, uint32_t self, uint32_t source);
uint32_t MemberECopy(X86Context& c, uint32_t self, uint32_t source);
uint32_t MemberCCopy(uint32_t self, uint32_t source);

}  // namespace core
