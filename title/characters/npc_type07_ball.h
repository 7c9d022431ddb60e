/*
 * Lays out the three ball objects as records in guest memory and names the entry addresses, tuning
 * values and particle data their routines use. Each record starts with a whole AnimatedObject at
 * offset 0, so its address can be passed to any routine written for that base; the methods are
 * static and take the address as self. Field and ball share no state directly: the field builds a
 * new ball at its own position, and its constructor points the boss's ballField at itself and
 * zeroes the boss's ball. The offsets are a contract with guest code, so members must not move.
 */
#pragma once
// The ball of NpcType07's fight in its two forms: NpcType07Ball moving, NpcType07BallField at
// rest, and NpcType07BallProp, the display copy before the ball comes into play. A form changes
// by retiring the object and building one of the other class; each registers itself with
// CurrentNpcType07. Most of their values and names of the title's data are working values
// standing in for the game's own; each declaration says which.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/characters/npc_type07.h"
#include "title/world/animated_object.h"

namespace characters {

// Adds 20 bytes to the 336 of the base, making 356. The pads are spelled out so that each
// four-byte member stays on its offset whatever the host compiler would choose.
struct NpcType07Ball {
  world::AnimatedObject base;  // +0
  uint8_t pickedUp;            // +336
  uint8_t pad337[3];
  int32_t floorBounces;        // +340
  uint8_t thrownByBoss;        // +344
  uint8_t replaced;            // +345
  uint8_t pad346[2];
  int32_t wallBounces;         // +348
  int32_t loopSound;           // +352 SoundHandle, -1 none

  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z);  // NpcType07Ball::NpcType07Ball
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint8_t IgnoresContact(X86Context& c, uint32_t self, uint32_t other);
  static void OnContact(X86Context& c, uint32_t self, uint32_t flags, uint32_t other);
  static void OnHit(X86Context& c, uint32_t self, uint32_t hit);
  static void UpdateFrame(X86Context& c, uint32_t self);
};
// The pickedUp offset is compared with a separately declared constant, so moving the member
// without changing that constant stops the build.
static_assert(sizeof(NpcType07Ball) == 356 && offsetof(NpcType07Ball, pickedUp) == kNpcType07BallPickedUpOffset &&
              offsetof(NpcType07Ball, loopSound) == 352);

// The one-byte flags steer UpdateFrame: a turn back into the ball happens at most once, through
// age, through a hurt hero or through releaseRequest, and nearBoss shuts off the first two.
struct NpcType07BallField {
  world::AnimatedObject base;  // +0
  // Frames lived. UpdateFrame raises it after the hurting step and before the lifetime test, so
  // the first frame hurts with 0 and the 600th frame reaches 600.
  int32_t age;                 // +336
  // Set by MarkBoss together with the boss's retreatRequest. From then on the boss is no longer
  // pushed or marked, and the field waits for releaseRequest instead of ending with age.
  uint8_t nearBoss;            // +340
  // Cleared by the constructor and read by UpdateFrame; setting it turns the field back even when
  // nearBoss is set.
  uint8_t releaseRequest;      // +341
  // Set once a release request has been carried out, because the request itself stays set and
  // would otherwise be obeyed again next frame.
  uint8_t released;            // +342
  // A weak field pushes with zero strength, deals a fixed damage, draws its rings and dust at half
  // reach and does not turn back when it hurts a hero.
  uint8_t weak;                // +343
  // Set when the ball has been built in the field's place. Callers test it before turning back,
  // since the retired field can still be updated.
  uint8_t replaced;            // +344
  uint8_t pad345[3];
  // Written through the sound helper during construction and given back in Destroy, which skips
  // -1.
  int32_t humSound;            // +348 SoundHandle, -1 none

  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void UpdateFrame(X86Context& c, uint32_t self);
  static void EmitRings(X86Context& c, uint32_t self);
  static void PushObjects(X86Context& c, uint32_t self);
  static void MarkBoss(X86Context& c, uint32_t self);
  static void HurtPlayers(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType07BallField) == 352 && offsetof(NpcType07BallField, releaseRequest) == 341 &&
              offsetof(NpcType07BallField, weak) == 343 && offsetof(NpcType07BallField, humSound) == 348);

// The display copy: an animated object with nothing of its own.
struct NpcType07BallProp {
  world::AnimatedObject base;  // +0

  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
// Ties the record to the size constant, so an added member fails here instead of overrunning an
// allocation made with the old size.
static_assert(sizeof(NpcType07BallProp) == kNpcType07BallPropSize);

// These are functions because the tables are built by the host at start, and their guest addresses
// are known only from then on.
uint32_t NpcType07BallVtable();
uint32_t NpcType07BallFieldVtable();
uint32_t NpcType07BallPropVtable();

// Entry addresses under which the routines are bound for guest callers. A binding and a call must
// use the same constant, or the call reaches another routine.
inline constexpr uint32_t kNpcType07BallDestroyAt = dispatch::TitleEntry(24, 0x121);
inline constexpr uint32_t kNpcType07BallDeletingDestructorAt = dispatch::TitleEntry(24, 0x122);
inline constexpr uint32_t kNpcType07BallIgnoresContactAt = dispatch::TitleEntry(24, 0x123);
inline constexpr uint32_t kNpcType07BallOnContactAt = dispatch::TitleEntry(24, 0x124);
inline constexpr uint32_t kNpcType07BallOnHitAt = dispatch::TitleEntry(24, 0x125);
inline constexpr uint32_t kNpcType07BallUpdateFrameAt = dispatch::TitleEntry(24, 0x126);
inline constexpr uint32_t kNpcType07BallFieldDestroyAt = dispatch::TitleEntry(24, 0x131);
inline constexpr uint32_t kNpcType07BallFieldDeletingDestructorAt = dispatch::TitleEntry(24, 0x132);
inline constexpr uint32_t kNpcType07BallFieldUpdateFrameAt = dispatch::TitleEntry(24, 0x133);
inline constexpr uint32_t kNpcType07BallFieldPushObjectsAt = dispatch::TitleEntry(24, 0x134);
inline constexpr uint32_t kNpcType07BallFieldMarkBossAt = dispatch::TitleEntry(24, 0x135);
inline constexpr uint32_t kNpcType07BallFieldHurtPlayersAt = dispatch::TitleEntry(24, 0x136);
inline constexpr uint32_t kNpcType07BallFieldEmitRingsAt = 0x13072B;
inline constexpr uint32_t kNpcType07BallPropDeletingDestructorAt = dispatch::TitleEntry(24, 0x139);

// The pylons' type name, against which the ball tests what it meets.
inline constexpr uint32_t kShieldPylonTypeName = 0x1C47E4;

// The ball: its definition, pack, animation and loop, motion, the floor, its spawn point and
// the arena it is brought back into.
GUEST_STAND_IN_TEXT(kNpcType07BallDefinition, 24, 0x24000, "npc07_ball");
GUEST_STAND_IN_TEXT(kNpcType07BallPack, 24, 0x24020, "npc07_ball");
GUEST_STAND_IN_TEXT(kNpcType07BallAnimation, 24, 0x24040, "ball_spin");
GUEST_STAND_IN_TEXT(kNpcType07BallLoopSound, 24, 0x24060, "ball_roll");
GUEST_STAND_IN_VALUE(float, kNpcType07BallMotionLimit, 24, 0x24100, 2.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BallHeight, 24, 0x24104, 1.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BallDamping, 24, 0x24108, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07BallSpawnX, 24, 0x2410C, 0.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BallSpawnY, 24, 0x24110, -12.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07BallSpawnZ, 24, 0x24114, 1.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07ArenaMinX, 24, 0x24118, -40.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07ArenaMaxY, 24, 0x2411C, 40.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07ArenaMinY, 24, 0x24120, -40.0f);

// The field: its models and sounds, height, hurting, the ring around NpcType07, pushing, and
// its particles.
GUEST_STAND_IN_TEXT(kNpcType07FieldModel, 24, 0x26000, "field_core");
GUEST_STAND_IN_TEXT(kNpcType07FieldModel2, 24, 0x26020, "field_shell");
GUEST_STAND_IN_TEXT(kNpcType07FieldLoopSound, 24, 0x26040, "field_hum");
GUEST_STAND_IN_TEXT(kNpcType07FieldStartSound, 24, 0x26060, "field_open");
GUEST_STAND_IN_TEXT(kNpcType07FieldEndSound, 24, 0x26080, "field_close");
// The field's constructor puts this in place of the z it is given: built at (1, 2, 3), the field
// lies at (1, 2, 0.5).
GUEST_STAND_IN_VALUE(float, kNpcType07FieldHeight, 24, 0x26100, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07FieldHurtInterval, 24, 0x26104, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07FieldWeakDamage, 24, 0x26108, 5.0f);
// Added to a hero's scaled health: 90 health at a damage scale of 3 gives 90 / 3 + 2 = 32.
GUEST_STAND_IN_VALUE(float, kNpcType07FieldDamageMargin, 24, 0x2610C, 2.0f);
// With the margin below, the ring runs from 9 to 11, both ends included.
GUEST_STAND_IN_VALUE(float, kNpcType07FieldRingDistance, 24, 0x26110, 10.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07FieldRingMargin, 24, 0x26114, 1.0f);
// Also the radius handed to the players-in-range check and the distance at which inflow particles
// start, so changing it alters all three.
GUEST_STAND_IN_VALUE(float, kNpcType07FieldPushRadius, 24, 0x26118, 6.0f);
GUEST_STAND_IN_VALUE(float, kNpcType07FieldPush, 24, 0x2611C, 0.5f);
// Applied in full anywhere inside the push radius; the fading beyond the falloff radius is for
// heroes.
GUEST_STAND_IN_VALUE(float, kNpcType07FieldBossPush, 24, 0x26120, 0.75f);
GUEST_STAND_IN_VALUE(float, kNpcType07FieldRingRadius, 24, 0x26124, 3.0f);
GUEST_UNREACHED(kNpcType07FieldRingRadius, 0, "NpcType07BallField::EmitRings (0013072B)",
                "the routine multiplies its ring radius, its two ring scales, the dust factor, the push radius and "
                "the inflow speed alike into the rings', the dust's and the inflow's vectors, whose products a "
                "compiler may share between the two rings; where the radius is read among them is its compiler's, "
                "and nothing its code does with it tells it from the others");
GUEST_FIXED_VALUE(float, kNpcType07FieldRingScale, 24, 0x26128, 1.0f,
                  "the game's own value: a field that is not weak draws its rings at the ring radius itself");
GUEST_STAND_IN_VALUE(float, kNpcType07FieldWeakRingScale, 24, 0x2612C, 0.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07FieldDustFactor, 24, 0x26130, 2.5f);
GUEST_STAND_IN_VALUE(float, kNpcType07FieldInflowSpeed, 24, 0x26134, 0.25f);
// Set once at start from the title's constants.
GUEST_UNLOCATED_GLOBAL(float, BallFieldFalloffRadius, 24, 0x26200, 3.0f);
// Compared strictly: a hero at exactly 4 is not hurt.
GUEST_UNLOCATED_GLOBAL(float, BallFieldHurtRadius, 24, 0x26204, 4.0f);
GUEST_UNLOCATED_GLOBAL(int32_t, BallFieldHurtDelay, 24, 0x26208, 60);
// Four blocks of 88 bytes lie end to end: 0x455EE8 + 0x58 = 0x455F40, and so on.
GUEST_DATA(kNpcType07RingTemplate1, 0x455EE8, 88);
GUEST_DATA(kNpcType07RingTemplate2, 0x455F40, 88);
GUEST_DATA(kNpcType07DustTemplate, 0x455F98, 88);
GUEST_DATA(kNpcType07InflowTemplate, 0x455FF0, 88);

// Byte counts for the allocator: 356 for the ball, 352 for the field.
inline constexpr uint32_t kNpcType07BallSize = sizeof(NpcType07Ball);
inline constexpr uint32_t kNpcType07BallFieldSize = sizeof(NpcType07BallField);

}  // namespace characters
