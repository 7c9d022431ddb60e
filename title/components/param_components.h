#pragma once
// Parameter components: a timed level with a factor and two words that hero powers attach
// (a second request merges into the first, weighted by time), and the hero's variant with a
// second set of the same kinds of values.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/registered_object.h"
#include "title/math/constants.h"

namespace components {

inline constexpr uint32_t kParamComponentVtable = 0x1B6934;
inline constexpr uint32_t kParamComponentType = 0x1DDC1C;
inline constexpr uint32_t kDualParamComponentVtable = 0x1B69AC;
inline constexpr uint32_t kDualParamComponentType = 0x1DDC3C;

struct ParamComponent {
  RegisteredObject base;
  int32_t endTick;   // +12, 0 when the level has no end
  float level;       // +16
  float floatParam;  // +20
  int16_t count;     // +24
  uint16_t wordA;    // +26
  uint16_t wordB;    // +28
  uint16_t pad30;

  // ParamComponent::ParamComponent
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float level, float floatParam,
                            uint32_t wordA, uint32_t wordB, float duration);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint16_t GetWordA(uint32_t self);
  static uint16_t GetWordB(uint32_t self);
  static void SetWordA(uint32_t self, uint32_t value);
  static void SetWordB(uint32_t self, uint32_t value);
  static void CopyWordAToB(uint32_t self);
  static void SetFloatParam(uint32_t self, float value);
  static float GetFloatParam(uint32_t self);
  static float ResetFloatParam(uint32_t self);
};
static_assert(sizeof(ParamComponent) == 32 && offsetof(ParamComponent, level) == 16 &&
              offsetof(ParamComponent, count) == 24 && offsetof(ParamComponent, wordB) == 28);

struct DualParamComponent {
  ParamComponent param;
  float floatC;    // +32
  float floatD;    // +36
  uint16_t wordC;  // +40
  uint16_t wordD;  // +42
  uint16_t wordE;  // +44
  uint16_t pad46;
  float scaleA;  // +48
  float scaleB;  // +52

  // DualParamComponent::DualParamComponent
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float level, float floatParam,
                            uint32_t wordA, uint32_t wordB, float floatC, float floatD, uint32_t wordD,
                            uint32_t wordE, float duration);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint16_t GetWordD(uint32_t self);
  static uint16_t GetWordE(uint32_t self);
  static void SetWordE(uint32_t self, uint32_t value);
  static void SetWordD(uint32_t self, uint32_t value);
  static void SetWordC(uint32_t self, uint32_t value);
  static void CopyWordDToE(uint32_t self);
  static float GetFloatC(uint32_t self);
  static void SetFloatD(uint32_t self, float value);
  static float GetFloatD(uint32_t self);
  static float ResetFloatD(uint32_t self);
};
static_assert(sizeof(DualParamComponent) == 56 && offsetof(DualParamComponent, floatC) == 32 &&
              offsetof(DualParamComponent, wordC) == 40 && offsetof(DualParamComponent, scaleA) == 48);

// The lowest duration that gives the level an end (a threshold the math routines share), and
// the factor that turns a duration into ticks before the end (negative: the end lies ahead).
inline constexpr auto kParamMinDuration = math::kSmallThreshold;
GUEST_IMAGE_VALUE(float, kParamNegTicksPerSecond, 0x1B58D4);

bool AttachParamComponent(X86Context& c, uint32_t owner, float level, float floatParam, uint32_t wordA,
                          uint32_t wordB, float duration);
bool AttachDualParamComponent(X86Context& c, uint32_t owner, float level, float floatParam, uint32_t wordA,
                              uint32_t wordB, float floatC, float floatD, uint32_t wordD, uint32_t wordE,
                              float duration);

}  // namespace components
