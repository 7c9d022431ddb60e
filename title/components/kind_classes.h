/*
 * Lays out the kind objects as they sit in guest memory and names the operations that their
 * virtual tables point to. Each class record starts with the KindObject base, so code that knows
 * only the base can handle any of them and reach the class's behaviour through the slots. The
 * constructors fill the members behind the base, and the draw, finish and hit operations receive
 * the same object as self. Pointers are 32-bit guest addresses, and the size checks hold the
 * layouts in place, so members must not be reordered or resized.
 */
#pragma once
// The kind classes: members, construction and destruction of each class that CreateKindObject
// builds, their operations (start, draw, finish, hit) and the factory itself.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/kind_registry.h"
#include "title/components/value_records.h"
#include "title/math/vector.h"

namespace components {

// Virtual slots of the kind interface.
inline constexpr uint32_t kKindDeleteSlot = 0;
// The slot numbers follow the order in which the class tables list their routines, with
// destruction in front, so a change here has to be matched there.
inline constexpr uint32_t kKindStartSlot = 1;
inline constexpr uint32_t kKindTraceSlot = 2;
inline constexpr uint32_t kKindDrawSlot = 3;
inline constexpr uint32_t kKindFinishSlot = 4;
inline constexpr uint32_t kKindHitSlot = 5;

// Bits of KindObject::flags.
inline constexpr uint32_t kKindFlagPowerHits = 0x100;  // hits add 0x800 to their damage bits

// A position-grid node (a list node, two flag bytes and a centre point among its fields).
struct KindGridNode {
  // The links must stay first: the destructor passes the node's own address to the list unlinking
  // routine.
  uint32_t next, prev;
  uint8_t flagA, flagB;
  // Fills bytes 10 to 47, which puts the centre point at 48. The constructors clear it together
  // with the rest.
  uint8_t rest[38];
  float x, y, z;
};
static_assert(sizeof(KindGridNode) == 60 && offsetof(KindGridNode, x) == 48);

struct RingParticle {
  float radius;
  float height;
  // Sixteen bits wide, so additions wrap: 65535 plus 1 is 0.
  uint16_t angle;
  uint16_t pad;
};
static_assert(sizeof(RingParticle) == 12);

// The base takes 20 bytes, so the first member of each class lies at offset 20. Records shared by
// several classes rely on this, since one routine can then use the same offset for all of them.
struct KindObject4 { KindObject base; int32_t kindNumber; };
struct KindObject8 { KindObject base; uint32_t word; uint32_t words[6]; };
// A word separates the base from the node, so the node starts at 24 here but at 20 in
// KindObject37. Always take the position from offsetof.
struct KindObject14 { KindObject base; uint32_t word; KindGridNode gridNode; uint8_t pushed; uint8_t pad[3]; };
// The explicit padding brings the record to a multiple of four bytes and keeps its size visible.
struct KindObject18 { KindObject base; int16_t variant; uint16_t pad; };
struct KindObjectDone { KindObject base; uint8_t done; uint8_t pad[3]; };  // 23, 25
struct KindObject35 { KindObject base; int32_t startFlag; float phase; };
struct KindObject37 { KindObject base; KindGridNode gridNode; uint8_t variant; uint8_t pad[3]; };
struct KindObject43 { KindObject base; int32_t level; math::Vec3f origin; };
// A sound of -1 means that no handle has been stored yet.
struct KindObjectSound { KindObject base; int32_t sound; };  // 44, 55
struct KindObject45 { KindObject base; float chainRange; int32_t sound; };
struct KindObject46 { KindObject base; float floats[4]; uint8_t knockBack; uint8_t byte2; uint16_t pad; int32_t sound; };
// Pulse comes directly after the base here and in KindObject48 and KindObject56, at offset 20 in
// all three.
struct KindObject47 { KindObject base; float pulse; ParticleGroupRef particles; int32_t size; int32_t sound; };
struct KindObject48 {
  KindObject base;
  float pulse;
  // Moves particles from offset 24, as in KindObject47, to 28 and makes this record four bytes
  // longer, 92 instead of 88.
  float hitScale;
  ParticleGroupRef particles;
  int32_t size;
  int32_t sound;
};
struct KindObject50 { KindObject base; uint8_t bytes[2]; uint16_t pad; };
struct KindObject56 { KindObject base; float pulse; uint32_t word; int32_t sound; };
struct KindObjectParticles { KindObject base; ParticleGroupRef particles; };  // 32, 33, 51
struct KindObject53 { KindObject base; uint32_t word; uint32_t word2; ParticleGroupRef particles; };
// The node again starts at 24 and ends at 84, where the 56-byte particle reference begins, for a
// total of 140.
struct KindObject54 { KindObject base; int32_t active; KindGridNode gridNode; ParticleGroupRef particles; };
struct KindObject57 { KindObject base; int32_t sound; float timer; };
struct KindObject52 {
  KindObject base;
  uint32_t ringParam;
  int32_t ringDuration;
  ParticleGroupRef particles;
  // Twenty entries of 12 bytes take up bytes 84 to 323, so the sound follows at 324. The
  // constructor's loops use the same count of 20.
  RingParticle ring[20];
  int32_t sound;
  // While this is 0 the destructor stops the sound and plays the closing one; any other value
  // makes it skip both.
  uint8_t done;
  uint8_t pad[3];
};
static_assert(sizeof(KindObject8) == 48 && sizeof(KindObject14) == 88 && offsetof(KindObject14, pushed) == 84);
static_assert(sizeof(KindObject37) == 84 && sizeof(KindObject43) == 36 && sizeof(KindObject46) == 44);
static_assert(sizeof(KindObject47) == 88 && sizeof(KindObject48) == 92 && sizeof(KindObject54) == 140);
// The member offsets are checked as well as the size, because two errors that cancel out would
// leave the size at 332.
static_assert(sizeof(KindObject52) == 332 && offsetof(KindObject52, particles) == 28 &&
              offsetof(KindObject52, ring) == 84 && offsetof(KindObject52, sound) == 324 &&
              offsetof(KindObject52, done) == 328);

// Address of a table in guest memory, written straight into the object, unlike the other classes,
// whose tables are built in the source file.
inline constexpr uint32_t kKindObject52Vtable = 0x1C4FB0;
inline constexpr uint32_t kEffectObjectVtable = 0x1C4D74;
inline constexpr uint32_t kEffectObjectSource = 92;    // ObjectHandle of the object the effect was made for
// Set by the constructors of the classes that mark their owner, once the owner has been confirmed
// to be an effect object.
inline constexpr uint32_t kEffectObjectOriented = 200;  // byte: the draw orients the model along the motion
inline constexpr uint32_t kGameObjectTypeRecord = 0x1DCEC4;

// Operations of the kind classes (slot order: start, trace, draw, finish, hit); the base's
// do-nothing start and hit are kind_registry.h's.
void KindTraceNothing(uint32_t self, uint32_t point, uint32_t record);
// These two take no context, unlike the operations below, as they touch no guest state.
void KindDrawNothing(uint32_t self, uint32_t position, uint32_t velocity);

void KindObject14Draw(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
void KindObject18Draw(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
void KindObject48Draw(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
void KindObject23Finish(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
void PlainKindFinish(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
void KindShockCallback(X86Context& c, uint32_t position, float parameter);

// Operations that several classes may share.
void KindStartScale(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity, uint32_t delay);
void KindStartSlowAndScale(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity, uint32_t delay);
void KindDrawPulseSprite(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
// Returns a double and takes the context as const, so it cannot be exchanged for the other draw
// operations through a plain function pointer type.
double KindDrawAdvanceTimer(const X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
void KindDrawNodeTrail(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
void KindFinishPointBursts(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
void KindFinishEndSound(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
void KindFinishFlashBurst(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
void KindFinishTimedSound(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
void KindFinishHeroBlast(X86Context& c, uint32_t self, uint32_t position, uint32_t velocity);
void KindHitAreaComponent(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut,
                          uint32_t stopOut);
void KindRegistryClear(X86Context& c);  // KindRegistry::Clear

// The hit operations share this signature so that they can stand in slot 5. Most classes use this
// plain one; a class with its own hit routine names it in its table row.
void PlainKindHit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);
void KindObject6Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);
void KindObject14Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);
void KindObject43Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);
void KindObject44Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);
void KindObject45Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);
void KindObject46Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);
void KindObject47Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);
void KindObject48Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);
void KindObject49Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);
void KindObject52Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);
void KindObject54Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);
void KindObject55Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);
void KindObject57Hit(X86Context& c, uint32_t self, uint32_t effect, uint32_t target, uint32_t amountOut, uint32_t stopOut);

}  // namespace components
