#pragma once
// PayloadCarrierObject, a compact world object that creates a second object (its payload) at its
// own position. While drawn it tints the payload and sprays particles over it, and it turns the
// payload into a loose rigid body once it is attached to something or its render part shows a
// broken variant. Its own break-apart is switched off.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr uint32_t kPayloadCarrierObjectVtable = 0x1C754C;

struct PayloadCarrierObject {
  uint8_t compact[196];  // +0   CompactWorldObject (value pair at +172)
  uint8_t breakable;     // +196 cleared: the carrier never breaks apart
  uint8_t byte197;       // +197
  uint8_t pad198[2];
  uint32_t payload;      // +200 ObjectHandle
  uint32_t word204;      // +204

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // PayloadCarrierObject::PayloadCarrierObject
  static void Destroy(X86Context& c, uint32_t self);  // PayloadCarrierObject::~PayloadCarrierObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetValuePair(uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void TakeDamage(X86Context& c, uint32_t self, uint32_t record);
  static void Update(X86Context& c, uint32_t self);
  static void ReleasePayload(X86Context& c, uint32_t self);
};
static_assert(sizeof(PayloadCarrierObject) == 208 && offsetof(PayloadCarrierObject, breakable) == 196 &&
              offsetof(PayloadCarrierObject, payload) == 200);

}  // namespace world
