/*
 * Runs level scripts for ground zones, named-object counts and condition texts, working on objects
 * in guest memory that are passed around as 32-bit addresses. A zone's first update looks for a
 * switch inside its rectangle and links the two; from then on a change in a player's inside flag
 * runs a script, and the switch can bend which one or stop the tests through the zone's hold.
 * Zones and counters hand a script its object through the global CurrentScriptObject, set before
 * the run and zeroed after it. Zone flags and hold survive a save; the link to the switch is found
 * again.
 */
#include "title/scene/trigger_zones.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/main/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Keys and texts of the image.
constexpr uint32_t kZoneWidthKey = 0x1BBB8C;
constexpr uint32_t kZoneDepthKey = 0x1BBB88;
constexpr uint32_t kZoneScriptKey = 0x1BBB84;
constexpr uint32_t kSwitchEnterKey = 0x1BBC60;
constexpr uint32_t kSwitchLeaveKey = 0x1BBAC4;
constexpr uint32_t kSwitchRetireKey = 0x1BBABC;
constexpr uint32_t kCounterWantedKey = 0x1BBC6C;
constexpr uint32_t kCounterNameKey = 0x1BA3C0;
constexpr uint32_t kCounterFixedKey = 0x1BBC78;
constexpr uint32_t kConditionKey = 0x1BBC5C;
constexpr uint32_t kConditionPassedKey = 0x1BBC54;
constexpr uint32_t kConditionFailedKey = 0x1BBC48;
constexpr uint32_t kConfiguredValueKey = 0x1B3D88;
constexpr uint32_t kConfiguredModeKey = 0x1BBA00;
constexpr uint32_t kConfiguredModeTextA = 0x1BB9F8;
constexpr uint32_t kConfiguredModeTextB = 0x1BB9EC;
constexpr uint32_t kConfiguredMarkerKeys[4] = {0x1BB9B8, 0x1BB9C4, 0x1BB9D4, 0x1BB9E0};
constexpr guest::ImageConstant<float, 0x1BBC68> kZoneQueryBottom;
constexpr guest::ImageConstant<float, 0x1B5898> kZoneQueryTop;

constexpr uint32_t kZoneDefaultScript = 0x1DF280;  // the script object when none is shared
constexpr uint32_t kZoneMaskLow = 0x200200;
constexpr uint32_t kSwitchMaskLow = 0x8200200;
// Includes 0x800000, one of kCountSkipBits, so CountNamedObjects passes over a configured object
// while that bit is set.
constexpr uint32_t kConfiguredMaskLow = 0x8A00200;
// Bits 33, 23 and 20 of the 64-bit state mask; one of them is enough to leave an object out of the
// count.
constexpr uint64_t kCountSkipBits = (uint64_t(2) << 32) | 0x800000 | 0x100000;
// Player slots lie 184 bytes apart with the hero's address at +0x6C, so player 1's hero is read at
// kPlayerSlots + 0x124.
constexpr uint32_t kPlayerSlotBytes = 184;
constexpr uint32_t kPlayerSlotHero = 0x6C;

TriggerZone& Zone(uint32_t self) { return memory::Ref<TriggerZone>(self); }

// The slot is read again on each call, so a script object stored there later takes over from the
// default at once.
uint32_t SharedScript(X86Context& c) {
  const uint32_t script = memory::Load32(core::kGetSharedScriptSlot(c));
  return script ? script : kZoneDefaultScript;
}
// The result is the script's own answer. SelectConditionText decides by it, while the zone and the
// counter drop it.
uint32_t RunScript(X86Context& c, uint32_t name) {
  const uint32_t script = SharedScript(c);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, core::VirtualSlot(script, kSharedScriptRunSlot), script, name);
}

// Reads the mask and writes both halves back, so bits that the base constructor set stay. The
// zone's constructor instead replaces the whole mask.
void AddStateBits(X86Context& c, uint32_t self, uint32_t low) {
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | low, uint32_t(mask >> 32));
}

// The entry that LookupOrDefault gives for the value of a key, or an empty text.
void CopyKeyedText(X86Context& c, uint32_t self, uint32_t key, uint32_t text) {
  // A zero value means the key is absent. No size goes to the copy, so the caller's buffer must
  // hold the longest text plus its 16-bit terminator.
  const uint32_t value = core::kFindProperty(c, self, key, 0);
  if (value)
    mainloop::kWStrCopy(c, text, platform::kLookupOrDefault(c, value));
  else
    memory::Store16(text, 0);
}

}  // namespace

// The zone reaches from the position towards +x and -y.
uint32_t TriggerZoneConstruct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t properties) {
  // The base goes first: the rectangle below is measured from the position it stores, and its
  // vtable must be in place before the zone's own replaces it.
  core::kGameObjectConstruct(c, self, 0, x, y, z, properties);
  TriggerZone& t = Zone(self);
  t.base.vtable = kTriggerZoneVtable;
  t.minX = t.minY = t.maxX = t.maxY = 0.0f;
  t.scriptName = 0;
  t.insideAtChange[0] = t.insideAtChange[1] = t.insideNow[0] = t.insideNow[1] = 0;
  t.searched = 0;
  t.hold = 0;
  t.zoneSwitch = 0;
  const float width = float(core::kGetPropertyInt(c, self, kZoneWidthKey, 0));
  const float depth = float(core::kGetPropertyInt(c, self, kZoneDepthKey, 0));
  core::kSetStateMask(c, self, kZoneMaskLow, 0);
  t.scriptName = core::kFindProperty(c, self, kZoneScriptKey, 0);
  const float px = t.base.position.x, py = t.base.position.y;
  // The sum is formed in double, goes through fpu::Round and then narrows to float. From (10, 20)
  // with width 100 and depth 50, right is 110 and lower is -30.
  const float right = float(fpu::Round(c, double(px) + width));
  const float lower = float(fpu::Round(c, double(py) - depth));
  // Sizes may be negative, and ordering the ends here keeps min <= max, which TriggerZoneContains
  // relies on. Width -30 from x = 10 gives -20 to 10.
  t.minX = std::min(px, right);
  t.maxX = std::max(px, right);
  t.minY = std::min(py, lower);
  t.maxY = std::max(py, lower);
  core::kEnterListState20(c, self);
  // Both players start as outside, so a hero already standing in the zone at its first tested
  // update counts as entering.
  t.insideAtChange[0] = t.insideAtChange[1] = 0;
  t.insideNow[0] = t.insideNow[1] = 0;
  return self;
}
GUEST_ROUTINE(kTriggerZoneConstructAt, TriggerZoneConstruct, Thiscall);

// The edges belong to the zone.
uint32_t TriggerZoneContains(X86Context& c, uint32_t self, uint32_t object) {
  // The object's virtual call returns the address of its position. Height is not read, so a hero
  // far above the rectangle is still inside; a NaN coordinate fails the comparisons and gives 0.
  const TriggerZone& t = Zone(self);
  const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, core::kSlotPosition),
                                                                  object);
  const float x = memory::LoadF32(at), y = memory::LoadF32(at + 4);
  return (x >= t.minX && y >= t.minY && t.maxX >= x && t.maxY >= y) ? 1 : 0;
}
GUEST_ROUTINE(kTriggerZoneContainsAt, TriggerZoneContains, Thiscall);

void TriggerZoneUpdate(X86Context& c, uint32_t self) {
  TriggerZone& t = Zone(self);
  // The flag is set before the query, so a zone without a switch does not search again. The search
  // also comes before the hold test, so a held zone still gets its link.
  if (t.searched == 0) {
    t.searched = 1;
    guest::StackFrame frame(c);
    const uint32_t list = frame.Alloc(4 * kZoneQueryCapacity);
    core::kQueryObjectsInBox(c, t.minX, t.minY, kZoneQueryBottom(), t.maxX, t.maxY, kZoneQueryTop(), list,
                           kZoneQueryCapacity);
    // The list ends at the first zero, or at the capacity when all 128 entries are filled and no
    // zero follows.
    for (uint32_t i = 0; i < uint32_t(kZoneQueryCapacity); ++i) {
      const uint32_t o = memory::Load32(list + 4 * i);
      if (!o) break;
      // The first switch in list order wins. The link is written in both directions: the zone
      // reads the switch's keys, and the switch writes the zone's hold.
      if (crt::kTypeInfoEquals(c, crt::kTypeIdOfObject(c, o), kZoneSwitchTypeRecord)) {
        t.zoneSwitch = o;
        memory::Ref<ZoneSwitch>(o).zone = self;
        break;
      }
    }
  }
  // A hold of 3 skips three updates. A negative hold moves away from zero, -1 to -2 to -3, so in
  // practice it lasts until the switch or a loaded state writes the field. Flags stay as they
  // were, so a hero who enters and leaves meanwhile runs nothing.
  if (t.hold != 0) {
    t.hold = t.hold - 1;
    return;
  }
  // The flag arrays have two bytes each, so PlayerCount must not exceed 2.
  for (int32_t i = 0; i < state::PlayerCount; ++i) {
    const uint32_t hero = memory::Load32(state::kPlayerSlots + kPlayerSlotBytes * uint32_t(i) + kPlayerSlotHero);
    uint8_t inside = 0;
    // A player without a hero is outside, so losing the hero while inside runs the leave script.
    // The test goes through the zone's own vtable, which lets another table supply a different
    // shape.
    if (hero && guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
                    c, core::VirtualSlot(self, kTriggerZoneContainsSlot), self, hero) != 0)
      inside = 1;
    memory::Store8(self + offsetof(TriggerZone, insideNow) + uint32_t(i), inside);
    // The comparison is with the state at the last script run, so standing still inside or outside
    // runs nothing more.
    if (inside == memory::Load8(self + offsetof(TriggerZone, insideAtChange) + uint32_t(i))) continue;
    int32_t flag = inside;
    if (const uint32_t zoneSwitch = t.zoneSwitch) {
      // The leave key is read second and wins when both keys are set. These keys bend the choice
      // of script, not the recorded state.
      if (core::kGetPropertyInt(c, zoneSwitch, kSwitchEnterKey, 0) != 0) flag = 1;
      if (core::kGetPropertyInt(c, zoneSwitch, kSwitchLeaveKey, 0) != 0) flag = 0;
      core::kRunScriptProperties(c, zoneSwitch, flag);
    }
    // Set after the switch's own scripts have run, so that the zone's script sees the zone as its
    // object.
    core::CurrentScriptObject = self;
    ScriptPlayerIndex = i;
    if (flag == 1) {
      RunScript(c, t.scriptName);
    } else {
      // The leave name is formatted into a bounded buffer: level data sets the zone's name.
      guest::StackFrame frame(c);
      const uint32_t name = frame.Alloc(kZoneScriptNameBytes);
      crt::kSnprintf(c, name, kZoneScriptNameBytes, core::kScriptPropertyFormat, t.scriptName);
      // Puts a terminator in the last byte whatever the formatting left there, so the name has at
      // most 159 characters.
      memory::Store8(name + kZoneScriptNameBytes - 1, 0);
      RunScript(c, name);
    }
    core::CurrentScriptObject = 0;
    // Stores the real state, not the forced flag; otherwise a switch that forces one script would
    // make the zone see a change on each update.
    memory::Store8(self + offsetof(TriggerZone, insideAtChange) + uint32_t(i), inside);
  }
}
GUEST_ROUTINE(kTriggerZoneUpdateAt, TriggerZoneUpdate, Thiscall);

// The record is six bytes: the hold in four, then one flag per player. Flags become 0 or 1 because
// the update compares them with exactly those values; a raw 7 would look like a change for a hero
// inside.
int32_t TriggerZoneLoadState(uint32_t self, uint32_t state) {
  TriggerZone& t = Zone(self);
  t.hold = int32_t(memory::Load32(state));
  t.insideAtChange[0] = memory::Load8(state + 4) != 0;
  t.insideAtChange[1] = memory::Load8(state + 5) != 0;
  return 6;
}
GUEST_ROUTINE(kTriggerZoneLoadStateAt, TriggerZoneLoadState, Thiscall);

// Must keep the layout that TriggerZoneLoadState reads. insideNow is left out, since the next
// tested update computes it afresh.
int32_t TriggerZoneSaveState(uint32_t self, uint32_t state) {
  const TriggerZone& t = Zone(self);
  memory::Store32(state, uint32_t(t.hold));
  memory::Store8(state + 4, t.insideAtChange[0]);
  memory::Store8(state + 5, t.insideAtChange[1]);
  return 6;
}
GUEST_ROUTINE(kTriggerZoneSaveStateAt, TriggerZoneSaveState, Thiscall);

uint32_t ZoneSwitchConstruct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t properties) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, properties);
  ZoneSwitch& s = memory::Ref<ZoneSwitch>(self);
  s.base.vtable = kZoneSwitchVtable;
  // Stays 0 until a zone's first update finds this switch; ZoneSwitchSetZoneEnabled does nothing
  // before that.
  s.zone = 0;
  AddStateBits(c, self, kSwitchMaskLow);
  return self;
}
GUEST_ROUTINE(kZoneSwitchConstructAt, ZoneSwitchConstruct, Thiscall);

// A held zone counts -1 down once per update, then tests its players again.
void ZoneSwitchSetZoneEnabled(uint32_t self, int32_t enable) {
  // Overwrites a countdown still in progress. Any non-zero enable frees the zone.
  if (const uint32_t zone = memory::Ref<ZoneSwitch>(self).zone) Zone(zone).hold = enable ? 0 : -1;
}
GUEST_ROUTINE(kZoneSwitchSetZoneEnabledAt, ZoneSwitchSetZoneEnabled, Thiscall);

void ZoneSwitchActivate(X86Context& c, uint32_t self) {
  // Without a script key the switch does not retire either, even with the retire key set.
  if (!core::kFindProperty(c, self, core::kScriptPropertyKey, 0)) return;
  core::kRunScriptProperties(c, self, core::kGetPropertyInt(c, self, kSwitchLeaveKey, 0) != 0 ? 0 : 1);
  // Retiring comes last, after the scripts have run on the still active switch.
  if (core::kGetPropertyInt(c, self, kSwitchRetireKey, 0) != 0) core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(kZoneSwitchActivateAt, ZoneSwitchActivate, Thiscall);

// A script of 0 means count without running anything.
void CountNamedObjects(X86Context& c, uint32_t self, uint32_t script) {
  NamedObjectCounter& k = memory::Ref<NamedObjectCounter>(self);
  k.count = 0;
  const double r = k.radius;
  const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(self, core::kSlotPosition), self);
  // Copied by value, so the box does not depend on the guest memory behind the address once the
  // calls below begin.
  const math::Vec3f p = memory::Ref<math::Vec3f>(at);
  // The radius spans a box, not a sphere: centre (1, 2, 3) with radius 5 asks for (-4, -3, -2) to
  // (6, 7, 8).
  auto lo = [&](float v) { return float(fpu::Round(c, double(v) - r)); };
  auto hi = [&](float v) { return float(fpu::Round(c, double(v) + r)); };
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kZoneQueryCapacity);
  core::kQueryObjectsInBox(c, lo(p.x), lo(p.y), lo(p.z), hi(p.x), hi(p.y), hi(p.z), list, kZoneQueryCapacity);
  const uint32_t wanted = core::kFindProperty(c, self, kCounterWantedKey, 0);
  for (uint32_t i = 0; i < uint32_t(kZoneQueryCapacity); ++i) {
    const uint32_t o = memory::Load32(list + 4 * i);
    if (!o) break;
    if (core::kGetStateMask(c, o) & kCountSkipBits) continue;
    // With no wanted name, unnamed objects count too. With one, an unnamed object is passed over,
    // and letter case does not matter.
    if (wanted) {
      const uint32_t name = core::kFindProperty(c, o, kCounterNameKey, 0);
      if (!name || crt::kStricmp(c, name, wanted) != 0) continue;
    }
    // Raised before the script runs, so the script finds its own object already counted. The
    // script's current object is the one counted, not the counter.
    k.count = k.count + 1;
    if (script) {
      core::CurrentScriptObject = o;
      RunScript(c, script);
      core::CurrentScriptObject = 0;
    }
  }
}
GUEST_ROUTINE(kCountNamedObjectsAt, CountNamedObjects, Thiscall);

int32_t GetNamedObjectCount(X86Context& c, uint32_t self) {
  // The presence of the fixed key is enough, whatever its value; the stored count is then returned
  // without a query.
  if (!core::kFindProperty(c, self, kCounterFixedKey, 0)) CountNamedObjects(c, self, 0);
  return memory::Ref<NamedObjectCounter>(self).count;
}
GUEST_ROUTINE(kGetNamedObjectCountAt, GetNamedObjectCount, Thiscall);

// Every condition script must answer non-zero for the passed text; the first that answers 0
// gives the failed text.
uint32_t SelectConditionText(X86Context& c, uint32_t self, uint32_t text) {
  // Conditions are the numbered values of one key, asked in order until an index has none. An
  // object with no condition at all therefore passes.
  for (int32_t n = 0;; ++n) {
    const uint32_t condition = core::kFindProperty(c, self, kConditionKey, n);
    if (!condition) {
      CopyKeyedText(c, self, kConditionPassedKey, text);
      return 1;
    }
    if (RunScript(c, condition) == 0) {
      CopyKeyedText(c, self, kConditionFailedKey, text);
      return 0;
    }
  }
}
GUEST_ROUTINE(kSelectConditionTextAt, SelectConditionText, Thiscall);

// The marker's arguments: the position, the mode, the kind text, the heading, the two offset
// texts, and the condition's name and argument texts.
uint32_t ConfiguredObjectConstruct(X86Context& c, uint32_t self, float x, float y, float z, int32_t heading,
                                   uint32_t properties) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, properties);
  core::GameObject& o = memory::Ref<core::GameObject>(self);
  o.vtable = kConfiguredObjectVtable;
  // Keeps the low 16 bits: -0x3000 becomes 0xD000. The marker below receives the full 32 bits.
  o.rectAngle = uint16_t(heading);
  AddStateBits(c, self, kConfiguredMaskLow);
  // Without the key the field keeps what it held before; no default is stored.
  if (core::kFindProperty(c, self, kConfiguredValueKey, 0))
    o.word8 = float(core::kGetPropertyInt(c, self, kConfiguredValueKey, 0));
  const uint32_t v = core::kFindProperty(c, self, kConfiguredModeKey, 0);
  if (v) {
    // Either of the two texts gives mode 0 and anything else gives 1. The compare is exact, unlike
    // the counter's name test.
    const uint32_t mode =
        (crt::kStrcmp(c, v, kConfiguredModeTextA) == 0 || crt::kStrcmp(c, v, kConfiguredModeTextB) == 0) ? 0 : 1;
    uint32_t texts[4];
    for (int i = 0; i < 4; ++i) texts[i] = core::kFindProperty(c, self, kConfiguredMarkerKeys[i], 0);
    // Passes the address of the position inside this object. An absent text goes along as 0.
    core::kAddMapMarker(c, self + offsetof(core::GameObject, position), mode, v, uint32_t(heading), texts[0], texts[1],
                      texts[2], texts[3]);
  }
  return self;
}
GUEST_ROUTINE(kConfiguredObjectConstructAt, ConfiguredObjectConstruct, Thiscall);

// The list node is embedded at +8, so the unlink gets the node's address and not the object's.
void UnlinkMemberNode(X86Context& c, uint32_t self) { core::kListNodeUnlink(c, self + 8); }
GUEST_ROUTINE(kUnlinkMemberNodeAt, UnlinkMemberNode, Thiscall);

}  // namespace scene
