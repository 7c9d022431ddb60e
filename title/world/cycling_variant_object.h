#pragma once
// CyclingVariantObject, a 720-byte animated world object that loops one animation, draws its
// model with fixed colour offsets, steps its render variant through bits 1, 2 and 4 every fifth
// update, and blinks six times after it is built.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kCyclingVariantObjectVtable = 0x1C7704;

struct CyclingVariantObject {
  core::GameObject base;    // +0
  uint32_t word88;          // +88
  int32_t variant;          // +92  0, 1 or 2
  uint8_t visible;          // +96  Draw does nothing while 0
  uint8_t settledVisible;   // +97  what +96 takes when the blinking ends
  uint8_t blinking;         // +98
  uint8_t pad99;
  int32_t cycleCounter;     // +100 0..5
  int32_t blinkCounter;     // +104
  uint8_t matrix[48];       // +108 world matrix written by Draw
  uint8_t holder[444];      // +156 AnimatedPartHolder
  uint8_t motion[24];       // +600 MemberB
  uint8_t renderPart[48];   // +624 MemberA
  uint8_t components[12];   // +672 OwnedObjectList
  uint8_t pad684[4];
  uint8_t valuePair[32];    // +688 MemberG

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, uint32_t position,
                            uint32_t properties);  // CyclingVariantObject::CyclingVariantObject
  static void Destroy(X86Context& c, uint32_t self);  // CyclingVariantObject::~CyclingVariantObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetMemberB(uint32_t self);
  static uint32_t GetComponentList(uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void NextVariant(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(CyclingVariantObject) == 720 && offsetof(CyclingVariantObject, variant) == 92 &&
              offsetof(CyclingVariantObject, cycleCounter) == 100 && offsetof(CyclingVariantObject, matrix) == 108 &&
              offsetof(CyclingVariantObject, holder) == 156 && offsetof(CyclingVariantObject, motion) == 600 &&
              offsetof(CyclingVariantObject, renderPart) == 624 && offsetof(CyclingVariantObject, components) == 672 &&
              offsetof(CyclingVariantObject, valuePair) == 688);

}  // namespace world
