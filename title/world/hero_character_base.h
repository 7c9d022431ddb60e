#pragma once
// HeroCharacterBase: the animated, damageable game object the player's hero is built on:
// construction, saved state, kind tests, death and revival (hero_character_base.cpp),
// targeting and steering (hero_character_targeting.cpp), the per-step update and the hit
// handler (hero_character_update.cpp) and drawing with its lights (hero_character_drawing.cpp).

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace world {

inline constexpr uint32_t kHeroCharacterBaseSize = 868;
// The definition record: +0 pack name, +4 pack generation, then (item name, item) pairs.
inline constexpr uint32_t kHeroDefinitionRecord = 608;

inline constexpr uint32_t kHeroCharacterVtable = 0x1BA19C;
inline constexpr uint32_t kHeroSecondVtable = 0x1BA15C;

// HeroCharacterBase::HeroCharacterBase and its destructor.
uint32_t HeroCharacterBaseConstruct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                    uint32_t heading, uint32_t definition, float health, uint32_t properties,
                                    uint32_t itemNames);
void HeroCharacterBaseDestroy(X86Context& c, uint32_t self);

// The 12-byte saved state: the render part's group word, the health fraction and the kept flags.
uint32_t HeroCharacterBaseSaveState(X86Context& c, uint32_t self, uint32_t out);
uint32_t HeroCharacterBaseRestoreState(X86Context& c, uint32_t self, uint32_t in);

int32_t LookupDefinitionNumber(X86Context& c, uint32_t object, int32_t index, uint32_t key);

// The health display the HUD shows: written by objects with flag bit 0 while a hero is near.
GUEST_GLOBAL(float, HeroHealthShown, 0x2C451C);
GUEST_GLOBAL(int32_t, HeroHealthShownMaximum, 0x2C4520);
GUEST_GLOBAL(uint32_t, HeroHealthShownExtra, 0x2C4524);

// Field offsets the families of the class share.
inline constexpr uint32_t kHeroHeightRef = 96, kHeroSkipInstance = 104, kHeroWaypointDeadline = 108,
                          kHeroWaypoint = 112, kHeroTurnRateAt = 116, kHeroGoal = 148, kHeroTurnSpeed = 160,
                          kHeroMode = 428, kHeroTarget = 432, kHeroSecondTarget = 436, kHeroFlags = 464,
                          kHeroStatus = 468, kHeroHealth = 480, kHeroMaxHealth = 484, kHeroStagger = 512,
                          kHeroPassive = 513, kHeroHitDirection = 514, kHeroAttacker = 516, kHeroSpawnHeading = 520,
                          kHeroClock = 524, kHeroLastHit = 528, kHeroCountdown = 540, kHeroText = 576,
                          kHeroHitWord = 584, kHeroHome = 588, kHeroSearchRadiusAt = 600;
// Behaviour flags (+464).
inline constexpr uint32_t kHeroShowsHealth = 0x1, kHeroEffects9 = 0x10, kHeroEffects3 = 0x20, kHeroEffect11 = 0x80,
                          kHeroEffect2 = 0x100, kHeroHitBurst = 0x200, kHeroEffect1 = 0x400, kHeroKeepA = 0x2000,
                          kHeroKeepB = 0x4000, kHeroRetireWhenDead = 0x8000, kHeroFollowsWaypoints = 0x20000,
                          kHeroNoBreak = 0x40000, kHeroHealthShown = 0x100000, kHeroRevived = 0x200000,
                          kHeroBroken = 0x40000000;
inline constexpr uint8_t kHeroPassiveBit = 1;
inline constexpr uint32_t kHeroInvulnerable = 1, kHeroTouched = 2;  // status flags (+468)
inline constexpr int32_t kHeroHurtMode = 18, kHeroDeadMode = 20;
inline constexpr uint32_t kHeroMarkedBit = 0x100000;  // state bit
inline constexpr uint32_t kHeroComponentsTimeFactor = 13;  // the component list's slot
// The hero word of a PlayerSlot (184-byte records from 0x44A820).
inline constexpr uint32_t kHeroSlotHeroWord = 108;
inline uint32_t HeroOfPlayerSlot(uint32_t slot) { return memory::Load32(0x44A820 + 184 * slot + kHeroSlotHeroWord); }
// Virtual slots of the class.
inline constexpr uint32_t kHeroSlotBroadcast = 30, kHeroSlotFilter = 42, kHeroSlotAreaFilter = 44,
                          kHeroSlotAim = 47, kHeroSlotModeRequest = 48, kHeroSlotReach = 17;

void HeroCharacterBaseSetMode(uint32_t self, int32_t mode);
uint8_t HeroCharacterBaseIsHostile(X86Context& c, uint32_t self, uint32_t object);
uint32_t HeroCharacterBaseIsAlly(X86Context& c, uint32_t self, uint32_t object);
void HeroCharacterBaseNoteContact(X86Context& c, uint32_t self, uint32_t unused, uint32_t object);
float HeroCharacterBaseGetSearchRadius(uint32_t self);
void HeroCharacterBaseSetSearchRadius(uint32_t self, uint32_t value);
int32_t HeroCharacterBaseScaledGlobalInt(const X86Context& c, uint32_t self);
int32_t HeroCharacterBaseKindValue(X86Context& c, uint32_t self);
uint32_t HeroCharacterBaseClearWordForHero(uint32_t self, uint32_t out, int32_t player);
void HeroCharacterBaseOnDeath(X86Context& c, uint32_t self);
void HeroCharacterBaseRevive(X86Context& c, uint32_t self, uint8_t withEffect);
int32_t ClassifyCharacterKind(X86Context& c, uint32_t object);
uint32_t HasKindMusic(X86Context& c, uint32_t object);
void QueueKindMusicEnd(X86Context& c, uint32_t object);

// Targeting and steering.
void HeroCharacterBaseSelectTarget(X86Context& c, uint32_t self, uint8_t force);
void HeroCharacterBaseSelectAreaTarget(X86Context& c, uint32_t self);
int32_t HeroCharacterBaseTurnTowardsPoint(X86Context& c, uint32_t self, int32_t mode, float x, float y);
void HeroCharacterBasePointAhead(X86Context& c, uint32_t self, uint32_t out);
uint32_t AimAtHandleTarget(X86Context& c, uint32_t self);
void BroadcastInRadius(X86Context& c, uint32_t a, float r, float x, float y, float z, uint32_t b);

// The per-step update and the hit handler.
uint32_t HeroCharacterBaseUpdateStep(X86Context& c, uint32_t self);
void HeroCharacterBaseHandleHit(X86Context& c, uint32_t self, uint32_t record);

// Drawing.
uint32_t DrawHeroCharacter(X86Context& c, uint32_t object, uint32_t model, uint32_t drawWord, uint32_t instance,
                           uint32_t shadowModel);
void SetupLight(X86Context& c, int32_t yaw, int32_t pitch, int32_t red, int32_t green, int32_t blue, float amplitude,
                uint8_t first);

}  // namespace world
