#pragma once
// The sixteen power classes of hero indices 11 to 14 (ids 64 to 79): their descriptors, one
// static object each, and the entries of the descriptor operations that some of them replace.
// Each descriptor's constructor runs the base constructor with its three names, stores its own
// table and sets its six byte flags.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"

namespace powers {

// What one class constructor stores: id, hero index, the names for the key (+260), second
// (+516) and third (+4) slots, its table and its flags 0 to 5.
struct HeroPowerClass {
  uint32_t id;
  int32_t heroIndex;
  uint32_t keyName;
  uint32_t nameB;
  uint32_t nameC;
  uint32_t vtable;
  uint32_t constructAt;
  uint8_t flags[6];
};
inline constexpr HeroPowerClass kHeroPowerClasses[] = {
    {64, 11, 0x1BB2D4, 0x1B91E0, 0x1C0E30, 0x1C0E0C, 0xC3704, {1, 1, 1, 1, 0, 0}},
    {65, 11, 0x1BB2C8, 0x1C0D1C, 0x1C0D28, 0x1C0CF8, 0xC2FF2, {0, 0, 1, 0, 0, 0}},
    {66, 11, 0x1BB2BC, 0x1C0C60, 0x1C0C70, 0x1C0C3C, 0xC2B6D, {0, 0, 0, 1, 0, 0}},
    {67, 11, 0x1BB2B0, 0x1C0BB4, 0x1C0BC0, 0x1C0B90, 0xC21D2, {0, 1, 1, 0, 0, 0}},
    {68, 12, 0x1BB274, 0x1C10E8, 0x1C10F4, 0x1C10C4, 0xC520E, {0, 0, 0, 0, 0, 0}},
    {69, 12, 0x1BB26C, 0x1C11AC, 0x1C11B8, 0x1C1188, 0xC5815, {0, 0, 0, 0, 0, 0}},
    {70, 12, 0x1BB264, 0x1C0F18, 0x1C0F24, 0x1C0EF4, 0xC3E7C, {0, 0, 0, 0, 0, 0}},
    {71, 12, 0x1BB25C, 0x1C101C, 0x1C1028, 0x1C0FF8, 0xC4B94, {0, 0, 0, 0, 0, 0}},
    {72, 14, 0x1BB1A8, 0x1BEE0C, 0x1C14C8, 0x1C14A4, 0xC77E8, {0, 1, 1, 0, 0, 0}},
    {73, 14, 0x1C1214, 0x1C1264, 0x1C1274, 0x1C1240, 0xC63B3, {0, 0, 0, 0, 0, 0}},
    {74, 14, 0x1C127C, 0x1C1398, 0x1C13AC, 0x1C1374, 0xC6C73, {1, 1, 1, 1, 0, 0}},
    {75, 14, 0x1BB1BC, 0x1C1454, 0x1C1468, 0x1C1430, 0xC6DBA, {1, 1, 1, 1, 0, 0}},
    {76, 13, 0x1BB210, 0x1C17F0, 0x1C1804, 0x1C17CC, 0xCAABC, {1, 1, 1, 0, 0, 0}},
    {77, 13, 0x1C1664, 0x1BE168, 0x1C1764, 0x1C1740, 0xCA184, {1, 1, 0, 1, 0, 0}},
    {78, 13, 0x1C153C, 0x1BE058, 0x1BE06C, 0x1C15F0, 0xC9133, {1, 1, 0, 0, 0, 0}},
    {79, 13, 0x1BB21C, 0x1BE470, 0x1BE484, 0x1C1874, 0xCC9CD, {1, 0, 0, 1, 0, 0}},
};
inline constexpr const HeroPowerClass& HeroPowerClassOf(uint32_t id) { return kHeroPowerClasses[id - 64]; }

// The descriptors' class constructors: the descriptor in ecx, no stack arguments.
struct Power64 { static uint32_t Construct(X86Context& c, uint32_t self); };
struct Power65 { static uint32_t Construct(X86Context& c, uint32_t self); };
struct Power66 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint8_t CanActivate(X86Context& c, uint32_t self, uint32_t owner, int32_t level);
};
struct Power67 { static uint32_t Construct(X86Context& c, uint32_t self); };
struct Power68 { static uint32_t Construct(X86Context& c, uint32_t self); };
struct Power69 { static uint32_t Construct(X86Context& c, uint32_t self); };
struct Power70 { static uint32_t Construct(X86Context& c, uint32_t self); };
struct Power71 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint8_t TestFlag4(X86Context& c, uint32_t self, uint32_t object);
};
struct Power72 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading);
};
struct Power73 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint8_t CanActivate(X86Context& c, uint32_t self, uint32_t owner, int32_t level);
};
struct Power74 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading);
};
struct Power75 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading);
};
struct Power76 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading);
  // The object the beam would go for from the hero, or 0.
  static uint32_t FindTargetFor(X86Context& c, uint32_t self, uint32_t hero);
};
struct Power77 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading);
  // The enemy the power would pick for the hero, or 0.
  static uint32_t FindTargetFor(X86Context& c, uint32_t self, uint32_t hero);
};
struct Power78 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading);
};
struct Power79 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading);
};

// Descriptor slot of TestFlag4.
inline constexpr uint32_t kDescriptorTestFlag4Slot = 7;

// Slot 1 is the base's End; slots 2 and (for the classes that draw nothing of their own) 4
// run what those slots of the base's table hold.
void HeroPowerBaseSlot1(X86Context& c);
void HeroPowerBaseSlot2(X86Context& c);
void HeroPowerBaseSlot4(X86Context& c);

// Ends a power whose end tick is the word after its phase (+52, as in power 67) once GameTick
// has reached it; a cleared end tick ends it at once.
void EndPowerAtDeadline(X86Context& c, uint32_t self);

}  // namespace powers
