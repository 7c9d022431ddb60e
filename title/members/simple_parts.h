#pragma once
// SimpleParts, the animation member of objects that animate a model without the action and
// target machinery of a character: the animated part and a small controller that only points
// back to it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/members/animated_part.h"

namespace members {

inline constexpr uint32_t kSimplePartsVtable = 0x1C79F4;
inline constexpr uint32_t kSimpleControllerVtable = 0x1C7974;
// The stateless settings object every SimpleParts hands out.
inline constexpr uint32_t kSimplePartsDefaultSettings = 0x1E5734;

struct SimpleController {
  uint32_t vtable;  // +0
  uint32_t part;    // +4  the AnimatedPart of the same SimpleParts

  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(SimpleController) == 8 && offsetof(SimpleController, part) == 4);

struct SimpleParts {
  uint32_t vtable;              // +0
  AnimatedPart part;            // +4
  SimpleController controller;  // +288

  static uint32_t Construct(X86Context& c, uint32_t self);  // SimpleParts::SimpleParts
  static void Destroy(X86Context& c, uint32_t self);        // SimpleParts::~SimpleParts
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetDefaultSettings(uint32_t self);
  static void Step(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(SimpleParts) == 296 && offsetof(SimpleParts, part) == 4 &&
              offsetof(SimpleParts, controller) == 288);

}  // namespace members
