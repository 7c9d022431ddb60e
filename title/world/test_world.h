/*
 * Builds a guest-memory world in which an object or member is a small allocation whose first word
 * points at a table of host fakes. SetUp fills the shared tables first, because the creators store
 * their addresses into what they make. A guest call through a table reaches a fake, which looks up
 * the host record under the address it was given, reads or changes it, and in many cases appends a
 * line to the log. Tests prepare records through Obj, Mem and Part and then check the log. Fakes
 * for angles, the state mask and the text database are installed only on request.
 */
#pragma once
// A fixture for the world-object families: game objects whose virtual operations and members
// are host fakes with inspectable state, every call to them written to one ordered log, the
// real handle routines over the core's link pairs, and a text database answering from a map.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/core/object_system.h"
#include "title/main/game_state.h"
#include "title/world/world_calls.h"

namespace world::world_testing {

using guest::Cdecl;
using guest::Thiscall;

// The first stub of a test uses offset 0xC00, the tenth 0xC09. Fixtures that derive from WorldTest
// draw from the same run of numbers through Stub.
inline constexpr uint32_t WorldTestEntry(uint32_t k) { return dispatch::TitleEntry(18, 0xC00 + k); }

// Log lines carry upper-case digits without prefix or padding, so 255 appears as FF and expected
// texts must be written that way.
inline std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}
// Six significant digits: 2.50 prints as 2.5 and 1234567 as 1.23457e+06. Two values that differ
// only beyond the sixth digit give the same log text.
inline std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// Host state of a fake render part (MemberA).
struct FakePart {
  // The defaults are visible to guest code through the getters: a new part has no model, draw word
  // 1 and group 1.
  uint32_t model = 0, drawWord = 1, secondItem = 0, group = 1;
  std::map<uint32_t, uint64_t> groupMasks;  // group word -> parts it selects
  // Set by part slot 6 and cleared by slot 8, so the later of the two calls decides what Selected
  // answers.
  bool explicitSelected = false;
  uint64_t explicitMask = 0;
  uint32_t colourA = 0, colourB = 0;
  uint8_t shadowFlags = 0;
  float floorHeight = 0, blobSize = 0;
  // An explicit mask wins over the group. Otherwise the current group is looked up, and a group
  // without an entry selects nothing. With groupMasks {2: 6}, group 2 gives 6 and group 3 gives 0.
  uint64_t Selected() const {
    if (explicitSelected) return explicitMask;
    auto it = groupMasks.find(group);
    return it == groupMasks.end() ? 0 : it->second;
  }
};

// Host state of a fake game object; its members are fake records the fixture made.
struct FakeObject {
  uint32_t address = 0;
  // A full turn is 65536 units, so 0x4000 is a quarter turn.
  uint16_t heading = 0;
  float radius = 1, height = 2, scale = 1;
  int32_t strength = 0, surface = 0;  // slots 9 and 13
  bool collects = false;             // slot 44
  // Guest addresses that slots 34 to 41 hand out. They stay 0 for an object that was only
  // registered with TrackObject, until the test fills them in.
  uint32_t motion = 0, memberE = 0, link = 0, attachment = 0, part = 0, script = 0, hitPoints = 0, components = 0;
};

// Host state of the other fake members.
struct FakeMembers {
  // motion member
  uint8_t motionChanged = 0;
  // Motion slot 5 copies these twelve bytes straight into guest memory, so they must remain three
  // adjacent floats.
  float velocity[3] = {0, 0, 0};
  uint32_t motionFlags = 0;
  // attachment
  bool attached = false, hangs = false;
  uint32_t attachmentFlags = 0;
  // pose
  uint32_t animation = 0;
  // hit points
  float current = 0, maximum = 0;
  // components
  uint8_t componentsChanged = 0;
  float componentFloat = 0;
  // Component type to the address that component slot 2 answers; a type that is not listed answers
  // 0.
  std::map<uint32_t, uint32_t> componentsByType;
};

// Host records are keyed by guest address, and the fakes get that address as their first argument.
// That is how one shared table can serve any number of objects with separate state.
class WorldTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Calls the title's own routine and not a fake, so it has to run before a test sets its first
    // handle.
    Call<Cdecl, void()>(0x527FE);  // the link-node pool
    BuildTables();
  }

  // An entry for a fake of this test.
  template <class Conv, class Sig, class F>
  uint32_t Stub(F fn) {
    // The number is used up with each stub and never handed out again within a test, so an earlier
    // table entry keeps its fake. A fresh fixture starts again at 0.
    const uint32_t at = WorldTestEntry(next_++);
    Fake<Conv, Sig>(at, std::move(fn));
    return at;
  }
  void Log(const std::string& s) { calls.push_back(s); }
  // Exact 16-bit-angle cosine and sine at their guest entries (the title's own series reads
  // the image's constants).
  void FakeAngles() {
    // The cast to 16 bits wraps negative and oversized angles: -0x4000 becomes 0xC000, three
    // quarters of a turn.
    auto cosine = [](int32_t a) { return std::cos(double(uint16_t(a)) * 6.283185307179586 / 65536.0); };
    Fake<Cdecl, double(int32_t)>(0x3748B, [cosine](int32_t a) { return cosine(a); });
    // Sine as the cosine a quarter turn earlier: 0x4000 gives cos(0) = 1. For angle 0 the wrapped
    // value is 0xC000, whose cosine in doubles is a tiny number and not exactly 0, so compare with
    // a tolerance.
    Fake<Cdecl, double(int32_t)>(0x37520, [cosine](int32_t a) { return cosine(a - 0x4000); });
  }
  // Matches a whole line; use Count or Matching when only the start is known.
  bool Called(const std::string& s) const {
    for (const std::string& k : calls)
      if (k == s) return true;
    return false;
  }
  // Searching backwards from position 0 can only match at the start of a line. The prefix "hit 10"
  // also counts "hit 100", so end it with a space after an address. An empty prefix counts the
  // whole log.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& k : calls)
      if (k.rfind(prefix, 0) == 0) ++n;
    return n;
  }
  // Keeps the order of the log, so a test can check the sequence of one kind of call while
  // ignoring the rest.
  std::vector<std::string> Matching(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& k : calls)
      if (k.rfind(prefix, 0) == 0) out.push_back(k);
    return out;
  }

  // A game object of `size` bytes (at least 88) with every member, its table the fixture's.
  FakeObject& MakeObject(uint32_t size = 96, uint32_t name = 0) {
    // The table word, name, mask and position are all written into this block, which is why it
    // must hold at least the whole base object.
    const uint32_t o = Alloc(size);
    FakeObject& f = objects_[o];
    f.address = o;
    memory::Store32(o, objectTable);
    core::GameObject& g = memory::Ref<core::GameObject>(o);
    // A name of 0 is replaced by the address of the empty name, so the name word of a new object
    // is not null by default.
    g.name = name ? name : core::kEmptyObjectName;
    // Written directly into the object, so creating one adds no mask line to the log. Tests change
    // the words afterwards through Game.
    g.stateMaskHigh = 2;
    g.stateMaskLow = 0x10000;
    AttachMembers(f);
    return f;
  }
  // A table of 64 slots holding the given entries (the other slots 0).
  uint32_t SlotTable(const std::map<uint32_t, uint32_t>& slots) {
    // Slot numbers must stay below 64: slot 63 is stored at byte 252, the last word of the
    // allocation.
    const uint32_t t = Alloc(64 * 4);
    for (auto [slot, at] : slots) memory::Store32(t + 4 * slot, at);
    return t;
  }
  // A thiscall fake of this test.
  template <class Sig, class F>
  uint32_t S(F f) { return Stub<Thiscall, Sig>(std::move(f)); }
  // Host state for an object the test placed itself (its table is the fixture's).
  FakeObject& AdoptObject(uint32_t o) {
    // Overwrites the table word, so whatever table the object had before is gone. Name, mask and
    // position are left alone. Calling it again for the same address keeps the record but gives it
    // a new set of members.
    FakeObject& f = objects_[o];
    f.address = o;
    memory::Store32(o, objectTable);
    AttachMembers(f);
    return f;
  }
  // Gives the object eight members of its own. Since no two objects share one of these, OwnerOf
  // can trace a member back to a single object.
  void AttachMembers(FakeObject& f) {
    f.motion = MakeMember(motionTable);
    f.memberE = MakeMember(memberETable);
    f.link = MakeMember(linkTable);
    f.attachment = MakeMember(attachmentTable, 8);
    f.part = MakePart();
    f.script = MakeMember(scriptTable, 8);
    f.hitPoints = MakeMember(hitPointsTable);
    f.components = MakeMember(componentsTable);
  }
  // Eight bytes are the least a member needs here: the table word, and the word at +4 whose
  // address the attachment and script fakes hand out.
  uint32_t MakeMember(uint32_t table, uint32_t size = 8) {
    const uint32_t m = Alloc(size);
    memory::Store32(m, table);
    // The bare index expression is what inserts the default record.
    members_[m];
    return m;
  }
  uint32_t MakePart() {
    const uint32_t p = Alloc(48);
    memory::Store32(p, partTable);
    // This insertion is required: Part looks the address up with at(), which throws
    // std::out_of_range for an unknown part.
    parts_[p];
    return p;
  }
  // Host state for members the code under test constructs in place.
  void AdoptPart(uint32_t p) {
    // Only the table word and the record are set. Unless the test also stores the address in an
    // object's part field, the logs name the part by its own address and PartOf does not find it.
    memory::Store32(p, partTable);
    parts_[p];
  }
  void AdoptMember(uint32_t m, uint32_t table) {
    memory::Store32(m, table);
    members_[m];
  }
  // Host state (heading, radius, ...) for an object whose table and members are its own.
  FakeObject& TrackObject(uint32_t o) {
    // Leaves guest memory untouched, so the object keeps the table its constructor gave it.
    // Compare AdoptObject, which replaces it.
    FakeObject& f = objects_[o];
    f.address = o;
    return f;
  }
  bool HasObject(uint32_t o) const { return objects_.count(o) != 0; }
  // Throws for an address that was never registered, so a wrong object shows up at once.
  FakeObject& Obj(uint32_t o) { return objects_.at(o); }
  FakePart& Part(uint32_t p) { return parts_.at(p); }
  FakePart& PartOf(uint32_t o) { return parts_.at(objects_.at(o).part); }
  // Unlike Obj and Part, this inserts a default record for an unknown address. A mistyped address
  // therefore yields an empty record and no exception.
  FakeMembers& Mem(uint32_t m) { return members_[m]; }
  // The object a member belongs to, as the fixture's logs name it: the object whose member
  // slot hands it out, else the member's own address.
  std::string OwnerOf(uint32_t m) const {
    // A search over the objects, by member address. If the object at 5000 has its motion member at
    // 5060, the result for 5060 is "5000". The shared members, such as the mode and pose objects,
    // belong to no object and give their own address, which Returns uses as its test.
    for (const auto& [o, f] : objects_)
      if (m == f.motion || m == f.memberE || m == f.link || m == f.attachment || m == f.part || m == f.script ||
          m == f.hitPoints || m == f.components)
        return Hex(o);
    return Hex(m);
  }
  // A reference into guest memory: writes are seen by guest code immediately and are not logged.
  core::GameObject& Game(uint32_t o) { return memory::Ref<core::GameObject>(o); }
  // Moves the object without the setPosition line that a call through slot 0 would leave.
  void Place(uint32_t o, float x, float y, float z) { Game(o).position = {x, y, z}; }

  // The state mask read and written as plain words (the core's list moves are not part of
  // these families); every write is logged.
  // The routines at `thiscalls` and `cdecls` become fakes of one word (their object or their
  // argument) that log "<name> +<offset of that word from `base`> <table word of `base`>", so a
  // test sees which members a constructor or destructor reaches, in which order, and which
  // table the object had then.
  void LogWordCalls(const uint32_t& base, const std::vector<std::pair<uint32_t, std::string>>& thiscalls,
                    const std::vector<std::pair<uint32_t, std::string>>& cdecls = {}) {
    // base is held by reference and read at each call. A test can install the fakes first and
    // assign the object's address later, but the variable must outlive them.
    const auto line = [this, &base](const std::string& name, uint32_t word) {
      // The offset is in hex. With base 5000 and a call on 5020, the line reads "name +20"
      // followed by the table word at that moment, which changes as a constructor or destructor
      // swaps tables.
      Log(name + " +" + Hex(word - base) + " " + Hex(memory::Load32(base)));
      return word;
    };
    // The name is copied into each fake because the list may be a temporary that is gone by the
    // time of the call. The fakes return their argument, which suits constructors that return
    // their object.
    for (const auto& [at, name] : thiscalls)
      Fake<Thiscall, uint32_t(uint32_t)>(at, [line, name = name](uint32_t self) { return line(name, self); });
    for (const auto& [at, name] : cdecls)
      Fake<Cdecl, uint32_t(uint32_t)>(at, [line, name = name](uint32_t word) { return line(name, word); });
  }

  // After this call both words are plain storage: the getter reads the object, the setter logs low
  // then high and stores them. Writes made through Game bypass the log.
  void FakeStateMask() {
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Ref<core::GameObject>(o).StateMask(); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      Log("mask " + Hex(o) + " " + Hex(low) + " " + Hex(high));
      memory::Ref<core::GameObject>(o).stateMaskLow = low;
      memory::Ref<core::GameObject>(o).stateMaskHigh = high;
    });
  }

  // A text database answering from `cells` (keys compared as guest texts) through its
  // slots 9, 10, 11, 14 and 17, with the keyed lookups storing the key text.
  void FakeTextDatabase() {
    // Builds a five-byte key record: the address of the key text, then a zero byte. The table
    // lookups below receive such records and not the texts themselves.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t key) {
      memory::Store32(record, key);
      memory::Store8(record + 4, 0);
      return record;
    });
    // Two steps: load the text address from the record, then read the text. The limit of 200 is
    // the same one SetCell uses, so both sides cut long keys alike.
    auto key = [](uint32_t record) { return memory::ReadGuestCString(memory::Load32(record), 200); };
    // Answers null for a missing cell, which keeps it distinct from a cell that holds an empty
    // text. The pointer refers into the map.
    auto cell = [this, key](uint32_t a, uint32_t b, uint32_t k) -> const std::string* {
      auto it = cells.find({key(a), key(b), key(k)});
      return it == cells.end() ? nullptr : &it->second;
    };
    // A missing cell reads as 0. The text must start with a number, as std::stod throws otherwise.
    const uint32_t floatAt = Stub<Thiscall, double(uint32_t, uint32_t, uint32_t, uint32_t)>(
        [this, cell](uint32_t self, uint32_t a, uint32_t b, uint32_t k) {
          EXPECT_EQ(self, textDatabase);
          const std::string* s = cell(a, b, k);
          return s ? std::stod(*s) : 0.0;
        });
    // A missing cell reads as -1, the same as a cell holding "-1"; only the presence slot tells
    // them apart.
    const uint32_t intAt = Stub<Thiscall, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        [this, cell](uint32_t self, uint32_t a, uint32_t b, uint32_t k) {
          EXPECT_EQ(self, textDatabase);
          const std::string* s = cell(a, b, k);
          return s ? int32_t(std::stol(*s)) : -1;
        });
    // Allocates a new guest string at each call, so two lookups of one cell give equal texts at
    // different addresses. A missing cell gives 0.
    const uint32_t textAt = Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        [this, cell](uint32_t self, uint32_t a, uint32_t b, uint32_t k) {
          EXPECT_EQ(self, textDatabase);
          const std::string* s = cell(a, b, k);
          return s ? AllocString(*s) : 0u;
        });
    const uint32_t hasAt = Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        [this, cell](uint32_t self, uint32_t a, uint32_t b, uint32_t k) {
          EXPECT_EQ(self, textDatabase);
          return uint8_t(cell(a, b, k) != nullptr);
        });
    // The map is keyed by all three texts, so finding a row means scanning for any cell whose
    // first two keys match.
    const uint32_t rowAt = Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>([this, key](uint32_t self, uint32_t a, uint32_t b) {
      EXPECT_EQ(self, textDatabase);
      for (const auto& [k, v] : cells)
        if (std::get<0>(k) == key(a) && std::get<1>(k) == key(b)) return uint8_t(1);
      return uint8_t(0);
    });
    // Writes the integer through the out address and answers 1. For a missing cell it answers 0
    // and leaves the out word as it was, so a caller's default survives.
    const uint32_t intoAt = Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        [this, cell](uint32_t self, uint32_t a, uint32_t b, uint32_t k, uint32_t out) {
          EXPECT_EQ(self, textDatabase);
          const std::string* s = cell(a, b, k);
          if (!s) return uint8_t(0);
          memory::Store32(out, uint32_t(std::stol(*s)));
          return uint8_t(1);
        });
    const uint32_t table = Alloc(4 * 20);
    memory::Store32(table + 4 * 6, intoAt);
    memory::Store32(table + 4 * 9, floatAt);
    memory::Store32(table + 4 * 10, intAt);
    memory::Store32(table + 4 * 11, textAt);
    memory::Store32(table + 4 * 14, hasAt);
    memory::Store32(table + 4 * 17, rowAt);
    // The local copy is captured by value, so the accessor below keeps answering this database
    // even if the field is changed later.
    const uint32_t db = textDatabase = Alloc(16);
    memory::Store32(db, table);
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    // The plain functions take the addresses of the texts directly, with no key record in between,
    // so one read is enough. Their answers for a missing cell match the slots: 0, -1 and 0.0.
    auto three = [](uint32_t a, uint32_t b, uint32_t k) {
      return std::tuple<std::string, std::string, std::string>{memory::ReadGuestCString(a, 200),
                                                               memory::ReadGuestCString(b, 200),
                                                               memory::ReadGuestCString(k, 200)};
    };
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [this, three](uint32_t a, uint32_t b, uint32_t k) {
      auto it = cells.find(three(a, b, k));
      return it == cells.end() ? 0u : AllocString(it->second);
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [this, three](uint32_t a, uint32_t b, uint32_t k) {
      auto it = cells.find(three(a, b, k));
      return it == cells.end() ? -1 : int32_t(std::stol(it->second));
    });
    Fake<Cdecl, double(uint32_t, uint32_t, uint32_t)>(0x45340, [this, three](uint32_t a, uint32_t b, uint32_t k) {
      auto it = cells.find(three(a, b, k));
      return it == cells.end() ? 0.0 : std::stod(it->second);
    });
  }
  // A key text of the image, planted at its address.
  void Key(uint32_t address, const std::string& text) { PlantString(address, text); }
  // Takes guest addresses, so the key texts must be planted before the call. The contents are
  // stored as the key: a lookup with another address holding the same text finds the cell, and a
  // second call replaces the value.
  void SetCell(uint32_t table, uint32_t row, uint32_t column, const std::string& value) {
    cells[{memory::ReadGuestCString(table, 200), memory::ReadGuestCString(row, 200),
           memory::ReadGuestCString(column, 200)}] = value;
  }

  // One log for all fakes, in call order across objects. Clear it after the preparation to look
  // only at the calls of the step under test.
  std::vector<std::string> calls;
  std::map<std::tuple<std::string, std::string, std::string>, std::string> cells;
  uint32_t objectTable = 0, motionTable = 0, memberETable = 0, linkTable = 0, attachmentTable = 0, partTable = 0,
           scriptTable = 0, hitPointsTable = 0, componentsTable = 0, modeTable = 0, poseTable = 0, subTable = 0,
           paramsTable = 0;
  // One instance of each for the whole fixture. Their fakes compare the address they are asked on
  // with these fields.
  uint32_t modeObject = 0, poseObject = 0, sub9 = 0, sub9Part = 0, sub10 = 0, sub10Part = 0, part11 = 0,
           params = 0, scriptWord = 0, textDatabase = 0;

 private:
  // The shared tables: each slot a fake that finds its object's host state by ecx.
  void BuildTables() {
    // Keep 64 entries: the hero and pickup fixtures copy that many words out of objectTable. A
    // slot left at 0 has no fake behind it.
    std::vector<uint32_t> s(64, 0);
    // Uses at(), so a call on an object without a host record throws and does not invent one.
    auto obj = [this](uint32_t o) -> FakeObject& { return objects_.at(o); };
    s[0] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t p) {
      Game(o).position = memory::Ref<math::Vec3f>(p);
      Log("setPosition " + Hex(o));
    });
    // The address of the position inside the object, so guest code that writes through it moves
    // the object without a log line.
    s[1] = Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t o) { return o + 56; });
    s[2] = Stub<Thiscall, void(uint32_t, int32_t)>([this, obj](uint32_t o, int32_t h) {
      // The record keeps 16 bits while the log shows the full argument: 0x14000 is stored as
      // 0x4000 and logged as 14000.
      obj(o).heading = uint16_t(h);
      Log("setHeading " + Hex(o) + " " + Hex(uint32_t(h)));
    });
    s[3] = Stub<Thiscall, uint16_t(uint32_t)>([obj](uint32_t o) { return obj(o).heading; });
    s[4] = Stub<Thiscall, void(uint32_t, float)>([this, obj](uint32_t o, float r) {
      obj(o).radius = r;
      Log("setRadius " + Hex(o) + " " + Num(r));
    });
    s[5] = Stub<Thiscall, double(uint32_t)>([obj](uint32_t o) { return obj(o).radius; });
    s[7] = Stub<Thiscall, double(uint32_t)>([obj](uint32_t o) { return obj(o).height; });
    // These only log. The values that slots 9 and 13 answer stay as the test put them in the
    // record.
    for (uint32_t k : {8u, 10u, 12u})
      s[k] = Stub<Thiscall, void(uint32_t, int32_t)>(
          [this, k](uint32_t o, int32_t v) { Log("slot" + std::to_string(k) + " " + Hex(o) + " " + std::to_string(v)); });
    s[14] = Stub<Thiscall, void(uint32_t, float)>([this](uint32_t o, float v) { Log("slot14 " + Hex(o) + " " + Num(v)); });
    s[9] = Stub<Thiscall, int32_t(uint32_t)>([obj](uint32_t o) { return obj(o).strength; });
    s[13] = Stub<Thiscall, int32_t(uint32_t)>([obj](uint32_t o) { return obj(o).surface; });
    s[15] = Stub<Thiscall, double(uint32_t)>([obj](uint32_t o) { return obj(o).scale; });
    // Nothing is freed, so a test can still inspect the object and its record after the deletion.
    s[20] = Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t o, uint32_t f) {
      Log("delete " + Hex(o) + " " + std::to_string(f));
      return o;
    });
    s[21] = Stub<Thiscall, void(uint32_t)>([this](uint32_t o) { Log("object.reset " + Hex(o)); });
    // Logs the float at +8 of the hit record and no other field of it.
    s[29] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t r) {
      Log("hit " + Hex(o) + " " + Num(memory::LoadF32(r + 8)));
    });
    s[34] = Stub<Thiscall, uint32_t(uint32_t)>([obj](uint32_t o) { return obj(o).motion; });
    s[35] = Stub<Thiscall, uint32_t(uint32_t)>([obj](uint32_t o) { return obj(o).memberE; });
    s[36] = Stub<Thiscall, uint32_t(uint32_t)>([obj](uint32_t o) { return obj(o).link; });
    s[37] = Stub<Thiscall, uint32_t(uint32_t)>([obj](uint32_t o) { return obj(o).attachment; });
    s[38] = Stub<Thiscall, uint32_t(uint32_t)>([obj](uint32_t o) { return obj(o).part; });
    s[39] = Stub<Thiscall, uint32_t(uint32_t)>([obj](uint32_t o) { return obj(o).script; });
    s[40] = Stub<Thiscall, uint32_t(uint32_t)>([obj](uint32_t o) { return obj(o).hitPoints; });
    s[41] = Stub<Thiscall, uint32_t(uint32_t)>([obj](uint32_t o) { return obj(o).components; });
    s[44] = Stub<Thiscall, uint8_t(uint32_t)>([obj](uint32_t o) { return uint8_t(obj(o).collects); });
    objectTable = Table(s);

    BuildMemberTables();
    BuildPartTable();
  }
  // The allocation is exactly as long as the list, so a one-entry table has slot 0 and nothing
  // behind it.
  uint32_t Table(const std::vector<uint32_t>& slots) {
    const uint32_t t = Alloc(uint32_t(4 * slots.size()));
    for (size_t i = 0; i < slots.size(); ++i) memory::Store32(t + 4 * uint32_t(i), slots[i]);
    return t;
  }
  // A member's reset: the log names the member's object; a member the fixture shares among
  // every object (`shared`) checks instead that it is the one asked.
  uint32_t Reset0(const std::string& name, const uint32_t* shared = nullptr) {
    // shared points at a fixture field and is read at call time. It has to be, because the stub is
    // made before the member whose address the field will hold.
    return Stub<Thiscall, void(uint32_t)>([this, name, shared](uint32_t m) {
      if (shared) {
        EXPECT_EQ(m, *shared) << name;
        Log(name + ".reset");
      } else {
        Log(name + ".reset " + OwnerOf(m));
      }
    });
  }
  // The variant for resets that take one argument, which the log shows last.
  uint32_t Reset1(const std::string& name, const uint32_t* shared = nullptr) {
    return Stub<Thiscall, void(uint32_t, uint32_t)>([this, name, shared](uint32_t m, uint32_t o) {
      if (shared) {
        EXPECT_EQ(m, *shared) << name;
        Log(name + ".reset " + Hex(o));
      } else {
        Log(name + ".reset " + OwnerOf(m) + " " + Hex(o));
      }
    });
  }
  // A getter of a shared member, asked of `owner` (a member of an object when `owner` is 0).
  uint32_t Returns(const uint32_t* value, const uint32_t* owner = nullptr) {
    // Reads the value when called, for the same reason as in Reset0. Without an owner it checks
    // that OwnerOf gives something other than the member's own address, that is, that some object
    // holds the member.
    return Stub<Thiscall, uint32_t(uint32_t)>([this, value, owner](uint32_t m) {
      if (owner) EXPECT_EQ(m, *owner);
      else EXPECT_NE(OwnerOf(m), Hex(m)) << "asked of a member no object holds";
      return *value;
    });
  }

  void BuildMemberTables() {
    std::vector<uint32_t> s(16, 0);
    // motion member
    s[0] = Reset0("motion");
    // The answer comes from the record, so the test decides whether the step reports a change.
    s[1] = Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([this](uint32_t m, uint32_t step) {
      Log("motion.step " + OwnerOf(m) + " " + Hex(step));
      return Mem(m).motionChanged;
    });
    s[3] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t r) { Log("motion.strike " + OwnerOf(m) + " " + Hex(r)); });
    s[5] = Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t m, uint32_t out) {
      std::memcpy(memory::Host(out), Mem(m).velocity, 12);
      return out;
    });
    // Stored without a log line; check the record instead of the log.
    s[10] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t f) { Mem(m).motionFlags = f; });
    s[11] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t m) { return Mem(m).motionFlags; });
    motionTable = Table(s);

    // MemberE and its parts
    // the mode, pose, sub-part and parameter members: one each, shared by every object's MemberE
    modeTable = Table({Reset1("mode", &modeObject)});
    // The position in the list is the slot number. Adding or removing one of the zeros would move
    // the animation getter to another slot.
    poseTable = Table({Reset0("pose", &poseObject), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t p) {
                         EXPECT_EQ(p, poseObject);
                         return Mem(p).animation;
                       })});
    // The members come after their tables because MakeMember stores the table address; the
    // pointers given to the stubs see the new addresses from here on.
    modeObject = MakeMember(modeTable);
    poseObject = MakeMember(poseTable);
    const uint32_t sub9PartTable = Table({Reset0("sub9part", &sub9Part)});
    const uint32_t sub10PartTable = Table({Reset0("sub10part", &sub10Part)});
    sub9Part = MakeMember(sub9PartTable);
    sub10Part = MakeMember(sub10PartTable);
    sub9 = MakeMember(Table({Reset0("sub9", &sub9), 0, 0, 0, 0, Returns(&sub9Part, &sub9)}));
    sub10 = MakeMember(Table({Reset0("sub10", &sub10), 0, 0, 0, 0, Returns(&sub10Part, &sub10)}));
    part11 = MakeMember(Table({Reset0("part11", &part11)}));
    std::vector<uint32_t> p(20, 0);
    p[0] = Reset0("params", &params);
    // k is captured by value, so one lambda serves several slots and each logs its own number, as
    // in "params.8 0.5".
    for (uint32_t k : {2u, 4u, 8u, 12u, 14u})
      p[k] = Stub<Thiscall, void(uint32_t, float)>([this, k](uint32_t m, float v) {
        EXPECT_EQ(m, params);
        Log("params." + std::to_string(k) + " " + Num(v));
      });
    for (uint32_t k : {6u, 18u})
      p[k] = Stub<Thiscall, void(uint32_t, int32_t)>([this, k](uint32_t m, int32_t v) {
        EXPECT_EQ(m, params);
        Log("params." + std::to_string(k) + " " + std::to_string(v));
      });
    params = MakeMember(Table(p));
    std::vector<uint32_t> e(16, 0);
    e[0] = Reset0("memberE");
    e[1] = Stub<Thiscall, void(uint32_t, uint32_t)>(
        [this](uint32_t m, uint32_t step) { Log("memberE.step " + OwnerOf(m) + " " + Hex(step)); });
    e[3] = Stub<Thiscall, void(uint32_t, uint32_t)>(
        [this](uint32_t m, uint32_t r) { Log("memberE.record " + OwnerOf(m) + " " + Hex(r)); });
    // Slot 8 stays 0 here; the spatial fixture writes its tracker getter there.
    e[6] = Returns(&modeObject);
    e[7] = Returns(&poseObject);
    e[9] = Returns(&sub9);
    e[10] = Returns(&sub10);
    e[11] = Returns(&part11);
    e[12] = Returns(&params);
    memberETable = Table(e);

    // link member
    std::vector<uint32_t> l(16, 0);
    l[0] = Reset1("link");
    l[5] = Stub<Thiscall, void(uint32_t, uint32_t)>(
        [this](uint32_t m, uint32_t step) { Log("link.step " + OwnerOf(m) + " " + Hex(step)); });
    // Fills twelve floats, 48 bytes, with 100 to 111. As no two are equal, a test can tell which
    // element ended up where.
    l[11] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t out) {
      Log("link.matrix " + OwnerOf(m));
      for (uint32_t i = 0; i < 12; ++i) memory::StoreF32(out + 4 * i, float(100 + i));
    });
    linkTable = Table(l);

    // attachment: its parent handle is the word at +4
    std::vector<uint32_t> a(16, 0);
    a[0] = Reset1("attachment");
    a[1] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t r) { Log("attachment.strike " + OwnerOf(m) + " " + Hex(r)); });
    a[2] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t m) { return Mem(m).attachmentFlags; });
    a[3] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t f) { Mem(m).attachmentFlags = f; });
    // The address of the word and not its content, so callers can both read and set the handle in
    // place.
    a[5] = Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t m) { return m + 4; });
    a[8] = Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t m) { return uint8_t(Mem(m).hangs); });
    a[9] = Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t m) { return uint8_t(Mem(m).attached); });
    attachmentTable = Table(a);

    // script member: slot 1 hands out the address of the member's +4 word
    std::vector<uint32_t> sc(16, 0);
    sc[0] = Reset0("script");
    sc[1] = Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t m) { return m + 4; });
    sc[3] = Stub<Thiscall, void(uint32_t, uint32_t)>(
        [this](uint32_t m, uint32_t o) { Log("script.prepare " + OwnerOf(m) + " " + Hex(o)); });
    sc[6] = Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t m, uint32_t o, uint32_t r) {
      Log("script.record " + OwnerOf(m) + " " + Hex(o) + " " + Hex(r));
    });
    // Logs the text the argument points at, up to 64 characters, so the argument must be the
    // address of a string.
    sc[11] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t pack) {
      Log("script.pack " + OwnerOf(m) + " " + memory::ReadGuestCString(pack, 64));
    });
    scriptTable = Table(sc);

    // hit points
    std::vector<uint32_t> h(16, 0);
    h[0] = Reset0("hitPoints");
    h[7] = Stub<Thiscall, double(uint32_t)>([this](uint32_t m) { return Mem(m).maximum; });
    // Maximum and current are independent: neither setter clamps, so a current value above the
    // maximum or below zero is kept as given.
    h[8] = Stub<Thiscall, void(uint32_t, float)>([this](uint32_t m, float v) {
      Mem(m).maximum = v;
      Log("hitPoints.max " + OwnerOf(m) + " " + Num(v));
    });
    h[9] = Stub<Thiscall, double(uint32_t)>([this](uint32_t m) { return Mem(m).current; });
    h[10] = Stub<Thiscall, void(uint32_t, float)>([this](uint32_t m, float v) {
      Mem(m).current = v;
      Log("hitPoints.current " + OwnerOf(m) + " " + Num(v));
    });
    hitPointsTable = Table(h);

    // component list
    std::vector<uint32_t> k(16, 0);
    k[0] = Reset0("components");
    // Uses find, so asking for a type does not add an entry.
    k[2] = Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t m, uint32_t type) {
      auto it = Mem(m).componentsByType.find(type);
      return it == Mem(m).componentsByType.end() ? 0u : it->second;
    });
    k[6] = Stub<Thiscall, void(uint32_t)>([this](uint32_t m) { Log("components.prepare " + OwnerOf(m)); });
    k[7] = Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([this](uint32_t m, uint32_t step) {
      Log("components.step " + OwnerOf(m) + " " + Hex(step));
      return Mem(m).componentsChanged;
    });
    k[10] = Stub<Thiscall, void(uint32_t, uint32_t)>(
        [this](uint32_t m, uint32_t r) { Log("components.record " + OwnerOf(m) + " " + Hex(r)); });
    k[13] = Stub<Thiscall, double(uint32_t)>([this](uint32_t m) { return Mem(m).componentFloat; });
    // The hero fixture copies 16 words from this table and replaces slots 8 and 12, so its length
    // must not shrink.
    componentsTable = Table(k);
  }

  void BuildPartTable() {
    std::vector<uint32_t> s(20, 0);
    s[0] = Reset0("part");
    s[1] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t p) { return Part(p).model; });
    s[2] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t p, uint32_t m) {
      Part(p).model = m;
      Log("part.model " + OwnerOf(p) + " " + Hex(m));
    });
    s[3] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t p) { return Part(p).drawWord; });
    s[4] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t p, uint32_t m) {
      Part(p).secondItem = m;
      Log("part.second " + OwnerOf(p) + " " + Hex(m));
    });
    s[5] = Stub<Thiscall, uint64_t(uint32_t)>([this](uint32_t p) { return Part(p).Selected(); });
    s[6] = Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t p, uint32_t low, uint32_t high) {
      Part(p).explicitSelected = true;
      // The high word is widened before the shift, since shifting a 32-bit value by 32 is
      // undefined. High 1 and low 2 give 0x100000002, logged as "1:2".
      Part(p).explicitMask = (uint64_t(high) << 32) | low;
      Log("part.select " + OwnerOf(p) + " " + Hex(high) + ":" + Hex(low));
    });
    s[7] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t p) { return Part(p).group; });
    s[8] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t p, uint32_t g) {
      Part(p).group = g;
      // Drops the explicit selection, so the mask of the new group takes effect even after an
      // earlier call to slot 6.
      Part(p).explicitSelected = false;
      Log("part.group " + OwnerOf(p) + " " + Hex(g));
    });
    s[9] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t p) { return Part(p).colourA; });
    s[10] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t p, uint32_t v) {
      Part(p).colourA = v;
      Log("part.colourA " + OwnerOf(p) + " " + Hex(v));
    });
    s[11] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t p) { return Part(p).colourB; });
    s[12] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t p, uint32_t v) {
      Part(p).colourB = v;
      Log("part.colourB " + OwnerOf(p) + " " + Hex(v));
    });
    s[13] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t p, uint32_t v) {
      // Only the low byte is kept, and the log shows the same byte: 0x1FF is stored and logged as
      // FF.
      Part(p).shadowFlags = uint8_t(v);
      Log("part.shadow " + OwnerOf(p) + " " + Hex(v & 0xFF));
    });
    s[14] = Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t p) { return Part(p).shadowFlags; });
    s[15] = Stub<Thiscall, double(uint32_t)>([this](uint32_t p) { return Part(p).floorHeight; });
    s[16] = Stub<Thiscall, void(uint32_t, float)>([this](uint32_t p, float v) {
      Part(p).floorHeight = v;
      Log("part.floor " + OwnerOf(p) + " " + Num(v));
    });
    s[17] = Stub<Thiscall, double(uint32_t)>([this](uint32_t p) { return Part(p).blobSize; });
    s[18] = Stub<Thiscall, void(uint32_t, float)>([this](uint32_t p, float v) {
      Part(p).blobSize = v;
      Log("part.blob " + OwnerOf(p) + " " + Num(v));
    });
    partTable = Table(s);
  }

  uint32_t next_ = 0;
  // The references that MakeObject and Obj return stay valid while more objects are made, because
  // std::map does not move its elements on insertion. Another container type could break tests
  // that hold on to them.
  std::map<uint32_t, FakeObject> objects_;
  std::map<uint32_t, FakePart> parts_;
  std::map<uint32_t, FakeMembers> members_;
};

}  // namespace world::world_testing
