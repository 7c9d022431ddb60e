#pragma once
// WalkerObject: a placed object that walks about on its own while a viewer is near. Its walker
// controller animates and steers it; the object applies each step's turn and displacement,
// following the floor and backing off from higher ground. A flag member can send it home
// while nobody is near. Strikes pass on to its owned objects and members.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/world/hit_point_members.h"
#include "title/world/walker_controllers.h"

namespace world {

inline constexpr uint32_t kWalkerObjectVtable = 0x1C2A64;

struct WalkerObject {
  core::GameObject base;         // +0
  uint8_t motion[24];            // +88  MemberB
  WalkerController controller;   // +112 slot 35
  uint8_t part[48];              // +568 MemberA
  uint8_t scripts[64];           // +616 ScriptRefPair
  ResetFlagMember returnHome;    // +680
  uint8_t owned[12];             // +688 OwnedObjectList
  uint32_t pad700;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // WalkerObject::WalkerObject
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t ControllerOf(uint32_t self);
  static uint32_t ReturnHomeOf(uint32_t self);
  static void Reset(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void StruckBy(X86Context& c, uint32_t self, uint32_t flags, uint32_t striker);
};
static_assert(sizeof(WalkerObject) == 704 && offsetof(WalkerObject, controller) == 112 &&
              offsetof(WalkerObject, part) == 568 && offsetof(WalkerObject, scripts) == 616 &&
              offsetof(WalkerObject, returnHome) == 680 && offsetof(WalkerObject, owned) == 688);

// State-mask bits (low word).
inline constexpr uint32_t kWalkerBuiltBits = 0x8200;
inline constexpr uint32_t kWalkerSentHome = 0x200000;
inline constexpr uint32_t kWalkerResetBits = 0x200200;
inline constexpr uint32_t kWalkerActive = 0x10;

}  // namespace world
