// The beam device: construction and teardown, the per-frame hum, hit sound, slots timer and
// phase timeline with its shot and reset, the pulsing sprite, the phase advance, its registered
// instance, its target filter and the named slot objects.

#include "title/characters/beam_device.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/characters/beam_switch.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_factory.h"
#include "title/characters/npc_type10_calls.h"
#include "title/components/entries.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/world/link_hub_object.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

constexpr guest::Entry<dispatch::TitleEntry(13, 0x905), guest::Thiscall, void(uint32_t self)> kDeviceSoundRefStopForward;
constexpr guest::Entry<kAttachBeamBurstAt, guest::Cdecl, bool(uint32_t object, float duration)> kDeviceAttachBeamBurst;
// An index into the component list's own function table, not the device's. BeamDeviceUpdateFrame
// calls it on the list.
constexpr uint32_t kDeviceListStep = 7;
constexpr uint32_t kDeviceFilterSlot = 42;

// The address of the embedded sound reference, 160 + 136 = 296 bytes into the object.
uint32_t DeviceSoundRef(uint32_t self) { return self + kBeamDeviceFieldsAt + offsetof(BeamDeviceFields, hitSound); }

// Slots the device does not replace run the base group object's, read from its table.
template <uint32_t Slot>
void DeviceForwardToBaseSlot(X86Context& c) {
  // The base table is read on each call, so the entry it holds at that moment is the one that
  // runs.
  dispatch::JumpIndirect(c, memory::Load32(world::kActiveGroupObjectVtable + 4 * Slot));
}
using DeviceOwnSlots = std::initializer_list<std::pair<uint32_t, HostFunction>>;
// Picks the function for one slot while the table is being built. The first pair with a matching
// index wins, and a slot without a pair gets its own forwarder, with the slot number baked in as
// the template argument.
template <uint32_t Slot>
HostFunction DeviceOwnOrBase(DeviceOwnSlots own) {
  for (const auto& [slot, fn] : own)
    if (slot == Slot) return fn;
  return &DeviceForwardToBaseSlot<Slot>;
}
template <uint32_t... Slots>
dispatch::OwnedVtable DeviceMakeTable(DeviceOwnSlots own, std::integer_sequence<uint32_t, Slots...>) {
  return dispatch::OwnedVtable("BeamDevice", {DeviceOwnOrBase<Slots>(own)...});
}
// The sequence covers slots 0 to 43, which takes in the filter at 42. A pair with an index of 44
// or more would be dropped without an error, so a higher slot needs a longer sequence.
const dispatch::OwnedVtable kBeamDeviceTable =
    DeviceMakeTable({{core::kSlotDelete, &guest::Thunk<&BeamDeviceDeletingDestructor, guest::Thiscall>},
                     {core::kSlotUpdate, &guest::Thunk<&BeamDeviceUpdateFrame, guest::Thiscall>},
                     {core::kSlotDraw, &guest::Thunk<&BeamDeviceDraw, guest::Thiscall>},
                     {kCharSlotRender, &guest::Thunk<&BeamDeviceGetRenderPart, guest::Thiscall>},
                     {kCharSlotComponents, &guest::Thunk<&BeamDeviceGetOwnedObjects, guest::Thiscall>},
                     {kDeviceFilterSlot, &guest::Thunk<&BeamDeviceIsBeamTarget, guest::Thiscall>}},
                    std::make_integer_sequence<uint32_t, 44>());

// The pulse of a phase below 4, or of phase 4 up to its shot.
void DeviceSetPulse(BeamDeviceFields& d) {
  // A phase outside 0 to 4 leaves the last rate and amplitude in place.
  switch (d.phase) {
    case 0: d.pulseRate = 0.0f; d.pulseAmplitude = 1.0f; break;
    case 1: d.pulseRate = kBeamPulseRate1(); d.pulseAmplitude = kBeamPulseAmplitude1(); break;
    case 2: d.pulseRate = kBeamPulseRate2(); d.pulseAmplitude = kBeamPulseAmplitude2(); break;
    case 3: d.pulseRate = kBeamPulseRate3(); d.pulseAmplitude = kBeamPulseAmplitude3(); break;
    case 4: d.pulseRate = kBeamPulseRate4(); d.pulseAmplitude = kBeamPulseAmplitude4(); break;
    default: break;
  }
}

// Plays one of the rig's animations, when the level has a rig.
void DevicePlayRig(X86Context& c, uint32_t animation) {
  // Stays 0 until a rig has been constructed; the device then runs its timeline without
  // animations.
  const uint32_t rig = RegisteredBeamDeviceRig;
  if (rig != 0) world::kPlayAnimation(c, rig, animation, 0x1004);
}

// Phase 4's fixed timeline, counted from the phase's start.
void DeviceRunShot(X86Context& c, uint32_t self) {
  // Ticks 1 and 121 are matched exactly, so those steps need an update on that very tick. The
  // reset compares with "less than" instead, so a late update still carries it out.
  const int32_t t = state::GameTick - BeamDeviceOf(self).phaseStartTick;
  if (t == 1) DevicePlayRig(c, kBeamDeviceFireStartAnimation);
  if (t == kBeamDeviceFireTick) {
    kDeviceAttachBeamBurst(c, self, kBeamBurstDuration());
    // The countdown in BeamDeviceUpdateFrame has already run this frame, so the first decrement
    // comes with the next update. At 600, the slot objects are due back 600 updates after the
    // shot.
    BeamDeviceOf(self).slotsOffTimer = kBeamSlotsOffTime();
    SwitchNamedSlotObjects(c, 0);
    audio::kPlaySoundByName(c, kNpc11AttackPack, kBeamDeviceFireSound, self, 1.0f);
  }
  // On tick 121 itself the phase 4 pulse still stands; from tick 122 the two stores below flatten
  // it, after DeviceSetPulse has set it again earlier in the same update.
  if (t <= kBeamDeviceFireTick) return;
  BeamDeviceOf(self).pulseRate = 0.0f;
  BeamDeviceOf(self).pulseAmplitude = 1.0f;
  if (t < kBeamDeviceResetTick) return;
  DevicePlayRig(c, kBeamDeviceFireEndAnimation);
  BeamDeviceFields& d = BeamDeviceOf(self);
  // Leaving phase 4 also ends the timeline: the next update no longer calls DeviceRunShot, so the
  // reset happens once.
  d.phase = 0;
  d.phaseStartTick = state::GameTick;
  for (uint32_t s : d.switches) {
    // A level with fewer than four switches leaves slots empty.
    if (s == 0) continue;
    BeamSwitch& sw = memory::Ref<BeamSwitch>(s);
    sw.activated = 0;
    sw.cooldown = kBeamSwitchCooldown();
    // zapCount is not cleared by the reset. Once three hits have been counted, this reset and
    // later ones disable each registered switch.
    if (d.zapCount > 2) sw.disabled = 1;
  }
}

}  // namespace

uint32_t BeamDeviceVtable() { return kBeamDeviceTable.address(); }

// Builds the base first, then the embedded members, then the plain fields. The unnamed argument
// before properties is the heading, which is not used here.
uint32_t BeamDeviceConstruct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t,
                             uint32_t properties) {
  world::kActiveGroupObjectConstruct(c, self, name, x, y, z, properties);
  // Has to follow the base constructor, so that the device's own table is the one left in place.
  memory::Store32(self, BeamDeviceVtable());
  world::kMemberGConstruct(c, self + kBeamDeviceFieldsAt + offsetof(BeamDeviceFields, vitals));
  mainloop::kMemberAConstruct(c, BeamDeviceGetRenderPart(self));
  effects::kOwnedObjectListConstruct(c, BeamDeviceGetOwnedObjects(self));
  BeamDeviceFields& d = BeamDeviceOf(self);
  d.zapCount = 0;
  // -1 means no hum has been started; the first update sees it and starts one.
  d.humSound = -1;
  d.pulseRate = 0.0f;
  d.pulseAmplitude = 1.0f;
  // The switches enter themselves on their first update; until then the slots are empty.
  for (uint32_t& s : d.switches) s = 0;
  d.phaseStartTick = 0;
  d.slotsOffTimer = 0;
  audio::kSoundRefConstruct(c, DeviceSoundRef(self), kNpc11AttackPack, kBeamDeviceHitSound);
  // Any value from 0 up means the hit sound is playing, so idle has to be negative.
  BeamDeviceOf(self).hitSoundTimer = -1;
  RegisteredBeamDevice = self;
  BeamDeviceOf(self).phase = 0;
  // The last argument clears bits in the high half of the state mask: 0xFF there becomes 0xE7.
  CharChangeMask(c, self, 0, 0, 0, 0x18);
  core::kMarkUnculled(c, self);
  core::kSetIndexedShort68(c, self, 2);
  return self;
}
GUEST_ROUTINE(kBeamDeviceConstructAt, BeamDeviceConstruct, guest::Thiscall);

// Undoes the construction from the outside in: sounds, owned objects, render part, and the base
// last. The base's table goes back in before the base teardown, so virtual calls made there no
// longer reach the device's functions.
void BeamDeviceDestroy(X86Context& c, uint32_t self) {
  memory::Store32(self, BeamDeviceVtable());
  if (BeamDeviceOf(self).humSound != -1) script::kStopSound(c, BeamDeviceOf(self).humSound);
  kDeviceSoundRefStopForward(c, DeviceSoundRef(self));
  effects::kOwnedObjectListDestroy(c, BeamDeviceGetOwnedObjects(self));
  mainloop::kMemberADestroy(c, BeamDeviceGetRenderPart(self));
  memory::Store32(self, world::kActiveGroupObjectVtable);
  world::kGroupObjectDestroy(c, self);
}
GUEST_ROUTINE(kBeamDeviceDestroyAt, BeamDeviceDestroy, guest::Thiscall);

// Bit 0 of flags asks for the memory to be freed as well. The returned address is then just a
// value and must not be read through.
uint32_t BeamDeviceDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  BeamDeviceDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kBeamDeviceDeletingDestructorAt, BeamDeviceDeletingDestructor, guest::Thiscall);

// Computes the address of an embedded member, 192 bytes in, so the result lives exactly as long as
// the device.
uint32_t BeamDeviceGetRenderPart(uint32_t self) {
  return self + kBeamDeviceFieldsAt + offsetof(BeamDeviceFields, renderPart);
}
GUEST_ROUTINE(kBeamDeviceGetRenderPartAt, BeamDeviceGetRenderPart, guest::Thiscall);
uint32_t BeamDeviceGetOwnedObjects(uint32_t self) {
  return self + kBeamDeviceFieldsAt + offsetof(BeamDeviceFields, ownedObjects);
}
GUEST_ROUTINE(kBeamDeviceGetOwnedObjectsAt, BeamDeviceGetOwnedObjects, guest::Thiscall);

void BeamDeviceUpdateFrame(X86Context& c, uint32_t self) {
  // If the play call returns -1, the next update tries again.
  if (BeamDeviceOf(self).humSound == -1) {
    const uint32_t item = core::FindExpectedSample(c, "characters", kNpc11AttackPack, kBeamDeviceHumSound);
    const math::Vec3f at = memory::Ref<core::GameObject>(self).position;
    BeamDeviceOf(self).humSound = audio::kPlaySoundAtAt6C759(c, item, at.x, at.y, at.z, 1.0f);
    script::kHoldSound(c, BeamDeviceOf(self).humSound);
  }
  if (BeamDeviceOf(self).hitSoundTimer >= 0) {
    // The test sees the value before the decrement. Starting from 150, the 151st update finds 0,
    // stops the sound and leaves -1, which is idle again.
    if (BeamDeviceOf(self).hitSoundTimer-- == 0) audio::kSoundRefStop(c, DeviceSoundRef(self));
  }
  if (BeamDeviceOf(self).slotsOffTimer > 0) {
    // Acts on the step from 1 to 0. The timer reaches 0 even when the check below keeps the slot
    // objects off, and there is no second try.
    if (BeamDeviceOf(self).slotsOffTimer-- == 1) {
      const uint32_t last = core::kObjectHandleGet(c, kLastCreatedCharacter);
      if (last != 0 && last != core::kNullGameObject && (uint32_t(core::kGetStateMask(c, last)) & 0x800000) == 0)
        SwitchNamedSlotObjects(c, 1);
    }
  }
  // Calls the base's update straight from the base table. Going through the object's own table
  // would enter this function again without end.
  guest::CallAt<guest::Thiscall, void(uint32_t)>(
      c, memory::Load32(world::kActiveGroupObjectVtable + 4 * core::kSlotUpdate), self);
  // An overlay holds back the component step alone; the timers, the base update and the phase
  // timeline go on.
  if (state::OverlayState == 0) {
    guest::StackFrame frame(c);
    // The record is passed by guest address and lives on the guest stack, so it is valid only
    // until the frame closes at the end of this block.
    auto record = frame.New<FrameStepRecord>();
    *record = {};
    record->object = self;
    record->factor = 1.0f;
    CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotComponents), kDeviceListStep, record.address);
  }
  // Must come before DeviceRunShot, which overrides the phase 4 pulse once the shot is past.
  DeviceSetPulse(BeamDeviceOf(self));
  if (BeamDeviceOf(self).phase == 4) DeviceRunShot(c, self);
}
GUEST_ROUTINE(kBeamDeviceUpdateFrameAt, BeamDeviceUpdateFrame, guest::Thiscall);

// The size is base + base * scale. With a base of 6 and a draw scale of 0.5, a steady sprite is 9
// across; at amplitude 2 it swings between 6 and 12.
void BeamDeviceDraw(X86Context& c, uint32_t self) {
  const BeamDeviceFields& d = BeamDeviceOf(self);
  double scale = kBeamDeviceDrawScale();
  if (d.pulseRate > kBeamPulseThreshold()) {
    const double angle = fpu::Round(c, double(d.pulseRate) * double(state::GameTick));
    // The absolute value makes the sprite swell twice per sine period, so at a rate of 0.05 the
    // peaks lie about 63 ticks apart.
    const double wave = std::fabs(std::sin(angle));
    // Each product is rounded on its own; merging the steps could change the last bits of the
    // result.
    scale = fpu::Round(c, double(kBeamDeviceDrawScale()) * fpu::Round(c, double(d.pulseAmplitude) * wave));
  }
  const double base = kBeamDeviceBaseSize();
  const float size = float(fpu::Round(c, fpu::Round(c, base * scale) + base));
  const math::Vec3f at = memory::Ref<core::GameObject>(self).position;
  // The sprite texture the switches' hints use too.
  audio::kQueueSprite(c, at.x, at.y, at.z, kBeamDeviceSpriteConstant(), size, 64, 128, 200, 255,
                     BeamSwitchSpriteTexture, 0, 6);
}
GUEST_ROUTINE(kBeamDeviceDrawAt, BeamDeviceDraw, guest::Thiscall);

void BeamDeviceAdvancePhase(uint32_t self) {
  BeamDeviceFields& d = BeamDeviceOf(self);
  // The unsigned compare leaves a negative phase alone as well as 4 and above. The start tick is
  // still stamped, so a call in phase 4 restarts the shot's timeline.
  if (uint32_t(d.phase) <= 3) d.phase += 1;
  d.phaseStartTick = state::GameTick;
}
GUEST_ROUTINE(kBeamDeviceAdvancePhaseAt, BeamDeviceAdvancePhase, guest::Thiscall);

void BeamDevicePlayHitSound(X86Context& c, uint32_t self) {
  // A timer of 0 still counts as playing, because the update that stops the sound has not run yet.
  if (BeamDeviceOf(self).hitSoundTimer >= 0) return;
  BeamDeviceOf(self).hitSoundTimer = 150;
  audio::kSoundRefPlay(c, self + kBeamDeviceFieldsAt + offsetof(BeamDeviceFields, hitSound), self);
}
GUEST_ROUTINE(kBeamDevicePlayHitSoundAt, BeamDevicePlayHitSound, guest::Thiscall);

// Counts a hit towards the limit that DeviceRunShot checks at its reset, and plays the sound at
// the last created character rather than at the device.
void BeamDeviceOnTetheredCharacter(X86Context& c, uint32_t self) {
  BeamDeviceOf(self).zapCount += 1;
  audio::kPlaySoundByName(c, kNpc11AttackPack, kBeamCharacterHitSound,
                         core::kObjectHandleGet(c, kLastCreatedCharacter), 1.0f);
}
GUEST_ROUTINE(kBeamDeviceOnTetheredCharacterAt, BeamDeviceOnTetheredCharacter, guest::Thiscall);

uint32_t GetBeamDevice() { return RegisteredBeamDevice; }
GUEST_ROUTINE(kGetBeamDeviceAt, GetBeamDevice, guest::Cdecl);

uint8_t BeamDeviceIsBeamTarget(X86Context& c, uint32_t, uint32_t object) {
  if (object == 0) return 0;
  const uint64_t mask = core::kGetStateMask(c, object);
  // Accepts bit 0x100000 of the low half, or bit 0x10 or 0x40 of the high half. A high half of
  // 0x20 alone is refused.
  return ((uint32_t(mask) & 0x100000) != 0 || (uint32_t(mask >> 32) & 0x50) != 0) ? 1 : 0;
}
GUEST_ROUTINE(kBeamDeviceIsBeamTargetAt, BeamDeviceIsBeamTarget, guest::Thiscall);

// Looks each slot up by name on every call, so no slot index is kept between calls.
void SwitchNamedSlotObjects(X86Context& c, uint8_t on) {
  for (uint32_t name : {kNpc11SlotName0, kNpc11SlotName1, kNpc11SlotName2}) {
    const int32_t slot = components::kObjectSlotFindByName(c, name);
    if (on) components::kObjectSlotSetActive(c, slot, 0);
    else components::kObjectSlotClearActive(c, slot, 0);
  }
}
GUEST_ROUTINE(kSwitchNamedSlotObjectsAt, SwitchNamedSlotObjects, guest::Cdecl);

}  // namespace characters
