// Built-in script handlers: effects at a data record's point, a HUD element's value, the fixed
// named targets, pushing heroes away from named objects, and queuing script functions on the
// HUD frame manager.

#include <cstdint>

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/math/handles_and_floats.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace script {

using math::HitRecord;
using math::Vec3f;
using math::kOne;

// The table has room for five names, but SetNamedTargetFlag refuses 0, so the first 12 bytes are
// not used as a name here.
GUEST_IMAGE_DATA(kNamedTargetNames, 0x1B4818, 12 * 5);  // the name for n at +12n, n = 1..4
GUEST_IMAGE_DATA(kHudValueElementName, 0x1B477C, 4);
// The image word 0x1B4790, declared with the game objects' constants.
inline constexpr auto kEffectScriptScale = core::kLandingTolerance;

namespace {

using guest::Cdecl;
using guest::Thiscall;

// Data of other families, read where the handlers read it.
constexpr uint32_t kNamedTargetRegistry = 0x44F6D8;
constexpr uint32_t kNamedTargetCount = 0x44F61C;
constexpr uint32_t kHudElementList = 0x2C4B78;
constexpr uint32_t kActivePlayerSlots = 0x2C2F84;
constexpr uint32_t kActivePlayerCount = 0x2C2F94;
constexpr uint32_t kPlayerSlots = 0x44A88C;
// Distance in bytes between player records; the push handler multiplies it by the slot number and
// reads the hero from the record's first word.
constexpr uint32_t kHandlerPlayerSlotSize = 184;
// Used as the script object when the shared script slot holds zero.
constexpr uint32_t kDefaultScriptObject = 0x1DF280;
constexpr uint32_t kHudFloatValue = 1612;
constexpr uint32_t kTargetFlag = 700;
// The in-use words and the references are two parallel arrays in the manager. The 22 words from
// offset 8 take 88 bytes and end at 96, exactly where the references begin, so the count and both
// offsets must change together.
constexpr int32_t kHudCallbackSlots = 22;
constexpr uint32_t kHudCallbackInUse = 8;
constexpr uint32_t kHudCallbackRefs = 96;
constexpr uint32_t kScriptRefDerivedSize = 20;

// This entry and kHudAddCallback lead to routines registered further down, so the handlers reach
// them by guest address and not by a direct C++ call.
constexpr guest::Entry<0x13E26, Cdecl, uint8_t(int32_t n, int32_t mode)> kSetNamedTargetFlag;
constexpr guest::Entry<0x1122E, Thiscall, uint32_t(uint32_t self, uint32_t ref)> kScriptRefDerivedConstruct;
constexpr guest::Entry<0x13C46, Thiscall, void(uint32_t manager, uint32_t ref)> kHudAddCallback;

// The payload size of an argument block (word 0 without its two flag bits).
uint32_t PayloadSize(uint32_t block) { return memory::Load32(block) & ~3u; }
// Word 0 is the block's size header, so script arguments start at index 1.
uint32_t Word(uint32_t block, uint32_t i) { return memory::Load32(block + 4 * i); }
// The object's first word points to its function table, whose entries are four bytes each: slot 29
// is read at table + 116.
uint32_t VirtualSlot(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

}  // namespace

// Has two modes. A negative mode selects: targets with the wanted name get flag 1 and the rest get
// 0. Otherwise only the first target with that name is changed, to 0 or 1, and the others keep
// their flags. The result tells whether n was accepted, not whether a target was found.
uint8_t SetNamedTargetFlag(X86Context& c, int32_t n, int32_t mode) {
  const int32_t count = int32_t(memory::Load32(kNamedTargetCount));
  // Only the numbers 1 to 4 have a name; a higher number within the registry is refused too.
  if (n < 1 || n > count || n > 4) return 0;
  const uint32_t name = kNamedTargetNames + 12 * uint32_t(n);
  for (int32_t i = 0; i < count; ++i) {
    // The registry holds pointers to entries, and the target itself hangs at offset 12 of each
    // entry.
    const uint32_t target = memory::Load32(memory::Load32(kNamedTargetRegistry + 4 * uint32_t(i)) + 12);
    // The names are compared without regard to case.
    const bool equal = crt::kStricmp(c, math::kGetWord44(c, target), name) == 0;
    if (equal && mode >= 0) {
      memory::Store8(target + kTargetFlag, mode != 0);
      return 1;
    }
    // There is no early return in this mode, because the remaining targets still have to be
    // cleared.
    if (mode < 0) memory::Store8(target + kTargetFlag, equal);
  }
  return 1;
}
GUEST_ROUTINE(0x13E26, SetNamedTargetFlag, Cdecl);

// Needs exactly one argument word. The mode of -1 makes the named target the only flagged one.
int32_t ScriptSelectNamedTarget(X86Context& c, uint32_t /*module*/, uint32_t block) {
  if (PayloadSize(block) != 4) return -1;
  return kSetNamedTargetFlag(c, int32_t(Word(block, 1)), -1) != 0 ? 0 : -1;
}
GUEST_ROUTINE(0x13EC3, ScriptSelectNamedTarget, Cdecl);

int32_t ScriptSetNamedTargetFlag(X86Context& c, uint32_t /*module*/, uint32_t block) {
  if (PayloadSize(block) != 8) return -1;
  // Reducing the argument to 0 or 1 matters: a script value of -1 passed through unchanged would
  // be taken as the selecting mode and clear the other targets.
  return kSetNamedTargetFlag(c, int32_t(Word(block, 1)), Word(block, 2) != 0 ? 1 : 0) != 0 ? 0 : -1;
}
GUEST_ROUTINE(0x13EE9, ScriptSetNamedTargetFlag, Cdecl);

int32_t ScriptGetHudValue(X86Context& c, uint32_t /*module*/, uint32_t block) {
  // The two flag bits are already masked off, so sizes are multiples of 4 and this refuses any
  // block that carries arguments.
  if (PayloadSize(block) > 3) return -1;
  const uint32_t element = kFindByName(c, kHudElementList, kHudValueElementName);
  if (element == 0) return -1;
  return fpu::Truncate(memory::LoadF32(element + kHudFloatValue));
}
GUEST_ROUTINE(0x13DF9, ScriptGetHudValue, Cdecl);

// Argument 1 names a record whose first three words are the position as signed integers. Argument
// 2 is scaled by kEffectScriptScale, and arguments 3 to 12 are passed on as plain floats, so the
// block must hold twelve words after the header.
int32_t ScriptSpawnEffectAtRecord(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const uint32_t result = frame.Alloc(4);
  kScriptGetAddress(c, module, int32_t(Word(block, 1)), result);
  const uint32_t p = memory::Load32(result);
  const float x = float(int32_t(memory::Load32(p))), y = float(int32_t(memory::Load32(p + 4)));
  const float z = float(int32_t(memory::Load32(p + 8)));
  const float scaled = float(fpu::Round(c, double(int32_t(Word(block, 2))) * kEffectScriptScale()));
  float a[10];
  for (uint32_t i = 0; i < 10; ++i) a[i] = float(int32_t(Word(block, 3 + i)));
  const uint32_t object = core::kOperatorNew(c, 200);
  // If the allocation yields nothing, the effect is left out and the script still gets 0.
  if (object != 0)
    kEffectLightConstruct(c, object, x, y, z, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], kOne(), scaled, 0,
                   0);
  return 0;
}
GUEST_ROUTINE(0x13D07, ScriptSpawnEffectAtRecord, Cdecl);

// For each object with the given name, each active player's hero within the radius receives a hit
// record and then a push. The block supplies name, radius, strength and factor in that order, all
// but the name as whole numbers.
int32_t ScriptPushPlayersFromObjects(X86Context& c, uint32_t module, uint32_t block) {
  constexpr int32_t kListed = 100;
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(256);
  const uint32_t objects = frame.Alloc(4 * kListed);
  const uint32_t record = frame.Alloc(sizeof(HitRecord));
  const uint32_t push = frame.Alloc(sizeof(Vec3f));
  kFixedString256Ctor(c, name, module, Word(block, 1));
  const int32_t radius = int32_t(Word(block, 2));
  const int32_t strength = int32_t(Word(block, 3));
  const int32_t factor = int32_t(Word(block, 4));
  core::kFindObjectsByName(c, name, objects, kListed);
  // The list ends at the first zero entry, and at most 99 entries are visited.
  for (uint32_t o = objects; o < objects + 4 * (kListed - 1) && memory::Load32(o) != 0; o += 4) {
    const uint32_t object = memory::Load32(o);
    const int32_t players = int32_t(memory::Load32(kActivePlayerCount));
    for (int32_t i = 0; i < players; ++i) {
      // The active list holds slot numbers, not heroes, so a second lookup in the player records
      // is needed.
      const uint32_t slot = memory::Load32(kActivePlayerSlots + 4 * uint32_t(i));
      const uint32_t hero = memory::Load32(kPlayerSlots + kHandlerPlayerSlotSize * slot);
      const uint32_t a = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(object, 1), object);
      const uint32_t b = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(hero, 1), hero);
      // Squared distance spares a square root. A hero exactly on the radius is left out, and
      // skipping before the record is constructed keeps each construct paired with its destroy
      // below.
      if (!(math::kVec3DistanceSquared(c, a, b) < double(radius * radius))) continue;
      math::kHitRecordConstruct(c, record, hero);
      memory::Ref<HitRecord>(record).strength = float(strength);
      guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, VirtualSlot(hero, 29), hero, record);
      // Both points are read after the hit call, through the addresses fetched before it, so a
      // position the hit changed in place is the one used.
      const Vec3f pa = memory::Ref<Vec3f>(a), pb = memory::Ref<Vec3f>(b);
      // Height is dropped before normalizing, so the push stays level and its length depends only
      // on the factor: a difference of (3, 4, 7) becomes (3, 4, 0), then (0.6, 0.8, 0), and with
      // factor 10 (6, 8, 0).
      memory::Ref<Vec3f>(push) = {float(fpu::Round(c, double(pa.x) - pb.x)), float(fpu::Round(c, double(pa.y) - pb.y)), 0.0f};
      math::kVec3Normalize(c, push);
      Vec3f& d = memory::Ref<Vec3f>(push);
      d = {float(fpu::Round(c, double(d.x) * factor)), float(fpu::Round(c, double(d.y) * factor)),
           float(fpu::Round(c, double(d.z) * factor))};
      const uint32_t mover = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(hero, 34), hero);
      guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, VirtualSlot(mover, 4), mover, push);
      math::kHitRecordDestroy(c, record);
    }
  }
  return 0;
}
GUEST_ROUTINE(0x13F19, ScriptPushPlayersFromObjects, Cdecl);

// Takes the first slot whose in-use word is negative; zero and positive words count as taken. If
// all 22 are taken, the reference is not stored and the caller is not told.
void HudFrameManagerAddCallback(X86Context& c, uint32_t manager, uint32_t ref) {
  for (int32_t k = 0; k < kHudCallbackSlots; ++k) {
    const uint32_t inUse = manager + kHudCallbackInUse + 4 * uint32_t(k);
    if (int32_t(memory::Load32(inUse)) >= 0) continue;
    kScriptRefDerivedAssign(c, manager + kHudCallbackRefs + kScriptRefDerivedSize * uint32_t(k), ref);
    memory::Store32(inUse, 1);
    return;
  }
}
GUEST_ROUTINE(0x13C46, HudFrameManagerAddCallback, Thiscall);

// Resolves a script function name to a reference, wraps it and gives it to the HUD frame manager.
// The result is 0 even if the manager had no free slot.
int32_t ScriptQueueHudCallback(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(256);
  const uint32_t ref = frame.Alloc(12);
  const uint32_t derived = frame.Alloc(kScriptRefDerivedSize);
  kFixedString256Ctor(c, name, module, Word(block, 1));
  uint32_t script = memory::Load32(core::kGetSharedScriptSlot(c));
  if (script == 0) script = kDefaultScriptObject;
  // The script object's first virtual function receives the room for the reference and the name,
  // and must run before the wrapper is built from that reference.
  guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(c, VirtualSlot(script, 0), script, ref, name);
  kScriptRefDerivedConstruct(c, derived, ref);
  kHudAddCallback(c, kGetHudFrameManager(c), derived);
  // The manager has already assigned the reference to its own slot, so the temporaries can go, the
  // wrapper before the reference it was built from. The wrapper's own reference part starts at
  // offset 4.
  kScriptRefDtor(c, derived + 4);
  kScriptRefDtor(c, ref);
  return 0;
}
GUEST_ROUTINE(0x14111, ScriptQueueHudCallback, Cdecl);

}  // namespace script
