/*
 * Lays out the running instance as it sits in guest memory and names the guest addresses of its
 * routines and vtables. CreateInstance turns the descriptor into an instance; Update then drives
 * it by phase, searching on one call and striking on a later one. The handle in target carries the
 * choice between those two updates.
 */
#pragma once
// Power 42 of hero 4: a lock on the nearest suitable target in range, handed with the power's
// level, a time and a strength to a hero component.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power42Instance {
  PowerInstance base;  // +0
  int32_t phase;       // +48, 0 search, 1 strike
  int32_t guard;       // +52, the search runs only while 0
  uint32_t target;     // +56, ObjectHandle

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void FindTarget(X86Context& c, uint32_t self);
  static void Strike(X86Context& c, uint32_t self);
  static void Finish(X86Context& c, uint32_t self);
};
// Code reaches these fields by raw offset, so the layout is fixed: 48 bytes of base plus three
// 4-byte words make 60, which is also the size requested from the allocator.
static_assert(sizeof(Power42Instance) == 60 && offsetof(Power42Instance, target) == 56);

struct Power42 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  // Position comes before heading here, while the instance's Construct takes heading first.
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower42Vtable = 0x1C0304;
inline constexpr uint32_t kPower42InstanceVtable = 0x1C0354;

inline constexpr uint32_t kPower42ConstructAt = 0xBB9D0;
inline constexpr uint32_t kPower42CreateInstanceAt = 0xBBCF4;
inline constexpr uint32_t kPower42InstanceConstructAt = 0xBBA3F;
inline constexpr uint32_t kPower42InstanceDestructAt = 0xBBA71;
inline constexpr uint32_t kPower42InstanceDeletingDestructorAt = 0xBBD23;
inline constexpr uint32_t kPower42InstanceUpdateAt = 0xBBCD3;
inline constexpr uint32_t kPower42FindTargetAt = 0xBBA8C;
inline constexpr uint32_t kPower42StrikeAt = 0xBBBE9;
inline constexpr uint32_t kPower42FinishAt = 0xBBA1D;

}  // namespace powers
