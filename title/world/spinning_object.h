#pragma once
// SpinningObject: a world object that spins, can be launched upwards under a constant
// deceleration, reacts to events while armed (rising, defeating itself, striking another
// object) and, unless armed, ends itself after 180 updates.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/world/world_object.h"

namespace world {

inline constexpr uint32_t kSpinningObjectVtable = 0x1C64B4;
inline constexpr uint32_t kSpinningObjectSize = 288;

struct SpinningObject {
  WorldObject base;       // +0
  uint8_t armed;          // +248
  uint8_t moving;         // +249
  uint8_t launched;       // +250
  uint8_t pad251;
  float storedHeight;     // +252
  float speed;            // +256 vertical speed
  int32_t spin;           // +260 Angle16 in the low 16 bits
  uint32_t reacted;       // +264 1 after the first reaction
  uint32_t words268[3];   // +268
  int32_t updates;        // +280
  uint32_t word284;       // +284

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // SpinningObject::SpinningObject
  static void Draw(X86Context& c, uint32_t self);
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);
  static void Expire(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t React(X86Context& c, uint32_t self, uint32_t flags, uint32_t other);
};
static_assert(sizeof(SpinningObject) == kSpinningObjectSize && offsetof(SpinningObject, armed) == 248 &&
              offsetof(SpinningObject, storedHeight) == 252 && offsetof(SpinningObject, spin) == 260 &&
              offsetof(SpinningObject, reacted) == 264 && offsetof(SpinningObject, updates) == 280);

}  // namespace world
