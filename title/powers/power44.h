/*
 * Lays out one use of the power as a record in guest memory and declares the routines that work on
 * it. They are static and take the record's address as self, because the objects live at guest
 * addresses and are reached through vtables there. Power44 fills the descriptor and makes
 * instances; each instance then moves its trigger from wait to apply to done through Update.
 */
#pragma once
// Power 44 of hero 4: holds the hero for a short wait, then gives it the buff component (or
// lengthens the one it carries) and ends.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"
#include "title/powers/power_cues.h"

namespace powers {

struct Power44Instance {
  PowerInstance base;    // +0
  PowerTrigger trigger;  // +48, code 1 wait, 2 apply, 3 done
  uint32_t word72;       // +72, unused

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void Wait(X86Context& c, uint32_t self);
  static void Apply(X86Context& c, uint32_t self);
};
// CreateInstance allocates exactly this size and guest code addresses the fields by offset, so a
// field added or moved must fail the build.
static_assert(sizeof(Power44Instance) == 76 && offsetof(Power44Instance, trigger) == 48);

struct Power44 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower44Vtable = 0x1C01F0;
inline constexpr uint32_t kPower44InstanceVtable = 0x1C0238;

// Addresses at which the routines are bound; each must match the signature declared for it above.
inline constexpr uint32_t kPower44ConstructAt = 0xBAED5;
inline constexpr uint32_t kPower44CreateInstanceAt = 0xBAFA0;
inline constexpr uint32_t kPower44InstanceConstructAt = 0xBAF1B;
inline constexpr uint32_t kPower44InstanceDestructAt = 0xBAF60;
inline constexpr uint32_t kPower44InstanceDeletingDestructorAt = 0xBAFCF;
inline constexpr uint32_t kPower44InstanceUpdateAt = 0xBB0ED;
inline constexpr uint32_t kPower44InstanceWaitAt = 0xBAF79;
inline constexpr uint32_t kPower44InstanceApplyAt = 0xBAFEB;

}  // namespace powers
