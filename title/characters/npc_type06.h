/*
 * Lays out three objects as they sit in guest memory and declares the routines that work on them.
 * A routine receives the object's guest address as self and reaches the fields by viewing that
 * address as one of these structs, so the field offsets are a contract with the guest's data.
 * Calls made by slot number arrive through the three table addresses. NpcType06 keeps its marker's
 * guest address and steers it by writing fields that the marker's own Update and Draw read later.
 * The asserts stop the build when a size or a listed offset moves.
 */
#pragma once
// NpcType06, the opponent that fights from a fixed home point: it waits behind its escorts,
// then alternates free fighting with summoning waves of flying spawns and a marked triple slam,
// phase by phase. With it, the spinning ground marker that shows where the slam strikes and
// the flying spawn it summons.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/members/character.h"

namespace characters {

// Guest addresses of the three virtual tables. The marker's constructor and destructor store
// theirs in base.vtable, and the slot bindings attach the routines to the same addresses, so both
// uses must keep the same value.
inline constexpr uint32_t kNpcType06Vtable = 0x1C9004;
inline constexpr uint32_t kNpcType06MarkerVtable = 0x1C91A4;
inline constexpr uint32_t kNpcType06SpawnVtable = 0x1C90BC;

// Module words shared by the class and every spawn that updates in the same step.
GUEST_GLOBAL(uint8_t, NpcType06Defeated, 0x454A78);
// One counter for the whole module, not one per instance: two NpcType06 objects alive together
// would share it. The flag before it takes a single byte at 0x454A78, and this word starts on the
// next four-byte boundary.
GUEST_GLOBAL(int32_t, NpcType06SpawnCount, 0x454A7C);
// The points static initialisation derives from the home point, and the two particle templates.
GUEST_DATA(NpcType06WaypointA, 0x454A80, 12);
// The blocks follow each other without gaps: 0x454A80 + 12 gives 0x454A8C here, and the aura
// template at 0x454AB0 + 88 ends exactly where the slam template begins, at 0x454B08. A larger
// aura template would therefore run into the slam one.
GUEST_DATA(NpcType06WaypointB, 0x454A8C, 12);
GUEST_DATA(NpcType06ReturnPoint, 0x454A98, 12);
GUEST_DATA(NpcType06FacePoint, 0x454AA4, 12);
GUEST_DATA(NpcType06AuraTemplate, 0x454AB0, 88);
GUEST_DATA(NpcType06SlamTemplate, 0x454B08, 88);
// The home point, a constant of the image.
GUEST_IMAGE_DATA(NpcType06Home, 0x1E6818, 12);

// Character fills the first 1144 bytes, so any change to its size shifts every field below and
// trips the asserts. Members have fixed widths because the struct is laid over existing guest
// bytes through memory::Ref.
struct NpcType06 {
  members::Character base;      // +0
  int32_t state;                // +1144 0..8
  int32_t subState;             // +1148
  int32_t stateFrames;          // +1152
  int32_t subStateFrames;       // +1156
  float startHealth;            // +1160
  float healthThreshold;        // +1164
  int32_t phase;                // +1168 0..3
  int32_t summonWave;           // +1172
  uint8_t invulnerable;         // +1176
  // Explicit padding: 1176 + 1 + 3 = 1180, which puts followUpsLeft on a four-byte boundary. The
  // other pad members do the same job after their byte flags.
  uint8_t pad1177[3];
  int32_t followUpsLeft;        // +1180
  uint8_t followUpsChosen;      // +1184
  uint8_t guardUsed;            // +1185
  uint8_t pad1186[2];
  int32_t hitTimerA;            // +1188
  int32_t hitTimerB;            // +1192
  int32_t reactionCooldown;     // +1196
  uint8_t guarding;             // +1200
  uint8_t anchored;             // +1201
  uint8_t auraOn;               // +1202
  uint8_t pad1203;
  math::Vec3f slideFrom;        // +1204
  int32_t spawnsToMake;         // +1216
  int32_t escortsToMake;        // +1220
  uint8_t spawnsDone;           // +1224
  uint8_t escortsDone;          // +1225
  uint8_t pad1226[2];
  math::Vec3f drawOffset;       // +1228
  math::Vec3f markerFrom;       // +1240
  math::Vec3f markerTo;         // +1252
  uint8_t hitBySlam;            // +1264
  uint8_t pad1265[3];
  int32_t slamCycles;           // +1268
  math::Vec3f stuckCheckPos;    // +1272
  int32_t stuckCheckFrames;     // +1284
  uint8_t slamInterrupted;      // +1288
  uint8_t pad1289[3];
  // Three points of 12 bytes each take 36 bytes, so 1292 + 36 = 1328 is where marker starts.
  // Raising the count moves every later field.
  math::Vec3f impactPoints[3];  // +1292
  // A 32-bit guest address, not a host pointer, which keeps the field at four bytes on a 64-bit
  // host. Test it for 0 before going through it.
  uint32_t marker;              // +1328 NpcType06Marker, or 0
  uint32_t debrisModel;         // +1332
  // Raw storage for an object built in place by guest routines; C++ runs no constructor or
  // destructor for it. The marker shows the pattern with its own 68-byte sound: kSoundRefConstruct
  // before use, kSoundRefStop on the way out.
  uint8_t spawnLoop[68];        // +1336 SoundRef
  uint8_t auraLoop[68];         // +1404 SoundRef

  // Construction and lifetime.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5,
                            uint32_t properties);  // NpcType06::NpcType06
  static void Destroy(X86Context& c, uint32_t self);
  // Bound to the table's delete slot, so code that knows only the object's address can end it
  // without knowing its type.
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  // The update, the opening and closing states, hits and drawing.
  static void Update(X86Context& c, uint32_t self);
  // Takes no X86Context, unlike most routines here, so it cannot use helpers such as CharSlot or
  // CharMember, which need one to call into the guest.
  static void TickCounters(uint32_t self);
  static void EmitAura(X86Context& c, uint32_t self);
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);
  // Occupies the table's draw slot, although the name speaks of preparation; the marker and the
  // spawn have their Draw in that same slot.
  static void PrepareRender(X86Context& c, uint32_t self);
  static int32_t CountLivingEscorts(X86Context& c, uint32_t self);
  static void EnterState1(X86Context& c, uint32_t self);
  static void EnterState7(X86Context& c, uint32_t self);
  static void EnterState8(X86Context& c, uint32_t self);
  static void UpdateState0(X86Context& c, uint32_t self);
  static void UpdateState1(X86Context& c, uint32_t self);
  static void UpdateState7(X86Context& c, uint32_t self);
  // State 2: the script choice and the phase change.
  static void EnterState2(X86Context& c, uint32_t self);
  static uint32_t ResetScriptChoice(uint32_t self);
  static void UpdateState2(X86Context& c, uint32_t self);
  static void ChooseScript(X86Context& c, uint32_t self);
  static void StartCloseReaction(X86Context& c, uint32_t self);
  static void WaitCloseReaction(X86Context& c, uint32_t self);
  // State 3: the way home.
  static void UpdateState3(X86Context& c, uint32_t self);
  static void ArriveAtReturnPoint(X86Context& c, uint32_t self);
  // State 4: the summoning waves.
  static void EnterState4(X86Context& c, uint32_t self);
  static void UpdateState4(X86Context& c, uint32_t self);
  // States 5 and 6: the marker and the slam.
  static void EnterState5(X86Context& c, uint32_t self);
  static void UpdateState5(X86Context& c, uint32_t self);
  static void EnterState6(X86Context& c, uint32_t self);
  static void UpdateState6(X86Context& c, uint32_t self);
  static void UpdateMarkerTrack(X86Context& c, uint32_t self);
  static void Strike(X86Context& c, uint32_t self, uint32_t point);
};
// The last field ends the record without tail padding: 1404 + 68 = 1472.
static_assert(sizeof(NpcType06) == 1472);
// Offsets that are not listed are held by their neighbours. For example, seven four-byte fields
// from state at 1144 reach summonWave at 1172, so phase at 1168 cannot move unnoticed. Add a check
// here when a new field breaks such a run.
static_assert(offsetof(NpcType06, state) == 1144 && offsetof(NpcType06, summonWave) == 1172 &&
              offsetof(NpcType06, invulnerable) == 1176 && offsetof(NpcType06, followUpsLeft) == 1180 &&
              offsetof(NpcType06, guardUsed) == 1185 && offsetof(NpcType06, hitTimerA) == 1188 &&
              offsetof(NpcType06, guarding) == 1200 && offsetof(NpcType06, auraOn) == 1202 &&
              offsetof(NpcType06, slideFrom) == 1204 && offsetof(NpcType06, spawnsToMake) == 1216 &&
              offsetof(NpcType06, spawnsDone) == 1224 && offsetof(NpcType06, drawOffset) == 1228 &&
              offsetof(NpcType06, markerTo) == 1252 && offsetof(NpcType06, hitBySlam) == 1264 &&
              offsetof(NpcType06, slamCycles) == 1268 && offsetof(NpcType06, stuckCheckPos) == 1272 &&
              offsetof(NpcType06, stuckCheckFrames) == 1284 && offsetof(NpcType06, slamInterrupted) == 1288 &&
              offsetof(NpcType06, impactPoints) == 1292 && offsetof(NpcType06, marker) == 1328 &&
              offsetof(NpcType06, debrisModel) == 1332 && offsetof(NpcType06, spawnLoop) == 1336 &&
              offsetof(NpcType06, auraLoop) == 1404);

// Cues and the heroes' standing (free functions of the class).
bool IsPlayer0HeroStanding(X86Context& c);
bool IsPlayer1HeroStanding(X86Context& c);
void NpcType06PlayCue(X86Context& c, uint32_t name);

// The spinning ground marker.
struct NpcType06Marker {
  core::GameObject base;  // +0
  uint8_t visible;        // +88
  uint8_t pad89;
  // A 16-bit angle with 65536 units to the full turn, so it wraps by itself and needs no range
  // check.
  uint16_t spin;          // +90 Angle16
  float scale;            // +92
  // The wanted place, separate from the position the base object holds. Update hands it to the
  // base, so a write here reaches the base only at the next Update, while Draw uses it directly
  // and also rewrites z.
  math::Vec3f position;   // +96
  uint8_t mode;           // +108 0 tracking, 1 striking
  uint8_t pad109[3];
  uint8_t sound[68];      // +112 SoundRef
  uint32_t drawItemB;     // +180
  uint32_t drawItemA;     // +184
  // Construct does not set it. Its four bytes bring the record to 192.
  uint32_t unused188;     // +188

  static uint32_t Construct(X86Context& c, uint32_t self);  // NpcType06Marker::NpcType06Marker
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(NpcType06Marker) == 192);
static_assert(offsetof(NpcType06Marker, spin) == 90 && offsetof(NpcType06Marker, position) == 96 &&
              offsetof(NpcType06Marker, mode) == 108 && offsetof(NpcType06Marker, sound) == 112 &&
              offsetof(NpcType06Marker, drawItemB) == 180 && offsetof(NpcType06Marker, drawItemA) == 184);

// The flying spawn.
struct NpcType06Spawn {
  core::GameObject base;     // +0
  float floorHeight;         // +88
  uint16_t drawTurn;         // +92 Angle16
  uint16_t pad94;
  uint8_t turnSign;          // +96
  uint8_t pad97[3];
  math::Vec3f goal;          // +100
  int32_t pitch;             // +112
  int32_t mode;              // +116 0..5
  int32_t modeFrames;        // +120
  math::Vec3f diveDir;       // +124
  float diveLength;          // +136
  float diveDone;            // +140
  uint8_t diveHit;           // +144
  uint8_t pad145[3];
  math::Vec3f diveVelocity;  // +148
  math::Vec3f diveStart;     // +160
  uint8_t animFrozen;        // +172
  uint8_t pad173[3];
  int32_t animFrames;        // +176
  uint8_t passThrough;       // +180
  uint8_t pad181[3];
  uint32_t animFly;          // +184
  uint32_t animTurn;         // +188
  uint32_t animDive;         // +192
  uint32_t animCurrent;      // +196
  // From here on the record is a run of embedded objects kept as raw bytes: 200 + 48 = 248, + 12 =
  // 260, + 724 = 984, + 40 = 1024, + 32 = 1056, the full size. They need explicit construction and
  // destruction, since the compiler sees only byte arrays.
  uint8_t renderPart[48];    // +200 MemberA
  uint8_t ownedList[12];     // +248 OwnedObjectList
  uint8_t parts[724];        // +260 CharacterParts
  uint8_t anim[40];          // +984 AnimationPlayer
  uint8_t health[32];        // +1024 MemberG

  static uint32_t Construct(X86Context& c, uint32_t self);  // NpcType06Spawn::NpcType06Spawn
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  // This accessor and the two below fill table slots, so other code can ask a spawn for these
  // records by slot number, without knowing this struct's offsets.
  static uint32_t GetParts(uint32_t self);
  static uint32_t GetRenderPart(uint32_t self);
  static uint32_t GetHealthRecord(uint32_t self);
  // Bound to slot 42 of the spawn's table; it receives the other object and answers with a byte
  // rather than a C++ bool, as the slot's signature requires.
  static uint8_t Filter(uint32_t self, uint32_t object);
  static uint32_t PlayAnimation(X86Context& c, uint32_t self, uint32_t item, uint8_t loop);
  static void Update(X86Context& c, uint32_t self);
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);
  static void BreakUp(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
// Storage for a spawn must be at least this large, since health fills the final 32 bytes.
static_assert(sizeof(NpcType06Spawn) == 1056);
static_assert(offsetof(NpcType06Spawn, goal) == 100 && offsetof(NpcType06Spawn, pitch) == 112 &&
              offsetof(NpcType06Spawn, diveDir) == 124 && offsetof(NpcType06Spawn, diveHit) == 144 &&
              offsetof(NpcType06Spawn, diveVelocity) == 148 && offsetof(NpcType06Spawn, diveStart) == 160 &&
              offsetof(NpcType06Spawn, animFrozen) == 172 && offsetof(NpcType06Spawn, passThrough) == 180 &&
              offsetof(NpcType06Spawn, animCurrent) == 196 && offsetof(NpcType06Spawn, renderPart) == 200 &&
              offsetof(NpcType06Spawn, ownedList) == 248 && offsetof(NpcType06Spawn, parts) == 260 &&
              offsetof(NpcType06Spawn, anim) == 984 && offsetof(NpcType06Spawn, health) == 1024);

}  // namespace characters
