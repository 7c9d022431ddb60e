#pragma once
// The rising-scan component: a height band that climbs its owner's model for 60 updates
// while particles rise from the nearest node and the owner fades out. This holds its record,
// its construction and its factory.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

inline constexpr uint32_t kRisingScanComponentVtable = 0x1B677C;
inline constexpr uint32_t kRisingScanComponentType = 0x1DDB80;

struct RisingScanComponent {
  RegisteredObject base;
  int32_t duration;  // +12  updates the scan runs: 60
  int32_t elapsed;   // +16  updates so far
  float height;      // +20  the band's height above the owner's position

  // RisingScanComponent::RisingScanComponent
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
  static bool Update(X86Context& c, uint32_t self, uint32_t record);  // model_dissolve_components.cpp
};
static_assert(sizeof(RisingScanComponent) == 24 && offsetof(RisingScanComponent, duration) == 12 &&
              offsetof(RisingScanComponent, height) == 20);

inline constexpr int32_t kRisingScanDuration = 60;

bool AttachRisingScanComponent(X86Context& c, uint32_t owner);

}  // namespace components
