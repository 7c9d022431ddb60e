// BeamSwitch's construction and teardown, its activation, its per-frame glow and cooldown, and
// its drawing with the hint sprite.

#include "title/characters/beam_switch.h"

#include "host/runtime/fpu.h"
#include "title/characters/beam_device.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type10_calls.h"
#include "title/characters/npc_type11.h"
#include "title/components/object_vtable.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::Entry<0x5A1CB, Thiscall, void(uint32_t self, float value)> kSwitchSetIndexedWord8;
constexpr guest::Entry<kGetBeamDeviceAt, Cdecl, uint32_t()> kSwitchGetBeamDevice;
constexpr guest::Entry<kBeamDeviceAdvancePhaseAt, Thiscall, void(uint32_t self)> kSwitchAdvancePhase;

// The emission vector every glow particle starts with.
constexpr uint32_t kSwitchEmissionVector = 0x2AFA3C;
constexpr uint32_t kSwitchRenderSlotModel = 1;
// These slot numbers index the table of the owned-object list, not the switch's own, just as the
// model slot above belongs to the render part.
constexpr uint32_t kSwitchListDraw = 6, kSwitchListStep = 7;
constexpr int32_t kSwitchHintPulseStep = 4368;

BeamSwitch& Switch(uint32_t self) { return memory::Ref<BeamSwitch>(self); }

// UpdateFrame and Draw reach the render part and the owned objects through the last two slots
// rather than calling the getters directly, so those entries must stay filled.
const dispatch::OwnedVtable kBeamSwitchTable = components::GameObjectTable(
    "BeamSwitch", {{core::kSlotDelete, &guest::Thunk<&BeamSwitch::DeletingDestructor, Thiscall>},
                   {core::kSlotUpdate, &guest::Thunk<&BeamSwitch::UpdateFrame, Thiscall>},
                   {core::kSlotDraw, &guest::Thunk<&BeamSwitch::Draw, Thiscall>},
                   {kGameObjectSlotSignal, &guest::Thunk<&BeamSwitch::Activate, Thiscall>},
                   {kCharSlotRender, &guest::Thunk<&BeamSwitch::GetRenderPart, Thiscall>},
                   {kCharSlotComponents, &guest::Thunk<&BeamSwitch::GetOwnedObjects, Thiscall>}});

// Signals the level object linked to the switch (the link name with the switch's digit), when
// there is one.
void SwitchSignalLinked(X86Context& c, uint32_t self, int32_t value) {
  // The name text is one buffer shared by all switches, so the digit is written before each
  // search. Index 2 stores '2'.
  memory::Store8(kBeamSwitchLinkName + 8, uint8_t('0' + Switch(self).index));
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(8);
  core::kFindObjectsByName(c, kBeamSwitchLinkName, found, 2);
  const uint32_t linked = memory::Load32(found);
  if (linked != 0) CharSlot<void(uint32_t, int32_t)>(c, linked, kGameObjectSlotSignal, value);
}

// The hero the hint is for: player 1's when player 0 is absent or player 1 stands strictly
// nearer on the ground.
uint32_t SwitchHintHero(X86Context& c, uint32_t self) {
  // This test comes before the check for missing heroes, so the result can be zero even while
  // player 0 has a hero. Draw handles that zero.
  if (platform::kIsPlayerSlotAiDriven(c, 0)) return PlayerHero(1);
  // A missing hero leaves the other one (or none).
  if (PlayerHero(0) == 0 || PlayerHero(1) == 0) return PlayerHero(0) != 0 ? PlayerHero(0) : PlayerHero(1);
  const math::Vec3f at = Switch(self).base.position;
  float d[2];
  for (uint32_t i = 0; i < 2; ++i) {
    const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, PlayerHero(i), kCharSlotPosition));
    const float dx = p.x - at.x, dy = p.y - at.y;
    // Squared lengths are enough for an ordering, so no root is taken, and height is ignored.
    // Offsets (3, 4) and (6, 0) give 25 and 36, which picks player 0; a tie also goes to player 0.
    d[i] = dx * dx + dy * dy;
  }
  return d[1] < d[0] ? PlayerHero(1) : PlayerHero(0);
}

}  // namespace

uint32_t BeamSwitchVtable() { return kBeamSwitchTable.address(); }

uint32_t BeamSwitch::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                               uint32_t heading, uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  // Set after the base constructor, so the object ends up with this class's table whatever the
  // base constructor stored there.
  Switch(self).base.vtable = BeamSwitchVtable();
  mainloop::kMemberAConstruct(c, self + offsetof(BeamSwitch, renderPart));
  effects::kOwnedObjectListConstruct(c, self + offsetof(BeamSwitch, ownedObjects));
  // This device is provisional: the first UpdateFrame replaces it with RegisteredBeamDevice.
  const uint32_t device = kSwitchGetBeamDevice(c);
  BeamSwitch& s = Switch(self);
  s.device = device;
  s.cooldown = 0;
  // Only the low 16 bits are kept, which drops whole turns of the angle: 0x12345 becomes 0x2345.
  s.spawnHeading = uint16_t(heading);
  s.activated = 0;
  s.registered = 0;
  s.disabled = 0;
  core::kEnterListState10(c, self);
  const uint32_t definition = Switch(self).base.name;
  if (crt::kStricmp(c, definition, core::kEmptyObjectName) != 0) {
    components::kReadDefinitionProperties(c, self, definition);
    world::kReadDefinitionBehaviour(c, self, definition);
    world::kReadDefinitionValuePair(c, self, definition);
  }
  // The index is narrowed to a byte, so a property of -1 becomes 255 and fails the range test when
  // UpdateFrame registers the switch.
  Switch(self).index = uint8_t(core::kFindPropertyIntIn(c, properties, kBeamSwitchIndexKey, 0));
  core::kSetIndexedShort68(c, self, 2);
  kSwitchSetIndexedWord8(c, self, float(fpu::Round(c, double(Switch(self).base.word8) * kBeamSwitchSizeScale())));
  return self;
}
GUEST_ROUTINE(kBeamSwitchConstructAt, BeamSwitch::Construct, Thiscall);

// Undoes Construct in reverse order: owned objects, render part, then base. The table is set again
// first, so virtual calls made during teardown resolve to this class. The switch's own memory is
// left to DeletingDestructor.
void BeamSwitch::Destroy(X86Context& c, uint32_t self) {
  Switch(self).base.vtable = BeamSwitchVtable();
  effects::kOwnedObjectListDestroy(c, self + offsetof(BeamSwitch, ownedObjects));
  mainloop::kMemberADestroy(c, self + offsetof(BeamSwitch, renderPart));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(kBeamSwitchDestroyAt, BeamSwitch::Destroy, Thiscall);

uint32_t BeamSwitch::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 asks for the storage to be freed as well. With it clear the caller keeps the memory, and
  // with it set the returned address is no longer usable.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kBeamSwitchDeletingDestructorAt, BeamSwitch::DeletingDestructor, Thiscall);

uint32_t BeamSwitch::GetRenderPart(uint32_t self) { return self + offsetof(BeamSwitch, renderPart); }
GUEST_ROUTINE(kBeamSwitchGetRenderPartAt, BeamSwitch::GetRenderPart, Thiscall);
uint32_t BeamSwitch::GetOwnedObjects(uint32_t self) { return self + offsetof(BeamSwitch, ownedObjects); }
GUEST_ROUTINE(kBeamSwitchGetOwnedObjectsAt, BeamSwitch::GetOwnedObjects, Thiscall);

void BeamSwitch::Activate(X86Context& c, uint32_t self, int32_t value) {
  const BeamSwitch& s = Switch(self);
  // Only a signal of 1 activates. The -1 and 0 that switches send to their linked objects would
  // therefore do nothing if they reached a switch.
  if (value != 1 || s.activated != 0 || s.cooldown >= 1 || s.disabled != 0) return;
  audio::kPlaySoundByName(c, kNpc11AttackPack, kBeamSwitchActivateSound, self, 1.0f);
  // Set before the calls below, so that a signal coming back to this switch while they run is
  // stopped by the test above.
  Switch(self).activated = 1;
  // Without a device the phase step is skipped, but the linked object is still signalled.
  if (Switch(self).device != 0) kSwitchAdvancePhase(c, Switch(self).device);
  SwitchSignalLinked(c, self, -1);
}
GUEST_ROUTINE(kBeamSwitchActivateAt, BeamSwitch::Activate, Thiscall);

void BeamSwitch::UpdateFrame(X86Context& c, uint32_t self) {
  if (Switch(self).registered == 0) {
    const uint32_t device = RegisteredBeamDevice;
    Switch(self).device = device;
    // The level data numbers the switches 0 to 3; any other index, or a level without a
    // device, enters nothing.
    if (device != 0 && Switch(self).index < 4) BeamDeviceOf(device).switches[Switch(self).index] = self;
    // Set even when nothing was entered, so registration is tried once only and a device that
    // appears later is not picked up here.
    Switch(self).registered = 1;
  }
  const uint32_t model = CharMember(c, CharMember(c, self, kCharSlotRender), kSwitchRenderSlotModel);
  // A missing model counts as zero sections: the glow loop emits nothing and the rest of the frame
  // runs as usual.
  const int32_t count = model != 0 ? core::kModelSectionEnd(c, model) : 0;

  bool glow = true;
  if (Switch(self).cooldown > 0) {
    // The old value is tested, so the signal falls on the tick that reaches zero. A cooldown of 3
    // steps to 2, 1, 0 and signals 0 on the third frame; a disabled switch finishes without
    // signalling.
    const int32_t was = Switch(self).cooldown--;
    if (was == 1) {
      if (Switch(self).disabled != 0) glow = false;
      else SwitchSignalLinked(c, self, 0);
    }
  }

  if (glow && Switch(self).disabled == 0) {
    guest::StackFrame frame(c);
    const float height = float(CharSlot<double(uint32_t)>(c, self, core::kSlotHeight));
    auto probe = frame.New<math::Vec3f>();
    *probe = Switch(self).base.position;
    // The point tested against the view is raised from the switch's position by a fraction of its
    // height: factor 0.5 and height 4 lift it by 2.
    probe->z = float(fpu::Round(c, double(probe->z) + fpu::Round(c, double(kBeamSwitchViewFactor()) * height)));
    if (components::kIsOutsideViewPlanes(c, probe.address, 0.0f) == 0) {
      // Held at 0 while the sections emit and set to 1 afterwards. A switch outside the view
      // leaves the flag untouched.
      NodeEmissionFlag = 0;
      auto p = frame.New<math::Vec3f>();
      // Point and scratch space are taken once, outside the loop, so the guest stack does not grow
      // with the section count.
      const uint32_t scratch = frame.Alloc(48);
      for (int32_t i = 0; i < count; ++i) {
        const math::Vec3f at = Switch(self).base.position;
        const int32_t heading = int32_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading));
        core::kModelSectionPointPlaced(c, model, 0, at.x, at.y, at.z, heading, i, p.address, scratch, 0, 1.0f);
        // Cooldown takes precedence over activated. Each section emits one particle for its state
        // plus the common glow, except that the active one appears on even ticks only: four
        // successive ticks give two active and four glow particles.
        if (Switch(self).cooldown < 1) {
          if (Switch(self).activated != 0) {
            if ((state::GameTick & 1) == 0) script::kEmit(c, kSwitchActiveDrawable, p.address, kSwitchEmissionVector, 0.0f);
          } else {
            script::kEmit(c, kSwitchIdleDrawable, p.address, kSwitchEmissionVector, 0.0f);
          }
        } else {
          script::kEmit(c, kSwitchCooldownDrawable, p.address, kSwitchEmissionVector, 0.0f);
        }
        script::kEmit(c, kSwitchGlowDrawable, p.address, kSwitchEmissionVector, 0.0f);
      }
      NodeEmissionFlag = 1;
    }
  }

  // The owned objects are stepped every frame, even when the switch is disabled or out of view.
  // The record lives in this stack frame and is valid only during the call.
  guest::StackFrame frame(c);
  auto record = frame.New<FrameStepRecord>();
  *record = {};
  record->object = self;
  record->factor = 1.0f;
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotComponents), kSwitchListStep, record.address);
}
GUEST_ROUTINE(kBeamSwitchUpdateFrameAt, BeamSwitch::UpdateFrame, Thiscall);

void BeamSwitch::Draw(X86Context& c, uint32_t self) {
  effects::kUpdateRenderPart(c, self, 0, 1, 1);
  CharSlot<void(uint32_t)>(c, CharMember(c, self, kCharSlotComponents), kSwitchListDraw);
  const BeamSwitch& s = Switch(self);
  // These are the same state conditions Activate checks, so the hint appears only while a signal
  // of 1 would be accepted.
  if (s.cooldown >= 1 || s.activated != 0 || s.disabled != 0) return;
  const uint32_t hero = SwitchHintHero(c, self);
  if (hero == 0) return;
  guest::StackFrame frame(c);
  auto offset = frame.New<math::Vec3f>();
  const math::Vec3f h = memory::Ref<math::Vec3f>(CharMember(c, hero, kCharSlotPosition));
  const math::Vec3f at = Switch(self).base.position;
  *offset = {h.x - at.x, h.y - at.y, h.z - at.z};
  // Height counts here, unlike in the choice of hero, so a hero directly above the switch can
  // still be out of range.
  const double distance = math::kVec3Length(c, offset.address);
  // A full turn is 65536, so a step of 4368 gives one pulse in about 15 ticks. The product is
  // unsigned so that it wraps cleanly as the tick count grows.
  const double sine = math::kSinAngle16(c, int32_t(uint32_t(state::GameTick.Get()) * kSwitchHintPulseStep));
  const double pulse = fpu::Round(c, double(kBeamSwitchHintScale()) * fpu::Round(c, 1.0 + sine));
  // Written as a negated "less than" so that a distance that is not a number also returns; a hero
  // exactly at the radius gets no hint.
  if (!(distance < double(kBeamSwitchHintRadius()))) return;
  auto point = frame.New<math::Vec3f>();
  core::kGetNodePoint(c, point.address, self, 0);
  const double base = kBeamSwitchHintBase();
  // The sine moves pulse between 0 and twice the hint scale. With scale 0.5 and base 4 the size
  // swings from 4 to 8, and is 6 where the sine is zero.
  const float size = float(fpu::Round(c, fpu::Round(c, base * pulse) + base));
  audio::kQueueSprite(c, point->x, point->y, point->z, kBeamSwitchSpriteConstant(), size, 64, 128, 200, 255,
                     BeamSwitchSpriteTexture, 0, 6);
}
GUEST_ROUTINE(kBeamSwitchDrawAt, BeamSwitch::Draw, Thiscall);

}  // namespace characters
