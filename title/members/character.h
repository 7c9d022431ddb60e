#pragma once
// Character, the base class of the non-player characters: a game object that embeds the
// character parts and the members the game-object accessor slots hand out. The character
// classes read these fields directly.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/members/character_parts.h"
#include "title/members/member_a.h"
#include "title/members/member_b.h"
#include "title/members/member_d.h"
#include "title/members/member_e.h"
#include "title/members/owned_object_list.h"
#include "title/members/script_ref_pair.h"
#include "title/world/hit_point_members.h"

namespace members {

inline constexpr uint32_t kCharacterVtable = 0x1C7C44;

struct Character {
  core::GameObject base;      // +0
  CharacterParts parts;       // +88
  MemberD heldBy;             // +812
  MemberE holding;            // +824
  MemberB motion;             // +960
  ScriptRefPair hooks;        // +984
  world::MemberG health;      // +1048
  MemberA render;             // +1080
  OwnedObjectList components; // +1128
  uint32_t unused1140;        // +1140

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5,
                            uint32_t properties);  // Character::Character
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetMemberB(uint32_t self);
  static uint32_t GetMemberE(uint32_t self);
  static uint32_t GetMemberD(uint32_t self);
  static uint32_t GetScriptRefPair(uint32_t self);
  static uint32_t GetMemberA(uint32_t self);
  static uint32_t GetMemberG(uint32_t self);
  static uint32_t GetOwnedObjectList(uint32_t self);
  static void UpdateFrame(X86Context& c, uint32_t self);
  static void TakeHit(X86Context& c, uint32_t self, uint32_t record);
  static void PostEvent(X86Context& c, uint32_t self, uint32_t code, uint32_t object);
  static uint32_t SaveState(X86Context& c, uint32_t self, uint32_t out);  // bytes written, 16 or 28
  static uint32_t LoadState(X86Context& c, uint32_t self, uint32_t in);   // bytes read, 16 or 28
  static void ResetToDormant(X86Context& c, uint32_t self);
  static uint8_t TargetSharesMaskBits(X86Context& c, uint32_t self);
  static uint8_t ForwardHookSlot8(X86Context& c, uint32_t self, uint32_t argument);
  static uint8_t ForwardHookSlot10(X86Context& c, uint32_t self, uint32_t argument);
};

// The saved snapshot of a character; the position follows only with kSnapshotHasPosition.
struct CharacterSnapshot {
  uint32_t variantBits;  // +0   the render part's variant bits
  float healthFraction;  // +4   current over maximum health
  uint32_t flags70;      // +8   GameObject byte +70 shifted right by 2
  uint32_t flags;        // +12  kSnapshot* bits
  uint32_t position[3];  // +16  the origin member's position words
};
static_assert(sizeof(CharacterSnapshot) == 28 && offsetof(CharacterSnapshot, flags) == 12 &&
              offsetof(CharacterSnapshot, position) == 16);
inline constexpr uint32_t kSnapshotDisabled = 1;     // rests in list state 0x80
inline constexpr uint32_t kSnapshotState200000 = 2;  // carries low state bit 0x200000
inline constexpr uint32_t kSnapshotFellSoft = 4;     // defeated pose takes controller flag 4, not 512
inline constexpr uint32_t kSnapshotHasPosition = 8;
static_assert(sizeof(Character) == 1144);
static_assert(offsetof(Character, parts) == 88 && offsetof(Character, heldBy) == 812 &&
              offsetof(Character, holding) == 824 && offsetof(Character, motion) == 960 &&
              offsetof(Character, hooks) == 984 && offsetof(Character, health) == 1048 &&
              offsetof(Character, render) == 1080 && offsetof(Character, components) == 1128);

}  // namespace members
