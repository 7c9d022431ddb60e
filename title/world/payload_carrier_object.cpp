// PayloadCarrierObject: construction with its payload, teardown, the draw with its tint,
// particles and release check, the damage entry, and the release of the payload.

#include "title/world/payload_carrier_object.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The kPayload numbers split into guest addresses (type name, overlay word, particle template) and
// plain values (tint, sizes, flags); the addresses belong to the loaded image and cannot be
// renumbered.
constexpr uint32_t kPayloadTypeName = 0x1C752C;
constexpr uint32_t kPayloadOverlayWord = 0x2C44EC;
constexpr uint32_t kPayloadTemplate = 0x453378;
constexpr uint32_t kPayloadTint = 0x00806060;
constexpr uint32_t kPayloadValuePair = 172;
constexpr uint32_t kPayloadRigidBodySize = 568;
constexpr uint32_t kPayloadBodyFlags = 0x830A;
constexpr uint32_t kPayloadAttachedSlot = 9;

// Draw uses this one value twice, as extra height above the carrier's own height and as the radius
// of the particle scatter, so changing it moves both.
constexpr guest::ImageConstant<float, 0x1B4FD4> kPayloadSpread;
constexpr guest::ImageConstant<float, 0x1B49E0> kPayloadSpeed;

PayloadCarrierObject& Carrier(uint32_t self) { return memory::Ref<PayloadCarrierObject>(self); }
// Gives the address of the handle field, self + 200, not its content; the handle routines need the
// address to resolve, set or unlink it.
uint32_t CarrierHandle(uint32_t self) { return self + offsetof(PayloadCarrierObject, payload); }

}  // namespace

// Builds the compact base first, then installs this vtable over the base's, then creates the
// payload and binds it through the handle. The base must run first because the position arguments
// and the heading pass through it.
uint32_t PayloadCarrierObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                         uint32_t properties) {
  kCompactWorldObjectConstruct(c, self, name, x, y, z, properties);
  memory::Store32(self, kPayloadCarrierObjectVtable);
  math::kObjectHandleInit(c, CarrierHandle(self));
  Carrier(self).word204 = 0;
  const uint32_t heading = memory::Ref<core::GameObject>(self).rectAngle;
  const uint32_t payload = kWorldInvokeEventHook(c, kPayloadTypeName, x, y, z, int32_t(heading), 0);
  // The handle has to be initialised before this set, which is why the init stands ahead of the
  // spawn.
  math::kObjectHandleSet(c, CarrierHandle(self), payload);
  const uint32_t held = core::kObjectHandleGet(c, CarrierHandle(self));
  const uint64_t mask = core::kGetStateMask(c, held);
  // The state mask is 64 bits wide and set in two halves: the new bit is merged into the low half
  // and the high half goes back unchanged, so low 0x10 becomes 0x4000010.
  core::kSetStateMask(c, held, uint32_t(mask) | 0x4000000, uint32_t(mask >> 32));
  core::kEnterListState20(c, core::kObjectHandleGet(c, CarrierHandle(self)));
  Carrier(self).breakable = 0;
  return self;
}
GUEST_ROUTINE(0x100E2C, PayloadCarrierObject::Construct, Thiscall);

// Puts this class's vtable back before unlinking, so virtual calls made during teardown see this
// type. The handle lives inside the object and is unlinked before the base is destroyed; the
// payload itself is not retired here.
void PayloadCarrierObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kPayloadCarrierObjectVtable);
  math::kReleaseLinks(c, CarrierHandle(self));
  kCompactWorldObjectDestroy(c, self);
}
GUEST_ROUTINE(0x100ED8, PayloadCarrierObject::Destroy, Thiscall);

// Bit 0 of flags decides whether the memory is freed as well. The address is returned in both
// cases, and after a free it may serve as a value but not be dereferenced.
uint32_t PayloadCarrierObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if ((flags & 1) != 0) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x1033AA, PayloadCarrierObject::DeletingDestructor, Thiscall);

uint32_t PayloadCarrierObject::GetValuePair(uint32_t self) { return self + kPayloadValuePair; }
GUEST_ROUTINE(0x100ED1, PayloadCarrierObject::GetValuePair, Thiscall);

// Besides drawing, this may end the payload's life. A nonzero overlay word or an empty handle
// returns early, which skips the release check for that draw too.
void PayloadCarrierObject::Draw(X86Context& c, uint32_t self) {
  kCompactWorldObjectDraw(c, self);
  if (memory::Load32(kPayloadOverlayWord) != 0) return;
  if (components::kObjectHandleDiffers(c, CarrierHandle(self), 0) == 0) return;
  const auto R = [&](double v) { return fpu::Round(c, v); };
  const uint32_t payload = core::kObjectHandleGet(c, CarrierHandle(self));
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, payload, kSlotRenderPart), kPartSetColourA, kPayloadTint);
  math::Vec3f top = WorldPosition(c, payload);
  // The point is the payload's but the height is asked of the carrier. Each step is rounded in
  // this order, so merging the additions could change the stored float.
  top.z = float(R(R(top.z + WorldSlot<double(uint32_t)>(c, self, kSlotHeight)) + kPayloadSpread()));
  guest::StackFrame frame(c);
  const uint32_t u = frame.Alloc(12), w = frame.Alloc(12), p = frame.Alloc(12), v = frame.Alloc(12);
  for (int i = 0; i < 10; ++i) {
    // The first random point places the particle and the second gives its velocity; swapping the
    // two draws would change what a given random sequence produces.
    core::kRandomPointInUnitSphere(c, self, u);
    const math::Vec3f a = LevelVec(u);
    const double spread = kPayloadSpread();
    LevelStoreVec(p, {float(R(top.x + R(a.x * spread))), float(R(top.y + R(a.y * spread))),
                      float(R(top.z + R(a.z * spread)))});
    core::kRandomPointInUnitSphere(c, self, w);
    const math::Vec3f b = LevelVec(w);
    const double speed = kPayloadSpeed();
    LevelStoreVec(v, {float(R(b.x * speed)), float(R(b.y * speed)), float(R(b.z * speed))});
    script::kEmit(c, kPayloadTemplate, p, v, 0.0f);
  }
  // Checked after tint and spray, since releasing retires the payload those steps work on.
  const uint32_t attachment = WorldMember(c, self, kSlotAttachment);
  if (WorldSlot<uint8_t(uint32_t)>(c, attachment, kPayloadAttachedSlot) != 0) ReleasePayload(c, self);
}
GUEST_ROUTINE(0x100EF6, PayloadCarrierObject::Draw, Thiscall);

void PayloadCarrierObject::TakeDamage(X86Context& c, uint32_t self, uint32_t record) {
  kTakeDamage(c, self, record);
  // Read after the base damage so that this hit counts. The word is compared as signed: 1 releases
  // the payload, while 0 and 0x80000000 do not.
  const int32_t bits = int32_t(WorldSlot<uint32_t(uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartGroupWord));
  if (bits > 0) ReleasePayload(c, self);
}
GUEST_ROUTINE(0x101046, PayloadCarrierObject::TakeDamage, Thiscall);

void PayloadCarrierObject::Update(X86Context& c, uint32_t self) { kCompactWorldObjectUpdate(c, self); }
GUEST_ROUTINE(0xFAF38, PayloadCarrierObject::Update, Thiscall);

// Swaps the payload for a rigid body that carries the same model and value, placed at the
// carrier's position raised by its height. An empty handle makes the call do nothing.
void PayloadCarrierObject::ReleasePayload(X86Context& c, uint32_t self) {
  if (Carrier(self).payload == 0) return;
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  components::kGetAttachedWorldMatrix(c, self, m);
  math::Vec3f p = WorldPosition(c, self);
  p.z = float(fpu::Round(c, p.z + WorldSlot<double(uint32_t)>(c, self, kSlotHeight)));
  const uint32_t body = core::kOperatorNew(c, kPayloadRigidBodySize);
  // When allocation fails the body is skipped but the payload is still retired, so it vanishes
  // without a loose replacement.
  if (body != 0) {
    const uint32_t payload = core::kObjectHandleGet(c, CarrierHandle(self));
    // Value and model are fetched in separate statements because both are guest calls and C++ does
    // not fix the order of argument evaluation.
    const uint32_t value = WorldMember(c, WorldMember(c, payload, kSlotRenderPart), kPartDrawWord);
    const uint32_t model = WorldMember(c, WorldMember(c, payload, kSlotRenderPart), kPartModel);
    components::kRigidBodyObjectReinitialise(c, body, p.x, p.y, p.z, m, model, value, 1, 0, kPayloadBodyFlags, 1.0f);
  }
  // Retiring comes last because the body takes its model and value from the payload.
  core::kGameObjectRetire(c, core::kObjectHandleGet(c, CarrierHandle(self)));
}
GUEST_ROUTINE(0xFAF3D, PayloadCarrierObject::ReleasePayload, Thiscall);

}  // namespace world
