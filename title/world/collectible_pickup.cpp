// CollectiblePickup: kind and light from the name, the orbiting sparkles, the spinning draw
// with its glow sprite, the collection with its message, and the drop spawned at a source.

#include "title/world/collectible_pickup.h"

#include "host/runtime/fpu.h"
#include "title/libs/entries.h"
#include "title/math/random.h"
#include "title/state/frame.h"
#include "title/world/world_calls.h"
#include "title/world/world_object.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/damage/entries.h"
#include "title/hud/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// These values are read from the guest image by address, which is why they are used as calls, such
// as kSparkleOrbit().
constexpr guest::ImageConstant<float, 0x1B4948> kCollectibleLightRadius;
constexpr guest::ImageConstant<float, 0x1B4B2C> kSparkleOrbit;
constexpr guest::ImageConstant<float, 0x1B3D48> kSparkleRise;
constexpr guest::ImageConstant<float, 0x1B4E0C> kCollectibleLightLift;
constexpr guest::ImageConstant<float, 0x1B4A58> kCollectibleSpriteDepth;
constexpr guest::ImageConstant<float, 0x1C30C0> kCollectibleSpriteSize;
constexpr guest::ImageConstant<float, 0x1B4FD4> kCollectibleMessageTime;
constexpr guest::ImageConstant<float, 0x1B3D70> kCollectibleOne;

// The index of a key is the kind number, and kCollectibleKinds is read with the same number, so
// both arrays must keep one order.
constexpr uint32_t kCollectibleKindKeys[6] = {0x1C30B8, 0x1C30B0, 0x1C30A4, 0x1C30A0, 0x1C3098, 0x1C3090};
// Besides the colour bytes, a row holds guest addresses: the sparkle template to emit and the two
// endings added to the message keys.
struct CollectibleKindRow {
  uint8_t r, g, b, alpha;
  uint32_t sparkles, firstSuffix, secondSuffix;
};
constexpr CollectibleKindRow kCollectibleKinds[6] = {
    {236, 29, 0, 44, 0x44F7A0, 0x1C30FC, 0x1C30F0},  {163, 58, 14, 53, 0x44F7F8, 0x1C3114, 0x1C3104},
    {128, 0, 218, 44, 0x44F8A8, 0x1C3130, 0x1C3120}, {0, 220, 30, 44, 0x44F6F0, 0x1C3148, 0x1C313C},
    {0, 83, 243, 54, 0x44F748, 0x1C315C, 0x1C3150},  {178, 128, 0, 28, 0x44F850, 0x1C3170, 0x1C3164}};
// Used for a pickup without a kind. The second entry is the same address as the second suffix of
// kind 3.
constexpr uint32_t kCollectibleOtherSuffixes[2] = {0x1C3178, 0x1C313C};

// A counter in guest memory that Collect raises; the value 1 marks the first collection.
constexpr uint32_t kCollectedCount = 0x44F6E8;
constexpr uint32_t kCollectibleSpriteWord = 0x2AFAC8;
constexpr uint32_t kCollectibleEntryFormat = 0x1B4C80;
constexpr uint32_t kCollectibleSoundPack = 0x1B47DC, kCollectibleCollectSound = 0x1B4C9C,
                   kCollectibleDropSound = 0x1C3188;
constexpr uint32_t kCollectibleSecondKeyHead = 0x1C3180;  // four characters and their terminator
constexpr uint32_t kCollectibleValueFormat = 0x1B4820, kCollectibleFallbackKeyFormat = 0x1C30E0;
constexpr uint32_t kCollectibleHintA = 0x1C30C4, kCollectibleHintB = 0x1C30D4;
constexpr uint32_t kCollectibleDropTable = 0x1B4EC8, kCollectibleDropRow = 0x2C44D9, kCollectibleDropColumn = 0x1C31A8;
constexpr uint32_t kCollectibleBonusKey = 0x1C319C;
constexpr uint32_t kCollectibleDropTypes[6] = {0x1B4C74, 0x1B4C64, 0x1B4C38, 0x1B4C28, 0x1B4C4C, 0x1B4C58};
// Compared with "greater than", so a count of 34 still lets a pickup in and 35 refuses it.
constexpr int32_t kCollectionFull = 34;
constexpr int32_t kVoiceCollectionFull = 12, kVoiceCollected = 13;
// Angles are 16 bits wide with 65536 to a turn, so 300 is about 1.6 degrees and a full turn takes
// about 218 updates.
constexpr int32_t kCollectibleSpinStep = 300;
constexpr uint32_t kKeyedSetTextParam = 5;
constexpr uint32_t kHudElementSetText = 18;
constexpr uint32_t kCollectibleTextCapacity = 32, kCollectibleKeyCapacity = 32, kCollectibleWideCapacity = 512;

CollectiblePickup& CollectibleAt(uint32_t self) { return memory::Ref<CollectiblePickup>(self); }
// Returns null for any kind outside 0..5, including the no-kind value, so each caller has to test
// the result before using the row.
const CollectibleKindRow* KindRow(int32_t kind) { return kind >= 0 && kind < 6 ? &kCollectibleKinds[kind] : nullptr; }

}  // namespace

// Writes 32-bit words through guest addresses. White goes in first and stands if there is no row;
// kind 3, for example, replaces it with 0, 220, 30 and alpha 44.
void CollectiblePickup::Colour(uint32_t self, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  memory::Store32(r, 255);
  memory::Store32(g, 255);
  memory::Store32(b, 255);
  const CollectibleKindRow* k = KindRow(CollectibleAt(self).kind);
  if (!k) return;
  memory::Store32(r, k->r);
  memory::Store32(g, k->g);
  memory::Store32(b, k->b);
  memory::Store32(a, k->alpha);
}
GUEST_ROUTINE(0xD9679, CollectiblePickup::Colour, guest::Thiscall);

// Runs the base constructor first, then finds the kind from the name, because the light's final
// colour depends on it. The launch comes last, when all fields are set.
uint32_t CollectiblePickup::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z) {
  kPickupConstruct(c, self, name, x, y, z);
  memory::Store32(self, kCollectiblePickupVtable);
  CollectiblePickup& p = CollectibleAt(self);
  // Without a kind key the kind stays outside 0..5, so nothing is drawn from garbage.
  p.kind = kCollectibleNoKind;
  const uint32_t light = self + offsetof(CollectiblePickup, light);
  // The colour given here is provisional; the loop further down overwrites it with the colour of
  // the kind.
  mainloop::kGridNodeSet(c, light, x, y, z, kCollectibleLightRadius(), 0.0f, 255, 255, 32, uint32_t(-16), 0);
  // Holds the value minus one: Collect adds 1 before showing it, so 0 is shown as 1.
  p.valueLess1 = int32_t(damage::kRandomBit(c));
  // A key may stand anywhere in the name. The search stops at the first hit, so a name containing
  // two keys gets the lower kind number.
  for (int32_t k = 0; k < 6; ++k)
    if (crt::kStrstr(c, name, kCollectibleKindKeys[k]) != 0) {
      p.kind = k;
      break;
    }
  guest::StackFrame frame(c);
  const uint32_t rgba = frame.Alloc(16);
  Colour(self, rgba, rgba + 4, rgba + 8, rgba + 12);
  // Both colour sets of the light get the same red, green and blue. The values lie in 0..255, so
  // narrowing to 16 bits loses nothing.
  for (uint32_t i = 0; i < 3; ++i) {
    p.light.first[i] = int16_t(memory::Load32(rgba + 4 * i));
    p.light.second[i] = int16_t(memory::Load32(rgba + 4 * i));
  }
  p.spin = 0;
  kPickupObjectLaunch(c, self);
  return self;
}
GUEST_ROUTINE(0xD9746, CollectiblePickup::Construct, guest::Thiscall);

// The light is embedded in the object but linked into a list, so it must be unlinked before the
// memory goes away; otherwise the list would keep pointing into it.
void CollectiblePickup::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kCollectiblePickupVtable);
  core::kListNodeUnlink(c, self + offsetof(CollectiblePickup, light));
  kPickupDestroy(c, self);
}
GUEST_ROUTINE(0xD93EF, CollectiblePickup::Destroy, guest::Thiscall);

// Bit 0 of flags asks for the memory to be released as well. The returned address is then only a
// number and must not be read through.
uint32_t CollectiblePickup::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xD98B8, CollectiblePickup::DeletingDestructor, guest::Thiscall);

// Turns the pickup, then places value + 1 sparkles on their orbits for this tick and lets the
// light follow the first of them.
void CollectiblePickup::Update(X86Context& c, uint32_t self) {
  kPickupUpdate(c, self);
  const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading);
  // The sum wraps at 16 bits: 65400 + 300 becomes 164, so the heading passes a full turn without a
  // jump.
  WorldSlot<void(uint32_t, int32_t)>(c, self, kSlotSetHeading, int32_t(uint16_t(heading + kCollectibleSpinStep)));
  CollectiblePickup& p = CollectibleAt(self);
  p.spin = uint16_t(p.spin + kCollectibleSpinStep);
  // A stored 0 gives two sparkles, a stored 3 gives five.
  const int32_t sparkles = p.valueLess1 + 2;
  guest::StackFrame frame(c);
  auto at = frame.New<math::Vec3f>(), velocity = frame.New<math::Vec3f>();
  for (int32_t i = 0; i < sparkles; ++i) {
    const uint32_t tick = uint32_t(state::GameTick);
    // The first sparkle runs forward with the tick, the others run backward, each shifted by its
    // index. At tick 0, sparkle 1 gets the angle -9362 * 1500, which wraps to 47240, and sparkle 2
    // gets 28944.
    const uint32_t t = i == 0 ? tick : uint32_t(-9362 * i) - tick;
    const int32_t a = int32_t(uint16_t(t * 1500));
    const int32_t bob = int32_t(uint16_t(t * 580));
    const double px = WorldPosition(c, self).x;
    // Product and sum are rounded separately here and below; merging the steps could change the
    // last bits of the position.
    const double x = fpu::Round(c, px + fpu::Round(c, math::kCosAngle16(c, a) * kSparkleOrbit()));
    double y, z;
    // Even sparkles circle in the x-y plane and bob along z; odd ones circle in the x-z plane and
    // bob along y, so the orbits cross.
    if (i % 2 == 0) {
      y = fpu::Round(c, WorldPosition(c, self).y + fpu::Round(c, math::kSinAngle16(c, a) * kSparkleOrbit()));
      z = fpu::Round(c, WorldPosition(c, self).z + fpu::Round(c, math::kSinAngle16(c, bob) * kSparkleRise()));
    } else {
      y = fpu::Round(c, WorldPosition(c, self).y + fpu::Round(c, math::kSinAngle16(c, bob) * kSparkleRise()));
      z = fpu::Round(c, WorldPosition(c, self).z + fpu::Round(c, math::kSinAngle16(c, a) * kSparkleOrbit()));
    }
    *at = {float(x), float(y), float(z)};
    // The random vector is then multiplied by 0.0, so sparkles start without speed. The call
    // itself still runs once per sparkle, whatever it does besides filling the vector.
    core::kRandomPointInUnitSphere(c, self, velocity.address);
    const math::Vec3f v = *velocity;
    *velocity = {float(fpu::Round(c, v.x * 0.0)), float(fpu::Round(c, v.y * 0.0)), float(fpu::Round(c, v.z * 0.0))};
    if (const CollectibleKindRow* k = KindRow(p.kind)) script::kEmit(c, k->sparkles, at.address, velocity.address, 0.0f);
    // The light takes x and y from sparkle 0 but its height from the pickup itself plus a fixed
    // lift, so it does not bob. The grid move must come after the three writes, because it files
    // the light by its new position.
    if (i == 0) {
      p.light.x = float(x);
      p.light.y = float(y);
      p.light.z = float(fpu::Round(c, WorldPosition(c, self).z + double(kCollectibleLightLift())));
      core::kCellGridMove(c, self + offsetof(CollectiblePickup, light));
    }
  }
}
GUEST_ROUTINE(0xD940B, CollectiblePickup::Update, guest::Thiscall);

// Builds one matrix from position and scale, turns it by the heading about axis 2 and then by spin
// about axis 0. The order of the two turns matters, since rotations do not commute.
void CollectiblePickup::Draw(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  const math::Vec3f p = WorldPosition(c, self);
  const float scale = float(WorldSlot<double(uint32_t)>(c, self, kSlotScale));
  math::kSetRotationZScale(c, m, p.x, p.y, p.z, 0, scale);
  math::kRotateAboutAxis(c, m, 2, WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading));
  math::kRotateAboutAxis(c, m, 0, CollectibleAt(self).spin);
  const uint32_t part = WorldMember(c, self, kSlotRenderPart);
  const uint32_t drawWord = WorldMember(c, part, kPartDrawWord);
  const uint32_t model = WorldMember(c, part, kPartModel);
  core::kDrawModel(c, model, drawWord, p.x, p.y, p.z, 1, m, 0, 0xFFFFFFFF, 0xFFFFFFFF);
  const uint32_t rgba = frame.Alloc(16);
  Colour(self, rgba, rgba + 4, rgba + 8, rgba + 12);
  // The glow sits at the pickup's position and is tinted with the colour of its kind, not with
  // that of the light.
  audio::kQueueSprite(c, p.x, p.y, p.z, kCollectibleSpriteDepth(), kCollectibleSpriteSize(),
                          int32_t(memory::Load32(rgba)), int32_t(memory::Load32(rgba + 4)),
                          int32_t(memory::Load32(rgba + 8)), int32_t(memory::Load32(rgba + 12)),
                          memory::Load32(kCollectibleSpriteWord), 0, 2);
}
GUEST_ROUTINE(0xD98D4, CollectiblePickup::Draw, guest::Thiscall);

// Returns 1 once the pickup has been taken and 0 if it stays. Both refusals come before the
// counter or the pickup is changed, so a refused pickup can be tried again.
uint8_t CollectiblePickup::Collect(X86Context& c, uint32_t self, uint32_t hero) {
  // Gives 0 for an object that is not a hero, and such an object is turned away without a sound.
  const uint32_t h = crt::kDynamicCast(c, hero, 0, kGameObjectTypeRecord, kHeroTypeRecord, 0);
  if (h == 0) return 0;
  const int32_t player = int32_t(memory::Load32(h + kHeroPlayerSlot));
  if (hud::kCountTextsStartingB(c) > kCollectionFull) {
    script::kPlayHeroVoiceLine(c, player, kVoiceCollectionFull);
    return 0;
  }
  memory::Store32(kCollectedCount, memory::Load32(kCollectedCount) + 1);
  CollectiblePickup& p = CollectibleAt(self);
  guest::StackFrame frame(c);
  const uint32_t text = frame.Alloc(kCollectibleTextCapacity);
  const uint32_t objectName = p.pickup.base.name;
  // An entry text that does not fit its buffer is not added (and counts as a refused add).
  const bool fits = WorldFormat(c, text, kCollectibleTextCapacity, kCollectibleEntryFormat, objectName, p.valueLess1 + 1);
  if (!fits) WorldLogRefusedText("collection entry of", objectName);
  // The add is tried only if the text fitted. A refusal plays the voice line for a full
  // collection, yet the component, sound and message below still follow.
  if (!fits || !mainloop::kTextEntryListAdd(c, text)) script::kPlayHeroVoiceLine(c, player, kVoiceCollectionFull);
  p.collectedByte = 0;
  components::kAttachTemplateReinitComponent(c, hero, self);
  const math::Vec3f at = WorldPosition(c, self);
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "objects", kCollectibleSoundPack, kCollectibleCollectSound), at.x, at.y,
                          at.z, kCollectibleOne());
  // The remainders 0 to 29 out of 100 pass, so the line is heard in about 30 percent of
  // collections.
  if (core::kNextRandom(c, self) % 100 < 30) script::kPlayHeroVoiceLine(c, player, kVoiceCollected);

  const CollectibleKindRow* k = KindRow(p.kind);
  const uint32_t k1 = frame.Alloc(kCollectibleKeyCapacity), k2 = frame.Alloc(kCollectibleKeyCapacity);
  memory::WriteGuestCString(k1, "bst", kCollectibleKeyCapacity);
  crt::kStrcat(c, k1, k ? k->firstSuffix : kCollectibleOtherSuffixes[0]);
  // Five bytes include the terminator, which the strcat on the next line needs to find the end of
  // the head.
  memory::MoveInGuest(k2, kCollectibleSecondKeyHead, 5);
  crt::kStrcat(c, k2, k ? k->secondSuffix : kCollectibleOtherSuffixes[1]);
  const uint32_t wide = frame.Alloc(kCollectibleWideCapacity);
  // The displayed number is the stored one plus 1.0, so a stored 2 is formatted from 3.0.
  script::kFormatWideText(c, wide, kCollectibleValueFormat, float(fpu::Round(c, double(float(p.valueLess1)) + 1.0)));
  const uint32_t keyed = script::kKeyedLookupSingletonInstance(c);
  WorldSlot<void(uint32_t, int32_t, uint32_t)>(c, keyed, kKeyedSetTextParam, 0, wide);
  // If the first key has no text, the buffer is overwritten with the fallback key, so the message
  // is still made from k1.
  if (platform::kLookupOrDefault(c, k1) == 0)
    WorldFormat(c, k1, kCollectibleKeyCapacity, kCollectibleFallbackKeyFormat);
  // Tests for exactly 1, so the hint is added on the first collection and not on later ones.
  if (memory::Load32(kCollectedCount) == 1)
    components::kAddSecondary(c, components::kGetSegmentEffectManager(c), 30, kCollectibleHintA, kCollectibleHintB, 0,
                             0xFFFFFFFF);
  // Player 1 gets argument 2, any other player number gets 1.
  const uint32_t e = script::kCreateHudElementB(c, k1, player == 1 ? 2 : 1);
  components::kSetFadeFrames(c, e, 50);
  script::kSetParamFloat(c, e, kCollectibleMessageTime());
  WorldSlot<void(uint32_t, uint32_t)>(c, e, kHudElementSetText, k2);
  return 1;
}
GUEST_ROUTINE(0xD99F6, CollectiblePickup::Collect, guest::Thiscall);

// A failed cast (the hook built something else, or nothing) returns 0 and writes nothing.
uint32_t SpawnCollectibleDrop(X86Context& c, int32_t kind, uint32_t source) {
  if (source == 0) return 0;
  // With no such table cell n stays 1, the random draw is skipped and r stays 1.
  int32_t n = 1;
  if (WorldHasCell(c, kCollectibleDropTable, kCollectibleDropRow, kCollectibleDropColumn))
    n = mainloop::kTextDatabaseGetIntByKeys(c, kCollectibleDropTable, kCollectibleDropRow, kCollectibleDropColumn);
  const int32_t bonus = core::kGetPropertyInt(c, source, kCollectibleBonusKey, 0);
  int32_t r = 1;
  if (n > 1) {
    // Advances the shared random state, relying on 32-bit wraparound, and uses its upper 16 bits.
    // The result runs from 1 to n - 1: n = 5 gives 1 to 4. The test n > 1 also keeps the divisor
    // from being zero.
    math::RandomState = math::RandomState * 1664525u + 1013904223u;
    r = int32_t((math::RandomState >> 16) % uint32_t(n - 1)) + 1;
  }
  // The bonus may push the value out of range either way, so it is held to 1..4: 3 + 2 becomes 4,
  // and 1 - 3 becomes 1.
  int32_t v = r + bonus;
  if (v < 1) v = 1;
  if (v > 4) v = 4;
  // An unknown kind falls back to the type at index 1, so the hook always gets a valid table
  // entry.
  const uint32_t type = kind >= 0 && kind < 6 ? kCollectibleDropTypes[kind] : kCollectibleDropTypes[1];
  const math::Vec3f at = WorldPosition(c, source);
  const uint32_t o = kWorldInvokeEventHook(c, type, at.x, at.y, at.z, 0, 0);
  const uint32_t item = crt::kDynamicCast(c, o, 0, kGameObjectTypeRecord, kCollectiblePickupTypeRecord, 0);
  // Replaces the value the pickup was built with. It is stored minus one, so the range 1..4
  // becomes 0..3.
  if (item != 0) CollectibleAt(item).valueLess1 = v - 1;
  script::kPlaySound(c, core::FindExpectedSample(c, "objects", kCollectibleSoundPack, kCollectibleDropSound), item,
                        kCollectibleOne());
  return item;
}
GUEST_ROUTINE(0xD9CD0, SpawnCollectibleDrop, guest::Cdecl);

}  // namespace world
