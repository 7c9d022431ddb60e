// The NpcType02 prop's per-frame update: its animation at the speed of its mode, its display
// object, flashes at its section point, and arcs towards the encounter while the companion
// emitter is in a low mode; two-point props also arc between their points near a view point.

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/core/game_object.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

constexpr uint32_t kN2PropUpdatePack = 0x1C8480;
constexpr uint32_t kN2PropModeZeroSound = 0x1C875C;
constexpr uint32_t kN2PropModeTwoSound = 0x1C874C;
constexpr uint32_t kN2ArcPack = 0x1C845C;
constexpr uint32_t kN2ArcSoundName = 0x1C876C;
constexpr uint32_t kN2ArcSparks = 0x453FB0;
// Here this is only an address with a signature: it goes to kAddSlotEntry as the routine of an
// entry, and nothing in this code calls it directly.
constexpr guest::EntryAddress<0xEF83F, guest::Cdecl, void(uint32_t position, float param)> kN2PropEffectPair;
constexpr int32_t kN2TwoPointRange = 600;

NpcType02Prop& N2P(uint32_t self) { return memory::Ref<NpcType02Prop>(self); }
// Only the low 16 bits of the draw are kept, so the result lies in 0 to 65535 and a remainder
// taken from it is never negative.
int32_t N2PropRandom(X86Context& c, uint32_t self) { return int32_t(uint16_t(core::kNextRandom(c, self))); }

void N2PropAnimate(X86Context& c, uint32_t self, float speed) {
  animation::kAnimationPlayerUpdate(c, self + offsetof(NpcType02Prop, animation), speed, 0, 0, 0);
}

// A failed allocation drops the flash alone; the callers go on to add their segment and entries.
// The flash sits at sectionPoint whatever points the caller arcs between.
void N2PropFlash(X86Context& c, uint32_t self) {
  const uint32_t n = core::kOperatorNew(c, 200);
  if (n == 0) return;
  const math::Vec3f a = N2P(self).sectionPoint;
  const float f = N1F<0x1B80A8>();
  kN1SpawnEffectAt(c, n, a.x, a.y, a.z, f, N1F<0x1BDC48>(), N1F<0x1B5904>(), N1F<0x1B4E0C>(), 0.0f, 0.0f, 0.0f, 0.0f, f,
                   f, 1.0f, N1F<0x1B4A0C>(), 0.0f, 0.0f);
}

// Takes the guest addresses of the two points, not their values. Both may be the same address, as
// in the sparks that stay on the prop's own point.
void N2PropSegment(X86Context& c, uint32_t p, uint32_t q) {
  components::kAddSegment(c, components::kGetSegmentEffectManager(c), p, q, 15, 250, N1F<0x1B4A6C>(), N1F<0x1B4990>(), 255, 100, 120, 0);
}

void N2PropEntry(X86Context& c, int32_t delay, float value, const math::Vec3f& p) {
  components::kAddSlotEntry(c, components::kGetSegmentEffectManager(c), kN2PropEffectPair, delay, value, p.x, p.y, p.z, 0);
}

void N2PropArcSound(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(32);
  // The name is copied to the guest stack because its letter at index 10 is about to change, and
  // the stored string must stay as it is for later calls.
  memory::MoveInGuest(name, kN2ArcSoundName, 19);
  // A remainder of 0 keeps the stored letter: a draw of 9 leaves it, 10 gives 'b' and 11 gives
  // 'c'.
  const int32_t r = N2PropRandom(c, self) % 3;
  if (r == 1) memory::Store8(name + 10, 'b');
  if (r == 2) memory::Store8(name + 10, 'c');
  script::kPlaySound(c, core::FindExpectedSample(c, "characters", kN2ArcPack, name), self, 1.0f);
}

// Flash, arc across and two delayed effect pairs, now and then.
void N2PropSpark(X86Context& c, uint32_t self, uint32_t a, uint32_t b) {
  N2PropFlash(c, self);
  N2PropSegment(c, a, b);
  N2PropEntry(c, 0, N1F<0x1B4944>(), memory::Ref<math::Vec3f>(a));
}

}  // namespace

// Works as a chain of early exits: a two-point prop out of range stops before the encounter is
// looked up, and without an encounter no mode runs. Mode 0 ends in its own branch, mode 2 turns
// itself into mode 1, and nothing here leaves modes 0 or 1.
void NpcType02Prop::Update(X86Context& c, uint32_t self) {
  {
    // The inner block gives the record's stack space back before the rest of the update runs.
    guest::StackFrame frame(c);
    const uint32_t record = frame.Alloc(28);
    memory::Store32(record, self);
    // Copied as a raw 32-bit word, so the bits of the value reach the record unchanged.
    memory::Store32(record + 4, memory::Load32(0x1B3D70));
    mainloop::kUpdateObjectFrame(c, self, record);
  }
  const uint32_t a = self + offsetof(NpcType02Prop, sectionPoint);
  if (N2P(self).usesDisplayObject == 0) {
    // Leaves the whole update, so a two-point prop out of range also keeps its mode where it was.
    if (!core::kUpdateActivationByDistance(c, self, kN2TwoPointRange)) return;
    N2PropAnimate(c, self, 1.0f);
    // Remainders 0 to 4 of 150 pass, about one update in thirty.
    if (N2PropRandom(c, self) % 150 < 5) {
      // In a two-point prop propertyValues holds the coordinates of the second point, the far end
      // of the arc.
      const uint32_t b = self + offsetof(NpcType02Prop, propertyValues);
      N2PropFlash(c, self);
      N2PropSegment(c, a, b);
      N2PropEntry(c, 0, N1F<0x1B4944>(), N2P(self).sectionPoint);
      N2PropEntry(c, 0, N1F<0x1B4944>(), N2P(self).propertyValues);
      if (N2PropRandom(c, self) % 100 <= 49) N2PropArcSound(c, self);
    }
  }
  const uint32_t boss = N2Instance();
  if (boss == 0) return;
  const uint32_t display = N2P(self).displayObject;
  if (display != 0) {
    // The heading is handed on in every update that gets this far, whatever the mode, so the
    // display object turns with the prop.
    const int32_t heading = CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading);
    CharSlot<void(uint32_t, int32_t)>(c, display, kCharSlotSetHeading, heading);
  }
  const bool destroyed = (uint32_t(core::kGetStateMask(c, self)) & kStateOut) != 0;
  const int32_t mode = N2P(self).mode;
  if (mode == 0) {
    N2PropAnimate(c, self, N2P(self).unit);
    if (display != 0 && !destroyed) {
      // Bit 0x200 of the display object remembers which way it was last sent: mode 0 clears it and
      // mode 2 sets it. Testing it first makes the sound and the resets happen once per change and
      // not in each update.
      if ((uint32_t(core::kGetStateMask(c, display)) & 0x200) != 0) {
        CharChangeMask(c, display, 0, 0x200, 0, 0);
        memory::Store8(display + 330, 0);
        memory::StoreF32(display + 324, N1F<0x1B47FC>());
        script::kPlaySound(c, core::FindExpectedSample(c, "characters", kN2PropUpdatePack, kN2PropModeZeroSound), self, 1.0f);
      }
      // Byte 330 is cleared on the change above and set again once the float at 316 has come down
      // to zero; mode 2 sets it at the other end.
      if (memory::LoadF32(display + 316) <= 0.0f) memory::Store8(display + 330, 1);
    }
    const uint32_t companion = N2(boss).companion;
    // Once the encounter has no companion, neither of its effects runs.
    if (companion == 0) return;
    // Only the low byte of the result is taken as the answer.
    if ((kN2ModalEmitterIsModeBelow2(c, companion) & 0xFF) != 0) {
      if (N2PropRandom(c, self) % 100 > 4) return;
      N2PropFlash(c, self);
      // The first entry is delayed by 0 to 4, so a draw of 8 gives 3; the second has no delay.
      N2PropEntry(c, N2PropRandom(c, self) % 5, N1F<0x1B4944>(), N2P(self).sectionPoint);
      N2PropEntry(c, 0, N1F<0x1B4788>(), N2P(self).sectionPoint);
      guest::StackFrame frame(c);
      auto d = frame.New<math::Vec3f>();
      auto e = frame.New<math::Vec3f>();
      const math::Vec3f to = memory::Ref<math::Vec3f>(CharMember(c, boss, kCharSlotPosition));
      const math::Vec3f from = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
      *d = {float(fpu::Round(c, double(to.x) - from.x)), float(fpu::Round(c, double(to.y) - from.y)),
            float(fpu::Round(c, double(to.z) - from.z))};
      // Input and output are the same vector, so the offset is replaced by its direction.
      math::kVec3fNormalize(c, d.address, d.address);
      const double len = N1F<0x1C62F4>();
      *d = {float(fpu::Round(c, d->x * len)), float(fpu::Round(c, d->y * len)), float(fpu::Round(c, d->z * len))};
      const double rise = fpu::Round(c, double(N1F<0x1B589C>()) * core::kNextRandomFloat(c, self));
      // The rise is added after scaling, so the end point is lifted without shortening its reach
      // towards the encounter.
      d->z = float(fpu::Round(c, d->z + rise));
      *e = {float(fpu::Round(c, double(from.x) + d->x)), float(fpu::Round(c, double(from.y) + d->y)),
            float(fpu::Round(c, double(from.z) + d->z))};
      N2PropSegment(c, a, e.address);
      if (N2PropRandom(c, self) % 150 <= 4) N2PropArcSound(c, self);
      auto v = frame.New<math::Vec3f>();
      const double k = N1F<0x1B49F4>();
      for (int i = 0; i < 25; ++i) {
        core::kRandomPointInUnitSphere(c, self, v.address);
        *v = {float(fpu::Round(c, v->x * k)), float(fpu::Round(c, v->y * k)), float(fpu::Round(c, v->z * k))};
        script::kEmit(c, kN2ArcSparks, e.address, v.address, 0.0f);
      }
    } else if (N2PropRandom(c, self) % 150 <= 4) {
      N2PropSpark(c, self, a, a);
    }
    return;
  }
  // Mode 0 has returned by now, so this draw belongs to the other modes and comes before their
  // animation.
  if (N2PropRandom(c, self) % 150 <= 4) N2PropSpark(c, self, a, a);
  if (mode == 1) {
    N2PropAnimate(c, self, float(fpu::Round(c, double(N2P(self).unit) * N1F<0x1B4990>())));
  } else if (mode == 2) {
    N2PropAnimate(c, self, float(fpu::Round(c, double(N2P(self).unit) * N1F<0x1B4990>())));
    if (display != 0 && !destroyed) {
      if ((uint32_t(core::kGetStateMask(c, display)) & 0x200) == 0) {
        CharChangeMask(c, display, 0x200, 0, 0, 0);
        script::kPlaySound(c, core::FindExpectedSample(c, "characters", kN2PropUpdatePack, kN2PropModeTwoSound), self, 1.0f);
      }
      const uint32_t item = memory::Load32(display + 292);
      // With 30 at item + 4, a value of 29 leaves the mode at 2 and 30 goes on. Until then each
      // update returns here.
      if (memory::LoadF32(display + 316) < float(int32_t(memory::Load32(item + 4)))) return;
      memory::Store8(display + 330, 1);
    }
    // Also reached at once when there is no display object or the prop is destroyed, as there is
    // then nothing to wait for.
    N2P(self).mode = 1;
  }
}
GUEST_ROUTINE(0x114824, NpcType02Prop::Update, guest::Thiscall);

}  // namespace characters
