// Debris: the spawner's period and start positions, the piece's flight, bounces, damage,
// trail, split and node size, and the fragments.

#include "title/world/debris.h"

#include <cstring>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/libs/entries.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0xF797E, Cdecl, uint32_t()> kDebrisRandomNextB;
constexpr Entry<0x3C4EE, Cdecl,
                void(float x, float y, float z, int32_t angle, float radius, uint32_t kind, uint32_t a, uint32_t b)>
    kDebrisPointOnCircle;
constexpr Entry<0x131CB8, Cdecl, uint8_t(int32_t percent)> kDebrisPercentChance;
constexpr Entry<0x10EBC7, Cdecl, uint8_t(float interval)> kDebrisIsClockOnInterval;

// The spawner's constants.
constexpr guest::ImageConstant<float, 0x1B4948> kSpawnerWord8;
constexpr guest::ImageConstant<float, 0x1C5D1C> kSpawnerPlayerRadius;
constexpr guest::ImageConstant<float, 0x1C5D24> kSpawnerStartOffset;
constexpr guest::ImageConstant<float, 0x1B479C> kSpawnerSpeedFactor;  // also the piece's
constexpr guest::ImageConstant<float, 0x1C5D30> kSpawnerRiseSpeed;    // also the lowest vertical speed
constexpr guest::ImageConstant<float, 0x1B478C> kSpawnerDistanceBase;
constexpr guest::ImageConstant<float, 0x1B3D48> kSpawnerHeightFactor;
constexpr guest::ImageConstant<float, 0x1B4794> kSpawnerHeightOffset;
// The piece's and fragment's constants.
constexpr guest::ImageConstant<float, 0x1B58E8> kDebrisGravity;
constexpr guest::ImageConstant<float, 0x1B4B34> kDebrisFloorRadius;
constexpr guest::ImageConstant<float, 0x1B4FEC> kDebrisPenetration;
constexpr guest::ImageConstant<float, 0x1BD0C0> kDebrisClock;
constexpr guest::ImageConstant<float, 0x1B4A68> kDebrisDamage;  // also the burst radius
constexpr guest::ImageConstant<float, 0x1B4FD4> kDebrisSmallBurst;
constexpr guest::ImageConstant<float, 0x1BD17C> kDebrisDampWithVelocity;
constexpr guest::ImageConstant<float, 0x1B4990> kDebrisHalf;  // damping without a velocity, centring offset
constexpr guest::ImageConstant<float, 0x1B83D4> kDebrisGroundRadius;
constexpr guest::ImageConstant<float, 0x1B7EFC> kDebrisFirstNodeSize;
constexpr guest::ImageConstant<float, 0x1C760C> kDebrisFirstNodeInverse;
constexpr guest::ImageConstant<float, 0x1B3E48> kDebrisSmallestNode;
constexpr guest::ImageConstant<float, 0x1B4994> kDebrisNodeShrink;  // also the piece's radius
constexpr guest::ImageConstant<float, 0x1B4954> kDebrisUnit;
constexpr guest::ImageConstant<float, 0x1B4A6C> kDebrisSpread;
constexpr guest::ImageConstant<float, 0x1B49F4> kDebrisSpreadOffset;  // also the fragment's damage
constexpr guest::ImageConstant<float, 0x1C6774> kDebrisRise;
constexpr guest::ImageConstant<float, 0x1B4788> kDebrisRemovalFactor;
constexpr guest::ImageConstant<float, 0x1B49E0> kFragmentRadius;
constexpr guest::ImageConstant<float, 0x1B47FC> kFragmentDirection;
constexpr guest::ImageConstant<float, 0x1B4968> kFragmentSpeedFactor;
constexpr guest::ImageConstant<float, 0x1C3990> kFragmentDirectionTest;
constexpr guest::ImageConstant<float, 0x1BD8E4> kFragmentSpinScale;
constexpr guest::ImageConstant<float, 0x1B4A0C> kFragmentTrail;

constexpr uint32_t kDebrisPack = 0x1E5FEC;
// The order matches the values array in DebrisSpawner::Construct: period, start mode, attach
// setting, trail A, trail B.
constexpr uint32_t kSpawnerKeys[5] = {0x1C6638, 0x1C6630, 0x1C6628, 0x1B7AB4, 0x1B7AC4};
constexpr uint32_t kPieceName = 0x1C682C, kFragmentName = 0x1C68EC;
// Entry 0 is the model and 1 the picture. Entries 2 to 4 are the sounds Bounce picks from on a
// piece's first bounce, and 5 to 7 are those picked for a piece's removal and handed to its
// fragments, so the order must match those index ranges.
constexpr uint32_t kPieceItems[8] = {0x1E5FF8, 0x1E6004, 0x1C6760, 0x1C674C, 0x1C6738, 0x1C6724, 0x1C6710, 0x1C66FC};
constexpr uint32_t kDebrisBurst = 0x453480;
constexpr uint32_t kDebrisLevelWord = 0x2AFD54;
constexpr uint32_t kDebrisHurtKind = 0x806020;
constexpr int32_t kDebrisQueryCapacity = 64;
// Already in updates, unlike the property that replaces it, which is multiplied by 60; a property
// of 4 gives the same 240.
constexpr int32_t kSpawnerDefaultPeriod = 240;

DebrisSpawner& Spawner(uint32_t self) { return memory::Ref<DebrisSpawner>(self); }
DebrisPiece& Piece(uint32_t self) { return memory::Ref<DebrisPiece>(self); }
DebrisFragment& Fragment(uint32_t self) { return memory::Ref<DebrisFragment>(self); }
// Each intermediate result is rounded through this according to the context, so the grouping of
// the DR calls is part of the arithmetic. Merging or reordering them can change the low bits of
// positions and velocities.
double DR(const X86Context& c, double v) { return fpu::Round(c, v); }
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
// A draw from 0 to 65535. Each call advances the generator, so adding, dropping or reordering
// draws shifts every later result.
uint32_t DebrisDraw16(X86Context& c) { return kDebrisRandomNextB(c) & 0xFFFF; }

// The damage pass of a piece or fragment: every object in its box but itself, on the clock.
void DebrisDamagePass(X86Context& c, uint32_t self, const math::Vec3f& p, float amount) {
  if (!kDebrisIsClockOnInterval(c, kDebrisClock())) return;
  guest::StackFrame frame(c);
  // One word more than the query capacity, which leaves room for the zero that ends the list after
  // 64 hits.
  const uint32_t found = frame.Alloc(4 * (kDebrisQueryCapacity + 1));
  const uint32_t hits = frame.Alloc(kHitEffectListSize);
  const double r = memory::Ref<core::GameObject>(self).word8;
  // The box is centred on the position the caller passes, which is the moved one, not the position
  // still stored in the object.
  core::kQueryObjectsInBox(c, float(DR(c, p.x - r)), float(DR(c, p.y - r)), float(DR(c, p.z - r)),
                           float(DR(c, p.x + r)), float(DR(c, p.y + r)), float(DR(c, p.z + r)), found,
                           kDebrisQueryCapacity);
  mainloop::kDamageOptionsInit(c, hits);
  mainloop::kDamageOptionsSetKeyed(c, hits, 21, 1, 1, 0);  // the last value is a float 0.0, all bits clear
  for (int32_t i = 0; i <= kDebrisQueryCapacity; ++i) {
    const uint32_t o = memory::Load32(found + 4 * uint32_t(i));
    if (o == 0) break;
    // The querying object can turn up in its own box, and must not damage itself.
    if (o == self) continue;
    mainloop::kApplyDamage(c, o, self, amount, amount, kDebrisHurtKind, hits, 0, 0, 0);
  }
}

// A 1208-byte effect near the floor mark, lasting (draw mod span) x 60 + base updates.
void DebrisAttachedEffect(X86Context& c, float x, float y, float z, uint32_t span, int32_t base) {
  const uint32_t e = core::kOperatorNew(c, 1208);
  if (e == 0) return;
  // With a span of 10 and a base of 240, a draw of 65535 leaves 5, so the life is 5 x 60 + 240 =
  // 540 updates; the range is 240 to 780. The draw comes after the null test, so a failed
  // allocation uses up no random number.
  const int32_t life = int32_t(DebrisDraw16(c) % span) * 60 + base;
  mainloop::kHazardCloudConstruct(c, e, x, y, z, kDebrisFirstNodeSize(), life, kDebrisHalf(), 0, 0);
}

// The floor under P: the contact height (floor plus the radius) and whether P reached it.
double DebrisFloor(X86Context& c, uint32_t self, const math::Vec3f& p) {
  // Only the contact height is returned. It is the height of the object's centre when it touches
  // the floor, so both Update methods compare it directly with p.z, and equality counts as
  // contact.
  const double f = core::kFloorHeightAtSimple(c, memory::Load32(kDebrisLevelWord), p.x, p.y, p.z, kDebrisFloorRadius());
  return DR(c, f + memory::Ref<core::GameObject>(self).word8);
}

void DebrisDrawModel(X86Context& c, uint32_t self, int32_t heading, int32_t spin, uint32_t model, uint32_t second,
                     int32_t variant) {
  guest::StackFrame frame(c);
  const uint32_t offsets = frame.Alloc(8), m = frame.Alloc(48);
  for (uint32_t i = 0; i < 3; ++i) memory::Store16(offsets + 2 * i, 16);
  core::kSetDrawColourOffsets(c, offsets);
  core::kResetDrawColourState(c);
  const math::Vec3f p = memory::Ref<core::GameObject>(self).position;
  math::kMatrix43SetIdentity(c, m);
  // The translation comes first and the rotations are applied locally after it, heading before
  // spin, so the model tumbles about its own centre along its heading. Another order would swing
  // it around a different point or axis.
  math::kMatrix43TranslateLocal(c, m, p.x, p.y, p.z);
  math::kRotateAboutAxis(c, m, 2, heading);
  math::kRotateAboutAxis(c, m, 0, spin);
  // The variant is sign-extended into two words: -1 sets all 64 bits, while 4 gives a low word of
  // 4 and a high word of 0.
  core::kDrawModel(c, model, second, p.x, p.y, p.z, 0, m, 0, uint32_t(variant), uint32_t(variant >> 31));
  core::kLoadDrawSettings(c);
}

}  // namespace

// --- spawner ---

uint32_t DebrisSpawner::Construct(X86Context& c, uint32_t self, uint32_t name, uint32_t heading, float x, float y,
                                  float z, uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  // Stored after the base constructor has run, so that this class's table is the one left in
  // place.
  memory::Store32(self, kDebrisSpawnerVtable);
  // Every piece is given the address of this byte. Pieces raise it as they make ground effects, so
  // the limit tested in DebrisPiece::Bounce is shared by all pieces of one spawner.
  Spawner(self).groundEffects = 0;
  core::kLoadPackByName(c, kDebrisPack);
  core::kSetIndexedWord8(c, self, FloatBits(kSpawnerWord8()));
  core::kSetIndexedShort4(c, self, heading);
  const uint64_t mask = core::kGetStateMask(c, self);
  // Only two bits of the low word are added; the rest of the 64-bit mask is written back as it was
  // read.
  core::kSetStateMask(c, self, uint32_t(mask) | 0x4000200, uint32_t(mask >> 32));
  core::kEnterListState10(c, self);
  int32_t values[5] = {kSpawnerDefaultPeriod, 1, 1, 0, 0};
  for (int k = 0; k < 5; ++k) {
    // A missing property keeps its default, so leaving out the start mode means 1, while a
    // property that is present with value 0 really gives 0.
    if (core::kFindProperty(c, self, kSpawnerKeys[k], 0) == 0) continue;
    const int32_t v = core::kGetPropertyInt(c, self, kSpawnerKeys[k], 0);
    // Only the period is scaled. The multiplication is unsigned so that a huge property value
    // wraps instead of overflowing a signed integer.
    values[k] = k == 0 ? int32_t(uint32_t(v) * 60u) : v;
  }
  DebrisSpawner& s = Spawner(self);
  s.period = values[0];
  s.startMode = uint8_t(values[1]);
  s.attachSetting = uint8_t(values[2]);
  s.trailA = uint8_t(values[3]);
  s.trailB = uint8_t(values[4]);
  // Drawn before the period is tested, so the random sequence advances by the same amount whatever
  // the period is.
  const uint32_t draw = DebrisDraw16(c);
  if (Spawner(self).period == 0) {
    // The phase is a remainder by the period: a period of 0 has none, so the spawner stays
    // inert instead of dividing by zero.
    static bool logged = false;
    // The flag is static, so one message is printed for the first such spawner and later ones stay
    // silent.
    if (!logged) {
      logged = true;
      log::Print(log::kError, "objects: debris spawner %08X has a period of 0; it never spawns", self);
    }
    Spawner(self).counter = 0;
  } else {
    // A random starting phase keeps spawners with equal periods from firing together. With a
    // period of 240 and a draw of 1000 the counter starts at 40, and the first spawn is due after
    // 200 updates.
    Spawner(self).counter = int32_t(draw % uint32_t(Spawner(self).period));
  }
  return self;
}
GUEST_ROUTINE(0xFBAD4, DebrisSpawner::Construct, Thiscall);

// Counts updates and, once per period, launches one piece. Both start modes share the random
// angle. Mode nonzero passes a ready velocity, while mode 0 passes a null one and leaves
// DebrisPiece::Construct to work it out.
void DebrisSpawner::Update(X86Context& c, uint32_t self) {
  if (Spawner(self).period == 0) return;  // inert: see the constructor
  Spawner(self).counter += 1;
  if (Spawner(self).counter < Spawner(self).period) return;
  // Reset before the player test, so a spawn skipped because nobody is near is lost, and the next
  // try comes a full period later.
  Spawner(self).counter = 0;
  guest::StackFrame frame(c);
  auto q = frame.New<math::Vec3f>();
  auto v = frame.New<math::Vec3f>();
  const math::Vec3f p = WorldPosition(c, self);
  memory::Ref<math::Vec3f>(q.address) = p;
  if (audio::kIsNearAnyPlayer(c, q.address, kSpawnerPlayerRadius()) == 0) return;
  const uint16_t h = WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading);
  // The angle lies 5000 to 14999 units past the heading and wraps at 16 bits. A heading of 60000
  // and a remainder of 8000 sum to 73000, which becomes 7464.
  const int32_t angle = int32_t(uint16_t(DebrisDraw16(c) % 10000 + h + 5000));
  const double s = math::kSinAngle16(c, angle), co = math::kCosAngle16(c, angle);
  const DebrisSpawner& sp = Spawner(self);
  const uint32_t heading = memory::Ref<core::GameObject>(self).rectAngle;
  const uint32_t counter = self + offsetof(DebrisSpawner, groundEffects);
  // Sign-extended on the way out, so 200 is passed as 0xFFFFFFC8; the piece's constructor narrows
  // it to a byte again and gets 200 back.
  const uint32_t setting = uint32_t(int32_t(int8_t(sp.attachSetting)));
  if (sp.startMode) {
    const double n = kSpawnerStartOffset(), j = kSpawnerSpeedFactor();
    // The start point lies the same offset n out along the angle and n above the spawner. The
    // horizontal velocity is the vector back to the spawner times a factor, so the piece flies in
    // over it.
    const math::Vec3f a = {float(DR(c, DR(c, co * n) + p.x)), float(DR(c, DR(c, s * n) + p.y)), float(DR(c, p.z + n))};
    memory::Ref<math::Vec3f>(v.address) = {float(DR(c, DR(c, double(p.x) - a.x) * j)),
                                           float(DR(c, DR(c, double(p.y) - a.y) * j)), kSpawnerRiseSpeed()};
    const uint32_t piece = core::kOperatorNew(c, kDebrisPieceSize);
    if (piece != 0)
      DebrisPiece::Construct(c, piece, p.x, p.y, p.z, heading, counter, a.x, a.y, a.z, v.address, setting,
                             Spawner(self).trailA, Spawner(self).trailB);
    return;
  }
  // The distance is the base plus 0 to 199, and the start height changes in proportion to it, so
  // distant starts lie on a slope through the spawner's surroundings. A draw of 350 adds 150 to
  // the base.
  const double k = DR(c, double(DebrisDraw16(c) % 200) + kSpawnerDistanceBase());
  const math::Vec3f b = {float(DR(c, DR(c, k * co) + p.x)), float(DR(c, DR(c, k * s) + p.y)),
                         float(DR(c, DR(c, DR(c, k * kSpawnerHeightFactor()) + p.z) - kSpawnerHeightOffset()))};
  const uint32_t piece = core::kOperatorNew(c, kDebrisPieceSize);
  if (piece != 0)
    DebrisPiece::Construct(c, piece, p.x, p.y, p.z, heading, counter, b.x, b.y, b.z, 0, setting,
                           Spawner(self).trailA, Spawner(self).trailB);
}
GUEST_ROUTINE(0x1012FD, DebrisSpawner::Update, Thiscall);

uint32_t DebrisSpawner::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kDebrisSpawnerVtable);
  core::kGameObjectDestroy(c, self);
  // Bit 0 of the flags asks for the memory to be freed as well; without it the object is only torn
  // down. The returned address is then just a value, not a live object.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x1012DB, DebrisSpawner::DeletingDestructor, Thiscall);

// --- piece ---

uint32_t DebrisPiece::Construct(X86Context& c, uint32_t self, float sx, float sy, float sz, uint32_t heading,
                                uint32_t groundEffects, float x, float y, float z, uint32_t velocity,
                                uint32_t setting, uint32_t trailA, uint32_t trailB) {
  // The object is placed at the start point, not at the spawner.
  core::kGameObjectConstruct(c, self, kPieceName, x, y, z, 0);
  memory::Store32(self, kDebrisPieceVtable);
  memory::FillGuest(self + 88, 0, 20);
  memory::FillGuest(self + offsetof(DebrisPiece, nodePosition), 0, 12);
  DebrisPiece& d = Piece(self);
  d.floorAtBounce = 0.0f;
  d.nodeByte108 = d.nodeByte109 = 0;
  d.descending = d.sized = d.bounces = 0;
  d.retired = 0;
  d.word160 = -1;
  // All bits set until a split on the first bounce narrows it to a single bit.
  d.variant = -1;
  d.attachSetting = uint8_t(setting);
  // This is an address, not a count, and may be 0; Bounce tests it before use.
  d.groundEffects = groundEffects;
  d.trailA = uint8_t(trailA);
  d.trailB = uint8_t(trailB);
  d.spin = 0;
  d.spinSpeed = 1000;
  core::kSetIndexedWord8(c, self, FloatBits(kDebrisNodeShrink()));
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x4000200, uint32_t(mask >> 32));
  if (velocity == 0) {
    Piece(self).hasVelocity = 0;
    const double k = kDebrisHalf(), j = kSpawnerSpeedFactor();
    // Horizontally this aims from the start point at the spawner, scaled by two factors, with a
    // fixed vertical speed. The removal height is the start height, so the piece is removed once
    // it has come down below where it began.
    Piece(self).velocity = {float(DR(c, DR(c, DR(c, double(sx) - x) * k) * j)),
                            float(DR(c, DR(c, DR(c, double(sy) - y) * k) * j)), kDebrisRise()};
    Piece(self).removalHeight = z;
  } else {
    Piece(self).hasVelocity = 1;
    // Copied by value, because the caller's vector lives in a stack frame that ends with its
    // Update.
    Piece(self).velocity = memory::Ref<math::Vec3f>(velocity);
    // The limit lies below the spawner by the start's height above it times a factor f: with the
    // spawner at 100 and the start at 150, it is 100 - 50f.
    Piece(self).removalHeight = float(DR(c, sz - DR(c, DR(c, double(z) - sz) * kDebrisRemovalFactor())));
  }
  // Turns the heading back by 0x4000 and wraps it to 16 bits, so 0x1000 becomes 0xD000.
  core::kSetIndexedShort4(c, self, (heading - 0x4000) & 0xFFFF);
  core::kEnterListState10(c, self);
  // The model, the texture it is drawn with and six sounds; one the pack does not hold is named.
  for (int i = 0; i < 8; ++i)
    Piece(self).items[i] = core::FindExpectedPackItem(c, "objects", i == 0 ? "model" : i == 1 ? "picture" : "sample",
                                                      kDebrisPack, kPieceItems[i]);
  return self;
}
GUEST_ROUTINE(0xFBC1C, DebrisPiece::Construct, Thiscall);

void DebrisPiece::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kDebrisPieceVtable);
  // The piece's own grid node, which Update moves between cells, has to leave its lists while the
  // object still exists, or the lists would keep pointing at it. The base teardown therefore comes
  // last.
  core::kUnlinkListNode(c, self + offsetof(DebrisPiece, nodeNext));
  core::kListNodeUnlink(c, self + offsetof(DebrisPiece, nodeNext));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xFBE4D, DebrisPiece::Destroy, Thiscall);

uint32_t DebrisPiece::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x1014D4, DebrisPiece::DeletingDestructor, Thiscall);

void DebrisPiece::Draw(X86Context& c, uint32_t self) {
  const int32_t heading = int32_t(WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading));
  DebrisDrawModel(c, self, heading, Piece(self).spin, Piece(self).items[0], Piece(self).items[1],
                  Piece(self).variant);
}
GUEST_ROUTINE(0xFBE71, DebrisPiece::Draw, Thiscall);

void DebrisPiece::Bounce(X86Context& c, uint32_t self) {
  // Update stores the moved position only at its end, so this is still the position from before
  // the current step. The floor height, by contrast, is already the new one.
  const math::Vec3f p = WorldPosition(c, self);
  if (Piece(self).bounces == 0)
    script::kPlaySound(c, Piece(self).items[2 + libs::kRand(c) % 3], self, 1.0f);
  // The old count decides about the ground effect below, so that one can appear from the second
  // bounce on, never on the first.
  const uint8_t before = Piece(self).bounces;
  Piece(self).bounces = uint8_t(before + 1);
  const double damp = Piece(self).hasVelocity ? kDebrisDampWithVelocity() : kDebrisHalf();
  math::Vec3f& v = Piece(self).velocity;
  v = {float(DR(c, v.x * damp)), float(DR(c, v.y * damp)), float(DR(c, v.z * damp))};
  // Tested after damping, so the piece leaves the floor with the damped speed: with damping d, a
  // fall of -4 becomes a rise of 4d.
  if (Piece(self).velocity.z < 0.0f) {
    Piece(self).velocity.z = -Piece(self).velocity.z;
    const uint32_t counter = Piece(self).groundEffects;
    // Without the spawner's counter there is nothing to count the effect in: none is made.
    if (before != 0 && counter != 0 && memory::Load8(counter) <= 2) {
      // One chance in four. The counter goes up only when an effect is made, and since the test
      // admits counts of 0 to 2, pieces sharing a counter can raise it to 3 at most.
      if ((kDebrisRandomNextB(c) & 3) == 0) {
        const int32_t angle = int32_t(kDebrisRandomNextB(c));
        kDebrisPointOnCircle(c, p.x, p.y, float(DR(c, double(Piece(self).floorAtBounce) + 1.0)), angle,
                             kDebrisGroundRadius(), 15, 0, 0);
        memory::Store8(counter, uint8_t(memory::Load8(counter) + 1));
      }
    }
  }
  // The chance is drawn only when the setting is on, so pieces without it use up no random number
  // here.
  if (Piece(self).attachSetting && kDebrisPercentChance(c, 20)) {
    double u[4];
    for (double& ui : u) ui = DR(c, double(DebrisDraw16(c)) * kDebrisUnit());
    const double k0 = kDebrisHalf(), bs = kDebrisSpread(), bo = kDebrisSpreadOffset();
    // Two draws make each coordinate: one, less the centring offset, gives side and share, the
    // other gives the reach. x uses draws 2 and 3 and y uses 0 and 1; the pairing is part of the
    // result.
    const float x = float(DR(c, p.x + DR(c, DR(c, u[2] - k0) * DR(c, DR(c, u[3] * bs) + bo))));
    const float y = float(DR(c, p.y + DR(c, DR(c, u[0] - k0) * DR(c, DR(c, u[1] * bs) + bo))));
    // Placed at the bare floor height that Update recorded just before calling Bounce.
    DebrisAttachedEffect(c, x, y, Piece(self).floorAtBounce, 10, 240);
  }
}
GUEST_ROUTINE(0xFBF60, DebrisPiece::Bounce, Thiscall);

// One step of flight: move, apply gravity, test floor and removal height, then emit trail and
// burst, and store the position last. Steps in between work on the local p, and anything reading
// the object's own position still sees the old one.
void DebrisPiece::Update(X86Context& c, uint32_t self) {
  if (Piece(self).retired) return;
  guest::StackFrame frame(c);
  auto pa = frame.New<math::Vec3f>();
  auto d = frame.New<math::Vec3f>();
  auto q = frame.New<math::Vec3f>();
  auto u = frame.New<math::Vec3f>();
  math::Vec3f& p = memory::Ref<math::Vec3f>(pa.address);
  p = WorldPosition(c, self);
  // Wraps at 16 bits, which suits an angle: 32000 + 1000 becomes -32536.
  Piece(self).spin = int16_t(Piece(self).spin + Piece(self).spinSpeed);
  {
    const math::Vec3f v = Piece(self).velocity;
    // The move uses the velocity from before this update's gravity; swapping the two would change
    // the flight path.
    p = {float(DR(c, double(p.x) + v.x)), float(DR(c, double(p.y) + v.y)), float(DR(c, double(p.z) + v.z))};
  }
  bool resting = false;
  Piece(self).velocity.z = float(DR(c, double(Piece(self).velocity.z) - kDebrisGravity()));
  // The fall speed is limited here. A piece that has bounced and reaches the limit counts as
  // resting, which skips the floor test and the damage pass, so nothing holds it up and it sinks
  // until the removal height ends it.
  if (Piece(self).velocity.z < kSpawnerRiseSpeed()) {
    Piece(self).velocity.z = kSpawnerRiseSpeed();
    resting = Piece(self).bounces != 0;
  }
  core::kRelinkInPositionGrid(c, self);
  // The node's position has to be current before the grid move, which is given only the node.
  Piece(self).nodePosition = p;
  core::kCellGridMove(c, self + offsetof(DebrisPiece, nodeNext));
  bool stops = false, bounced = false, checks = true;
  // Descending is set once and never cleared in this method. The free pass for a rising piece thus
  // covers only its first climb; after a bounce the tests run on the way up too.
  if (Piece(self).descending == 0) {
    if (Piece(self).velocity.z < 0.0f)
      Piece(self).descending = 1;
    else
      checks = false;  // rising: no floor and no removal test
  }
  if (checks) {
    if (!resting) {
      const double floorZ = DebrisFloor(c, self, p);
      if (floorZ >= p.z) {
        // Too slow to bounce again: contact at a speed below 1.0 ends the piece.
        if (math::kVec3Length(c, self + offsetof(DebrisPiece, velocity)) < 1.0) {
          stops = true;
        } else {
          // Being this far below the contact height in one step is treated as running into a side
          // rather than landing, so the horizontal direction is reversed as well.
          if (DR(c, floorZ - p.z) > kDebrisPenetration()) {
            Piece(self).velocity.x = -Piece(self).velocity.x;
            Piece(self).velocity.y = -Piece(self).velocity.y;
          }
          p.z = float(floorZ);
          // Takes the radius off again: with a floor at 100 and a radius of 10 the contact height
          // is 110, and 100 is stored. It must be set before Bounce, which places its effects by
          // it.
          Piece(self).floorAtBounce = float(DR(c, floorZ - memory::Ref<core::GameObject>(self).word8));
          Bounce(c, self);
          bounced = true;
        }
      }
      DebrisDamagePass(c, self, p, kDebrisDamage());
    }
    if (Piece(self).descending && Piece(self).removalHeight > p.z) stops = true;
  }
  if (stops) {
    if (kDebrisPercentChance(c, 40))
      audio::kPlaySoundAtAt6C759(c, Piece(self).items[5 + libs::kRand(c) % 3], p.x, p.y, p.z, 1.0f);
    core::kGameObjectRetire(c, self);
    // The flag makes later Update calls return at once. Because of the early return, the final
    // position is not written to the object.
    Piece(self).retired = 1;
    return;
  }
  // With trail B set, the trail begins only after the first bounce; otherwise it is emitted from
  // the start.
  if (!(Piece(self).trailB && Piece(self).bounces == 0))
    components::kSpawnEffectSequence(c, pa.address, self + offsetof(DebrisPiece, velocity),
                               float(memory::Ref<core::GameObject>(self).drawRadius), 1.0f, 0, Piece(self).trailA,
                               Piece(self).trailB);
  if (bounced) {
    // Bounce has already counted this contact, so the first one reads 1 here and gets the burst of
    // 20.
    const bool later = Piece(self).bounces > 1;
    const int count = later ? 5 : 20;
    const double radius = later ? kDebrisSmallBurst() : kDebrisDamage();
    for (int i = 0; i < count; ++i) {
      core::kRandomPointInUnitSphere(c, self, d.address);
      math::Vec3f& dv = memory::Ref<math::Vec3f>(d.address);
      dv = {float(DR(c, dv.x * radius)), float(DR(c, dv.y * radius)), float(DR(c, dv.z * radius))};
      // Mirrors downward directions so that every particle of the burst leaves the floor upwards.
      if (dv.z < 0.0f) dv.z = -dv.z;
      core::kRandomPointInUnitSphere(c, self, u.address);
      const math::Vec3f uv = memory::Ref<math::Vec3f>(u.address);
      const double k = kDebrisDamage();
      memory::Ref<math::Vec3f>(q.address) = {float(DR(c, DR(c, uv.x * k) + p.x)), float(DR(c, DR(c, uv.y * k) + p.y)),
                                             float(DR(c, DR(c, uv.z * k) + p.z))};
      script::kEmit(c, kDebrisBurst, q.address, d.address, 0.0f);
    }
    if (Piece(self).bounces == 1) {
      if (kDebrisPercentChance(c, 25)) {
        // Gives 2 to 4 fragments: a draw of 7 leaves 1, so 3 are made.
        const int n = int((uint32_t(core::kNextRandom(c, self)) & 0xFFFF) % 3) + 2;
        for (int i = 0; i < n; ++i) {
          const uint32_t f = core::kOperatorNew(c, kDebrisFragmentSize);
          // Bounce has already damped and reflected the piece's velocity, and the fragment
          // inherits that result. Its start is the piece's stored position, since the new one is
          // not yet written.
          if (f != 0) DebrisFragment::Construct(c, f, self, Piece(self).items[5 + libs::kRand(c) % 3]);
        }
        Piece(self).variant = int32_t(1u << (kDebrisRandomNextB(c) & 3));
      }
      // Set on the first bounce whether or not the piece splits. Later bounces halve it: 4000,
      // 2000, 1000.
      Piece(self).spinSpeed = 4000;
    } else {
      Piece(self).spinSpeed = int16_t(Piece(self).spinSpeed / 2);
    }
  }
  if (Piece(self).sized) {
    // The node shrinks by a fixed amount per update, starting with the update after the first
    // bounce. The size is tested before the step, so the last step may end below the limit.
    if (Piece(self).nodeSize > kDebrisSmallestNode()) {
      const float m = float(DR(c, double(Piece(self).nodeSize) - kDebrisNodeShrink()));
      Piece(self).nodeSize = Piece(self).nodeSize2 = m;
      // The inverse is one over the square of the size and must follow each change of it: a size
      // of 40 gives 1/1600 = 0.000625.
      const float inverse = float(DR(c, 1.0 / DR(c, double(m) * m)));
      Piece(self).nodeInverse = Piece(self).nodeInverse2 = inverse;
    }
  } else if (bounced) {
    Piece(self).nodeSize = Piece(self).nodeSize2 = kDebrisFirstNodeSize();
    Piece(self).nodeInverse = Piece(self).nodeInverse2 = kDebrisFirstNodeInverse();
    Piece(self).sized = 1;
  }
  WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotSetPosition, pa.address);
}
GUEST_ROUTINE(0x1014F0, DebrisPiece::Update, Thiscall);

// --- fragment ---

uint32_t DebrisFragment::Construct(X86Context& c, uint32_t self, uint32_t parent, uint32_t sound) {
  const math::Vec3f at = WorldPosition(c, parent);
  core::kGameObjectConstruct(c, self, kFragmentName, at.x, at.y, at.z, 0);
  memory::Store32(self, kDebrisFragmentVtable);
  const DebrisPiece& from = Piece(parent);
  DebrisFragment& f = Fragment(self);
  f.velocity = from.velocity;
  f.bounces = 0;
  f.attachSetting = from.attachSetting;
  f.spin = 0;
  f.removalHeight = from.removalHeight;
  f.trailA = from.trailA;
  f.trailB = from.trailB;
  f.retired = 0;
  guest::StackFrame frame(c);
  auto a = frame.New<math::Vec3f>();
  auto b = frame.New<math::Vec3f>();
  const uint32_t r = frame.Alloc(36);
  const math::Vec3f pv = Piece(parent).velocity;
  // The vertical part is zeroed so that the length taken below is the parent's horizontal speed
  // alone.
  memory::Ref<math::Vec3f>(a.address) = {pv.x, pv.y, 0.0f};
  memory::Ref<math::Vec3f>(b.address) = {0.0f, kFragmentDirection(), 0.0f};
  core::kSetIndexedWord8(c, self, FloatBits(kFragmentRadius()));
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x4000200, uint32_t(mask >> 32));
  const uint32_t r1 = DebrisDraw16(c);
  // With a draw of 40000 the remainder is 8000; added to a parent angle of 8192 and less 16384
  // this is -192, which wraps to 65344. The heading must be set before the rotation below reads
  // it.
  core::kSetIndexedShort4(c, self, (uint32_t(uint16_t(r1 % 32000 + Piece(parent).base.rectAngle)) - 0x4000) & 0xFFFF);
  const double s = math::kVec3Length(c, a.address);
  math::kMatrix33SetIdentity(c, r);
  math::kRotateAboutAxis(c, r, 2, int32_t(memory::Ref<core::GameObject>(self).rectAngle));
  // Replaces the velocity copied from the parent with a fixed vector turned to the new heading;
  // the factor below then gives it its speed, a random part plus a share of the parent's
  // horizontal speed.
  math::kTransformVector(c, self + offsetof(DebrisFragment, velocity), r, b.address);
  const double k0 = kDebrisHalf(), sr = kFragmentSpeedFactor();
  const uint32_t r2 = DebrisDraw16(c);
  const double factor = DR(c, DR(c, sr * r2) + DR(c, k0 * s));
  math::Vec3f& v = Fragment(self).velocity;
  v = {float(DR(c, v.x * factor)), float(DR(c, v.y * factor)), float(DR(c, v.z * factor))};
  const double dot = DR(c, DR(c, DR(c, double(pv.x) * v.x) + DR(c, double(pv.y) * v.y)) + DR(c, double(pv.z) * v.z));
  // A dot product below the threshold means the fragment does not head far enough the parent's
  // way, so its horizontal direction is turned round. For a parent of (2, 0) and a fragment of
  // (-3, 1) the product is -6, and reversing gives (3, -1).
  if (dot < kFragmentDirectionTest()) {
    Fragment(self).velocity.x = -Fragment(self).velocity.x;
    Fragment(self).velocity.y = -Fragment(self).velocity.y;
  }
  const uint32_t r3 = DebrisDraw16(c);
  // Set after the direction test, since it replaces the vertical part with a random multiple of
  // the parent's.
  Fragment(self).velocity.z = float(DR(c, DR(c, DR(c, sr * r3) + k0) * pv.z));
  const uint32_t r4 = DebrisDraw16(c);
  Fragment(self).spinSpeed =
      int16_t(WorldTruncate32(DR(c, DR(c, DR(c, double(r4) * kDebrisUnit()) + k0) * kFragmentSpinScale())));
  const uint32_t r5 = DebrisDraw16(c);
  // One of 1, 2, 4 or 8, from the two low bits of the draw.
  Fragment(self).variant = int32_t(1u << (r5 & 3));
  core::kEnterListState10(c, self);
  Fragment(self).model = core::FindExpectedModel(c, "objects", kDebrisPack, kPieceItems[0]);
  Fragment(self).secondModel = core::FindExpectedPicture(c, "objects", kDebrisPack, kPieceItems[1]);
  // Chosen by the parent and kept until the fragment is removed, when it may be played.
  Fragment(self).sound = sound;
  return self;
}
GUEST_ROUTINE(0xFC18C, DebrisFragment::Construct, Thiscall);

void DebrisFragment::Draw(X86Context& c, uint32_t self) {
  DebrisDrawModel(c, self, int32_t(memory::Ref<core::GameObject>(self).rectAngle), Fragment(self).spin,
                  Fragment(self).model, Fragment(self).secondModel, Fragment(self).variant);
}
GUEST_ROUTINE(0xFC400, DebrisFragment::Draw, Thiscall);

// Simpler than the piece's bounce: one fixed damping factor, no sound and no shared ground effect
// counter.
void DebrisFragment::Bounce(X86Context& c, uint32_t self) {
  const math::Vec3f p = WorldPosition(c, self);
  Fragment(self).bounces = uint8_t(Fragment(self).bounces + 1);
  const double k0 = kDebrisHalf();
  math::Vec3f& v = Fragment(self).velocity;
  v = {float(DR(c, v.x * k0)), float(DR(c, v.y * k0)), float(DR(c, v.z * k0))};
  if (Fragment(self).velocity.z < 0.0f) Fragment(self).velocity.z = -Fragment(self).velocity.z;
  if (Fragment(self).attachSetting && kDebrisPercentChance(c, 20)) {
    double u[4];
    for (double& ui : u) ui = DR(c, double(DebrisDraw16(c)) * kDebrisUnit());
    const double bs = kDebrisSpread(), bo = kDebrisSpreadOffset();
    // The draws are paired differently from the piece's: x uses 1 and 2, y uses 3 and 0.
    const float x = float(DR(c, p.x + DR(c, DR(c, u[1] - k0) * DR(c, bo + DR(c, bs * u[2])))));
    const float y = float(DR(c, p.y + DR(c, DR(c, DR(c, u[0] * bs) + bo) * DR(c, u[3] - k0))));
    // Uses the fragment's stored height, as no floor height is kept. The life is 120, 180 or 240
    // updates.
    DebrisAttachedEffect(c, x, y, p.z, 3, 120);
  }
}
GUEST_ROUTINE(0xFC4DF, DebrisFragment::Bounce, Thiscall);

// The same step as the piece's, without a free first climb: floor and removal height are tested
// from the first update on.
void DebrisFragment::Update(X86Context& c, uint32_t self) {
  if (Fragment(self).retired) return;
  guest::StackFrame frame(c);
  auto pa = frame.New<math::Vec3f>();
  math::Vec3f& p = memory::Ref<math::Vec3f>(pa.address);
  p = WorldPosition(c, self);
  {
    const math::Vec3f v = Fragment(self).velocity;
    p = {float(DR(c, double(p.x) + v.x)), float(DR(c, double(p.y) + v.y)), float(DR(c, double(p.z) + v.z))};
  }
  bool resting = false;
  Fragment(self).velocity.z = float(DR(c, double(Fragment(self).velocity.z) - kDebrisGravity()));
  if (Fragment(self).velocity.z < kSpawnerRiseSpeed()) {
    Fragment(self).velocity.z = kSpawnerRiseSpeed();
    resting = Fragment(self).bounces != 0;
  }
  core::kRelinkInPositionGrid(c, self);
  Fragment(self).spin = int16_t(Fragment(self).spin + Fragment(self).spinSpeed);
  bool stops = false, bounced = false;
  if (!resting) {
    const double floorZ = DebrisFloor(c, self, p);
    if (floorZ >= p.z) {
      if (math::kVec3Length(c, self + offsetof(DebrisFragment, velocity)) < 1.0) {
        stops = true;
      } else {
        if (DR(c, floorZ - p.z) > kDebrisPenetration()) {
          Fragment(self).velocity.x = -Fragment(self).velocity.x;
          Fragment(self).velocity.y = -Fragment(self).velocity.y;
        }
        p.z = float(floorZ);
        Bounce(c, self);
        bounced = true;
      }
    }
    DebrisDamagePass(c, self, p, kDebrisSpreadOffset());
  }
  // Outside the resting test on purpose of order: a resting fragment ignores the floor, and this
  // is what finally ends it.
  if (Fragment(self).removalHeight > p.z) stops = true;
  if (stops) {
    core::kGameObjectRetire(c, self);
    // The sound index and the flag are used after the retire call, so the object's memory has to
    // remain valid until this method returns.
    if (kDebrisPercentChance(c, 35)) audio::kPlaySoundAtAt6C759(c, Fragment(self).sound, p.x, p.y, p.z, 1.0f);
    Fragment(self).retired = 1;
    return;
  }
  components::kSpawnEffectSequence(c, pa.address, self + offsetof(DebrisFragment, velocity),
                             float(memory::Ref<core::GameObject>(self).drawRadius), kFragmentTrail(), 0,
                             Fragment(self).trailA, Fragment(self).trailB);
  // Halving rounds toward zero, so after enough bounces the spin stops altogether.
  if (bounced) Fragment(self).spinSpeed = int16_t(Fragment(self).spinSpeed / 2);
  WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotSetPosition, pa.address);
}
GUEST_ROUTINE(0x101A9E, DebrisFragment::Update, Thiscall);

}  // namespace world
