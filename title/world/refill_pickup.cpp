// RefillPickup: kind and models from the name and the definition, the spin and particles, the
// draw of both models and the glow, and the refill with its sound, voice line and message.

#include "title/world/refill_pickup.h"

#include <string>

#include "host/runtime/fpu.h"
#include "title/libs/entries.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/world/collectible_pickup.h"
#include "title/world/world_calls.h"
#include "title/world/world_object.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B4E0C> kRefillSpread;
constexpr guest::ImageConstant<float, 0x1B4A58> kRefillSpriteDepth;
constexpr guest::ImageConstant<float, 0x1C4C34> kRefillSpriteSize;
constexpr guest::ImageConstant<float, 0x1B4FD4> kRefillMessageTime;
constexpr guest::ImageConstant<float, 0x1B3D70> kRefillOne;

// Kind keys in search order. The index of the match is the kind, so this order has to agree with
// kRefillKinds and with the table at kRefillTemplateTable.
constexpr uint32_t kRefillKindKeys[3] = {0x1C4C10, 0x1C4B4C, 0x1C4B44};
constexpr uint32_t kRefillTemplateTable = 0x1E58D4;
constexpr uint32_t kRefillObjectTable = 0x1B4CC8, kRefillPackColumn = 0x1B4CD8, kRefillFirstColumn = 0x1C1B48,
                   kRefillSecondColumn = 0x1C1B40;
constexpr uint32_t kRefillPackFormat = 0x1B47CC, kRefillFirstFormat = 0x1C4B38, kRefillSecondFormat = 0x1C4B2C;
constexpr uint32_t kRefillNameCapacity = 128;
// A byte shared by all refills: nonzero until some Update has set up the particle templates.
constexpr uint32_t kRefillSetUpPending = 0x1E58E0;
// Counts collected refills of every kind; the hint in Collect depends on it being 1.
constexpr uint32_t kRefillCollected = 0x44FC60;
constexpr uint32_t kRefillSpriteWord = 0x2AFAC8;
constexpr uint32_t kRefillSoundPack = 0x1B47DC;
constexpr uint32_t kRefillTextStart = 0x1C4CAC, kRefillTextStartLength = 9;
constexpr uint32_t kRefillHintA = 0x1C4C38, kRefillHintB = 0x1C4C48;
constexpr uint32_t kRefillKeyCapacity = 16, kRefillTextCapacity = 32;
// Added on each update. The heading wraps at 0x10000, so a full turn takes about 27.3 updates.
constexpr int32_t kRefillSpinStep = 0x960;
// About 8.5 degrees, on the same 16-bit scale as the heading.
constexpr int32_t kRefillModelTilt = 0x609;
constexpr int32_t kVoiceRefilled = 14;
constexpr uint32_t kHudElementSetTextSlot = 18;

struct RefillTemplateRow {
  uint32_t def;
  int32_t r0, g0, b0, a0, r1, g1, b1, a1;
  uint32_t size0, size1, gravity;
};
// Bit patterns of the three float parameters are read from the image words named here.
constexpr RefillTemplateRow kRefillTemplates[3] = {
    {0x44FC68, 0x80, 0x4B, 0, 0x82, 0x46, 0, 0, 6, 0x1C4C28, 0x1C4C2C, 0x1C4C30},
    {0x44FCC0, 0, 0x52, 0x80, 0x6E, 0x0B, 0x1F, 0x80, 6, 0x1C4C24, 0x1C4C2C, 0x1BD070},
    {0x44FD18, 0xAA, 0x3B, 0xF7, 0x6D, 0x29, 0x02, 0x66, 6, 0x1C4C18, 0x1C4C1C, 0x1C4C20}};

// What collecting a kind gives and shows: the glow colour with its alpha, the image addresses of
// the message key, text and sound name, and which of the two values are refilled.
struct RefillKindRow {
  uint8_t r, g, b, alpha;
  uint32_t key, text, sound;
  bool health, energy;
};
constexpr RefillKindRow kRefillKinds[3] = {{0xD8, 0x44, 0x00, 0x28, 0x1C4C5C, 0x1C4C50, 0x1B593C, true, false},
                                           {0xFF, 0x90, 0xB8, 0x28, 0x1C4C74, 0x1C4C68, 0x1BD19C, false, true},
                                           {0x88, 0x35, 0xB8, 0x28, 0x1C4CA0, 0x1C4C94, 0x1C4C80, true, true}};

// The fields of a PlayerSlot that a refill sets.
constexpr uint32_t kSlotStride = 184, kSlotHealth = 0x0C, kSlotHealthMax = 0x10, kSlotEnergy = 0x44,
                   kSlotEnergyMax = 0x48;

RefillPickup& RefillAt(uint32_t self) { return memory::Ref<RefillPickup>(self); }
// Returns null for any kind outside 0 to 2. Callers take that as an unknown kind and use defaults,
// so the tables are never indexed with it.
const RefillKindRow* RefillKind(int8_t kind) { return kind >= 0 && kind < 3 ? &kRefillKinds[kind] : nullptr; }

// The pack item named by `format` and the definition's `column`; 0 when the name is refused
// for its length.
bool RefillName(X86Context& c, uint32_t buffer, uint32_t format, uint32_t name, uint32_t column) {
  // The definition's column supplies the text that goes into the format.
  const uint32_t text = mainloop::kFindByKeys(c, kRefillObjectTable, name, column);
  if (WorldFormat(c, buffer, kRefillNameCapacity, format, text)) return true;
  WorldLogRefusedText("refill model name of definition", name);
  return false;
}

// Appends an image text to a guest buffer of `capacity` bytes; a text that does not fit is
// refused and the buffer kept.
void RefillAppend(uint32_t buffer, uint32_t capacity, uint32_t tail) {
  // Strictly smaller, to leave room for the terminator: 32 bytes hold at most 31 characters. A
  // longer text is dropped whole, not cut.
  const std::string joined = memory::ReadGuestCString(buffer, capacity) + memory::ReadGuestCString(tail, capacity);
  if (joined.size() < capacity)
    memory::WriteGuestCString(buffer, joined, capacity);
  else
    WorldLogRefusedText("refill message", tail);
}

}  // namespace

// Builds the base pickup, then adds the kind, its particle template and the second model with its
// picture. Any lookup whose name is refused leaves 0 in its field.
uint32_t RefillPickup::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z) {
  kPickupConstruct(c, self, name, x, y, z);
  // Stored after the base constructor has run, so that the virtual calls of the finished object go
  // to this class.
  memory::Store32(self, kRefillPickupVtable);
  RefillPickup& p = RefillAt(self);
  // Without a kind key nothing is shed or refilled from what the allocation left.
  p.kind = kRefillNoKind;
  p.particles = 0;
  for (int8_t k = 0; k < 3; ++k)
    if (crt::kStrstr(c, name, kRefillKindKeys[k]) != 0) {
      // The first match wins: a name that holds both the first and the third key becomes kind 0.
      p.kind = k;
      break;
    }
  // The guard keeps the table index within 0 to 2. An unknown kind keeps particles at 0, which
  // Update reads as nothing to emit.
  if (RefillKind(p.kind)) p.particles = memory::Load32(kRefillTemplateTable + 4 * uint32_t(int32_t(p.kind)));

  guest::StackFrame frame(c);
  const uint32_t pack = frame.Alloc(kRefillNameCapacity), item = frame.Alloc(kRefillNameCapacity);
  const uint32_t objectName = p.pickup.base.name;
  const bool packFits = RefillName(c, pack, kRefillPackFormat, objectName, kRefillPackColumn);
  // When the pack name is refused, packFits stops both lookups before the item buffer is touched.
  // One item buffer serves for both, since the model is looked up before the second name is
  // formatted over it.
  p.secondModel = packFits && RefillName(c, item, kRefillFirstFormat, objectName, kRefillFirstColumn)
                      ? core::FindExpectedModel(c, "objects", pack, item)
                      : 0;
  p.secondWord = packFits && RefillName(c, item, kRefillSecondFormat, objectName, kRefillSecondColumn)
                     ? core::FindExpectedPicture(c, "objects", pack, item)
                     : 0;
  return self;
}
GUEST_ROUTINE(0xE5C26, RefillPickup::Construct, guest::Thiscall);

// Puts this class's table back before the base is torn down. Bit 0 of flags decides whether the
// memory is freed too; when it is, the returned address is no longer an object to use.
uint32_t RefillPickup::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kRefillPickupVtable);
  kPickupDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xE63A2, RefillPickup::DeletingDestructor, guest::Thiscall);

// Runs the base update, turns the pickup, sets up the templates if that is still pending, and
// sheds a particle on every fourth tick.
void RefillPickup::Update(X86Context& c, uint32_t self) {
  kPickupUpdate(c, self);
  const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading);
  // The sum is cut to 16 bits before it is passed on, so the heading wraps: 0xFF00 + 0x960 becomes
  // 0x860.
  WorldSlot<void(uint32_t, int32_t)>(c, self, kSlotSetHeading, int32_t(uint16_t(heading + kRefillSpinStep)));
  if (memory::Load8(kRefillSetUpPending) != 0) {
    // Whichever refill updates first sets up all three templates, not just the one for its own
    // kind, and then clears the flag for the rest.
    for (const RefillTemplateRow& t : kRefillTemplates)
      effects::kDrawableDefReinit(c, t.def, t.r0, t.g0, t.b0, t.a0, t.r1, t.g1, t.b1, t.a1, memory::LoadF32(t.size0),
                    memory::LoadF32(t.size1), memory::LoadF32(t.gravity), 2, 1, 6, 0);
    memory::Store8(kRefillSetUpPending, 0);
  }
  const RefillPickup& p = RefillAt(self);
  const bool known = RefillKind(p.kind) != nullptr;
  const double spread = known ? double(kRefillSpread()) : 0.0;
  // Known kinds pass on ticks divisible by 4. An unknown kind uses 1, so the remainder is 0 on
  // each tick and the code runs on to the check of particles.
  const int32_t period = known ? 4 : 1;
  if (state::GameTick % period != 0) return;
  guest::StackFrame frame(c);
  auto velocity = frame.New<math::Vec3f>(), offset = frame.New<math::Vec3f>(), at = frame.New<math::Vec3f>();
  // This point is scaled by 0 below, so particles start without a speed of their own. Dropping the
  // call could still change which random point the offset gets.
  core::kRandomPointInUnitSphere(c, self, velocity.address);
  const math::Vec3f v = *velocity;
  *velocity = {float(fpu::Round(c, v.x * 0.0)), float(fpu::Round(c, v.y * 0.0)), float(fpu::Round(c, v.z * 0.0))};
  // A point in the unit sphere times the spread keeps each particle within that distance of the
  // pickup's centre.
  core::kRandomPointInUnitSphere(c, self, offset.address);
  const math::Vec3f o = *offset;
  const math::Vec3f centre = WorldPosition(c, self);
  *at = {float(fpu::Round(c, centre.x + fpu::Round(c, o.x * spread))),
         float(fpu::Round(c, centre.y + fpu::Round(c, o.y * spread))),
         float(fpu::Round(c, centre.z + fpu::Round(c, o.z * spread)))};
  if (p.particles != 0) script::kEmit(c, p.particles, at.address, velocity.address, 0.0f);
}
GUEST_ROUTINE(0xE5D68, RefillPickup::Update, guest::Thiscall);

// Draws the base model upright, then the second model turned and tilted, and last the glow sprite,
// all at the same position.
void RefillPickup::Draw(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  memory::FillGuest(m, 0, 48);
  const uint32_t clip = frame.Alloc(8);
  // Four 16-bit values: 100 for the first three and 0 for the last.
  for (uint32_t i = 0; i < 4; ++i) memory::Store16(clip + 2 * i, i < 3 ? 100 : 0);
  core::kCopyDrawColourOffsets(c, clip);
  const math::Vec3f p = WorldPosition(c, self);
  // The angle is 0 here, so the first model doesn't follow the heading that Update advances.
  math::kSetRotationZScale(c, m, p.x, p.y, p.z, 0, float(WorldSlot<double(uint32_t)>(c, self, kSlotScale)));
  const uint32_t part = WorldMember(c, self, kSlotRenderPart);
  const uint32_t model = WorldMember(c, part, kPartModel);
  const uint32_t drawWord = WorldMember(c, part, kPartDrawWord);
  core::kDrawModel(c, model, drawWord, p.x, p.y, p.z, 1, m, 0, 0xFFFFFFFF, 0xFFFFFFFF);
  // The guest address of this point, 0xE6022, is an entry of its own: entering there runs the
  // rest of the draw (second model, settings, glow) with the first model's arguments on the
  // stack. The program binds nothing there: no caller of it is known, and it would run in the
  // draw's own frame (the registers and locals the guest's draw keeps), which only this routine
  // builds. A call there stops with the missing-routine trap that names the address.
  math::kSetRotationZScale(c, m, p.x, p.y, p.z, 0, float(WorldSlot<double(uint32_t)>(c, self, kSlotScale)));
  // The matrix was set afresh just above, so only these two rotations act on the second model.
  // Rotations don't commute: swapping the heading and the tilt would change how the model leans as
  // it spins.
  math::kRotateAboutAxis(c, m, 2, WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading));
  math::kRotateAboutAxis(c, m, 0, kRefillModelTilt);
  const RefillPickup& r = RefillAt(self);
  core::kDrawModel(c, r.secondModel, r.secondWord, p.x, p.y, p.z, 1, m, 0, 0xFFFFFFFF, 0xFFFFFFFF);
  core::kLoadDrawSettings(c);
  const RefillKindRow* k = RefillKind(r.kind);
  // An unknown kind falls back to full white with full alpha.
  const int32_t red = k ? k->r : 0xFF, green = k ? k->g : 0xFF, blue = k ? k->b : 0xFF, alpha = k ? k->alpha : 0xFF;
  audio::kQueueSprite(c, p.x, p.y, p.z, kRefillSpriteDepth(), kRefillSpriteSize(), red, green, blue, alpha,
                     memory::Load32(kRefillSpriteWord), 0, 2);
}
GUEST_ROUTINE(0xE5F80, RefillPickup::Draw, guest::Thiscall);

// Refills the hero who touched the pickup and announces it; returns 1 when collected and 0 when
// refused.
uint8_t RefillPickup::Collect(X86Context& c, uint32_t self, uint32_t other) {
  const uint32_t hero = crt::kDynamicCast(c, other, 0, kGameObjectTypeRecord, kHeroTypeRecord, 0);
  // Anything but a hero leaves here, before the counter or any other state has changed.
  if (hero == 0) return 0;
  guest::StackFrame frame(c);
  const uint32_t key = frame.Alloc(kRefillKeyCapacity), text = frame.Alloc(kRefillTextCapacity);
  memory::FillGuest(key, 0, kRefillKeyCapacity);
  memory::FillGuest(text, 0, kRefillTextCapacity);
  // Copies a fixed number of bytes. The buffer was zeroed and is longer than that, so the text
  // stays terminated for RefillAppend, whatever the copied bytes end with.
  memory::MoveInGuest(text, kRefillTextStart, kRefillTextStartLength);
  memory::Store32(kRefillCollected, memory::Load32(kRefillCollected) + 1);
  const RefillPickup& p = RefillAt(self);
  // Gets the kind sign-extended and before it is checked, so an unknown kind is passed on as well.
  components::kAttachTickStampComponent(c, hero, uint32_t(int32_t(p.kind)));
  const int32_t player = int32_t(memory::Load32(hero + kHeroPlayerSlot));
  if (const RefillKindRow* k = RefillKind(p.kind)) {
    // Reads at most 15 characters, which leaves room for the terminator. For an unknown kind the
    // key stays empty and the message keeps just its opening text.
    memory::WriteGuestCString(key, memory::ReadGuestCString(k->key, kRefillKeyCapacity - 1), kRefillKeyCapacity);
    RefillAppend(text, kRefillTextCapacity, k->text);
    const uint32_t slot = state::kPlayerSlots + kSlotStride * uint32_t(player);
    // Copies the maximum as a raw 32-bit word, which holds for integers and floats alike. For
    // player 1 the slot starts 184 bytes after that of player 0.
    if (k->health) memory::Store32(slot + kSlotHealth, memory::Load32(slot + kSlotHealthMax));
    if (k->energy) memory::Store32(slot + kSlotEnergy, memory::Load32(slot + kSlotEnergyMax));
    // The sound plays where the pickup is, not where the hero stands.
    const math::Vec3f at = p.pickup.base.position;
    audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "objects", kRefillSoundPack, k->sound), at.x, at.y, at.z, kRefillOne());
  }
  script::kPlayHeroVoiceLine(c, player, kVoiceRefilled);
  // The counter was raised above, so 1 means the first refill collected, of whichever kind; later
  // ones skip the hint.
  if (memory::Load32(kRefillCollected) == 1)
    components::kAddSecondary(c, components::kGetSegmentEffectManager(c), 30, memory::Load32(kRefillHintA),
                        memory::Load32(kRefillHintB), 0, 0xFFFFFFFF);
  // Player 1 gets 2 as the last argument, any other player gets 1.
  const uint32_t e = script::kCreateHudElementB(c, key, player == 1 ? 2 : 1);
  components::kSetFadeFrames(c, e, 50);
  script::kSetParamFloat(c, e, kRefillMessageTime());
  WorldSlot<void(uint32_t, uint32_t)>(c, e, kHudElementSetTextSlot, text);
  return 1;
}
GUEST_ROUTINE(0xE6166, RefillPickup::Collect, guest::Thiscall);

}  // namespace world
