#pragma once
// The slot table characters carry, and the parameter components that hold timed levels and
// merge repeated requests.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/registered_object.h"

namespace components {

struct SlotTableComponent {
  RegisteredObject base;
  uint32_t ownerObject;  // +12
  int32_t slots[52];     // +16

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(SlotTableComponent) == 224);

struct ParamComponent {
  RegisteredObject base;
  int32_t endTick;    // +12
  float level;        // +16
  float floatParam;   // +20
  uint16_t count;     // +24
  uint16_t wordA;     // +26
  uint16_t wordB;     // +28
  uint16_t pad30;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float level, float floatParam,
                            uint16_t wordA, uint16_t wordB, float duration);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint16_t GetWordA(uint32_t self);
  static uint16_t GetWordB(uint32_t self);
  static void SetWordA(uint32_t self, uint16_t v);
  static void SetWordB(uint32_t self, uint16_t v);
  static void CopyWordAToB(uint32_t self);
  static void SetFloatParam(uint32_t self, float v);
  static float GetFloatParam(uint32_t self);
  static float ResetFloatParam(uint32_t self);
  // owner_push_tint_components.cpp: the update adds level x floatParam to the owner's value
  // once every wordB + 1 updates (count counts them); the reset starts the wait again.
  static bool Update(X86Context& c, uint32_t self, uint32_t record);
  static void ResetCounter(uint32_t self, uint32_t unused);
};
static_assert(sizeof(ParamComponent) == 32 && offsetof(ParamComponent, floatParam) == 20 &&
              offsetof(ParamComponent, wordB) == 28);

struct DualParamComponent {
  ParamComponent param;
  float floatC;      // +32
  float floatD;      // +36
  uint16_t wordC;    // +40
  uint16_t wordD;    // +42
  uint16_t wordE;    // +44
  uint16_t pad46;
  float scaleA;      // +48
  float scaleB;      // +52

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float level, float floatParam,
                            uint16_t wordA, uint16_t wordB, float floatC, float floatD, uint16_t wordD,
                            uint16_t wordE, float duration);
  static uint16_t GetWordD(uint32_t self);
  static uint16_t GetWordE(uint32_t self);
  static void SetWordE(uint32_t self, uint16_t v);
  static void SetWordD(uint32_t self, uint16_t v);
  static void SetWordC(uint32_t self, uint16_t v);
  static void CopyWordDToE(uint32_t self);
  static float GetFloatC(uint32_t self);
  static void SetFloatD(uint32_t self, float v);
  static float GetFloatD(uint32_t self);
  static float ResetFloatD(uint32_t self);
};
static_assert(sizeof(DualParamComponent) == 56 && offsetof(DualParamComponent, scaleB) == 52);

// Class tables and type records of the image.
inline constexpr uint32_t kSlotTableComponentVtable = 0x1B6174;
inline constexpr uint32_t kParamComponentVtable = 0x1B6934;
inline constexpr uint32_t kParamComponentType = 0x1DDC1C;
inline constexpr uint32_t kDualParamComponentVtable = 0x1B69AC;
inline constexpr uint32_t kDualParamComponentType = 0x1DDC3C;
// Slots of the accessors: ParamComponent's from 21 (a DualParamComponent inherits them), then
// DualParamComponent's own.
inline constexpr uint32_t kParamAccessorSlot = 21;
inline constexpr uint32_t kDualAccessorSlot = 29;

// The lowest duration that starts the run-out tick: an image word the math constants declare.
inline constexpr guest::ImageConstant<float, 0x1B3D48> kParamMinDuration;

bool AttachSlotTableComponent(X86Context& c, uint32_t owner);
bool AttachParamComponent(X86Context& c, uint32_t owner, float level, float floatParam, uint16_t wordA,
                          uint16_t wordB, float duration);

}  // namespace components
