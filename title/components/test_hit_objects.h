/*
 * Builds guest-memory game objects by hand and answers their virtual calls from host lambdas, so
 * hit code can run against state that a test sets and reads directly. SetUp fills the tables with
 * entry addresses and installs the fakes behind them. MakeObject then links an object to its
 * members, and each getter slot loads a plain field that a test may overwrite at any time. Fakes
 * that stand for actions append to vectors: `calls` keeps the order across several kinds of
 * action, while the typed vectors keep the arguments. Derived fixtures must run this SetUp before
 * they make objects, because the tables are allocated there.
 */
#pragma once
// A fixture for the hit routines and the components that react to hits: game objects whose
// virtual slots are fakes reading the object's own guest fields, members (movement, AI, AI
// controller and parameters, vital statistics, component list, render part, attachment, draw
// object) with tables of their own, components whose deleting destructor is recorded, handles
// that hold their target directly, and the shared services (generators, trigonometry,
// normalisation, emission) as recording fakes.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/components/damage_event.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace components::hit_testing {

using guest::Cdecl;
using guest::ThisCdecl;
using guest::Thiscall;

// Test-only entries of the fakes, in a stretch of this role's entries that no routine uses.
inline constexpr uint32_t HitTestEntry(uint32_t k) { return dispatch::TitleEntry(15, 0xD00 + k); }

// Stands for "no object" in the handle fakes: setting a handle to it stores 0, and reading a
// handle that holds 0 gives it back, so a routine under test gets this address and not 0.
inline constexpr uint32_t kNullObject = 0x44F340;

// Fields of a test game object beyond the base record (+4 heading, +12 height, +44 name,
// +56 position, +80 state mask).
struct TestObjectFields {
  // The test fields start at 0x100, past the state mask that ends at +87, so writing one leaves
  // the base record alone.
  static constexpr uint32_t kRadius = 0x100;      // float, slot 5
  static constexpr uint32_t kHeight = 0x104;      // float, slot 7
  static constexpr uint32_t kKnockSelect = 0x108;  // byte, slot 9
  static constexpr uint32_t kMovement = 0x10C;    // slot 34
  static constexpr uint32_t kAI = 0x110;          // slot 35
  static constexpr uint32_t kAttachment = 0x114;  // slot 37
  static constexpr uint32_t kRender = 0x118;      // slot 38
  static constexpr uint32_t kVitals = 0x11C;      // slot 40
  static constexpr uint32_t kList = 0x120;        // slot 41
};

// Member fields (each member has its own table; one layout serves all kinds).
struct TestMemberFields {
  // Word 0 of a member is its table. This vector takes +0x10 to +0x1B, which is why the next field
  // starts at +0x1C.
  static constexpr uint32_t kVelocity = 0x10;     // movement: Vec3f for slot 5
  static constexpr uint32_t kMotionFlags = 0x1C;  // movement: slot 11
  static constexpr uint32_t kController = 0x20;   // AI: slot 6
  static constexpr uint32_t kParameters = 0x24;   // AI: slot 12
  static constexpr uint32_t kEffectsByte = 0x28;  // controller: slot 8
  static constexpr uint32_t kModeRecord = 0x2C;   // controller: slot 9 (mode byte at +16)
  static constexpr uint32_t kKeepChance = 0x30;   // parameters: slot 19 (signed byte)
  static constexpr uint32_t kVitalFlags = 0x34;   // vitals: slot 5
  static constexpr uint32_t kCurrent = 0x38;      // vitals: slot 9
  static constexpr uint32_t kMaximum = 0x3C;      // vitals: slot 7
  static constexpr uint32_t kFound = 0x40;        // list: slot 2 answer
  static constexpr uint32_t kColour = 0x44;       // render part: slot 9
  static constexpr uint32_t kParentHandle = 0x48;  // attachment: slot 5 returns its address
  // Read as one 64-bit load, so it covers +0x50 to +0x57. A new field belongs at +0x58 or later,
  // and below the 0x80 bytes that MakeMember allocates.
  static constexpr uint32_t kMaskLow = 0x50;      // render part: slot 5 (64 bits)
};

// The values index memberTables and pick each kind's stretch of entries in MemberSlotAt, so
// kMemberKinds has to stay last. Some names also occur in the field structs with other meanings:
// plain kMovement is kind 0, while TestObjectFields::kMovement is the offset 0x10C.
enum MemberKind : uint32_t { kMovement, kAIKind, kController, kParameters, kVitalsKind, kListKind, kRenderKind,
                             kAttachmentKind, kDrawKind, kMemberKinds };

struct Emission {
  uint32_t def;
  math::Vec3f at, velocity;
  float age;
};

// The nine arguments of one ApplyDamage call in call order. FakeApplyDamage fills this by
// position, so the fields must keep that order. The last three are kept as guest addresses or
// words and are not followed.
struct DamageCall {
  uint32_t target, attacker;
  float minimum, maximum;
  uint32_t flags, unused, amountOut, resultOut, impulse;
};

// A copy of the event's values at the moment of the hit, beside its address. It serves two
// vectors: in `deliveries` the target is the game object, in `listHits` it is the component list
// member.
struct Delivery {
  uint32_t target, event;
  float amount;
  uint32_t flags;
  math::Vec3f impulse;
};

class HitObjectsTest : public testing_guest::GuestTest {
 protected:
  static constexpr uint32_t ObjectSlotAt(uint32_t slot) { return HitTestEntry(slot); }
  // Each kind owns 0x20 entries, matching its 32-slot table, so equal slot numbers of different
  // kinds never share a fake. Slot 9 of the vitals (kind 4) is 0x40 + 0x80 + 9 = 0xC9.
  static constexpr uint32_t MemberSlotAt(uint32_t kind, uint32_t slot) { return HitTestEntry(0x40 + 0x20 * kind + slot); }
  // The 48 object slots use entries 0x00 to 0x2F and the members start at 0x40, so 0x30 falls in
  // the gap between them.
  static constexpr uint32_t kDeleteAt = HitTestEntry(0x30);

  void SetUp() override {
    GuestTest::SetUp();
    PlantU32(0x2AFD58, 0);
    objectTable = Alloc(4 * 48);
    // Every slot gets its own entry, including those that InstallObjectSlots gives no fake, so a
    // test can fake a further slot by its ObjectSlotAt address without touching the table.
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(objectTable + 4 * i, ObjectSlotAt(i));
    for (uint32_t k = 0; k < kMemberKinds; ++k) {
      memberTables[k] = Alloc(4 * 32);
      for (uint32_t i = 0; i < 32; ++i) memory::Store32(memberTables[k] + 4 * i, MemberSlotAt(k, i));
    }
    componentTable = Alloc(4 * 32);
    memory::Store32(componentTable + 4 * 20, kDeleteAt);
    InstallObjectSlots();
    InstallMemberSlots();
    InstallServices();
  }

  // A game object with all its members, at its position, with its state mask.
  uint32_t MakeObject(math::Vec3f at, uint32_t maskLow = 0, uint32_t maskHigh = 0) {
    // Leaves ample room after the last test field at +0x120. Derived fixtures store fields of
    // their own in the same block, as the guard fixture does with its modes and record.
    const uint32_t o = Alloc(0x800);
    memory::Store32(o, objectTable);
    memory::Ref<math::Vec3f>(o + 56) = at;
    memory::Store32(o + 80, maskLow);
    memory::Store32(o + 84, maskHigh);
    memory::Store32(o + TestObjectFields::kMovement, MakeMember(kMovement));
    const uint32_t ai = MakeMember(kAIKind);
    memory::Store32(o + TestObjectFields::kAI, ai);
    const uint32_t controller = MakeMember(kController);
    // The controller and the parameters hang off the AI member, not the object, so a test reaches
    // them in two steps: Member(object, kAI), then the field in that member.
    memory::Store32(ai + TestMemberFields::kController, controller);
    memory::Store32(controller + TestMemberFields::kModeRecord, Alloc(32));
    memory::Store32(ai + TestMemberFields::kParameters, MakeMember(kParameters));
    memory::Store32(o + TestObjectFields::kAttachment, MakeMember(kAttachmentKind));
    memory::Store32(o + TestObjectFields::kRender, MakeMember(kRenderKind));
    const uint32_t vitals = MakeMember(kVitalsKind);
    // Objects start at full health, 100 of 100. SetHealth changes both numbers later.
    memory::StoreF32(vitals + TestMemberFields::kCurrent, 100.0f);
    memory::StoreF32(vitals + TestMemberFields::kMaximum, 100.0f);
    memory::Store32(o + TestObjectFields::kVitals, vitals);
    memory::Store32(o + TestObjectFields::kList, MakeMember(kListKind));
    return o;
  }
  // Makes a member of any kind; only the table tells them apart. MakeObject creates none of kind
  // kDrawKind, so a test that needs a draw object makes it here and links it itself.
  uint32_t MakeMember(uint32_t kind) {
    const uint32_t m = Alloc(0x80);
    memory::Store32(m, memberTables[kind]);
    return m;
  }
  // A component of the given size whose table has the recorded deleting destructor; its
  // owner handle holds the owner.
  uint32_t MakeComponent(uint32_t size, uint32_t owner) {
    const uint32_t k = Alloc(size);
    memory::Store32(k, componentTable);
    // The owner's address goes straight into the handle word with no link node, which works
    // because the handle fakes in InstallServices read that word as the target.
    memory::Store32(k + 8, owner);
    return k;
  }

  // ApplyDamage as a recording fake that answers 1.
  void FakeApplyDamage() {
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kApplyDamageAt, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t f, uint32_t u, uint32_t o1,
                               uint32_t o2, uint32_t i) {
          calls.push_back("damage");
          damageCalls.push_back({t, a, lo, hi, f, u, o1, o2, i});
          return 1u;
        });
  }

  static uint32_t Member(uint32_t object, uint32_t field) { return memory::Load32(object + field); }
  static void SetMask(uint32_t object, uint32_t low, uint32_t high) {
    memory::Store32(object + 80, low);
    memory::Store32(object + 84, high);
  }
  // Writes the fields that vitals slots 9 and 7 answer from. Leaving out the maximum sets it back
  // to 100, so pass it again for an object that has another one.
  static void SetHealth(uint32_t object, float current, float maximum = 100.0f) {
    const uint32_t v = Member(object, TestObjectFields::kVitals);
    memory::StoreF32(v + TestMemberFields::kCurrent, current);
    memory::StoreF32(v + TestMemberFields::kMaximum, maximum);
  }
  // Writes the field directly, so headingsSet records only the headings set through slot 2 by the
  // code under test.
  static void SetHeading(uint32_t object, uint16_t angle) { memory::Store16(object + 4, angle); }

  // cos and sin of an Angle16, exact at quarter turns.
  static double Cos16(int32_t a) {
    // The angle wraps to 16 bits first. The quarter turns are listed because std::cos of a rounded
    // pi/2 gives a tiny non-zero value, which would spoil exact comparisons. Other angles go
    // through radians: 0x2000 is 8192 * pi / 32768 = pi/4.
    switch (uint16_t(a)) {
      case 0x0000: return 1.0;
      case 0x4000: return 0.0;
      case 0x8000: return -1.0;
      case 0xC000: return 0.0;
      default: return std::cos(double(int16_t(a)) * 3.14159265358979323846 / 32768.0);
    }
  }
  // Uses sin(x) = cos(x - quarter turn), so it is exact at the same angles: 0x4000 gives Cos16(0)
  // = 1, and 0 wraps to 0xC000, which gives 0. The subtraction is unsigned so that it cannot
  // overflow.
  static double Sin16(int32_t a) { return Cos16(int32_t(uint32_t(a) - 0x4000)); }

  std::vector<std::string> calls;
  std::vector<Delivery> deliveries, listHits;
  std::vector<DamageCall> damageCalls;
  std::vector<Emission> emitted;
  std::vector<uint32_t> deleted, deleteFlags, renderValues, colours, drawObjectCalls, headingsSet, handleSets;
  std::vector<math::Vec3f> velocitiesSet;
  // Successive answers of the generator fake, the last one repeating: {3, 7} gives 3, 7, 7 and so
  // on. It must keep at least one value, since the fake falls back on back(). `draws` goes on
  // counting past the end.
  std::vector<uint32_t> randoms{0};
  size_t draws = 0;
  std::function<void(uint32_t target, uint32_t event)> onHit;  // what the target does with a hit
  // Once these run out, or if there are none, slot 19 answers the member's kKeepChance byte.
  // Negative values pass as their byte, so -1 is returned as 0xFF.
  std::vector<int8_t> keepChances;                            // successive answers of slot 19
  size_t keepChanceAsks = 0;
  uint32_t objectTable = 0, componentTable = 0;
  uint32_t memberTables[kMemberKinds] = {};

 private:
  void InstallObjectSlots() {
    Fake<Thiscall, uint32_t(uint32_t)>(ObjectSlotAt(1), [](uint32_t o) { return o + 56; });
    Fake<Thiscall, void(uint32_t, int32_t)>(ObjectSlotAt(2), [this](uint32_t o, int32_t h) {
      // Records the whole argument but stores only its low 16 bits: 0x14000 is recorded as such,
      // while slot 3 then answers 0x4000.
      headingsSet.push_back(uint32_t(h));
      memory::Store16(o + 4, uint16_t(h));
    });
    Fake<Thiscall, uint16_t(uint32_t)>(ObjectSlotAt(3), [](uint32_t o) { return memory::Load16(o + 4); });
    Fake<Thiscall, double(uint32_t)>(ObjectSlotAt(5),
                                     [](uint32_t o) { return double(memory::LoadF32(o + TestObjectFields::kRadius)); });
    Fake<Thiscall, double(uint32_t)>(ObjectSlotAt(7),
                                     [](uint32_t o) { return double(memory::LoadF32(o + TestObjectFields::kHeight)); });
    Fake<Thiscall, uint8_t(uint32_t)>(ObjectSlotAt(9), [this](uint32_t o) {
      calls.push_back("knock-select");
      return memory::Load8(o + TestObjectFields::kKnockSelect);
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(ObjectSlotAt(29), [this](uint32_t o, uint32_t e) {
      calls.push_back("deliver");
      const DamageEvent& d = memory::Ref<DamageEvent>(e);
      // The values are copied before onHit runs, so the record shows the event as it arrived even
      // if onHit changes it in guest memory.
      deliveries.push_back({o, e, d.amount, d.flags, d.impulse});
      if (onHit) onHit(o, e);
    });
    const std::pair<uint32_t, uint32_t> members[] = {{34, TestObjectFields::kMovement}, {35, TestObjectFields::kAI},
                                                     {37, TestObjectFields::kAttachment}, {38, TestObjectFields::kRender},
                                                     {40, TestObjectFields::kVitals}, {41, TestObjectFields::kList}};
    for (const auto& member : members) {
      // Captured by value below, because the fake is called long after this loop and its variables
      // are gone.
      const uint32_t field = member.second;
      Fake<Thiscall, uint32_t(uint32_t)>(ObjectSlotAt(member.first), [field](uint32_t o) { return memory::Load32(o + field); });
    }
    // Records the call and neither frees nor changes the object, so a test can still read a
    // component after its deletion. deleted and deleteFlags grow together, so equal indices belong
    // to one call.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kDeleteAt, [this](uint32_t self, uint32_t flags) {
      calls.push_back("delete");
      deleted.push_back(self);
      deleteFlags.push_back(flags);
      return self;
    });
  }

  void InstallMemberSlots() {
    using F = TestMemberFields;
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(MemberSlotAt(kMovement, 5), [](uint32_t m, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = memory::Ref<math::Vec3f>(m + F::kVelocity);
      return out;
    });
    // Only records the new velocity. Slot 5 goes on answering kVelocity, so a routine that sets a
    // velocity and reads it back sees the old one.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(MemberSlotAt(kMovement, 4), [this](uint32_t, uint32_t, uint32_t v) {
      velocitiesSet.push_back(memory::Ref<math::Vec3f>(v));
    });
    Fake<Thiscall, uint32_t(uint32_t)>(MemberSlotAt(kMovement, 11), [](uint32_t m) { return memory::Load32(m + F::kMotionFlags); });
    Fake<Thiscall, uint32_t(uint32_t)>(MemberSlotAt(kAIKind, 6), [](uint32_t m) { return memory::Load32(m + F::kController); });
    Fake<Thiscall, uint32_t(uint32_t)>(MemberSlotAt(kAIKind, 12), [](uint32_t m) { return memory::Load32(m + F::kParameters); });
    Fake<Thiscall, uint8_t(uint32_t)>(MemberSlotAt(kController, 8), [](uint32_t m) { return memory::Load8(m + F::kEffectsByte); });
    Fake<Thiscall, uint32_t(uint32_t)>(MemberSlotAt(kController, 9), [](uint32_t m) { return memory::Load32(m + F::kModeRecord); });
    Fake<Thiscall, uint8_t(uint32_t)>(MemberSlotAt(kParameters, 19), [this](uint32_t m) {
      calls.push_back("keep-chance");
      if (keepChanceAsks < keepChances.size()) return uint8_t(keepChances[keepChanceAsks++]);
      return memory::Load8(m + F::kKeepChance);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(MemberSlotAt(kVitalsKind, 5), [](uint32_t m) { return memory::Load32(m + F::kVitalFlags); });
    Fake<Thiscall, double(uint32_t)>(MemberSlotAt(kVitalsKind, 9), [](uint32_t m) { return double(memory::LoadF32(m + F::kCurrent)); });
    Fake<Thiscall, double(uint32_t)>(MemberSlotAt(kVitalsKind, 7), [](uint32_t m) { return double(memory::LoadF32(m + F::kMaximum)); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(MemberSlotAt(kListKind, 9), [this](uint32_t list, uint32_t e) {
      calls.push_back("list-hit");
      const DamageEvent& d = memory::Ref<DamageEvent>(e);
      listHits.push_back({list, e, d.amount, d.flags, d.impulse});
      return 0u;
    });
    // Ignores what is searched for: each lookup on this list answers kFound, so a test chooses the
    // result by storing a component address or 0 there.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(MemberSlotAt(kListKind, 2), [](uint32_t list, uint32_t) {
      return memory::Load32(list + F::kFound);
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(MemberSlotAt(kRenderKind, 8), [this](uint32_t, uint32_t v) { renderValues.push_back(v); });
    Fake<Thiscall, uint32_t(uint32_t)>(MemberSlotAt(kRenderKind, 9), [](uint32_t m) { return memory::Load32(m + F::kColour); });
    // As with the velocity, the colour is only recorded, and slot 9 still answers the kColour
    // field.
    Fake<Thiscall, void(uint32_t, uint32_t)>(MemberSlotAt(kRenderKind, 10), [this](uint32_t, uint32_t v) { colours.push_back(v); });
    Fake<Thiscall, uint64_t(uint32_t)>(MemberSlotAt(kRenderKind, 5), [](uint32_t m) { return memory::Load64(m + F::kMaskLow); });
    // Answers the address of the handle inside the member, not its target; the caller resolves it
    // through the handle fakes.
    Fake<Thiscall, uint32_t(uint32_t)>(MemberSlotAt(kAttachmentKind, 5), [](uint32_t m) { return m + F::kParentHandle; });
    Fake<Thiscall, void(uint32_t)>(MemberSlotAt(kDrawKind, 1), [this](uint32_t m) { drawObjectCalls.push_back(m); });
  }

  void InstallServices() {
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) {
      const uint32_t t = memory::Load32(h);
      return t ? t : kNullObject;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t t) {
      // Records the argument before it is normalised, so a handle cleared with the null object
      // shows up here as kNullObject although 0 is stored. The fake at 0x13C94 stores the same way
      // but records nothing.
      handleSets.push_back(t);
      memory::Store32(h, t == kNullObject ? 0 : t);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, [](uint32_t h, uint32_t t) {
      memory::Store32(h, t == kNullObject ? 0 : t);
      return h;
    });
    // An event released: one this fixture's objects were handed, or another.
    Fake<Thiscall, void(uint32_t)>(0x13CF1, [this](uint32_t e) {
      // An event is known by its address alone, matched against the hits recorded so far. The two
      // texts let a test that compares `calls` tell the release of a delivered event from that of
      // one no object or list received.
      bool handed = false;
      for (const Delivery& d : deliveries) handed = handed || d.event == e;
      for (const Delivery& d : listHits) handed = handed || d.event == e;
      calls.push_back(handed ? "release-event" : "release-event of another");
    });
    // Reads both mask words as one value, the word at +84 being the upper half: MakeObject(at, 0,
    // 0xFF) answers 0x000000FF00000000.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Load64(o + 80); });
    Fake<Cdecl, uint32_t()>(0xE7AED, [this]() {
      const uint32_t r = draws < randoms.size() ? randoms[draws] : randoms.back();
      ++draws;
      return r;
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return Cos16(a); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return Sin16(a); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      // Copied before the result is written, so the input and output may be the same vector. (0,
      // 3, 4) has length 5 and gives (0, 0.6, 0.8).
      const math::Vec3f p = memory::Ref<math::Vec3f>(v);
      const double l = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
      memory::Ref<math::Vec3f>(out) = {float(p.x / l), float(p.y / l), float(p.z / l)};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t v,
                                                                           float age) {
      // Copies both vectors out of guest memory during the call, so the record stays right if the
      // caller reuses their storage afterwards.
      emitted.push_back({def, memory::Ref<math::Vec3f>(at), memory::Ref<math::Vec3f>(v), age});
    });
  }
};

}  // namespace components::hit_testing
