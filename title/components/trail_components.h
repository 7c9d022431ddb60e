/*
 * Lays out three components in guest memory and declares the calls that attach them to an owner. A
 * TrailComponent starts its trail in its constructor and releases it in Destroy, whereas a
 * RingTrailComponent records a place at attachment and acts on it only when destroyed. A
 * DeferredTrailComponent just keeps its parameters. The attach calls build the objects in place,
 * so field order and sizes must match the offsets that guest code uses.
 */
#pragma once
// Components that draw or prepare trails on their owner.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"
#include "title/components/stand_in_templates.h"

namespace components {

struct TrailComponent {
  RegisteredObject base;
  // The two model nodes the first segment spans; slot 21 of the table answers this one.
  uint32_t nodeA;   // +12
  uint32_t nodeB;   // +16
  uint32_t spare;   // +20
  uint32_t span;    // +24
  // Handle owned by the component: obtained in Construct, given up in Destroy, and 0 if no trail
  // could be made.
  uint32_t trail;   // +28
  float c;          // +32

  static uint32_t Construct(X86Context& cx, uint32_t self, uint32_t owner, uint32_t nodeA, uint32_t nodeB,
                            uint32_t span, uint32_t kind, uint32_t length, float width, uint32_t red,
                            uint32_t green, uint32_t blue, uint32_t alpha, float c, float pointWidth);
  static void Destroy(X86Context& cx, uint32_t self);
  static uint32_t GetNodeA(uint32_t self);
};
// The size is also what the attach call allocates, so a field added here would change both the
// allocation and the offsets.
static_assert(sizeof(TrailComponent) == 36 && offsetof(TrailComponent, trail) == 28);

// Keeps two positions: the owner's own at attachment, from which the ring is emitted, and a second
// one raised by the owner's height.
struct RingTrailComponent {
  RegisteredObject base;
  // Read again in Destroy, where 1 emits the ring and 2 releases the trail if it has room.
  int32_t mode;         // +12
  math::Vec3f start;    // +16
  math::Vec3f point;    // +28
  int32_t count;        // +40
  uint32_t trail;       // +44
  uint8_t done;         // +48
  uint8_t pad49[3];

  static void Destroy(X86Context& cx, uint32_t self);
};
static_assert(sizeof(RingTrailComponent) == 52 && offsetof(RingTrailComponent, trail) == 44);

// The member names follow the argument numbers of the attach call, but a6 stands last, behind the
// trail handle.
struct DeferredTrailComponent {
  RegisteredObject base;
  uint32_t a2;              // +12
  uint32_t a3, a4, a5;      // +16 a vector
  uint32_t a7, a8, a9;      // +28
  uint32_t a10, a11, a12, a13;  // +40
  uint32_t trail;           // +56
  uint32_t a6;              // +60
};
static_assert(sizeof(DeferredTrailComponent) == 64 && offsetof(DeferredTrailComponent, a6) == 60);

// The image's type records and tables of the trail and ring trail classes; the deferred trail's
// table is ours.
inline constexpr uint32_t kTrailComponentType = 0x1DD940;
inline constexpr uint32_t kTrailComponentVtable = 0x1B5E34;
inline constexpr uint32_t kRingTrailComponentType = 0x1DD994;
inline constexpr uint32_t kRingTrailComponentVtable = 0x1B5F44;
uint32_t DeferredTrailComponentType();

bool AttachTrailComponent(X86Context& c, uint32_t owner, uint32_t nodeA, uint32_t nodeB, uint32_t span,
                          uint32_t kind, uint32_t length, float width, uint32_t red, uint32_t green, uint32_t blue,
                          uint32_t alpha, float cValue, float pointWidth);
// Takes the span before the two nodes, unlike AttachTrailComponent, which takes it after them.
bool AttachTrailComponentMode3(X86Context& c, uint32_t owner, uint32_t x1, uint32_t x2, uint32_t x3,
                               uint32_t length, float width, uint32_t red, uint32_t green, uint32_t blue,
                               uint32_t alpha, float cValue, float pointWidth);
bool AttachFixedTrailComponent(X86Context& c, uint32_t owner, uint32_t x1, uint32_t x2, uint32_t x3);
bool AttachRingTrailComponent(X86Context& c, uint32_t owner, int32_t mode);

// Values of the title's data (stand-ins).
GUEST_STAND_IN_VALUE(float, kFixedTrailWidth, 14, 0xB0300, 1.0f);
GUEST_STAND_IN_VALUE(float, kFixedTrailC, 14, 0xB0304, 1.0f);
GUEST_STAND_IN_VALUE(float, kFixedTrailPointWidth, 14, 0xB0308, 0.5f);
GUEST_STAND_IN_VALUE(float, kRingTrailLowering, 14, 0xB030C, 0.5f);
// Found in the image: how far AttachRingTrailComponent lowers a mode-2 ring's point.
GUEST_LOCATE(kRingTrailLowering, 0, guest::FloatRead(0x33A58, 1).Of(1).Within(-100.0, 100.0));
// Multiplies the cosine and sine of each emission's angle, so it sets the length of the direction
// vector.
GUEST_STAND_IN_VALUE(float, kRingTrailSpeed, 14, 0xB0310, 2.0f);
// The ring's particle template of the effects code (stand-in).
GUEST_STAND_IN_TEMPLATES(kRingTrailTemplate, 17, 0xB0800, 1);

}  // namespace components
