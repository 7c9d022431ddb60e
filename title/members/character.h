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
};
static_assert(sizeof(Character) == 1144);
static_assert(offsetof(Character, parts) == 88 && offsetof(Character, heldBy) == 812 &&
              offsetof(Character, holding) == 824 && offsetof(Character, motion) == 960 &&
              offsetof(Character, hooks) == 984 && offsetof(Character, health) == 1048 &&
              offsetof(Character, render) == 1080 && offsetof(Character, components) == 1128);

}  // namespace members
