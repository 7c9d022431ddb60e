#pragma once
// The component that turns a hero into another form for a while: it keeps the hero's look and
// resource record, swaps the form's pack in, adjusts the values passing through the hero's
// components, and puts everything back when it goes.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace powers {

inline constexpr uint32_t kHeroTransformRecordSize = 856;
inline constexpr uint32_t kHeroTransformFormNameSize = 64;

struct HeroTransformComponent {
  uint32_t vtable;
  uint32_t registryLinks;
  uint32_t owner;                                // +8 ObjectHandle
  uint32_t hero;                                 // +12
  uint8_t savedRecord[kHeroTransformRecordSize];  // +16 the hero's resource record
  uint8_t pad872[8];
  int32_t startTick;                             // +880 S
  uint8_t pad884[8];
  float addValue;                                // +892
  float factor;                                  // +896
  float savedValueA;                             // +900 hero entry 5
  float savedValueB;                             // +904 hero entry 7
  uint32_t pad908;
  uint32_t savedItemB;                           // +912 render part entry 3
  uint32_t savedItemA;                           // +916 render part entry 1
  uint32_t pad920;
  uint32_t formName;                             // +924
  uint32_t a3;                                   // +928
  char packName[kHeroTransformFormNameSize];     // +932
  float duration;                                // +996
  uint8_t savedTransformed;                      // +1000 hero byte +984
  uint8_t pad1001[3];
  int32_t updates;                               // +1004
  uint8_t silent;                                // +1008
  uint8_t waitingForFloor;                       // +1009
  uint8_t pad1010[2];

  // HeroTransformComponent::HeroTransformComponent
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t hero, uint32_t formName, uint32_t a3,
                            float duration, float listValue);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t unused);
  static uint8_t ApplyForm(X86Context& c, uint32_t self, uint32_t colour);
  static void Destroy(X86Context& c, uint32_t self);  // HeroTransformComponent::~HeroTransformComponent
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void SetFactor(X86Context& c, uint32_t self, float f);
  static uint32_t AddToValue(X86Context& c, uint32_t self, uint32_t record);
  static uint32_t ScaleValue(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(HeroTransformComponent) == 1012 && offsetof(HeroTransformComponent, startTick) == 880 &&
              offsetof(HeroTransformComponent, addValue) == 892 && offsetof(HeroTransformComponent, savedItemB) == 912 &&
              offsetof(HeroTransformComponent, formName) == 924 && offsetof(HeroTransformComponent, packName) == 932 &&
              offsetof(HeroTransformComponent, duration) == 996 && offsetof(HeroTransformComponent, updates) == 1004 &&
              offsetof(HeroTransformComponent, waitingForFloor) == 1009);

inline constexpr uint32_t kHeroTransformVtable = 0x1BD914;
inline constexpr uint32_t kHeroTransformTypeId = 0x1DE5C0;
inline constexpr uint32_t kAttachHeroTransformAt = 0x98728;

// 1 when attached or when the running one took the extra duration, 0 when refused.
uint8_t AttachHeroTransform(X86Context& c, uint32_t hero, uint32_t formName, uint32_t a3, float duration, float add,
                            float factor, float listValue);

}  // namespace powers
