// Stand-ins for component routines that other families call and whose bodies are not known
// here: each attaches nothing (or leaves its object as it is) and says so in the log the first
// time it runs.

#include <cstdint>

#include "host/runtime/stand_in.h"
#include "title/components/entries.h"

namespace components {
namespace {

// Attach routines named only by their callers: no component is attached.
void MeleeHeroSixEffect(uint32_t, int32_t, float) {}
GUEST_STAND_IN(0x30208, MeleeHeroSixEffect, guest::Cdecl);
void AttachStandIdleComponent(uint32_t) {}
GUEST_STAND_IN(0x30D21, AttachStandIdleComponent, guest::Cdecl);
void AttachCarriedTrailComponent(uint32_t, int32_t, float, uint32_t) {}
GUEST_STAND_IN(0x338CB, AttachCarriedTrailComponent, guest::Cdecl);
void AttachTrailForHero(uint32_t, int32_t, uint32_t) {}
GUEST_STAND_IN(0x36784, AttachTrailForHero, guest::Cdecl);
void AttachJetComponent(uint32_t) {}
GUEST_STAND_IN(0x35E58, AttachJetComponent, guest::Cdecl);
void AttachTypedComponentMOfCharacters(uint32_t) {}
GUEST_STAND_IN(0x357C0, AttachTypedComponentMOfCharacters, guest::Cdecl);
void AttachTypedComponentQ(uint32_t) {}
GUEST_STAND_IN(kAttachTypedComponentQAt, AttachTypedComponentQ, guest::Cdecl);
void AttachTypedComponentR(uint32_t) {}
GUEST_STAND_IN(kAttachTypedComponentRAt, AttachTypedComponentR, guest::Cdecl);
void AttachTypedComponentT(uint32_t) {}
GUEST_STAND_IN(kAttachTypedComponentTAt, AttachTypedComponentT, guest::Cdecl);
void AttachTypedComponentU(uint32_t, float) {}
GUEST_STAND_IN(kAttachTypedComponentUAt, AttachTypedComponentU, guest::Cdecl);
void AttachTypedComponentV(uint32_t, uint32_t) {}
GUEST_STAND_IN(kAttachTypedComponentVAt, AttachTypedComponentV, guest::Cdecl);
void AttachTypedComponentW(uint32_t, int32_t, int32_t) {}
GUEST_STAND_IN(kAttachTypedComponentWAt, AttachTypedComponentW, guest::Cdecl);
void AttachTypedComponentX(uint32_t) {}
GUEST_STAND_IN(kAttachTypedComponentXAt, AttachTypedComponentX, guest::Cdecl);
void AttachTypedComponentY(uint32_t, int32_t, int32_t) {}
GUEST_STAND_IN(kAttachTypedComponentYAt, AttachTypedComponentY, guest::Cdecl);
void AttachTypedComponentZ(uint32_t, int32_t) {}
GUEST_STAND_IN(kAttachTypedComponentZAt, AttachTypedComponentZ, guest::Cdecl);

// Attach routines that answer whether they attached: no.
uint8_t AttachSpriteComponent(uint32_t, uint32_t, float, float, float, int32_t, float, float, float, float, uint32_t,
                              uint32_t, uint32_t) {
  return 0;
}
GUEST_STAND_IN(0x33AE2, AttachSpriteComponent, guest::Cdecl);
bool AttachHeldEffectComponent(uint32_t, uint32_t, uint32_t, int32_t) { return false; }
GUEST_STAND_IN(kArenaAttachHeldEffectAt, AttachHeldEffectComponent, guest::Cdecl);

// The constructor behind the characters' 12-byte component, which its stand-in attach above
// never builds: the storage is left as it is.
uint32_t TypedComponentMOfCharactersConstruct(uint32_t self, uint32_t) { return self; }
GUEST_STAND_IN(0x31F30, TypedComponentMOfCharactersConstruct, guest::Thiscall);

// The shrink-burst component's update: the component stays and does nothing.
uint8_t ShrinkBurstComponentUpdate(uint32_t, uint32_t) { return 1; }
GUEST_STAND_IN(0x33550, ShrinkBurstComponentUpdate, guest::Thiscall);

// The fading step of the override component's closing phase: the owner's colour stays.
void TypedComponentMFadeStep(uint32_t) {}
GUEST_STAND_IN(kTypedComponentMFadeStepAt, TypedComponentMFadeStep, guest::Thiscall);

// The effect routine reached by the effect ids: no particles and no sound.
void EmitPointsWithSoundAt(uint32_t) {}
GUEST_STAND_IN(kEmitPointsWithSoundAtAt, EmitPointsWithSoundAt, guest::Cdecl);

}  // namespace
}  // namespace components
