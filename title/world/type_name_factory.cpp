// The type-name factory and the quarter-turn test.

#include "title/world/type_name_factory.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/components/entries.h"
#include "title/core/model_drawing.h"
#include "title/core/object_system.h"
#include "title/math/random.h"
#include "title/state/session.h"
#include "title/world/world_calls.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/main/entries.h"
#include "title/session/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// The factory itself, for a companion: a full call with its own arguments on the stack.
constexpr Entry<0xE3934, Cdecl,
                uint32_t(uint32_t name, float x, float y, float z, int32_t heading, uint32_t properties)>
    kFactoryAgain;
// Takes the address of the three coordinates rather than their values and gives nothing back, so
// its row has no object to finish.
constexpr Entry<0xCD74D, Cdecl, void(uint32_t properties, uint32_t position)> kFactorySpawnPlacedItem;
constexpr Entry<0xF992F, Cdecl, void(uint32_t object)> kFactoryPrepareWalkerTypeB;
// Component attachments (each returns a byte the factory ignores).

// A class built on a new block: the size, then the constructor's words (thiscall, the block
// in ecx). Nothing more of the row happens when the block cannot be had.
template <uint32_t Constructor, class... A>
uint32_t Build(X86Context& c, uint32_t size, A... args) {
  // The signature is put together from the argument types at the call, so those types decide the
  // words passed. That is why row 13 writes 0u for an absent list and row 37 casts the heading.
  constexpr Entry<Constructor, Thiscall, uint32_t(uint32_t self, A...)> kConstructor;
  // Size and constructor address belong together as a pair. Nothing here checks one against the
  // other, so change them together.
  const uint32_t block = core::kOperatorNew(c, size);
  if (block == 0) return 0;
  // The constructor's return value is the result, not the block itself.
  return kConstructor(c, block, args...);
}

// Type-name texts of the rows and the texts and values the rows use.
constexpr uint32_t kNoTurnCallbackName = 0x1B4E9C;
constexpr uint32_t kCompanionKey = 0x1C4578;
constexpr uint32_t kSoundPackKey = 0x1C4A44, kSoundItemKey = 0x1C4A38;
constexpr uint32_t kWalkerBName = 0x1C4744, kRow60Name = 0x1C4730, kRow76Name = 0x1C4660;
constexpr uint32_t kRow76PackA = 0x1C4654, kRow76PackB = 0x1C4644;
constexpr uint32_t kRow31Animation = 0x1C4868, kRow55Animation = 0x1C4770;
constexpr uint32_t kRow26Table = 0x1BE8DC, kRow26Column = 0x1BAEB4;
constexpr uint32_t kRow20Option = 0x1C4934;
constexpr uint32_t kFallbackTable = 0x1B4CC8;
constexpr uint32_t kClassColumn = 0x1C1A90, kColumnA = 0x1BD2CC, kColumnB = 0x1C45C4, kColumnC = 0x1BD34C,
                   kColumnD = 0x1C1B48;
constexpr uint32_t kFloatingTable = 0x1BD304, kFloatingColumn = 0x1BB8B4;
constexpr uint32_t kClassCharacter = 0x1C45B8, kClassRefill = 0x1C1A7C, kClassCollectible = 0x1C1A74,
                   kClassDamageableWalker = 0x1C45AC, kClassDamageableProp = 0x1C459C, kClassWalker = 0x1C4594,
                   kPendingGroupName = 0x1C4588;
constexpr uint32_t kAnimatedObjectType = 0x1E58B0, kRefillPickupType = 0x1E5894, kCollectiblePickupType = 0x1E5448;
constexpr uint32_t kObjectNameKey = 0x1BA3C0;
constexpr int32_t kAnimationWord = 0x1001;

constexpr guest::ImageConstant<float, 0x1B3D70> kFactoryOne;
constexpr guest::ImageConstant<float, 0x1B58D8> kRow26Default;
constexpr guest::ImageConstant<float, 0x1B4A20> kRow48Value;
constexpr guest::ImageConstant<float, 0x1C4864> kRow31A;
constexpr guest::ImageConstant<float, 0x1B49F4> kRow31B;
constexpr guest::ImageConstant<float, 0x1B4FF8> kRow31D;
constexpr guest::ImageConstant<float, 0x1C4930> kRow20X;
constexpr guest::ImageConstant<float, 0x1C492C> kRow20Y;
constexpr guest::ImageConstant<float, 0x1B4948> kRow20Reach;
constexpr guest::ImageConstant<float, 0x1B4A54> kRow76Points;
constexpr guest::ImageConstant<float, 0x1B9CA8> kColourMean;
constexpr guest::ImageConstant<float, 0x1C3F24> kColourContrast;
constexpr guest::ImageConstant<float, 0x1B4990> kColourHalf;
// An address, unlike the constants above: row 26 loads the word there as raw bits.
constexpr uint32_t kRow26FirstWord = 0x1B478C;

// kEquals and kPrefix ignore case, while kContains goes through strstr and does not. The text of a
// kContains row must therefore match the name's case exactly.
enum class Test : uint8_t { kEquals, kContains, kPrefix };
struct Row {
  Test test;
  uint32_t text;
};
// The rows in their order (row n at index n - 1); the first that matches decides.
constexpr Row kRows[kFactoryRowCount] = {
    {Test::kEquals, 0x1C4A60},   {Test::kEquals, 0x1C4A50},   {Test::kEquals, 0x1C4A28},   {Test::kEquals, 0x1C4A18},
    {Test::kEquals, 0x1C4A08},   {Test::kEquals, 0x1C49F8},   {Test::kEquals, 0x1C49F0},   {Test::kEquals, 0x1C3FE4},
    {Test::kEquals, 0x1C49E4},   {Test::kContains, 0x1C49DC}, {Test::kEquals, 0x1C49CC},   {Test::kContains, 0x1C49C0},
    {Test::kEquals, 0x1C49AC},   {Test::kEquals, 0x1C499C},   {Test::kEquals, 0x1C498C},   {Test::kEquals, 0x1C497C},
    {Test::kEquals, 0x1C496C},   {Test::kEquals, 0x1C495C},   {Test::kEquals, 0x1C494C},   {Test::kEquals, 0x1C493C},
    {Test::kEquals, 0x1C491C},   {Test::kEquals, 0x1C4908},   {Test::kContains, 0x1C48F8}, {Test::kContains, 0x1C48E8},
    {Test::kEquals, 0x1C48D8},   {Test::kEquals, 0x1C48C8},   {Test::kEquals, 0x1C48B8},   {Test::kEquals, 0x1C48A8},
    {Test::kEquals, 0x1C4898},   {Test::kEquals, 0x1C4888},   {Test::kEquals, 0x1C4878},   {Test::kEquals, 0x1C4854},
    {Test::kEquals, 0x1C4844},   {Test::kEquals, 0x1C4834},   {Test::kEquals, 0x1C4824},   {Test::kEquals, 0x1C4814},
    {Test::kEquals, 0x1C4808},   {Test::kEquals, 0x1C47F8},   {Test::kEquals, 0x1C47E4},   {Test::kEquals, 0x1C47D4},
    {Test::kEquals, 0x1C47C0},   {Test::kEquals, 0x1C47B8},   {Test::kEquals, 0x1C3FD0},   {Test::kEquals, 0x1C3FB8},
    {Test::kEquals, 0x1C3FA0},   {Test::kEquals, 0x1C3F94},   {Test::kEquals, 0x1C3F38},   {Test::kEquals, 0x1C47AC},
    {Test::kEquals, 0x1C47A4},   {Test::kEquals, 0x1C4798},   {Test::kEquals, 0x1C4790},   {Test::kEquals, 0x1C4784},
    {Test::kEquals, 0x1C3F30},   {Test::kEquals, 0x1C3FEC},   {Test::kEquals, 0x1C477C},   {Test::kEquals, 0x1C4764},
    {Test::kEquals, 0x1C3F28},   {Test::kEquals, 0x1C4758},   {Test::kEquals, 0x1C474C},   {Test::kEquals, 0x1C4738},
    {Test::kEquals, 0x1C471C},   {Test::kEquals, 0x1C470C},   {Test::kEquals, 0x1C4700},   {Test::kEquals, 0x1B4C88},
    {Test::kEquals, 0x1C46F4},   {Test::kEquals, 0x1C46E4},   {Test::kEquals, 0x1C46D8},   {Test::kEquals, 0x1C46CC},
    {Test::kEquals, 0x1C46C4},   {Test::kEquals, 0x1C46B4},   {Test::kPrefix, 0x1C2E58},   {Test::kEquals, 0x1C46A4},
    {Test::kEquals, 0x1C4694},   {Test::kContains, 0x1C4688}, {Test::kEquals, 0x1C4680},   {Test::kEquals, 0x1C4670},
    {Test::kEquals, 0x1C4660},   {Test::kEquals, 0x1C4634},   {Test::kEquals, 0x1C462C},   {Test::kEquals, 0x1C461C},
    {Test::kEquals, 0x1C460C},   {Test::kEquals, 0x1C45F4},   {Test::kEquals, 0x1C45E4},   {Test::kEquals, 0x1C45D8},
    {Test::kEquals, 0x1C45D0},
};

// The prefix row takes the seven characters alone or with one more.
constexpr uint32_t kPrefixLength = 7;

bool Matches(X86Context& c, const Row& row, uint32_t name) {
  switch (row.test) {
    case Test::kEquals:
      return crt::kStricmp(c, name, row.text) == 0;
    case Test::kContains:
      return crt::kStrstr(c, name, row.text) != 0;
    case Test::kPrefix:
      // Equality over seven characters also means the name has at least that many, so the bytes
      // read next belong to the string or are its terminator.
      if (crt::kStrnicmp(c, name, row.text, kPrefixLength) != 0) return false;
      // The second byte is read only when the first is not the terminator, which keeps the read
      // within the name. Names of seven or eight characters pass and one of nine fails.
      return memory::Load8(name + kPrefixLength) == 0 || memory::Load8(name + kPrefixLength + 1) == 0;
  }
  return false;
}

// The whole state mask is written back; `low` and `high` are ORed in and `clearLow` cleared.
void ChangeState(X86Context& c, uint32_t object, uint32_t low, uint32_t high = 0, uint32_t clearLow = 0) {
  // Both halves are read first so that the bits not named by the caller survive the write.
  // Clearing comes after setting, so a bit given in both low and clearLow ends up clear. The high
  // half can only gain bits here.
  const uint64_t mask = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, (uint32_t(mask) | low) & ~clearLow, uint32_t(mask >> 32) | high);
}

// Advances the shared math::RandomState and returns its upper bits. Each call moves the sequence
// for every other user of that state: row 35 takes six draws and row 38 takes twelve, so adding or
// dropping a draw changes later results.
uint32_t NextRandom() {
  math::RandomState = math::RandomState * 1664525u + 1013904223u;
  return math::RandomState >> 16;
}

constexpr uint32_t kFactoryGameObjectType = 0x1DCEC4;
// The last 0 asks for the pointer form of the cast, in which an object of another type gives 0.
// The source type is always kFactoryGameObjectType, so pass only addresses of that type.
uint32_t CastTo(X86Context& c, uint32_t object, uint32_t type) {
  return crt::kDynamicCast(c, object, 0, kFactoryGameObjectType, type, 0);
}

// The arguments of one spawn as the rows pass them on; `position` is the address of the
// factory's own x, y, z words.
struct Spawn {
  // The coordinates are held twice: as values for constructors that take floats, and behind
  // position for those that take an address. Position points into the factory's argument slots and
  // is good only while that call runs. The heading is the adjusted one.
  uint32_t name;
  float x, y, z;
  int32_t heading;
  uint32_t properties;
  uint32_t position;
};

// Six cycle components with random indices 0..2, alternately with mode 1 and 0.
void AttachCyclesA(X86Context& c, uint32_t object) {
  // The indices are drawn independently, so the same one can come up more than once.
  for (int32_t i = 0; i < 6; ++i) components::kAttachTemplatePulseComponent(c, object, NextRandom() % 3, 120, i % 2 == 0 ? 1 : 0);
}
// Six cycle components for indices 2..7, periods 60..237, a random mode.
void AttachCyclesB(X86Context& c, uint32_t object) {
  for (uint32_t i = 2; i <= 7; ++i) {
    // Two statements fix the order of the draws, period first and mode second. As arguments of one
    // call they could be evaluated in either order. With r1 = 125 the remainder is 5 and the
    // period 75; an even r2 gives mode 1.
    const uint32_t r1 = NextRandom(), r2 = NextRandom();
    components::kAttachTemplatePulseComponent(c, object, i, int32_t(60 + 3 * (r1 % 60)), (r2 & 1) == 0 ? 1 : 0);
  }
}

// A second object near a fixed point, for one level option only.
void DistanceGatedCompanion(X86Context& c, const Spawn& s) {
  if (crt::kStricmp(c, state::kCurrentLevelName, kRow20Option) != 0) return;
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  memory::StoreF32(v, float(fpu::Round(c, double(kRow20X()) - s.x)));
  memory::StoreF32(v + 4, float(fpu::Round(c, double(kRow20Y()) - s.y)));
  memory::StoreF32(v + 8, -s.z);
  const double length = mainloop::kVec2fNorm(c, v);
  // Written as a negated test so that a length equal to the reach, or one that is not a number,
  // also ends here.
  if (!(double(kRow20Reach()) > length)) return;
  // This object is not handed back: the row's result remains the one built before it. Finish is
  // not run on it either, so it gets no stored name or heading from there.
  const uint32_t object = Build<0xFE654>(c, 104, s.position);
  if (object == 0) return;
  components::kAttachNameSetComponent(c, object, s.position);
}

// One channel of the level colour: the coordinate pulled towards the mean, clamped to a byte.
uint32_t ColourChannel(X86Context& c, int32_t coordinate, double mean) {
  double v = fpu::Round(c, double(coordinate) - mean);
  v = fpu::Round(c, v * kColourContrast());
  v = fpu::Round(c, v + mean);
  v = fpu::Round(c, v + kColourHalf());
  return uint32_t(std::clamp(WorldTruncate32(v), 0, 255));
}

void SetLevelColour(X86Context& c, const Spawn& s) {
  const int32_t ix = WorldTruncate32(s.x), iy = WorldTruncate32(s.y), iz = WorldTruncate32(s.z);
  // Adding as unsigned lets a large sum wrap, where signed overflow would be undefined.
  const int32_t sum = int32_t(uint32_t(ix) + uint32_t(iy) + uint32_t(iz));
  const double mean = fpu::Round(c, double(sum) * kColourMean());
  // The top byte is fixed at 0x80, then come z, y and x. Channels of 0x10 for x, 0x20 for y and
  // 0x30 for z give 0x80302010.
  state::PlayClearColour = 0x80u << 24 | ColourChannel(c, iz, mean) << 16 | ColourChannel(c, iy, mean) << 8 |
                           ColourChannel(c, ix, mean);
}

// The point takes its name from the property list, not from the type name that selected the row.
void AddNamedPoint(X86Context& c, const Spawn& s) {
  const uint32_t name = core::kFindPropertyIn(c, s.properties, kObjectNameKey, 0);
  camera::kViewStateAddCameraPoint(c, core::CurrentViewObject, name, s.x, s.y, s.z, s.heading, s.properties);
}

uint32_t AnimatedObject(X86Context& c, const Spawn& s) {
  return Build<0xFEC14>(c, 336, s.name, s.x, s.y, s.z, s.properties);
}
// The heading is not among the constructor's words; objects built here get it later, in Finish.
uint32_t PlainWorldObject(X86Context& c, const Spawn& s) {
  return Build<0xDA58E>(c, 248, s.name, s.x, s.y, s.z, s.properties);
}

// Builds the object of one row. `finish` comes back false for the rows that build nothing or
// finish by themselves; their result is final.
uint32_t BuildRow(X86Context& c, int32_t row, const Spawn& s, bool& finish) {
  // Rows that end on their own clear this before they can return. For the others a 0 result is
  // harmless, since Finish passes it through.
  finish = true;
  uint32_t o = 0;
  switch (row) {
    case 1:
      o = PlainWorldObject(c, s);
      if (!o) return 0;
      ChangeState(c, o, 0, 0x40);
      math::kObjectHandleSet(c, kFactoryTrackedHandle, o);
      components::kAttachMarkerComponent(c, o);
      return o;
    case 2: {
      const uint32_t pack = core::kFindPropertyIn(c, s.properties, kSoundPackKey, 0);
      const uint32_t item = core::kFindPropertyIn(c, s.properties, kSoundItemKey, 0);
      return Build<0xE345F>(c, 96, pack, item, s.x, s.y, s.z);
    }
    case 3: return Build<0xE2DE6>(c, 120, s.x, s.y, s.z, s.properties);
    case 4:
      o = Build<0xD7C12>(c, 704, s.name, s.x, s.y, s.z, s.properties);
      if (o) components::kAttachAnchorPointsComponent(c, o);
      return o;
    case 5: return Build<0xE2AAB>(c, 152, s.x, s.y, s.z, s.properties);
    case 6: return Build<0x1318EF>(c, 1304, s.name, s.x, s.y, s.z, s.heading, s.properties);
    case 7: return Build<0xFDAE7>(c, 608, s.name, s.position, s.properties);
    case 8: return Build<0x11091>(c, 96, s.name, s.x, s.y, s.z, s.heading, s.properties);
    case 9:
      o = Build<0x108736>(c, 152, s.name, s.x, s.y, s.z, s.properties);
      if (!o) return 0;
      ChangeState(c, o, 0x200);
      components::kAttachTypedComponentF(c, o, 0, 14, 0, 1);
      return o;
    // All three rows go to one creation routine, although rows 10 and 12 match by containment and
    // row 11 by equality.
    case 10:
    case 11:
    case 12: return kCreateCharacter(c, s.name, s.x, s.y, s.z, s.heading, s.properties);
    case 13:
      // The property list is withheld from this object: the constructor gets 0 even when the
      // caller supplied a list.
      o = Build<0x108736>(c, 152, s.name, s.x, s.y, s.z, 0u);
      if (!o) return 0;
      ChangeState(c, o, 0x21A00);
      WorldSlot<void(uint32_t, int32_t)>(c, o, kSlotSetHeading, s.heading);
      // The float is passed as its bit pattern in an integer word. Passing kFactoryOne() instead
      // would hand over a float argument, or a converted number.
      components::kAttachParticleFountainComponent(c, o, 0, 0, memory::Load32(kFactoryOne.kAddress), 0.0f, 0.0f, 0.0f);
      return o;
    case 14: return Build<0xFB015>(c, 304, s.name, s.x, s.y, s.z, s.properties);
    case 15: return Build<0xDD0A2>(c, 688, s.name, s.x, s.y, s.z, s.heading, s.properties);
    case 16: return Build<0x110FAF>(c, 384, s.name, s.x, s.y, s.z, s.properties);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      // The last word numbers the variants from 65: row 17 gives 65, row 20 gives 68 and row 21
      // gives 69.
      o = Build<0xFF92E>(c, 344, s.name, s.x, s.y, s.z, s.properties, int32_t(65 + row - 17));
      if (o && row == 20) DistanceGatedCompanion(c, s);
      return o;
    case 22: return Build<0x100E2C>(c, 208, s.name, s.x, s.y, s.z, s.properties);
    case 23:
    case 24:
    case 40: return Build<0xFB748>(c, 248, s.name, s.x, s.y, s.z, s.properties);
    case 25:
      o = PlainWorldObject(c, s);
      if (!o) return 0;
      ChangeState(c, o, 0, 0x10);
      components::kAttachMarkerComponent(c, o);
      return o;
    case 26: {
      o = PlainWorldObject(c, s);
      if (!o) return 0;
      float f = kRow26Default();
      // Finish has not stored s.name yet, so this is the name the constructor left in the object.
      // The table is searched under that name, and without a cell the default stands.
      const uint32_t own = memory::Ref<core::GameObject>(o).name;
      if (WorldHasCell(c, kRow26Table, own, kRow26Column))
        f = float(session::kTextDatabaseGetFloatByKeys(c, kRow26Table, memory::Ref<core::GameObject>(o).name, kRow26Column));
      components::kAttachValueRecordComponent(c, o, memory::Load32(kRow26FirstWord), f, 0, 0, 8);
      return o;
    }
    case 27: return Build<0xFE72C>(c, 256, s.name, s.x, s.y, s.z, s.properties);
    case 28:
      o = Build<0x1096E3>(c, 200, s.name, s.x, s.y, s.z, s.properties);
      if (!o) return 0;
      ChangeState(c, o, 0x1000);
      components::kAttachRingTrailComponent(c, o, 1);
      return o;
    case 29:
      o = PlainWorldObject(c, s);
      if (!o) return 0;
      ChangeState(c, o, 0x1000);
      components::kAttachTemplatePulseComponent(c, o, 1, 120, 2);
      components::kAttachTemplatePulseComponent(c, o, 2, 120, 0);
      components::kAttachTemplatePulseComponent(c, o, 3, 120, 4);
      components::kAttachTemplatePulseComponent(c, o, 4, 120, 0);
      return o;
    case 30:
      o = PlainWorldObject(c, s);
      if (!o) return 0;
      ChangeState(c, o, 0x1000);
      components::kAttachRingTrailComponent(c, o, 2);
      return o;
    case 31:
      o = AnimatedObject(c, s);
      if (!o) return 0;
      // The animation call gets the address after the cast to the animated type, not the plain
      // object address. Row 55 does the same.
      kPlayAnimation(c, CastTo(c, o, kAnimatedObjectType), kRow31Animation, kAnimationWord);
      components::kAttachSparkBallComponent(c, o, kRow31A(), kRow31B(), 0.0f, kRow31D());
      return o;
    case 32:
      o = Build<0x132FF5>(c, 168, s.name, s.x, s.y, s.z, s.heading, s.properties);
      if (!o) return 0;
      components::kAttachTemplatePulseComponent(c, o, 0, 120, 2);
      components::kAttachTemplatePulseComponent(c, o, 1, 120, 4);
      return o;
    case 33: return Build<0xFB3D6>(c, 288, s.name, s.x, s.y, s.z, s.properties);
    case 34:
      o = Build<0xFB313>(c, 704, s.name, s.x, s.y, s.z, s.properties);
      if (!o) return 0;
      ChangeState(c, o, 0, 0x10);
      components::kAttachMarkerComponent(c, o);
      return o;
    case 35:
      o = PlainWorldObject(c, s);
      if (o) AttachCyclesA(c, o);
      return o;
    case 36: return Build<0xFEDE1>(c, 400, s.name, s.x, s.y, s.z, s.properties);
    case 37:
      o = Build<0xFDEE3>(c, 720, s.name, s.x, s.y, s.z, s.properties, uint32_t(s.heading));
      if (!o) return 0;
      ChangeState(c, o, 0x2000, 0x10);
      components::kAttachMarkerComponent(c, o);
      return o;
    case 38:
      o = PlainWorldObject(c, s);
      if (o) AttachCyclesB(c, o);
      return o;
    case 39: return Build<0x130B6C>(c, 704, s.name, s.x, s.y, s.z, s.properties);
    case 41: return Build<0xDE2A7>(c, 200, s.name, s.x, s.y, s.z, s.properties);
    case 42: return Build<0xFD471>(c, 168, s.name, s.heading, s.position, s.properties);
    case 43: return Build<0xE2848>(c, 88, s.x, s.y, s.z);
    case 44: return Build<0xE28DB>(c, 88, s.x, s.y, s.z);
    case 45: return Build<0xE296E>(c, 88, s.x, s.y, s.z);
    case 46:
      // The 0 returned here does not mean failure. Rows 46, 47, 54, 63, 72 and 73 do their work
      // elsewhere and have no object to return, so a caller cannot tell them from a row that
      // failed to build.
      finish = false;
      SetLevelColour(c, s);
      return 0;
    case 47:
      finish = false;
      session::kApplyWorldSettings(c, s.properties);
      return 0;
    case 48:
      o = PlainWorldObject(c, s);
      if (o) components::kAttachFloatValueComponent(c, o, kRow48Value());
      return o;
    case 49: return Build<0x3C0ED>(c, 1208, s.x, s.y, s.z, s.heading, s.properties);
    case 50: return Build<0x133376>(c, 336, s.name, s.heading, s.x, s.y, s.z, s.properties);
    case 51: return Build<0x101D84>(c, 176, s.name, s.heading, s.position, s.properties);
    case 52: return Build<0xFC641>(c, 168, s.name, s.heading, s.position, s.properties);
    case 53: return Build<0xFE198>(c, 96, s.x, s.y, s.z, s.properties);
    case 54:
      finish = false;
      session::kCreatePath(c, s.x, s.y, s.z, s.heading, s.properties);
      return 0;
    case 55:
      o = AnimatedObject(c, s);
      if (!o) return 0;
      kPlayAnimation(c, CastTo(c, o, kAnimatedObjectType), kRow55Animation, kAnimationWord);
      ChangeState(c, o, 0x200);
      return o;
    case 56: {
      o = AnimatedObject(c, s);
      if (!o) return 0;
      ChangeState(c, o, 0x200);
      const uint32_t model = WorldMember(c, WorldMember(c, o, kSlotRenderPart), kPartModel);
      const int32_t n = core::kModelSectionEnd(c, model);
      if (n > 0) {
        // Integer division spreads three attachments over the section: n = 10 gives q = 3 and
        // starts of 0, 3 and 6. With n below 3, q is 0 and all three start at 0. When n is zero or
        // negative nothing is attached, but the object is still returned.
        const uint32_t q = uint32_t(n) / 3;
        for (uint32_t j : {0u, q, 2 * q}) components::kAttachTypedComponentF(c, o, 6, uint32_t(n), j, 0);
      }
      return o;
    }
    case 57: return Build<0xFBAD4>(c, 104, s.name, s.heading, s.x, s.y, s.z, s.properties);
    case 58: return Build<0xFCDFF>(c, 184, s.name, s.heading, s.position, s.properties);
    case 59:
      // The constructor sees the fixed name kWalkerBName, while Finish later stores the requested
      // name in the object. Code that runs in between, such as the preparation below, works before
      // that change. Row 60 follows the same pattern.
      o = Build<0xD8098>(c, 816, kWalkerBName, s.x, s.y, s.z, s.properties);
      if (o) kFactoryPrepareWalkerTypeB(c, o);
      return o;
    case 60: return Build<0xF9238>(c, 208, kRow60Name, s.x, s.y, s.z, s.properties);
    case 61: return Build<0x10328D>(c, 112, s.properties, s.position, s.heading, 1u);
    case 62: return Build<0xFE3E7>(c, 96, s.name, s.x, s.y, s.z, s.properties, s.heading);
    case 63:
      finish = false;
      kFactorySpawnPlacedItem(c, s.properties, s.position);
      return 0;
    case 64: return Build<0xF82F1>(c, 160, s.name, s.x, s.y, s.z, s.properties);
    case 65: return Build<0xE25CF>(c, 88, s.x, s.y, s.z, s.heading, s.properties);
    case 66: return Build<0xCD5C8>(c, 88, s.name, s.x, s.y, s.z, s.properties);
    case 67: {
      const uint32_t level = memory::Load32(core::kCurrentLevel);
      // When the level's word at 0x70 is zero the constructor gets heading 0. Otherwise it gets
      // the low 16 bits with their sign, so 0xC000 becomes -0x4000. Finish still sets the full
      // s.heading afterwards.
      const int32_t h = memory::Load32(level + 0x70) == 0 ? 0 : int32_t(int16_t(s.heading));
      return Build<0x74871>(c, 88, s.x, s.y, s.z, h, s.properties);
    }
    case 68: return Build<0xFDCA6>(c, 168, s.name, s.position, s.properties);
    case 69: return Build<0x74AC4>(c, 128, s.x, s.y, s.z, s.properties);
    case 70: return Build<0x749BD>(c, 96, s.x, s.y, s.z, s.properties);
    case 71: return Build<0xD8FFC>(c, 704, s.name, s.x, s.y, s.z, s.properties);
    case 72:
    case 73:
      finish = false;
      AddNamedPoint(c, s);
      return 0;
    case 74: return Build<0x1CA0C>(c, 264, s.name, s.x, s.y, s.z, s.properties);
    case 75: return components::kCreateSpawnPoint(c, s.position, s.properties);
    case 76:
      // Its own finish: no name is stored and no companion is looked for.
      finish = false;
      // Same class as row 77, built under the text that row 77 matches, so the object carries that
      // name instead of the requested one.
      o = Build<0x1269D2>(c, 264, kRow76Name, s.x, s.y, s.z, s.heading, s.properties);
      if (!o) return 0;
      // The two zeros set nothing; only the last argument acts, and it clears 0x200 in the low
      // half.
      ChangeState(c, o, 0, 0, 0x200);
      WorldSlot<void(uint32_t, float)>(c, WorldMember(c, o, kSlotHitPoints), kValueSetCurrent, kRow76Points());
      WorldSlot<void(uint32_t, float)>(c, WorldMember(c, o, kSlotHitPoints), kValueSetMaximum, kRow76Points());
      memory::Store32(o + 232, 4);
      // Finish is skipped for this row, so the heading here and the indexed effects below have to
      // be applied by hand.
      WorldSlot<void(uint32_t, int32_t)>(c, o, kSlotSetHeading, s.heading);
      core::kLoadPackByName(c, kRow76PackA);
      core::kLoadPackByName(c, kRow76PackB);
      components::kAttachIndexedObjectEffects(c, o);
      return o;
    case 77: return Build<0x1269D2>(c, 264, s.name, s.x, s.y, s.z, s.heading, s.properties);
    case 78: return Build<0x125575>(c, 656, s.name, s.x, s.y, s.z, s.heading, s.properties);
    case 79: return Build<0x137D43>(c, 968, s.name, s.x, s.y, s.z, s.properties);
    case 80: return Build<0x13A6D8>(c, 936, s.name, s.x, s.y, s.z, s.properties);
    case 81: return Build<0x102ACB>(c, 720, s.name, s.position, s.properties);
    case 82: return Build<0x13AB83>(c, 1152, s.name, s.x, s.y, s.z, s.heading, s.properties);
    case 83: return Build<0x10A4BD>(c, 1176, s.name, s.x, s.y, s.z, s.heading, s.properties);
    case 84: return Build<0x10AE7D>(c, 1152, s.name, s.x, s.y, s.z, s.heading, s.properties);
    case 85: return Build<0x133581>(c, 368, s.name, s.x, s.y, s.z, s.heading, s.properties);
  }
  // A new row needs both an entry in kRows and a case above. With the entry alone, a matching name
  // ends here with 0 and BuildFromDefinition is not tried.
  return 0;
}

// A missing cell counts as a zero flag, and the value is read only after the cell is known to
// exist.
bool FallbackFlag(X86Context& c, uint32_t name, uint32_t column) {
  return WorldHasCell(c, kFallbackTable, name, column) && mainloop::kTextDatabaseGetIntByKeys(c, kFallbackTable, name, column) != 0;
}

// A name no row knows: its definition's class text and flags choose a generic class.
uint32_t BuildFromDefinition(X86Context& c, const Spawn& s) {
  const uint32_t text =
      WorldHasCell(c, kFallbackTable, s.name, kClassColumn) ? mainloop::kFindByKeys(c, kFallbackTable, s.name, kClassColumn) : 0;
  const bool a = FallbackFlag(c, s.name, kColumnA);
  const bool b = FallbackFlag(c, s.name, kColumnB);
  const bool cc = FallbackFlag(c, s.name, kColumnC);
  // Unlike the three flags above, this one asks only whether the cell exists; a stored 0 still
  // counts as true.
  const bool d = WorldHasCell(c, kFallbackTable, s.name, kColumnD);
  // Without a class cell the text is 0, and the first test keeps that out of the comparison.
  auto is = [&](uint32_t className) { return text != 0 && crt::kStricmp(c, text, className) == 0; };
  // The order of these tests is the precedence. Flag b wins over cc, both win over the class text,
  // and a and d count only when no class text matched. A definition with both b and a walker class
  // therefore never becomes a walker.
  if (b) {
    if (WorldHasCell(c, kFloatingTable, s.name, kFloatingColumn) &&
        mainloop::kTextDatabaseGetIntByKeys(c, kFloatingTable, s.name, kFloatingColumn) != 0)
      return Build<0xDC2A8>(c, 504, s.name, s.x, s.y, s.z, s.heading, s.properties);
    return PlainWorldObject(c, s);
  }
  if (cc) return Build<0x1096E3>(c, 200, s.name, s.x, s.y, s.z, s.properties);
  if (is(kClassCharacter)) return Build<0x1087B8>(c, 1144, s.name, s.x, s.y, s.z, s.heading, s.properties);
  if (is(kClassRefill)) {
    // Neither heading nor property list goes to the pickup constructors. The launch also runs
    // before Finish, so it sees the object without the heading of this spawn.
    const uint32_t o = Build<0xE5C26>(c, 184, s.name, s.x, s.y, s.z);
    if (o) kPickupObjectLaunch(c, CastTo(c, o, kRefillPickupType));
    return o;
  }
  if (is(kClassCollectible)) {
    const uint32_t o = Build<0xD9746>(c, 248, s.name, s.x, s.y, s.z);
    if (o) kPickupObjectLaunch(c, CastTo(c, o, kCollectiblePickupType));
    return o;
  }
  if (is(kClassDamageableWalker)) return Build<0xD8098>(c, 816, s.name, s.x, s.y, s.z, s.properties);
  if (is(kClassDamageableProp)) return Build<0xD71E7>(c, 456, s.name, s.x, s.y, s.z, s.properties);
  // The same class and size as row 4, but without the anchor points that row attaches.
  if (is(kClassWalker)) return Build<0xD7C12>(c, 704, s.name, s.x, s.y, s.z, s.properties);
  if (a) return Build<0xE5BA2>(c, 176, s.name, s.x, s.y, s.z);
  if (d) {
    const uint32_t o = Build<0x108736>(c, 152, s.name, s.x, s.y, s.z, s.properties);
    if (!o) return 0;
    ChangeState(c, o, 0x200);
    // This comparison is case-sensitive, unlike the class tests above, so a name that differs only
    // in case is not marked.
    if (crt::kStrcmp(c, s.name, kPendingGroupName) == 0) core::kMarkUnculled(c, o);
    return o;
  }
  // With no known class and no flag set, the factory as a whole returns 0.
  return 0;
}

// The name, the heading, the node effects and a companion named by a property (built with
// no property list and the heading as this call adjusted it).
uint32_t Finish(X86Context& c, uint32_t object, const Spawn& s) {
  if (object == 0) return 0;
  // The address is stored, not a copy, so the text has to stay in place for as long as the object
  // uses its name.
  memory::Ref<core::GameObject>(object).name = s.name;
  WorldSlot<void(uint32_t, int32_t)>(c, object, kSlotSetHeading, s.heading);
  components::kAttachIndexedObjectEffects(c, object);
  // The companion is looked up on the finished object, not in s.properties, so it depends on what
  // the constructor kept.
  if (core::kFindProperty(c, object, kCompanionKey, 0) != 0) {
    const uint32_t companionName = core::kFindProperty(c, object, kCompanionKey, 0);
    // This runs the whole factory again, including its heading adjustment. A heading of 0 that
    // became -0x4000 in this call can become -0x8000 for the companion.
    const uint32_t companion = kFactoryAgain(c, companionName, s.x, s.y, s.z, s.heading, 0);
    // The mask is written outright, so other bits the companion gained while being built are
    // replaced. ChangeState would have kept them. A companion that could not be built is ignored,
    // and the main object is still returned.
    if (companion != 0) core::kSetStateMask(c, companion, 0x4000200, 0x20);
  }
  return object;
}

}  // namespace

uint32_t TypeNameFactory(X86Context& c, uint32_t name, float x, float y, float z, int32_t heading, uint32_t properties) {
  // The caller's words: name at +4, then x, y, z, heading and the list. The point is handed on
  // from the routine's own argument slots, which it fills from its parameters first (a direct
  // call leaves them to the routine).
  const uint32_t position = c.esp + 8;
  memory::StoreF32(position, x);
  memory::StoreF32(position + 4, y);
  memory::StoreF32(position + 8, z);
  // The turn applies to all types when no save is busy and the callback is absent. Otherwise only
  // the types listed for IsQuarterTurnType get it. The two branches exclude each other, so one
  // call subtracts 0x4000 at most once; the result is not wrapped, and 0 becomes -0x4000.
  if (platform::kIsSaveBusy(c) == 0 && !core::kFindFrameCallbackByName(c, kNoTurnCallbackName))
    heading -= 0x4000;
  else if (IsQuarterTurnType(c, name))
    heading -= 0x4000;
  // The heading's slot follows the three coordinates. Writing it after the adjustment keeps the
  // argument slots in step with the Spawn built next.
  memory::Store32(position + 12, uint32_t(heading));
  const Spawn s{name, x, y, z, heading, properties, position};
  // The search stops at the first match, so order matters. A name that contains the text of row 10
  // never reaches row 11 or later, and a broad containment row placed early would hide the exact
  // rows after it.
  for (int32_t row = 1; row <= int32_t(kFactoryRowCount); ++row) {
    if (!Matches(c, kRows[row - 1], name)) continue;
    bool finish = true;
    const uint32_t object = BuildRow(c, row, s, finish);
    // Rows that cleared finish return their own result untouched; the others go through the common
    // steps.
    return finish ? Finish(c, object, s) : object;
  }
  // Reached only when no row matched. A definition that builds nothing gives 0, which Finish
  // returns unchanged.
  return Finish(c, BuildFromDefinition(c, s), s);
}
GUEST_ROUTINE(0xE3934, TypeNameFactory, Cdecl);

// Walks a list of text addresses that ends with a zero word, comparing without regard to case. The
// list must keep that final zero, since nothing else stops the loop. A null name answers 0 before
// any comparison.
uint32_t IsQuarterTurnType(X86Context& c, uint32_t name) {
  if (name == 0) return 0;
  for (uint32_t at = kQuarterTurnTypes; memory::Load32(at) != 0; at += 4)
    if (crt::kStricmp(c, name, memory::Load32(at)) == 0) return 1;
  return 0;
}
GUEST_ROUTINE(0xE29E6, IsQuarterTurnType, Cdecl);

}  // namespace world
