/*
 * Drives the boss NpcType06, the spawns it summons and its ground marker by calling their routines
 * by guest address on objects laid out in guest memory. The fixtures replace the routines these
 * call with fakes that answer from fixture fields or add a line to the shared log `calls`. A test
 * plants the constants and fields a routine reads, runs it for one or more frames, then checks the
 * fields and compares or searches the log. The spawn and marker fixtures extend the boss fixture,
 * so its SetUp runs first. Queued draws are used up in call order and have a fixed answer once
 * empty, so the order of draws inside a routine matters.
 */
#include "title/characters/npc_type06.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "title/characters/test_characters.h"

namespace characters {
namespace {

using characters_testing::CharactersTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

// Turns a float into text through `std::to_string`, which prints six decimals: 0.75 becomes
// "0.750000". Expected and logged values both go through it, so log lines can be compared as plain
// strings, but differences past the sixth decimal are lost.
std::string N6Text(float v) { return std::to_string(v); }

// An NpcType06 whose table (planted at the class's image address) sets and reads its position,
// logs its heading, and hands out a health record, parts with a behaviour channel, a render part
// and a component list, all fakes. The shared character routines, the sounds, the cues, the
// escort search and the random draws are fakes that log what they are given.
class NpcType06Test : public CharactersTest {
 protected:
  // Order matters here. The table address must be stored in the object's first word before the
  // first SetSlot, because the slots are written through that word, and the fakes capture `this`
  // and so read the fixture's fields at the time of each call.
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    npc = Alloc(1472);
    // `actor` is the character that the shared-routine fakes expect as their argument. It starts
    // as the boss, and a test that runs a spawn has to move it to the spawn or every such fake
    // reports a mismatch.
    actor = npc;
    table = kNpcType06Vtable;
    memory::Store32(npc, table);
    SetSlot(npc, 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t s, uint32_t p) {
      Game(s).position = memory::Ref<math::Vec3f>(p);
      ++placed;
    }));
    // Slot 1 answers the address of the position inside the object, at +56, not a copy, so code
    // that reads through it sees what slot 0 stored last.
    SetSlot(npc, 1, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t s) { return s + 56; }));
    SetSlot(npc, 2, Stub<Thiscall, void(uint32_t, int32_t)>([this](uint32_t s, int32_t h) {
      EXPECT_EQ(s, actor);
      Log("heading " + Hex(uint32_t(h)));
    }));
    // The health is read from the `health` field on each call. The faked base hit does not lower
    // it, so a test that lands several hits works from the same health each time unless it changes
    // the field itself.
    vital = MakeObject({{9, Stub<Thiscall, double(uint32_t)>([this](uint32_t v) {
                           EXPECT_EQ(v, vital);
                           return health;
                         })}});
    SetSlot(npc, 40, Returns(vital));
    behaviour = MakeObject({{6, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t b, uint32_t o, uint32_t v) {
                               EXPECT_EQ(b, behaviour);
                               Log("behaviour " + Hex(o) + " " + Hex(v));
                             })}});
    // Two steps lead to the behaviour channel: slot 35 of the character gives a part, and slot 6
    // of that part gives the channel, whose own slot 6 is the call that is logged.
    SetSlot(npc, 35, Returns(MakeObject({{6, Returns(behaviour)}})));
    // The object is made before its slot is filled so that the lambda can capture its address and
    // check that the call arrives on this very object. The component list below follows the same
    // pattern.
    const uint32_t renderPart = MakeObject({});
    SetSlot(renderPart, 12, Stub<Thiscall, void(uint32_t, uint32_t)>([this, renderPart](uint32_t r, uint32_t w) {
      EXPECT_EQ(r, renderPart);
      Log("colour " + Hex(w));
    }));
    SetSlot(npc, 38, Returns(renderPart));
    const uint32_t components = MakeObject({});
    SetSlot(components, 12, Stub<Thiscall, void(uint32_t, float)>([this, components](uint32_t l, float v) {
      EXPECT_EQ(l, components);
      Log("components " + N6Text(v));
    }));
    SetSlot(npc, 41, Returns(components));
    // 0x10 is the mask of a character that is up. Escort() uses the same value, or 0x800000 for
    // one that is out, and a test turns the boss itself out by setting 0x800000 as well.
    Game(npc).stateMaskLow = 0x10;
    // The state switch's labels, in state order.
    for (uint32_t i = 0; i < 9; ++i) PlantU32(0x1240EF + 4 * i, 0x123F00 + 0x13 * i);
    PlantF32(0x1B3D70, 1.0f);

    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F20C, [this](uint32_t o, uint32_t name) { Log("script " + Hex(o) + " " + Hex(name)); });
    // The interval check answers `clock` whatever period it is asked about, and logs the period.
    // With `clock` false, work tied to an interval tick does not happen, which lets a test step
    // frames without side effects.
    Fake<Cdecl, bool(float)>(0x10EBC7, [this](float v) {
      Log("interval " + N6Text(v));
      return clock;
    });
    // The shared character routines are asked of the character under test (the boss, or the
    // spawn in the spawn's tests).
    Fake<Cdecl, uint32_t(uint32_t)>(0x10E9EC, [this](uint32_t o) {
      EXPECT_EQ(o, actor);
      return target;
    });
    Fake<Cdecl, double(uint32_t)>(0x10E91B, [this](uint32_t o) {
      EXPECT_EQ(o, actor);
      return distance;
    });
    Fake<Cdecl, void(uint32_t)>(0x10EFEB, [this](uint32_t o) {
      EXPECT_EQ(o, actor);
      Log("clear target");
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10EE4D, [this](uint32_t o, uint32_t f) {
      EXPECT_EQ(o, actor);
      Log("bit39 " + Hex(f));
    });
    // `idle` stands for the AI mode being below 2, the condition some steps wait for before they
    // go on.
    Fake<Cdecl, bool(uint32_t)>(0x10EAF3, [this](uint32_t o) {
      EXPECT_EQ(o, actor);
      return idle;
    });
    Fake<Cdecl, void(uint32_t)>(0x10F6D6, [this](uint32_t o) {
      EXPECT_EQ(o, actor);
      Log("pick");
    });
    Fake<Cdecl, void(uint32_t)>(0x10EA4F, [this](uint32_t o) {
      EXPECT_EQ(o, actor);
      Log("flag10");
    });
    Fake<Cdecl, void(uint32_t)>(0x10EB22, [this](uint32_t o) {
      EXPECT_EQ(o, actor);
      Log("flag400000");
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10EBE9, [this](uint32_t o, uint32_t p) {
      EXPECT_EQ(o, actor);
      Log("turn " + Hex(p));
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x10E966, [this](uint32_t o, uint32_t p) {
      EXPECT_EQ(o, actor);
      // The address of the point is kept, not its value, so a test can tell which of two stored
      // points the character is turning towards.
      facingPoints.push_back(p);
      return facing;
    });
    Fake<Cdecl, void(uint32_t)>(0x10EF39, [this](uint32_t o) {
      EXPECT_EQ(o, actor);
      Log("random inactive hero");
    });
    Fake<Cdecl, void(uint32_t, float, float)>(0x10F5E6, [this](uint32_t o, float r, float k) {
      Log("players in range " + Hex(o) + " " + N6Text(r) + " " + N6Text(k));
    });
    Fake<Cdecl, void(uint32_t)>(0x10EEA6, [this](uint32_t o) {
      EXPECT_EQ(o, actor);
      Log("random hero");
    });
    // Percentage draws come from `chances` in call order, 1 for a success and 0 for a failure. An
    // empty queue fails every draw, so a test needs to queue only up to the last success it wants.
    // The asked percentage is logged, which shows both that a draw took place and which one it
    // was.
    Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [this](int32_t n) {
      Log("percent " + std::to_string(n));
      if (chances.empty()) return 0u;
      const uint32_t r = chances.front();
      chances.pop_front();
      return r;
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, actor);
      // An empty queue answers 0, which is itself a valid draw: as an angle it is 0, and in a
      // count of the form n % 5 + 1 it gives 1.
      if (draws.empty()) return 0;
      const int32_t r = draws.front();
      draws.pop_front();
      return r;
    });
    // The object's float draws: the planted fractions in turn, then 0.5.
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_EQ(o, actor);
      // The fallback 0.5 is the middle of the range. Where a routine spreads a value by 2 x f - 1,
      // it gives no offset at all.
      if (fractions.empty()) return 0.5;
      const double f = fractions.front();
      fractions.pop_front();
      return f;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x6CBEE, [this](uint32_t s, uint32_t e) { Log("play " + Hex(s) + " " + Hex(e)); });
    Fake<Thiscall, void(uint32_t)>(0x6CC26, [this](uint32_t s) { Log("stop " + Hex(s)); });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(0x6CBC6, [this](uint32_t p, uint32_t s, uint32_t e, float volume) {
      // The volume is checked here and not logged, so it does not appear in the expected "sound"
      // lines.
      EXPECT_EQ(volume, 1.0f);
      Log("sound " + Hex(p) + " " + Hex(s) + " " + Hex(e));
      return 1;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x6D89B, [this](uint32_t a, uint32_t name, uint32_t b) {
      Log("cue " + Hex(a) + " " + Hex(name) + " " + Hex(b));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x5B9FC, [this](uint32_t name, uint32_t out, int32_t capacity) {
      Log("collect " + Hex(name) + " " + std::to_string(capacity));
      // The owner's contract: at most capacity - 1 objects, then a 0 word.
      const std::vector<uint32_t>& found = escorts[name];
      // Looking a name up in the map creates an empty list for a name no test filled. The loop
      // then writes nothing and the caller gets a list that consists of the 0 word.
      int32_t n = 0;
      // The last word of the buffer is kept for the terminator. With 40 objects found and a
      // capacity of 32, n stops at 31 and the 0 goes into word 31, the last one the caller owns.
      for (; n < int32_t(found.size()) && n < capacity - 1; ++n) memory::Store32(out + 4 * uint32_t(n), found[size_t(n)]);
      memory::Store32(out + 4 * uint32_t(n), 0);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t sixth, uint32_t amountOut,
                        uint32_t resultOut, uint32_t impulse) {
          // The four words are joined with OR so that one comparison covers them: the result is 0
          // only if each of them is 0.
          EXPECT_EQ(sixth | amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          Log("damage " + Hex(t) + " " + Hex(a) + " " + N6Text(lo) + " " + N6Text(hi) + " " + Hex(kind));
        });
    Fake<Cdecl, bool(uint32_t, uint8_t)>(0x34C26, [this](uint32_t o, uint8_t m) {
      Log("statebit " + Hex(o) + " " + std::to_string(m));
      return true;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v, float last) {
      EXPECT_EQ(last, 0.0f);
      // The same emission is kept in two forms: a count for each particle definition, and a list
      // in call order. The list holds copies of the point and velocity, because the guest memory
      // they are passed in may be reused for the next particle.
      ++emitted[def];
      emits.push_back({def, memory::Ref<math::Vec3f>(p), memory::Ref<math::Vec3f>(v)});
    });
    // Points in the unit sphere: three distinct ones in turn.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, actor);
      // The three points differ in every component, so a result can be traced back to the draw it
      // came from. The counter runs on across calls: the fourth request gets the first point
      // again.
      static constexpr math::Vec3f kPoints[3] = {{0.5f, -0.25f, 0.125f}, {-0.75f, 0.375f, 0.25f}, {0.25f, 0.5f, -0.5f}};
      memory::Ref<math::Vec3f>(out) = kPoints[spherePoints++ % 3];
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      // Normalises in place and also writes the result to `out`, so a caller may go on with either
      // one. The length is worked out in double, and a zero vector is left as it is, which avoids
      // a division by zero.
      math::Vec3f& d = memory::Ref<math::Vec3f>(v);
      const double l = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
      if (l > 0.0) d = {float(d.x / l), float(d.y / l), float(d.z / l)};
      memory::Ref<math::Vec3f>(out) = d;
      return out;
    });
    Fake<Thiscall, void(uint32_t)>(0x1089A4, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      Log("base update");
    });
    // The record is read when the base handler is reached, so the line shows the amount and kind
    // word after the boss's own handler has capped, scaled or masked them.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x108A5F, [this](uint32_t o, uint32_t r) {
      EXPECT_EQ(o, npc);
      Log("base hit " + N6Text(memory::LoadF32(r + 8)) + " " + Hex(memory::Load32(r + 16)));
    });
  }
  // Returns a reference into guest memory, so a field set through it is seen by the next routine
  // called, and a field the routine writes can be read back at once.
  NpcType06& N() { return memory::Ref<NpcType06>(npc); }
  void Update() { Call<Thiscall, void(uint32_t)>(0x123ECF, npc); }
  // Looks for one whole line at any place in the log. It says nothing about order or about how
  // often the line occurs; tests that care about those compare `calls` itself or count.
  bool Logged(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
  // An escort with the given health, out or not.
  uint32_t Escort(double escortHealth, bool out = false) {
    // The object has its own health record whose answer is fixed when it is made. The tests use it
    // for heroes and targets as well as escorts, since the code under test asks all of them for a
    // state mask and health.
    const uint32_t o = MakeObject({}, 96);
    Game(o).stateMaskLow = out ? 0x800000 : 0x10;
    const uint32_t record = MakeObject({});
    // The record's address is captured so that the stub can check it was called on this record and
    // not on the record of another escort.
    SetSlot(record, 9, Stub<Thiscall, double(uint32_t)>([escortHealth, record](uint32_t r) {
      EXPECT_EQ(r, record);
      return escortHealth;
    }));
    SetSlot(o, 40, Returns(record));
    return o;
  }
  // Cosine and sine of the angle they are handed (recorded) answer fixed values.
  void FakeCosSin(double cosine, double sine) {
    // The angle is recorded and the answer does not depend on it, so expected positions stay
    // simple products. Comparing `cosAngles` with `sinAngles` then shows that both were asked
    // about the same angles in the same order.
    Fake<Cdecl, double(int32_t)>(0x3748B, [this, cosine](int32_t a) {
      cosAngles.push_back(a);
      return cosine;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this, sine](int32_t a) {
      sinAngles.push_back(a);
      return sine;
    });
  }
  // The escort placement's floor test (the patch list at 0x2AFD54, the escort height and the
  // query radius, each point recorded), the player slots it asks (only `activeSlot` is active)
  // and the hook it calls.
  void FakeEscortPlacement(std::function<double()> floor, uint32_t made, int32_t activeSlot = -1) {
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this, floor](uint32_t list, float x, float y, float z,
                                                                                    float r) {
      // The expected words are loaded when the fake is called, so it does not matter whether a
      // test plants the height and radius before or after it installs these fakes.
      EXPECT_EQ(list, memory::Load32(0x2AFD54));
      EXPECT_EQ(z, memory::LoadF32(0x1B9568));
      EXPECT_EQ(r, memory::LoadF32(0x1B5214));
      floorPoints.push_back(N6Text(x) + " " + N6Text(y));
      return floor();
    });
    // Slots 0 and 1 are the ones asked about, so the default of -1 matches neither and every hero
    // counts as not active.
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this, activeSlot](int32_t p) {
      slotsAsked.push_back(p);
      return p == activeSlot;
    });
    // Records each call as one line with the name, the point and the two last words, then answers
    // `made`. A `made` of 0 plays the case in which the hook builds nothing.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
        0x59653, [this, made](uint32_t name, float x, float y, float z, int32_t a, uint32_t b) {
          hooks.push_back(Hex(name) + " " + N6Text(x) + " " + N6Text(y) + " " + N6Text(z) + " " + std::to_string(a) + " " +
                          Hex(b));
          return made;
        });
    PlantU32(0x2AFD54, 0x2A5151);
    PlantF32(0x1B5214, 7.5f);
  }
  // A hit record with an amount and a kind word.
  uint32_t Hit(float amount, uint32_t kind) {
    // The offsets match the ones the base-hit fake reads: the amount at +8 and the kind word at
    // +16.
    const uint32_t r = Alloc(48);
    memory::StoreF32(r + 8, amount);
    memory::Store32(r + 16, kind);
    return r;
  }
  // Runs the boss's own hit handler, which works on the record in place. A test that keeps the
  // record's address can therefore read back the changed kind word.
  void Hurt(uint32_t record) { Call<Thiscall, void(uint32_t, uint32_t)>(0x120611, npc, record); }

  // One particle as the emitter received it: its definition and copies of its start point and
  // velocity.
  struct Emitted {
    uint32_t def;
    math::Vec3f point, velocity;
  };
  uint32_t npc = 0, actor = 0, table = 0, vital = 0, behaviour = 0, target = 0;
  std::vector<uint32_t> facingPoints;
  // Answers for the float draws, in the range 0 to 1 and taken from the front.
  std::deque<double> fractions;
  int spherePoints = 0;
  std::vector<Emitted> emits;
  std::vector<int32_t> cosAngles, sinAngles, slotsAsked;
  std::vector<std::string> floorPoints, hooks;

  // The defaults describe a quiet fight: a healthy boss, a target at medium distance, no interval
  // tick, an AI mode below 2 and a target well off the facing. Each test changes just what its
  // case needs.
  double health = 1000.0, distance = 500.0;
  bool clock = false, idle = true;
  int32_t facing = 100;
  int placed = 0;
  std::map<uint32_t, int> emitted;
  std::deque<uint32_t> chances;
  std::deque<int32_t> draws;
  // The objects the escort search finds, keyed by the address of the name searched for, not by the
  // text of the name.
  std::map<uint32_t, std::vector<uint32_t>> escorts;
};

// Construction with an allocator that gives nothing. The marker pointer has to end as 0, and the
// rest of the set-up has to go on as usual, in the order the log shows.
TEST_F(NpcType06Test, ConstructionWithoutAMarkerStillSetsEveryField) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x1087B8, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t w, uint32_t props) {
        EXPECT_EQ(s, npc);
        Log("character " + Hex(name) + " " + N6Text(x) + " " + N6Text(y) + " " + N6Text(z) + " " + Hex(w) + " " + Hex(props));
        return s;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x9376B, [this](uint32_t v) {
    Log("vector " + Hex(v));
    return v;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x6B45E, [this](uint32_t s, uint32_t p, uint32_t n) {
    Log("soundref " + Hex(s) + " " + Hex(p) + " " + Hex(n));
    return s;
  });
  // A result of 0 is a failed allocation. The size is still logged, which proves that the marker
  // was asked for; 192 is the size the marker tests allocate.
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
    Log("new " + std::to_string(size));
    return 0u;
  });
  // The loader answers item + 1, so a field that holds a loaded item can be told from one that
  // holds the item's name: `debrisModel` becomes 0x1C92ED from 0x1C92EC.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
    EXPECT_EQ(pack, 0x1C8FC8u);
    EXPECT_EQ(load, 1u);
    return item + 1;
  });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x3596E, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t cc) {
    Log("typedJ " + Hex(o) + " " + Hex(a) + Hex(b) + Hex(cc));
    return uint8_t(1);
  });
  // Fills the boss's own part of the object, from +1144 to its end at 1472, with 0xCC bytes. A
  // field the constructor forgets then keeps a value that is plainly not 0.
  memory::FillGuest(npc + 1144, 0xCC, 1472 - 1144);
  // This byte is set by construction and cleared by destruction, so it starts at 0 here and at 1
  // in the destruction test.
  memory::Store8(0x3189D0, 0);
  const uint32_t name = AllocString("boss");
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
                0x122399, npc, name, 7.0f, 8.0f, 9.0f, 0x44u, 0x55u)),
            npc);
  // The base constructor has to come first. It receives the name, the three coordinates and the
  // two last words unchanged.
  EXPECT_EQ(calls[0], "character " + Hex(name) + " " + N6Text(7.0f) + " " + N6Text(8.0f) + " " + N6Text(9.0f) + " 44 55");
  EXPECT_EQ(N().base.base.vtable, kNpcType06Vtable);
  EXPECT_EQ(N().marker, 0u);
  EXPECT_EQ(N().debrisModel, 0x1C92EDu);
  EXPECT_EQ(N().state, 0);
  EXPECT_EQ(N().phase, 0);
  EXPECT_EQ(N().hitTimerA + N().hitTimerB + N().reactionCooldown + N().stateFrames + N().subState, 0);
  EXPECT_EQ(N().invulnerable + N().guardUsed + N().guarding + N().anchored + N().auraOn, 0);
  EXPECT_EQ(N().drawOffset.x, 0.0f);
  EXPECT_EQ(N().markerTo.z, 0.0f);
  EXPECT_EQ(N().stuckCheckPos.y, 0.0f);
  EXPECT_EQ(memory::Load8(0x3189D0), 1);
  // The rest of the log is compared whole, so the order counts: three vectors 12 bytes apart, the
  // two sound references, the marker's allocation, then the final call on the finished object.
  const std::vector<std::string> order(calls.begin() + 1, calls.end());
  EXPECT_EQ(order, (std::vector<std::string>{"vector " + Hex(npc + 1292), "vector " + Hex(npc + 1304),
                                             "vector " + Hex(npc + 1316), "soundref " + Hex(npc + 1336) + " 1C8FC8 1C9318",
                                             "soundref " + Hex(npc + 1404) + " 1C8FC8 1C9304", "new 192",
                                             "typedJ " + Hex(npc) + " 000"}));
}

// Teardown runs against the order of construction: the sound at +1404, built second, is stopped
// first, then the one at +1336, and the base destructor comes last while both are already silent.
TEST_F(NpcType06Test, DestructionStopsTheAuraThenTheSpawnLoop) {
  Fake<Thiscall, void(uint32_t)>(0x10894B, [this](uint32_t s) { Log("character gone " + Hex(s)); });
  memory::Store8(0x3189D0, 1);
  // A foreign table address is stored so that the check below proves the destructor puts the
  // boss's own table back before its teardown.
  memory::Store32(npc, 0x1111);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x122501, npc, 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop " + Hex(npc + 1404), "stop " + Hex(npc + 1336),
                                             "character gone " + Hex(npc)}));
  EXPECT_EQ(memory::Load32(npc), kNpcType06Vtable);
  EXPECT_EQ(memory::Load8(0x3189D0), 0);
}

// Shows how the two reaction timers share the bits 0x04000000 and 0x08000000. The first reaction
// starts timer A at 60, one that arrives while A runs starts B at 90, and with both running the
// bits are taken out of the record.
TEST_F(NpcType06Test, TwoReactionHitsStartTimerAThenTimerBAndFurtherBitsAreRemoved) {
  // With health at 1000, a hit may take up to 1000 - (100 - 5) = 905, so the amounts of 10 pass
  // uncapped and only the kind word is at issue.
  N().healthThreshold = 100.0f;
  PlantF32(0x1B4A24, 5.0f);
  uint32_t r = Hit(10.0f, 0x04000000);
  Hurt(r);
  EXPECT_EQ(N().hitTimerA, 60);
  EXPECT_EQ(N().hitTimerB, 0);
  r = Hit(10.0f, 0x04000000);
  Hurt(r);
  EXPECT_EQ(N().hitTimerB, 90);
  EXPECT_EQ(N().hitTimerA, 60);
  // Both reaction bits and one unrelated bit are set: 0x0C000001 has to lose 0x0C000000 and keep
  // 0x00000001, and the base handler must see the stripped word.
  r = Hit(10.0f, 0x0C000001);
  Hurt(r);
  EXPECT_EQ(memory::Load32(r + 16), 0x00000001u);
  EXPECT_EQ(calls.back(), "base hit " + N6Text(10.0f) + " 1");
  // A plain hit with 0x08000000 while nothing runs starts timer B.
  N().hitTimerA = N().hitTimerB = 0;
  Hurt(Hit(10.0f, 0x08000000));
  // 0x08000000 goes straight to timer B and leaves A at 0, unlike 0x04000000, which needs A to be
  // running first.
  EXPECT_EQ(N().hitTimerB, 90);
  EXPECT_EQ(N().hitTimerA, 0);
}

// A hit may carry the health no further than the threshold less a margin of 5, so one strong blow
// cannot skip a phase. While guarding, the amount is halved.
TEST_F(NpcType06Test, AHitStopsAtTheThresholdMinusTheMarginAndAGuardScalesIt) {
  N().healthThreshold = 400.0f;
  PlantF32(0x1B4A24, 5.0f);
  PlantF32(0x1B4A0C, 0.5f);
  // The room left is 420 - (400 - 5) = 25. A hit of 50 is cut to 25 and one of 10 passes whole;
  // the health stays 420 between them, because the base handler is a fake.
  health = 420.0;
  Hurt(Hit(50.0f, 0));
  EXPECT_EQ(calls.back(), "base hit " + N6Text(25.0f) + " 0");  // 420 - (400 - 5)
  Hurt(Hit(10.0f, 0));
  EXPECT_EQ(calls.back(), "base hit " + N6Text(10.0f) + " 0");
  // Guarding scales 30 by the planted 0.5 to 15, which is below the room of 25 and so is not cut
  // further.
  N().guarding = 1;
  Hurt(Hit(30.0f, 0));
  EXPECT_EQ(calls.back(), "base hit " + N6Text(15.0f) + " 0");
}

// An invulnerable boss does not pass the hit on to the base handler, but the record is still
// changed and a slam is still noted. The slam state relies on that note to learn that the boss was
// caught by its own strike.
TEST_F(NpcType06Test, WhileInvulnerableAHitOnlyMarksASlamAndDropsTheReactionBits) {
  N().invulnerable = 1;
  N().hitBySlam = 0;
  // From 0x0E000020 the bits 0x0C000000 are removed and 0x02000020 remains. The reaction timers
  // must not start even though their bits were present.
  const uint32_t r = Hit(50.0f, 0x0E000020);
  Hurt(r);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Load32(r + 16), 0x02000020u);
  EXPECT_EQ(N().hitBySlam, 1);
  EXPECT_EQ(N().hitTimerA + N().hitTimerB, 0);
}

// The count covers two names, and each search has room for 32 words with one of them used by the
// terminator.
TEST_F(NpcType06Test, OnlyThirtyOneEscortsOfANameAreCounted) {
  for (int i = 0; i < 40; ++i) escorts[0x1C8FF0].push_back(Escort(5.0));
  // Only a health above 0 counts, so of 0, 1 and -1 one escort is added to the 31 from the other
  // name: 32 in all.
  escorts[0x1C53D4] = {Escort(0.0), Escort(1.0), Escort(-1.0)};
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x120924, npc)), 32);
  EXPECT_TRUE(Logged("collect 1C8FF0 32"));
  EXPECT_TRUE(Logged("collect 1C53D4 32"));
}

// State 0 prepares the fight in one update: it marks heroes and escorts, takes the starting
// health, moves the boss to the home point, clears the counters shared with the spawns and goes on
// to state 1.
TEST_F(NpcType06Test, TheFirstUpdateMarksEscortsAndHeroesAndWaitsAnchoredAtHome) {
  const uint32_t hero = Escort(1.0);
  memory::Store32(0x44A88C, hero);
  memory::Store32(0x44A944, 0);  // a missing second hero is skipped
  Fake<Cdecl, bool(uint32_t)>(0x355CB, [this](uint32_t o) {
    Log("markerB " + Hex(o));
    return true;
  });
  Fake<Cdecl, bool(uint32_t)>(0x35738, [this](uint32_t o) {
    Log("markerC " + Hex(o));
    return true;
  });
  const uint32_t e = Escort(3.0);
  escorts[0x1C53D4] = {e};
  // The first threshold is this share of the starting health: 0.75 x 800 = 600.
  PlantF32(0x1B49DC, 0.75f);
  PlantF32(0x1E6818, 10.0f);
  PlantF32(0x1E6818 + 4, 20.0f);
  PlantF32(0x1E6818 + 8, 30.0f);
  // Values left over from an earlier fight. Both are shared between the boss and its spawns, and a
  // defeated flag that stayed set would break each new spawn on its first update.
  NpcType06SpawnCount = 4;
  NpcType06Defeated = 1;
  health = 800.0;
  Update();
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().startHealth, 800.0f);
  EXPECT_EQ(N().healthThreshold, 600.0f);
  // The three flags are 0 or 1, so a sum of 3 means that all of them are set.
  EXPECT_EQ(N().invulnerable + N().auraOn + N().anchored, 3);
  EXPECT_EQ(Game(npc).position.y, 20.0f);
  EXPECT_EQ(NpcType06SpawnCount, 0);
  EXPECT_EQ(NpcType06Defeated, 0);
  // The same high-mask bit 0x800 is put on an escort that the boss summons later, so escorts found
  // at the start and escorts made in a wave carry the same mark.
  EXPECT_EQ(Game(e).stateMaskHigh, 0x800u);
  EXPECT_TRUE(Logged("markerB " + Hex(hero)));
  EXPECT_TRUE(Logged("markerC " + Hex(npc)));
  EXPECT_TRUE(Logged("behaviour " + Hex(npc) + " 2"));
  EXPECT_TRUE(Logged("script " + Hex(npc) + " 1C8F4C"));
  EXPECT_TRUE(Logged("play " + Hex(npc + 1404) + " " + Hex(npc)));
  // The spawn loop was stopped this frame (four spawns were counted before the state ran).
  EXPECT_TRUE(Logged("play " + Hex(npc + 1336) + " 0"));
}

// The wait has two parts: a cue at frame 30, with a further one for a hero who is standing, and
// the opening of the fight once an interval tick finds no living escort.
TEST_F(NpcType06Test, TheEscortWaitCuesOnFrame30AndOpensWhenNoEscortLives) {
  memory::Store32(0x44A88C, Escort(1.0));
  memory::Store32(0x44A944, Escort(1.0, true));  // the second hero is down
  // The update raises the frame count before it runs the state, so 29 here means that the state
  // sees frame 30.
  N().state = 1;
  N().stateFrames = 29;
  Update();
  EXPECT_TRUE(Logged("cue 1 1C9298 24"));
  EXPECT_FALSE(Logged("cue 1 1C928C 24"));
  EXPECT_EQ(N().state, 1);
  calls.clear();
  // The opening is looked at on an interval tick only. The first update above ran with `clock`
  // false and stayed in state 1 although there were no escorts to hold it.
  clock = true;
  // The escort is still in the list but its health is 0, so it does not hold the wait.
  escorts[0x1C8FF0] = {Escort(0.0)};
  N().phase = 1;
  Update();
  EXPECT_EQ(N().state, 7);
  EXPECT_EQ(N().auraOn, 0);
  EXPECT_TRUE(Logged("cue 1 1C9280 24"));
  EXPECT_FALSE(Logged("cue 1 1C9274 24"));
  EXPECT_FALSE(Logged("cue 1 1C8FBC 24"));
  EXPECT_TRUE(Logged("sound 1C8FC8 1C8FD8 " + Hex(npc)));
  EXPECT_TRUE(Logged("script " + Hex(npc) + " 1C8F68"));
}

// One update has to do several things in order: drop a target that is down, see that the boss
// itself is out, set the defeated flag, damage the escorts and enter state 8.
TEST_F(NpcType06Test, TheUpdateDropsADownedTargetDamagesEscortsOnlyOnceDefeatedAndEntersState8) {
  // One object plays both parts. As the target it makes the update clear the target, and as an
  // escort it has to receive the damage.
  const uint32_t down = Escort(1.0, true);
  escorts[0x1C8FF0] = {down};
  target = down;
  clock = true;
  N().state = 2;
  N().anchored = 1;
  N().invulnerable = 1;
  // The amount is used as both the low and the high bound, so the damage is exactly 12 with no
  // spread.
  PlantF32(0x1B4798, 12.0f);
  Game(npc).stateMaskLow = 0x800010;  // its own health ran out
  Update();
  EXPECT_EQ(N().state, 8);
  // The flag is how the spawns learn of the defeat: each one reads it in its own update and breaks
  // up.
  EXPECT_EQ(NpcType06Defeated, 1);
  EXPECT_TRUE(Logged("components " + N6Text(1.0f)));
  EXPECT_TRUE(Logged("heading 7FFF"));
  EXPECT_TRUE(Logged("clear target"));
  EXPECT_TRUE(Logged("flag400000"));
  EXPECT_TRUE(Logged("behaviour " + Hex(npc) + " 1"));
  EXPECT_FALSE(Logged("colour 300AADC"));
  // The defeated flag was set before the escorts were visited.
  EXPECT_TRUE(Logged("damage " + Hex(down) + " 0 " + N6Text(12.0f) + " " + N6Text(12.0f) + " 0"));
  EXPECT_TRUE(Logged("statebit " + Hex(down) + " 1"));
}

// Shows that the state number is looked up in the label table in guest memory. With two labels
// exchanged, the code that runs has to change too.
TEST_F(NpcType06Test, TheStateSwitchFollowsTheImageTable) {
  // States 1 and 7 swap their labels: state 1 runs the glide back.
  PlantU32(0x1240EF + 4, 0x123F00 + 0x13 * 7);
  // Each entry takes 4 bytes, so state 7 is at +28. Its label is 0x13 x 1 past the first, where
  // SetUp had planted 0x13 x 7.
  PlantU32(0x1240EF + 28, 0x123F00 + 0x13 * 1);
  // A slide length of 1000 frames keeps the glide from ending in this one update.
  PlantF32(0x1B3E48, 1000.0f);
  PlantF32(0x1B8488, 0.5f);
  PlantF32(0x1E6818, 10.0f);
  PlantF32(0x454A98, 30.0f);
  N().state = 1;
  N().stateFrames = 0;
  Update();
  EXPECT_EQ(Game(npc).position.x, 20.0f);  // half way at frame 1
  // Half way between 30 and 10 is 20. The state number stays 1: the table decides which code runs,
  // not what the state is called.
  EXPECT_EQ(N().state, 1);
}

// The end of the glide is reached when the frame count equals the slide length, not one frame
// later: 39 of 40 stays in state 7 and 40 moves on to state 2.
TEST_F(NpcType06Test, TheGlideEndsInTheFreeFightAtTheSlideLength) {
  PlantF32(0x1B3E48, 40.0f);
  N().state = 7;
  // Both flags hold for the whole glide and fall together at its end, so the boss can be hurt and
  // can move from the first frame of the free fight.
  N().invulnerable = N().anchored = 1;
  N().stateFrames = 39;
  Call<Thiscall, void(uint32_t)>(0x1222D1, npc);
  EXPECT_EQ(N().state, 7);
  N().stateFrames = 40;
  Call<Thiscall, void(uint32_t)>(0x1222D1, npc);
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(N().invulnerable + N().anchored, 0);
  EXPECT_EQ(calls.back(), "script " + Hex(npc) + " 1C7E50");
}

// Each phase change sets the health at which the next one happens. The first two values are shares
// of the starting health, and the last is a fixed number.
TEST_F(NpcType06Test, PhaseChangesSetTheNextThresholds) {
  PlantF32(0x1B4990, 0.5f);
  PlantF32(0x1B4A0C, 0.25f);
  PlantF32(0x1B849C, 7.0f);
  N().startHealth = 800.0f;
  idle = false;
  target = Escort(1.0);
  // 800 x 0.5 = 400 after the first phase, 800 x 0.25 = 200 after the second, and the planted 7
  // after the third, whatever the starting health was.
  const float expected[3] = {400.0f, 200.0f, 7.0f};
  for (int p = 0; p < 3; ++p) {
    N().state = 2;
    N().phase = p;
    // The health is also 1000, so this is the edge of the comparison: reaching the threshold
    // exactly changes the phase. With 999 further down, the health is above it and the state stays
    // 2.
    N().healthThreshold = 1000.0f;
    N().guarding = 1;
    Call<Thiscall, void(uint32_t)>(0x1239A8, npc);
    EXPECT_EQ(N().state, 3);
    EXPECT_EQ(N().phase, p + 1);
    EXPECT_EQ(N().healthThreshold, expected[p]);
    // An open guard must not last into the next phase, since the hit handler would go on scaling
    // the damage by it.
    EXPECT_EQ(N().guarding, 0);
    EXPECT_EQ(N().invulnerable, 1);
  }
  // Above the threshold nothing changes.
  N().state = 2;
  N().healthThreshold = 999.0f;
  Call<Thiscall, void(uint32_t)>(0x1239A8, npc);
  EXPECT_EQ(N().state, 2);
}

// At medium distance and near home, a choice first decides about follow-ups and then draws for a
// script. The choice of follow-ups is made once and must not be repeated straight after they are
// spent.
TEST_F(NpcType06Test, TheMediumBandChoosesFollowUpsOnceAndAHighDrawStartsNothing) {
  target = Escort(1.0);
  Game(target).position = {0.0f, 0.0f, 0.0f};
  Game(npc).position = {0.0f, 0.0f, 0.0f};
  PlantF32(0x1E682C, 10.0f);  // close range
  PlantF32(0x1E6830, 5.0f);
  PlantF32(0x1E6824, 500.0f);
  PlantF32(0x1B4948, 100.0f);
  // A limit this large makes any distance from the home point count as near, which keeps the
  // far-from-home choice out of this test.
  PlantF32(0x1E6828, 1.0e9f);
  // Near home: the length asked is that of the own position minus the home point, flat.
  PlantF32(0x1E6818, 3.0f);
  PlantF32(0x1E681C, 4.0f);
  PlantF32(0x1E6820, 9.0f);
  std::vector<std::string> lengths;
  Fake<Thiscall, double(uint32_t)>(0x22C54, [&lengths](uint32_t v) {
    const math::Vec3f d = memory::Ref<math::Vec3f>(v);
    lengths.push_back(N6Text(d.x) + " " + N6Text(d.y) + " " + N6Text(d.z));
    return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
  });
  distance = 500.0;
  clock = true;
  N().reactionCooldown = 0;
  // The first draw asked about, with 0 per cent, fails; the second, with 40 per cent, succeeds and
  // gives follow-ups. Their number comes from the integer draw: 1 leads to 2.
  chances = {0, 1};
  draws = {1};
  Call<Thiscall, void(uint32_t)>(0x12143A, npc);
  EXPECT_EQ(N().followUpsChosen, 1);
  EXPECT_EQ(N().followUpsLeft, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"interval " + N6Text(0.0f), "percent 0", "percent 40"}));
  // Position minus home is (0 - 3, 0 - 4, 0 - 9) with the height set to 0, so (-3, -4, 0). The
  // single entry shows that the length is asked for once, and the signs show which point is
  // subtracted.
  EXPECT_EQ(lengths, std::vector<std::string>{N6Text(-3.0f) + " " + N6Text(-4.0f) + " " + N6Text(0.0f)});
  // Follow-ups are spent, then the choice runs again without a second follow-up choice.
  N().followUpsLeft = 0;
  // With follow-ups at 0 and the chosen flag still 1, the next call skips the 40 per cent draw and
  // clears the flag, so a later round may choose again.
  calls.clear();
  // 80 is above the ranges that start a script, so the round ends with no "script" line.
  draws = {80};
  Call<Thiscall, void(uint32_t)>(0x12143A, npc);
  EXPECT_EQ(N().followUpsChosen, 0);
  EXPECT_FALSE(Logged("percent 40"));
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("script", 0) == 0; }), 0);
}

// Far from home (100 away, beyond 50) the choice follows the way home against the facing:
// ahead (above 0.5) the draw picks 2, 3 or 0; behind (below -0.5) always 1; otherwise the side
// picks 3 when home lies on it, else 2. Pending follow-ups come first, near or far by the
// height difference.
TEST_F(NpcType06Test, FarFromHomeTheWayHomeChoosesTheScript) {
  // The target is 30 away in the plane and 10 higher, and the boss stands 100 from home with a
  // limit of 50, so the way home is the unit vector (-1, 0, 0).
  target = Escort(1.0);
  Game(target).position = {100.0f, 30.0f, 10.0f};
  Game(npc).position = {100.0f, 0.0f, 0.0f};
  PlantF32(0x1E6818, 0.0f);
  PlantF32(0x1E681C, 0.0f);
  PlantF32(0x1E6820, 0.0f);
  PlantF32(0x1E682C, 10.0f);
  PlantF32(0x1E6830, 5.0f);
  PlantF32(0x1E6828, 50.0f);
  PlantF32(0x1C3990, 0.5f);
  PlantF32(0x1C92A4, -0.5f);
  Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
    const math::Vec3f d = memory::Ref<math::Vec3f>(v);
    return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
  });
  // The two vectors are captured by reference, so each case sets them just before its call. This
  // local `facing` hides the fixture's integer of the same name, and the angle fake goes on
  // answering the fixture's value.
  math::Vec3f facing{}, side{};
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [&](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, npc);
    memory::Ref<math::Vec3f>(out) = facing;
    return out;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [&](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, npc);
    memory::Ref<math::Vec3f>(out) = side;
    return out;
  });
  PlantF32(0x1B4A24, 0.375f);
  PlantF32(0x1B47B0, 2.5f);
  Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                   float)>(0x33914, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t cc, uint32_t d, float f, uint32_t e,
                                           uint32_t g, uint32_t h, uint32_t i, float j, float k) {
    EXPECT_EQ(o, npc);
    Log("trail " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(cc) + " " + std::to_string(d) + " " +
        N6Text(f) + " " + std::to_string(e) + " " + std::to_string(g) + " " + std::to_string(h) + " " + std::to_string(i) +
        " " + N6Text(j) + " " + N6Text(k));
    return true;
  });
  // The trailing arguments are the same for both trails; the two calls differ in the second and
  // third number only.
  const std::string trailTail = " 250 " + N6Text(0.375f) + " 200 100 0 50 " + N6Text(2.5f) + " " + N6Text(0.0f);
  distance = 30.0;
  clock = true;
  // The index is the choice number `k` of a case, not the order in which the scripts are tried.
  const std::string scripts[4] = {"1C7E18", "1C7E0C", "1C7E38", "1C7E28"};
  struct Case {
    math::Vec3f facing, side;
    int32_t draw;
    int k;
  } cases[] = {
      {{-1, 0, 0}, {}, 32, 2},       {{-1, 0, 0}, {}, 33, 3},        {{-1, 0, 0}, {}, 65, 3},
      {{-1, 0, 0}, {}, 66, 0},       {{1, 0, 0}, {}, 0, 1},          {{0, 1, 0}, {-0.8f, 0.6f, 0}, 0, 3},
      {{0, 1, 0}, {0.8f, 0.6f, 0}, 0, 2}, {{-0.5f, 0.8f, 0}, {-1, 0, 0}, 0, 3},  // exactly 0.5 ahead: by the side
      {{0.5f, 0.8f, 0}, {1, 0, 0}, 0, 2},                                         // exactly -0.5: by the side
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.facing.x << "," << k.facing.y << " draw " << k.draw);
    facing = k.facing;
    side = k.side;
    // 6500 is a multiple of 100, so the draw is the same modulo 100. A routine that used the raw
    // value would leave the ranges and pick wrongly.
    draws = {k.draw + 6500};
    N().followUpsLeft = 0;
    N().followUpsChosen = 0;
    N().reactionCooldown = 3;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x12143A, npc);
    // The whole log is compared: one interval check, one failed draw, one script, then the two
    // trails. A second script in the same round would show up here.
    EXPECT_EQ(calls, (std::vector<std::string>{"interval " + N6Text(0.0f), "percent 0", "script " + Hex(npc) + " " + scripts[k.k],
                                               "trail 15 6 4" + trailTail, "trail 15 7 5" + trailTail}));

  }
  // follow-ups: near when the plane distance is at most twice the height difference
  for (float z : {15.0f, 14.0f}) {
    // The plane distance is 30. At height 15 twice the difference is 30, so the target just counts
    // as near; at 14 it is 28 and the target counts as far.
    Game(target).position = {100.0f, 30.0f, z};
    N().followUpsLeft = 2;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x12143A, npc);
    // Nothing but the script is logged. A pending follow-up is used before any interval check or
    // draw takes place, and it lowers the count from 2 to 1.
    EXPECT_EQ(calls, std::vector<std::string>{"script " + Hex(npc) + (z == 15.0f ? " 1C92A8" : " 1C8B3C")});
    EXPECT_EQ(N().followUpsLeft, 1);
  }
}

// The guard depends on a draw, but a guard is followed by a plain reaction without one.
// `guardUsed` carries this from one reaction to the next.
TEST_F(NpcType06Test, TheCloseReactionAlternatesGuardAndPlain) {
  chances = {1};
  Call<Thiscall, void(uint32_t)>(0x12028F, npc);
  EXPECT_EQ(N().guarding, 1);
  EXPECT_EQ(N().guardUsed, 1);
  EXPECT_EQ(calls.back(), "script " + Hex(npc) + " 1C89AC");
  calls.clear();
  // `guardUsed` is 1 from the first call, so this one draws nothing, plays the plain script and
  // clears the flag, which allows a guard again next time.
  Call<Thiscall, void(uint32_t)>(0x12028F, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"script " + Hex(npc) + " 1C8F58"}));  // no draw
  EXPECT_EQ(N().guardUsed, 0);
  EXPECT_EQ(N().reactionCooldown, 300);
  EXPECT_EQ(N().subState, 1);
}

// Follows the walk to the slide's start: turning to the goal, noticing that the boss hardly moves,
// arriving, then turning to the face point before the next sub-step.
TEST_F(NpcType06Test, TheStuckCheckComparesPositions91FramesApart) {
  PlantF32(0x1B3D48, 0.0f);
  PlantF32(0x454A98, -100.0f);
  PlantF32(0x1C581C, 1.0f);
  PlantF32(0x1B4994, 4.0f);
  // The boss is 400 from its goal and 2 from the position noted earlier, so it has not arrived and
  // has barely moved since that note.
  Game(npc).position = {-500.0f, 0.0f, 0.0f};
  N().state = 3;
  N().subState = 0;
  N().stuckCheckFrames = 0;
  N().stuckCheckPos = {-502.0f, 0.0f, 0.0f};
  Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
    const math::Vec3f& d = memory::Ref<math::Vec3f>(v);
    return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
  });
  // Ninety calls leave the bit 0x200 clear. The next call makes the comparison, sets the bit and
  // starts the count again from 0.
  for (int i = 0; i < 90; ++i) Call<Thiscall, void(uint32_t)>(0x1239FE, npc);
  EXPECT_EQ(Game(npc).stateMaskLow & 0x200, 0u);
  EXPECT_EQ(calls.front(), "turn " + Hex(0x454A98));
  Call<Thiscall, void(uint32_t)>(0x1239FE, npc);
  EXPECT_EQ(Game(npc).stateMaskLow & 0x200, 0x200u);
  EXPECT_EQ(N().stuckCheckFrames, 0);
  // Arrival clears it again.
  Game(npc).position = {-100.5f, 0.0f, 0.0f};
  // At -100.5 the boss is 0.5 from the goal at -100, within the planted distance of 1. Arrival has
  // to clear 0x200, or the mark of a stuck walk would stay on through the slide.
  Call<Thiscall, void(uint32_t)>(0x1239FE, npc);
  EXPECT_EQ(Game(npc).stateMaskLow & 0x200, 0u);
  EXPECT_EQ(N().subState, 1);
  EXPECT_EQ(N().anchored, 1);
  // The turn towards the face point ends when the angle to it is at most 9.
  for (int32_t angle : {10, 9}) {
    // An angle of 10 keeps turning, and 9 ends the turn, starts the script and goes on to sub-step
    // 2. The order of the two values matters, since 9 leaves sub-step 1.
    facing = angle;
    calls.clear();
    facingPoints.clear();
    Call<Thiscall, void(uint32_t)>(0x1239FE, npc);
    // The point has changed from 0x454A98 to 0x454AA4, the vector stored 12 bytes after it.
    EXPECT_EQ(facingPoints, std::vector<uint32_t>{0x454AA4});
    EXPECT_EQ(calls.front(), "turn " + Hex(0x454AA4));
    EXPECT_EQ(N().subState, angle == 9 ? 2 : 1);
    EXPECT_EQ(Logged("script " + Hex(npc) + " 1C8F80"), angle == 9);
  }
  // The slide starts from where the boss really stands, not from the goal it was walking to, so
  // there is no jump on the first frame.
  EXPECT_EQ(N().slideFrom.x, -100.5f);
}

// The frame count is an integer compared for equality with a float. The script therefore starts on
// one frame or, if the float is not whole, on none.
TEST_F(NpcType06Test, TheHomeScriptStartsOnlyOnTheFrameEqualToTheFloat) {
  PlantF32(0x1B3E48, 1000.0f);
  PlantF32(0x1B8488, 0.001f);
  N().state = 3;
  N().subState = 2;
  // Frame 12 equals 12.0 and starts the script. No whole frame equals 12.5, so twenty frames pass
  // without it.
  for (float at : {12.0f, 12.5f}) {
    PlantF32(0x1B4994, at);
    calls.clear();
    for (int f = 0; f < 20; ++f) {
      // The sub-state's frame is set by hand, since this routine is called without the update that
      // would count it.
      N().subStateFrames = f;
      Call<Thiscall, void(uint32_t)>(0x1239FE, npc);
    }
    EXPECT_EQ(Logged("script " + Hex(npc) + " 1C8F4C"), at == 12.0f);
  }
}

// A wave of phase 2 makes 25 spawns one at a time, and is complete only after the last of them.
TEST_F(NpcType06Test, WavesMakeSpawnsEveryTenFramesFrom190) {
  std::vector<int32_t> frames;
  // Only a request of 1056 bytes, the size of a spawn, is granted. Any other size gets 0.
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) { return size == 1056 ? Alloc(1056) : 0u; });
  // The constructor fake notes the frame it was called on. It builds nothing, so the spawn count
  // is not touched here.
  Fake<Thiscall, uint32_t(uint32_t)>(0x12251D, [this, &frames](uint32_t s) {
    frames.push_back(N().stateFrames);
    return s;
  });
  N().phase = 2;
  N().summonWave = 0;
  Call<Thiscall, void(uint32_t)>(0x1203EB, npc);
  EXPECT_EQ(N().summonWave, 1);
  EXPECT_EQ(N().spawnsToMake, 25);
  EXPECT_EQ(N().spawnsDone, 0);
  // No escorts belong to this wave, so their part is complete from the start and only the spawns
  // are waited for.
  EXPECT_EQ(N().escortsDone, 1);
  // The first spawn is due at 190 and the 25th at 190 + 24 x 10 = 430. One frame earlier the wave
  // must still be open.
  for (int32_t f = 0; f <= 500; ++f) {
    N().stateFrames = f;
    Call<Thiscall, void(uint32_t)>(0x123A1F, npc);
    if (f == 429) EXPECT_EQ(N().spawnsDone, 0);
  }
  ASSERT_EQ(frames.size(), 25u);
  EXPECT_EQ(frames.front(), 190);
  EXPECT_EQ(frames[1], 200);
  EXPECT_EQ(frames.back(), 430);
  EXPECT_EQ(N().spawnsDone, 1);
}

// The wave start reads the phase and the wave number, sets how many spawns and escorts to make,
// and moves on to the next wave number. Pairs outside the table give an empty wave and not an
// error.
TEST_F(NpcType06Test, TheWaveTableCoversEveryPhaseAndWave) {
  struct Case {
    int32_t phase, wave, spawns, escorts;
    uint8_t spawnsDone, escortsDone;
  };
  // A part with a count of 0 is done at once: (3, 0) makes 10 spawns and 3 escorts, so neither is
  // done, while (3, 3) makes none and both are. In phases 1 and 2 the wave number makes no
  // difference to the counts.
  const Case cases[] = {{1, 0, 10, 0, 0, 1}, {1, 5, 10, 0, 0, 1}, {2, 2, 25, 0, 0, 1}, {3, 0, 10, 3, 0, 0},
                        {3, 1, 0, 6, 1, 0},  {3, 2, 0, 6, 1, 0},  {3, 3, 0, 0, 1, 1}, {0, 0, 0, 0, 1, 1},
                        {4, 1, 0, 0, 1, 1}};
  for (const Case& k : cases) {
    N().phase = k.phase;
    N().summonWave = k.wave;
    // A frame count left from the state before. The start has to set it to 0, since the spawns and
    // escorts are timed from it.
    N().stateFrames = 77;
    Call<Thiscall, void(uint32_t)>(0x1203EB, npc);
    EXPECT_EQ(N().state, 4);
    EXPECT_EQ(N().stateFrames, 0);
    EXPECT_EQ(N().summonWave, k.wave + 1);
    EXPECT_EQ(N().spawnsToMake, k.spawns) << k.phase << " " << k.wave;
    EXPECT_EQ(N().escortsToMake, k.escorts) << k.phase << " " << k.wave;
    EXPECT_EQ(N().spawnsDone, k.spawnsDone) << k.phase << " " << k.wave;
    EXPECT_EQ(N().escortsDone, k.escortsDone) << k.phase << " " << k.wave;
  }
}

// A wave whose escorts cannot be placed must still end. Each one gets a limited number of attempts
// and is then given up, so the boss does not wait for ever.
TEST_F(NpcType06Test, NoSpawnsKeepsSpawnsDoneAndTheDecisionStartsTheNextWave) {
  N().phase = 3;
  N().summonWave = 1;
  Call<Thiscall, void(uint32_t)>(0x1203EB, npc);  // wave 2: six escorts, no spawns
  EXPECT_EQ(N().spawnsToMake, 0);
  const uint32_t hero = Escort(1.0);
  memory::Store32(0x44A88C, hero);
  memory::Store32(0x44A944, 0);
  FakeEscortPlacement([] { return -5000.0; }, 0);
  FakeCosSin(1.0, 0.0);
  // In this wave the six escorts are due 63 frames apart, the last at 190 + 5 x 63 = 505.
  for (int32_t f = 0; f <= 190 + 63 * 5; ++f) {
    N().stateFrames = f;
    Call<Thiscall, void(uint32_t)>(0x123A1F, npc);
    EXPECT_EQ(N().spawnsDone, 1);
  }
  EXPECT_TRUE(hooks.empty());  // every floor test failed
  // A floor of -5000 is refused each time, so every escort uses up its ten attempts: 6 x 10 = 60.
  EXPECT_EQ(floorPoints.size(), 60u);  // ten attempts for each of the six
  // The hero to place an escort near is picked once for each escort and not once for each attempt,
  // which gives six questions and not sixty.
  EXPECT_EQ(slotsAsked, std::vector<int32_t>(6, 0));  // the missing second hero is not asked about
  EXPECT_EQ(cosAngles, sinAngles);
  EXPECT_EQ(N().escortsDone, 1);
  // Phase 3, wave 2: no spawns and no escorts left start another wave on an interval tick.
  N().slamCycles = 5;
  // Up to here `clock` was false, so the finished wave led to nothing. The tick allows the
  // decision, which clears the slam cycles and begins wave 3.
  clock = true;
  Call<Thiscall, void(uint32_t)>(0x123A1F, npc);
  EXPECT_EQ(N().summonWave, 3);
  EXPECT_EQ(N().slamCycles, 0);
}

// One escort is placed near a hero after two refused points. The test follows the draws behind
// each attempt: one angle, then two fractions that scale the two axes.
TEST_F(NpcType06Test, AnEscortIsPlacedNearAStandingHeroAndMarked) {
  PlantF32(0x1B49E0, 100.0f);
  PlantF32(0x1B9568, 50.0f);
  PlantF32(0x1C9370, -10.0f);
  PlantF32(0x1B4A68, 10.0f);
  const uint32_t hero0 = Escort(1.0), hero1 = Escort(1.0);
  Game(hero0).position = {1000.0f, 0.0f, 0.0f};
  Game(hero1).position = {2000.0f, 0.0f, 0.0f};
  memory::Store32(0x44A88C, hero0);
  memory::Store32(0x44A944, hero1);
  const uint32_t escort = Escort(1.0);
  int floorTests = 0;
  // A floor of 50 is refused twice and one of 0 is accepted on the third attempt. Slot 1 is
  // reported active, which turns that hero down as the anchor.
  FakeEscortPlacement([&floorTests] { return ++floorTests < 3 ? 50.0 : 0.0; }, escort, 1);  // slot 1 is active
  FakeCosSin(0.5, 0.25);
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [](uint32_t size) {
    EXPECT_EQ(size, 1056u);
    return 0u;  // no spawn this time
  });
  chances = {0};  // the draw picks slot 1 first, which is active: slot 0 anchors
  // Each attempt: the angle (low 16 bits), then the two fractions.
  draws = {0x12345, 0x2468A, 0x13579};
  // The first pair gives x = 1000 + 100 x 0.5 x 0.5 = 1025 and y = 100 x 0.25 x 0.25 = 6.25. The
  // pairs that follow give (1037.5, 3.125) and (1025, 9.375).
  fractions = {0.5, 0.25, 0.75, 0.125, 0.5, 0.375};
  N().phase = 3;
  N().summonWave = 0;
  Call<Thiscall, void(uint32_t)>(0x1203EB, npc);
  N().stateFrames = 190;
  Call<Thiscall, void(uint32_t)>(0x123A1F, npc);
  // Slot 1 is asked about first because the draw failed, then slot 0. The x values near 1000 and
  // not 2000 confirm that the first hero became the anchor.
  EXPECT_EQ(slotsAsked, (std::vector<int32_t>{1, 0}));
  // An angle is 16 bits wide, so the draw 0x12345 is used as 0x2345. The higher bits must be cut
  // off before the cosine and sine are asked for.
  EXPECT_EQ(cosAngles, (std::vector<int32_t>{0x2345, 0x468A, 0x3579}));
  EXPECT_EQ(sinAngles, cosAngles);
  // x = 1000 + 100 (f1 x 0.5), y = 100 (f2 x 0.25).
  EXPECT_EQ(floorPoints, (std::vector<std::string>{N6Text(1025.0f) + " " + N6Text(6.25f), N6Text(1037.5f) + " " + N6Text(3.125f),
                                                   N6Text(1025.0f) + " " + N6Text(9.375f)}));
  EXPECT_EQ(hooks, std::vector<std::string>{"1C53D4 " + N6Text(1025.0f) + " " + N6Text(9.375f) + " " + N6Text(50.0f) + " 0 0"});
  EXPECT_EQ(Game(escort).stateMaskHigh, 0x800u);
  // One of the three escorts of this wave has been made, so the escorts are not yet done.
  EXPECT_EQ(N().escortsDone, 0);
}

// After the third strike the number of slam cycles and the phase decide between another slam, a
// new wave and waiting on. An interrupted slam overrides both and leads back home.
TEST_F(NpcType06Test, SlamCyclesDecideTheStateAfterTheThirdStrike) {
  const uint32_t marker = Alloc(192);
  N().marker = marker;
  target = Escort(1.0);
  struct Case {
    int32_t phase, cycles, frames, state;
  };
  // In phase 1 three cycles lead to a wave (state 4) at frame 151, while two wait on at 151 and
  // start another slam (state 5) at 211. Phase 2 needs four cycles for the wave, so three still
  // lead to a slam.
  const Case cases[] = {{1, 3, 151, 4}, {1, 2, 151, 6}, {1, 2, 211, 5}, {2, 3, 151, 6},
                        {2, 3, 211, 5}, {2, 4, 151, 4}, {3, 9, 152, 6}};
  for (const Case& k : cases) {
    N().state = 6;
    N().phase = k.phase;
    N().slamCycles = k.cycles;
    N().slamInterrupted = 0;
    N().stateFrames = k.frames;
    N().summonWave = 1;
    Call<Thiscall, void(uint32_t)>(0x121D79, npc);
    EXPECT_EQ(N().state, k.state) << k.phase << " " << k.cycles << " " << k.frames;
  }
  N().state = 6;
  N().slamInterrupted = 1;
  N().stateFrames = 151;
  Call<Thiscall, void(uint32_t)>(0x121D79, npc);
  EXPECT_EQ(N().state, 7);
}

// The marker can be 0 when its allocation failed. Charge and slam must then keep their timing and
// leave out the marker's steps, since writing through a 0 address would hit unrelated memory.
TEST_F(NpcType06Test, WithoutAMarkerTheSlamStatesSkipItsSteps) {
  N().marker = 0;
  target = Escort(1.0);
  Call<Thiscall, void(uint32_t)>(0x120478, npc);
  EXPECT_EQ(N().state, 5);
  EXPECT_EQ(N().slamCycles, 1);
  // The frames are stepped by hand through the whole charge. Reaching state 6 shows that the
  // change of state does not hang on the marker.
  for (int32_t f = 0; f < 140; ++f) {
    N().stateFrames = f;
    Call<Thiscall, void(uint32_t)>(0x121B1D, npc);
  }
  EXPECT_EQ(N().state, 6);
  N().stateFrames = 50;
  Call<Thiscall, void(uint32_t)>(0x121D79, npc);
  EXPECT_EQ(N().state, 6);
}

// The marker does not jump to the target. It takes a sample with a sideways offset and then blends
// from the previous sample to the new one.
TEST_F(NpcType06Test, TheMarkerFollowsTheTargetWithASidewaysOffset) {
  const uint32_t marker = Alloc(192);
  N().marker = marker;
  target = Escort(1.0);
  Game(target).position = {10.0f, 20.0f, 3.0f};
  PlantF32(0x1B5924, 0.0625f);
  PlantF32(0x1B7F50, 8.0f);
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return 0.75;  // h = 8 x (1.5 - 1) = 4
  });
  N().markerTo = {10.0f, 20.0f, 3.0f};
  // The sample is taken at 30, where the blend is 0. At 38 the blend is 8 x 0.0625 = 0.5, so y
  // goes from 20 towards 16 and reads 18.
  memory::Store32(0x2AFD58, 30);
  Call<Thiscall, void(uint32_t)>(0x120997, npc);
  // Target and previous sample coincide: the offset goes across (1, 0, 0).
  EXPECT_EQ(N().markerFrom.x, 10.0f);
  EXPECT_EQ(N().markerTo.x, 10.0f);
  EXPECT_EQ(N().markerTo.y, 16.0f);
  EXPECT_EQ(memory::Ref<NpcType06Marker>(marker).position.y, 20.0f);  // blend 0
  memory::Store32(0x2AFD58, 38);                                      // blend 8/16
  Call<Thiscall, void(uint32_t)>(0x120997, npc);
  EXPECT_EQ(memory::Ref<NpcType06Marker>(marker).position.y, 18.0f);
}

// The spin is a 16-bit angle that is lowered by 546 on each update and wraps round at 0.
TEST_F(NpcType06Test, TheMarkerSpinsBy546AnUpdate) {
  const uint32_t marker = Alloc(192);
  memory::Store32(marker, MakeVtable({Stub<Thiscall, void(uint32_t, uint32_t)>([this, marker](uint32_t m, uint32_t p) {
                    EXPECT_EQ(m, marker);
                    Log("marker at " + Hex(p));
                  })}));
  // 120 x 546 = 65520. Counting down from 0 gives 65536 - 65520 = 16, so after 120 updates the
  // marker is 16 units short of a full turn.
  for (int i = 0; i < 120; ++i) Call<Thiscall, void(uint32_t)>(0x121371, marker);
  EXPECT_EQ(memory::Ref<NpcType06Marker>(marker).spin, uint16_t(0x10000 - 65520));
  EXPECT_EQ(calls.front(), "marker at " + Hex(marker + 96));
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// A spawn whose table (planted at the class's image address) sets and reads its position and
// hands out a health record, a render part and the other objects its break-up asks for; its
// owned-object list answers a time factor of 1 and logs the records it is given.
class NpcType06SpawnTest : public NpcType06Test {
 protected:
  // Extends the boss fixture for a spawn. The boss stays in place, and the base SetUp has to run
  // first because it plants the table whose slots are copied here.
  void SetUp() override {
    NpcType06Test::SetUp();
    spawn = Alloc(1056);
    // Has to follow the base SetUp, which points `actor` at the boss. From here on the
    // shared-routine fakes expect the spawn.
    actor = spawn;
    memory::Store32(spawn, kNpcType06SpawnVtable);
    // The first three slots (set the position, read its address, log the heading) work on whatever
    // object they are given, so the boss's stubs serve the spawn as well.
    for (uint32_t s : {0u, 1u, 2u}) memory::Store32(kNpcType06SpawnVtable + 4 * s, memory::Load32(kNpcType06Vtable + 4 * s));
    SetSlot(spawn, 5, Stub<Thiscall, float(uint32_t)>([this](uint32_t s) {
      EXPECT_EQ(s, spawn);
      return 2.0f;
    }));
    // The health record answers the most (slot 7) and the present value (slot 9), and logs a write
    // through slot 10 without storing it. `current` therefore keeps its value after a hit.
    health6 = MakeObject({});
    SetSlot(health6, 7, Stub<Thiscall, double(uint32_t)>([this](uint32_t h) {
      EXPECT_EQ(h, health6);
      return maximum;
    }));
    SetSlot(health6, 9, Stub<Thiscall, double(uint32_t)>([this](uint32_t h) {
      EXPECT_EQ(h, health6);
      return current;
    }));
    SetSlot(health6, 10, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t h, float v) {
      EXPECT_EQ(h, health6);
      Log("health " + N6Text(v));
    }));
    SetSlot(spawn, 40, Returns(health6));
    // Slot 7 answers 3 and slot 8 logs what it is given, so "part set 3" shows that the value read
    // from the render part was handed back to it.
    render = MakeObject({{7, Returns(3)}});
    SetSlot(render, 8, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t r, uint32_t v) {
      EXPECT_EQ(r, render);
      Log("part set " + Hex(v));
    }));
    // The part masks of the sets: none.
    SetSlot(render, 5, Stub<Thiscall, uint64_t(uint32_t, uint32_t, uint32_t)>([this](uint32_t r, uint32_t, uint32_t) {
      EXPECT_EQ(r, render);
      return uint64_t(0);
    }));
    SetSlot(spawn, 38, Returns(render));
    // The owned list is the member at +248: the frame record, the hits, and the time factor
    // asked with the position's address and two zero words.
    const uint32_t ownedList = spawn + 248;
    // A helper object is made only for its table. The list itself is part of the spawn, so the
    // stubs check for the address inside the spawn and not for the helper's.
    const uint32_t list = MakeObject({});
    SetSlot(list, 7, Stub<Thiscall, void(uint32_t, uint32_t)>([this, ownedList](uint32_t l, uint32_t r) {
      EXPECT_EQ(l, ownedList);
      Log("frame " + Hex(memory::Load32(r)));
    }));
    SetSlot(list, 8, Stub<Thiscall, void(uint32_t, uint32_t)>([this, ownedList](uint32_t l, uint32_t r) {
      EXPECT_EQ(l, ownedList);
      Log("owned hit " + Hex(r));
    }));
    SetSlot(list, 13, Stub<Thiscall, double(uint32_t, uint32_t, uint32_t, uint32_t)>([this, ownedList](uint32_t l, uint32_t p,
                                                                                                       uint32_t a, uint32_t b) {
      EXPECT_EQ(l, ownedList);
      EXPECT_EQ(p, spawn + 56);
      EXPECT_EQ(a | b, 0u);
      // A time factor of 1 leaves each speed and turn as planted, so expected positions can be
      // worked out directly.
      return 1.0;
    }));
    // Copies the table address into the first word of the member at +248. From then on calls on
    // the member reach the stubs above.
    memory::Store32(ownedList, memory::Load32(list));
    Fake<Cdecl, double()>(0x47011, [] { return 2.0; });
    // The break-up's floor: the patch list, the own position and the own slot 5.
    PlantU32(0x2AFD54, 0x2A6161);
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t l, float x, float y, float z, float r) {
      EXPECT_EQ(l, 0x2A6161u);
      EXPECT_EQ(x, Game(spawn).position.x);
      EXPECT_EQ(y, Game(spawn).position.y);
      EXPECT_EQ(z, Game(spawn).position.z);
      EXPECT_EQ(r, 2.0f);
      // -3 is below the least height planted for the break-up, so the floor height a broken spawn
      // stores is that least height and not the answer given here.
      return -3.0;
    });
    // Notes the rate at which the animation is moved on; a frozen animation is one moved on with
    // rate 0. The answer 0 reports nothing special about the step.
    Fake<Cdecl, uint16_t(uint32_t, float, uint32_t, uint32_t, uint32_t)>(0x16073, [this](uint32_t a, float rate, uint32_t x,
                                                                                       uint32_t y, uint32_t z) {
      EXPECT_EQ(a, spawn + 984);
      EXPECT_EQ(x | y | z, 0u);
      rates.push_back(rate);
      return uint16_t(0);
    });
    PlantF32(0x1C9184, 1.0f);
    PlantF32(0x1C9360, 1.0e9f);
    // Starts above 0 so that a break-up can be seen as a drop by exactly one.
    NpcType06SpawnCount = 5;
  }
  NpcType06Spawn& S() { return memory::Ref<NpcType06Spawn>(spawn); }
  void SpawnHit(float amount) { Call<Thiscall, void(uint32_t, uint32_t)>(0x1237CD, spawn, Hit(amount, 0)); }
  void SpawnUpdate() { Call<Thiscall, void(uint32_t)>(0x122B2C, spawn); }

  uint32_t spawn = 0, health6 = 0, render = 0;
  std::vector<float> rates;
  double maximum = 30.0, current = 30.0;

  bool targetBusy = false;
};

// A hit breaks the spawn whatever its strength, except for one marked amount. A weak hit is raised
// first, and breaking up happens once.
TEST_F(NpcType06SpawnTest, AnyAmountButTheMarkedOneBreaksItRaisedToTheQuotient) {
  // 0.25 is the marked amount. The hit with exactly that value changes neither the mode nor the
  // shared count.
  PlantF32(0x1B3D48, 0.25f);
  SpawnHit(0.25f);
  EXPECT_EQ(S().mode, 0);
  EXPECT_EQ(NpcType06SpawnCount, 5);
  SpawnHit(4.0f);  // below 30 / 2: raised to 16
  EXPECT_EQ(S().mode, 5);
  EXPECT_EQ(S().modeFrames, 0);
  EXPECT_EQ(S().floorHeight, 1.0f);  // the floor -3 is below the least height
  EXPECT_EQ(NpcType06SpawnCount, 4);
  // The amount 4 is raised to 16, so the health written is 30 - 16 = 14.
  EXPECT_EQ(calls.back(), "health " + N6Text(14.0f));
  EXPECT_TRUE(Logged("part set 3"));
  // Once broken, further hits only reach the owned list.
  calls.clear();
  // A second break-up would lower the shared count again, and the boss would take the wave for
  // smaller than it is. The single log line is the one of the owned list.
  SpawnHit(40.0f);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(NpcType06SpawnCount, 4);
}

// A dive hits its target once. The percentage draw comes before the damage, so the two must not be
// exchanged: the draws of a run would then no longer line up.
TEST_F(NpcType06SpawnTest, ADiveHitsOnceDrawingBeforeTheDamage) {
  target = Escort(1.0);
  Game(target).position = {0.0f, 0.0f, 0.0f};
  Game(spawn).position = {0.0f, 0.0f, 10.0f};
  // The hit test runs only while the target is nearer than this. The distance is 1 here, and a
  // later test uses 10 against 10 to leave the hit out.
  PlantF32(0x1B4FEC, 100.0f);
  PlantF32(0x1B8418, 5.0f);
  PlantF32(0x1B7AFC, 9.0f);
  PlantF32(0x1B4950, 2.0f);
  distance = 1.0;
  // The length flown: N - diveStart, N = (0, 0, 10) + (0, 0, -8).
  std::vector<float> flown;
  Fake<Thiscall, double(uint32_t)>(0x22C54, [&flown](uint32_t v) {
    const math::Vec3f& d = memory::Ref<math::Vec3f>(v);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    flown.push_back(d.z);
    return 1.0;
  });
  S().diveStart = {0.0f, 0.0f, -5.0f};
  S().mode = 3;
  S().diveHit = 0;
  S().diveDir = {0.5f, 0.25f, -1.0f};
  S().diveVelocity = {0.0f, 0.0f, -8.0f};
  // Far longer than the 7 flown, so the change to mode 4 below comes from the hit and not from the
  // end of the dive.
  S().diveLength = 100.0f;
  chances = {0};  // the 80 per cent draw fails
  SpawnUpdate();
  // Keeps the draw and the damage and drops the rest, so the check is about the order of these two
  // alone.
  std::vector<std::string> order;
  for (const std::string& s : calls)
    if (s.rfind("percent", 0) == 0 || s.rfind("damage", 0) == 0) order.push_back(s);
  EXPECT_EQ(order, (std::vector<std::string>{"percent 80", "damage " + Hex(target) + " " + Hex(spawn) + " " + N6Text(9.0f) +
                                                                  " " + N6Text(9.0f) + " 40000000"}));
  EXPECT_EQ(flown, std::vector<float>{7.0f});
  EXPECT_EQ(S().mode, 4);
  EXPECT_EQ(S().diveHit, 1);
  EXPECT_EQ(S().diveDir.x, 1.0f);
  EXPECT_EQ(S().diveDir.z, 0.0f);
  EXPECT_FALSE(Logged("frame " + Hex(spawn)));  // the update ended at the hit
  // A second pass through the dive does not hit again.
  calls.clear();
  S().mode = 3;
  Game(spawn).position = {0.0f, 0.0f, 10.0f};
  // The dive is set up again but `diveHit` is left at 1, which is what stops a second draw and a
  // second hit.
  S().diveVelocity = {0.0f, 0.0f, -8.0f};
  SpawnUpdate();
  EXPECT_FALSE(Logged("percent 80"));
  EXPECT_TRUE(Logged("frame " + Hex(spawn)));
}

// The boss does not touch its spawns when it falls. Each spawn sees the shared flag in its own
// update and breaks up there, and the shared count falls by one for it.
TEST_F(NpcType06SpawnTest, ADefeatedBossBreaksEverySpawnOnItsNextUpdate) {
  NpcType06Defeated = 1;
  Fake<Cdecl, void(int32_t, float, float, float, float, float, float)>(
      0x41365, [this](int32_t n, float x, float y, float z, float a, float b, float d) {
        Log("composite " + std::to_string(n) + " " + N6Text(x) + " " + N6Text(y) + " " + N6Text(z) + " " + N6Text(a) + " " +
            N6Text(b) + " " + N6Text(d));
      });
  Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
  // Three different coordinates, so an exchanged axis would show in the "composite" line.
  Game(spawn).position = {4.0f, 5.0f, 6.0f};
  SpawnUpdate();
  EXPECT_EQ(S().mode, 5);
  EXPECT_EQ(NpcType06SpawnCount, 4);
  const std::string zero = N6Text(0.0f);
  EXPECT_TRUE(Logged("composite 31 " + N6Text(4.0f) + " " + N6Text(5.0f) + " " + N6Text(6.0f) + " " + zero + " " + zero + " " + zero));
  EXPECT_TRUE(Logged("retire " + Hex(spawn)));
}

// Decides which objects the spawn interacts with. While it passes through, any object is accepted;
// otherwise only one whose name equals the spawn's own.
TEST_F(NpcType06SpawnTest, TheFilterAcceptsEverythingWhilePassingThroughElseOnlyItsOwnName) {
  PlantBytes(0x1C9188, {'b', 'a', 't', 0});
  const uint32_t same = MakeObject({}), other = MakeObject({});
  // The name is read through the pointer at +44. "Bat" differs from the planted "bat" in case only
  // and is refused, so the comparison is exact.
  memory::Store32(same + 44, AllocString("bat"));
  memory::Store32(other + 44, AllocString("Bat"));
  S().passThrough = 1;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x120F87, spawn, other)), 1);
  S().passThrough = 0;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x120F87, spawn, other)), 0);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x120F87, spawn, same)), 1);
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// The marker's drawing with the ground, the ray, the text database and the draw calls faked.
class NpcType06MarkerDrawTest : public NpcType06Test {
 protected:
  // Lays out a visible marker over ground at -10 with one object beneath it. The fakes remember
  // the addresses of the matrices and of the ray's list, so they can check that the same ones are
  // used later on.
  void SetUp() override {
    NpcType06Test::SetUp();
    marker = Alloc(192);
    M().visible = 1;
    // The height 99 is not a result any case expects. A drawing that works has to replace it, and
    // a hidden marker has to leave it.
    M().position = {3.0f, 4.0f, 99.0f};
    M().spin = 0x1234;
    M().scale = 1.5f;
    M().drawItemA = 0xA1;
    M().drawItemB = 0xB2;
    PlantF32(0x1B4994, 2.0f);
    PlantU32(0x2AFD54, 0x2A7171);
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x79371, [this](uint32_t list, uint32_t o) {
      EXPECT_EQ(list, 0x2A7171u);
      EXPECT_EQ(o, marker);
      return ground;
    });
    // Slot 7 of the object below answers -4, the height the marker rests on when the object
    // counts.
    below = MakeObject({{7, Stub<Thiscall, float(uint32_t)>([this](uint32_t o) {
                           EXPECT_EQ(o, below);
                           return -4.0f;
                         })}});
    belowName = AllocString("crate");
    memory::Store32(below + 44, belowName);
    // The ray's result is a list node with the found object at +12. The ray fake stores the node's
    // address in the list head it is handed.
    const uint32_t node = Alloc(16);
    memory::Store32(node + 12, below);
    PlantF32(0x1B4A6C, 0.625f);
    PlantF32(0x1B47FC, 1.75f);
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t,
                     uint32_t, uint32_t)>(0xE3573, [this, node](float x, float y, float z, uint32_t a, float f1, float f2,
                                                                uint32_t b, uint32_t d, uint32_t list, uint32_t e, float f3,
                                                                uint32_t g, uint32_t h, uint32_t i) {
      EXPECT_EQ(f1, 0.625f);
      EXPECT_EQ(f2, 1.75f);
      EXPECT_EQ(a | b | d | e | g | h | i, 0u);
      EXPECT_EQ(f3, 0.0f);
      Log("ray " + N6Text(x) + " " + N6Text(y) + " " + N6Text(z));
      // The head's address is kept for the release at the end, which has to get the same list or
      // the nodes would be left behind.
      rayList = list;
      memory::Store32(list, node);
    });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      EXPECT_EQ(memory::Load64(mask), 0u);
      Log("push mask");
    });
    Fake<Cdecl, void()>(0x59128, [this] { Log("pop mask"); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t r, uint32_t key) {
      // The key record is reduced to its first word, the key itself, so the database stub can log
      // which keys it was asked for.
      memory::Store32(r, key);
      return r;
    });
    const uint32_t db = MakeObject({});
    SetSlot(db, 15, Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>([this, db](uint32_t d, uint32_t a, uint32_t b,
                                                                                              uint32_t k) {
      EXPECT_EQ(d, db);
      Log("found " + Hex(memory::Load32(a)) + " " + Hex(memory::Load32(b)) + " " + Hex(memory::Load32(k)));
      return uint8_t(1);
    }));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [this](uint32_t t, uint32_t name, uint32_t k) {
      EXPECT_EQ(name, belowName);
      Log("keys " + Hex(t) + " " + Hex(k));
      return entry;
    });
    for (uint32_t at : {0x36D00u, 0x55EE5u, 0x51491u}) Fake<Cdecl, uint32_t()>(at, [] { return 0u; });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
        0x3762E, [this](uint32_t m, float x, float y, float z, int32_t a, float s) {
          spinMatrix = m;
          Log("spin " + N6Text(x) + " " + N6Text(y) + " " + N6Text(z) + " " + Hex(uint32_t(a)) + " " + N6Text(s));
          return m;
        });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [this](uint32_t m, int32_t mode, int32_t a) {
      // The half turn has to be built in a matrix of its own. Building it in the spin matrix would
      // wipe out the spin before the two are multiplied.
      EXPECT_NE(m, spinMatrix);
      turnMatrix = m;
      Log("rotate " + std::to_string(mode) + " " + std::to_string(a));
      return m;
    });
    // M = F M: the half turn first.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [this](uint32_t o, uint32_t a, uint32_t b) {
      // The product is written over the spin matrix, with the half turn as the first factor, and
      // this is the matrix the draw call must receive.
      EXPECT_EQ(o, spinMatrix);
      EXPECT_EQ(a, turnMatrix);
      EXPECT_EQ(b, spinMatrix);
      return o;
    });
    Fake<Cdecl, void(uint32_t)>(0x5131D, [this](uint32_t v) {
      Log("offsets " + Hex(memory::Load16(v)) + " " + Hex(memory::Load16(v + 2)));
    });
    Fake<Cdecl, void(int32_t)>(0x56B65, [this](int32_t l) { Log("level " + std::to_string(l)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t a, uint32_t b, float x, float y, float z, uint32_t mode, uint32_t matrix, uint32_t pose,
                        uint32_t lo, uint32_t hi) {
          EXPECT_EQ(matrix, spinMatrix);
          Log("draw " + Hex(a) + " " + Hex(b) + " " + N6Text(x) + " " + N6Text(y) + " " + N6Text(z) + " " + Hex(mode) + " " +
              Hex(pose) + " " + Hex(lo) + " " + Hex(hi));
          return 0u;
        });
    Fake<Cdecl, uint32_t()>(0x55F14, [] { return 0u; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t list) {
      EXPECT_EQ(list, rayList);
      Log("release");
      return 0u;
    });
  }
  NpcType06Marker& M() { return memory::Ref<NpcType06Marker>(marker); }
  void Draw() { Call<Thiscall, void(uint32_t)>(0x121113, marker); }

  uint32_t marker = 0, below = 0, belowName = 0, rayList = 0, spinMatrix = 0, turnMatrix = 0;
  double ground = -10.0;
  int32_t entry = 1;
};

// A hidden marker is left before any work starts: no ray, no draw, and a height that is still 99.
TEST_F(NpcType06MarkerDrawTest, HiddenItChangesNothing) {
  M().visible = 0;
  Draw();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(M().position.z, 99.0f);
}

// The height is the ground plus 2, or the top of the object below plus 2 if that object's entry is
// 1, and in both cases no more than a cap.
TEST_F(NpcType06MarkerDrawTest, AnObjectBelowLiftsItOnlyWhenItsEntryIsOneAndNeverAboveTheCap) {
  // With entry 2 the object is ignored and the ground counts: -10 + 2 = -8.
  entry = 2;
  Draw();
  EXPECT_EQ(M().position.z, -8.0f);
  // The ray starts at the ground height; the three key records are asked for (section first,
  // as the entry is read) before the entry is read.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5),
            (std::vector<std::string>{"push mask", "ray " + N6Text(3.0f) + " " + N6Text(4.0f) + " " + N6Text(-8.0f), "pop mask",
                                      "found 1B4CC8 " + Hex(belowName) + " 1C45C4", "keys 1B4CC8 1C45C4"}));
  entry = 1;
  Draw();
  EXPECT_EQ(M().position.z, -2.0f);  // -4 + 2 on the crate
  // Ground at 40 would give 42, but the marker stays at the cap of 2.
  ground = 40.0;
  Draw();
  EXPECT_EQ(M().position.z, 2.0f);
}

// The drawing joins the marker's own spin and scale with a half turn, and its mode chooses the
// colour offsets and the draw level. The list from the ray is released last.
TEST_F(NpcType06MarkerDrawTest, ItLiesFlatAndItsModeSetsColourAndLevel) {
  Draw();
  EXPECT_TRUE(Logged("spin " + N6Text(3.0f) + " " + N6Text(4.0f) + " " + N6Text(-2.0f) + " 1234 " + N6Text(1.5f)));
  EXPECT_TRUE(Logged("rotate 1 -32768"));
  EXPECT_TRUE(Logged("offsets 80 80"));
  EXPECT_TRUE(Logged("level 90"));
  EXPECT_TRUE(Logged("draw A1 B2 " + N6Text(3.0f) + " " + N6Text(4.0f) + " " + N6Text(-2.0f) + " 4 0 FFFFFFFF FFFFFFFF"));

  EXPECT_EQ(calls.back(), "release");
  calls.clear();
  // Mode 1 is what the charge sets when the strike begins. Only the second colour offset and the
  // level change, from 80 to A and from 90 to 60.
  M().mode = 1;
  Draw();
  EXPECT_TRUE(Logged("offsets 80 A"));
  EXPECT_TRUE(Logged("level 60"));
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// The strike hits an area, and the boss may stand in it. Its own hit handler then notes the slam,
// the slam state reads that note, throws off debris and ends the slam early.
TEST_F(NpcType06Test, AStrikeThatCatchesItselfKnocksOffOnePiecePerMaskBitAndCutsTheSlamShort) {
  const uint32_t marker = Alloc(192);
  N().marker = marker;
  N().debrisModel = 0xDEB;
  target = Escort(1.0);
  N().impactPoints[0] = {5.0f, 6.0f, 7.0f};
  N().state = 6;
  N().stateFrames = 90;
  N().phase = 1;
  N().slamCycles = 1;
  // The burst size is 3. The heights of the bursts come from the next values: 7, 7 + 2 = 9 and 7 +
  // 4 = 11 at the point, and 13 + 8 = 21 above the boss.
  PlantF32(0x1B4A58, 3.0f);
  PlantF32(0x1B8498, 40.0f);
  PlantF32(0x1B4B3C, 2.0f);
  PlantF32(0x1B4A30, 4.0f);
  PlantF32(0x1B7F50, 8.0f);
  PlantF32(0x1B4A68, 0.625f);
  PlantF32(0x1B5928, 15.0f);
  PlantF32(0x1B9568, 25.0f);
  PlantF32(0x1BBD94, 35.0f);
  PlantF32(0x1B7AD0, 8.0f);
  PlantF32(0x1E6818, 100.0f);
  PlantF32(0x1E681C, 200.0f);
  PlantF32(0x1E6820, 300.0f);
  Game(npc).position = {11.0f, 12.0f, 13.0f};
  std::vector<std::string> bursts;
  Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x40A70, [&bursts](float x, float y, float z, float e, uint32_t a, uint32_t b, uint32_t d, uint32_t q) {
        bursts.push_back(N6Text(x) + " " + N6Text(y) + " " + N6Text(z) + " " + N6Text(e) + " " + Hex(a) + " " + Hex(b) + " " +
                         Hex(d) + " " + std::to_string(q));
      });
  Fake<Cdecl, void(float, int32_t)>(0x453C2, [this](float s, int32_t flag) { Log("rumble " + N6Text(s) + " " + std::to_string(flag)); });
  // Holds the address of the object the strike builds for its area. The later fakes compare with
  // it, which shows that it is placed, used and destroyed as one object.
  uint32_t temporary = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5D76B, [&temporary](uint32_t s, uint32_t) { return temporary = s; });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&, this](uint32_t s) {
    EXPECT_EQ(s, temporary);
    Log("temporary gone");
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [&, this](uint32_t s, uint32_t p) {
    EXPECT_EQ(s, temporary);
    // The first word is logged as well: by the time the object is placed it must already carry its
    // own table, 0x1BBC94.
    Log("temporary at " + N6Text(memory::LoadF32(p)) + " " + N6Text(memory::LoadF32(p + 4)) + " " +
        N6Text(memory::LoadF32(p + 8)) + " " + Hex(memory::Load32(s)));
  });
  Fake<Cdecl, void(uint32_t, float, uint32_t, float, float, float, float)>(
      0xCFD57, [&, this](uint32_t source, float amount, uint32_t kind, float radius, float sector, float offset, float height) {
        EXPECT_EQ(source, temporary);
        Log("area " + N6Text(amount) + " " + Hex(kind) + " " + N6Text(radius) + " " + N6Text(sector) + " " + N6Text(offset) + " " +
            N6Text(height));
        // The character stands in the struck area: its own handler marks the slam.
        Hurt(Hit(amount, kind));
      });
  // Makes the handler take the branch that only marks the slam. Without it, the boss would be hurt
  // by its own strike and the mark would not be set.
  N().invulnerable = 1;
  FakeCosSin(0.5, 0.25);
  Fake<Cdecl, uint64_t(uint32_t, uint32_t)>(0x55E51, [this](uint32_t model, uint32_t n) {
    Log("mask " + Hex(model) + " " + std::to_string(n));
    // Three bits are set, at 0, 33 and 63, so each pass throws three pieces. The two high ones
    // check that the upper half of the 64-bit mask is walked as well, up to its last bit.
    return (uint64_t(1) << 63) | (uint64_t(1) << 33) | 1u;
  });
  // Grants only the size of a debris piece, 568 bytes.
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) { return size == 568 ? Alloc(568) : 0u; });
  std::vector<std::string> pieces;
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t, float)>(
      0xF59FB, [&pieces](uint32_t s, float x, float y, float z, uint32_t pack, uint32_t item, uint32_t second, uint32_t lo,
                         uint32_t hi, uint32_t w, uint32_t zero, float scale) {
        // Home plus (8 cos a, 8 sin a), at the home height.
        EXPECT_EQ(x, 104.0f);
        EXPECT_EQ(y, 202.0f);
        EXPECT_EQ(z, 300.0f);
        EXPECT_EQ(pack, 0x1C8FC8u);
        EXPECT_EQ(item, 0x1C92ECu);
        EXPECT_EQ(second, 0x1C92F8u);
        EXPECT_EQ(zero, 0u);
        EXPECT_EQ(scale, 1.0f);
        // Each piece gets a mask with a single bit, split into a low and a high word: bit 33
        // appears as 0:2 and bit 63 as 0:80000000.
        pieces.push_back(Hex(lo) + ":" + Hex(hi) + " " + std::to_string(w));
        return s;
      });
  int transforms = 0;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0xF4689, [&transforms](uint32_t piece, uint32_t f) {
    EXPECT_NE(piece, 0u);
    transforms += f == 584;
  });
  draws = {7, 12};  // angle, then n = 12 % 5 + 1 = 3 on the first pass
  Call<Thiscall, void(uint32_t)>(0x121D79, npc);
  EXPECT_EQ(N().slamInterrupted, 1);
  // The three bursts at the point, then the one at the character itself.
  EXPECT_EQ(bursts, (std::vector<std::string>{
                        N6Text(5.0f) + " " + N6Text(6.0f) + " " + N6Text(7.0f) + " " + N6Text(3.0f) + " 0 0 0 1",
                        N6Text(5.0f) + " " + N6Text(6.0f) + " " + N6Text(9.0f) + " " + N6Text(3.0f) + " 0 0 0 0",
                        N6Text(5.0f) + " " + N6Text(6.0f) + " " + N6Text(11.0f) + " " + N6Text(3.0f) + " 0 0 0 1",
                        N6Text(11.0f) + " " + N6Text(12.0f) + " " + N6Text(21.0f) + " " + N6Text(3.0f) + " 0 0 0 0"}));
  EXPECT_TRUE(Logged("rumble " + N6Text(0.625f) + " 0"));
  EXPECT_TRUE(Logged("area " + N6Text(40.0f) + " 12000020 " + N6Text(15.0f) + " " + N6Text(25.0f) + " " + N6Text(0.0f) + " " +
                     N6Text(35.0f)));
  EXPECT_TRUE(Logged("temporary at " + N6Text(5.0f) + " " + N6Text(6.0f) + " " + N6Text(7.0f) + " 1BBC94"));
  // Fifteen passes: the first angle 7, the others 0.
  EXPECT_EQ(cosAngles.size(), 15u);
  EXPECT_EQ(cosAngles.front(), 7);
  EXPECT_EQ(sinAngles, cosAngles);
  EXPECT_TRUE(Logged("mask DEB 3"));
  EXPECT_TRUE(Logged("mask DEB 1"));  // later passes draw 0
  // Fifteen passes with three mask bits each make 45 pieces. The order inside a pass goes from the
  // lowest bit to the highest.
  ASSERT_EQ(pieces.size(), 45u);
  EXPECT_EQ(pieces[0], "1:0 33070");
  EXPECT_EQ(pieces[1], "0:2 33070");
  EXPECT_EQ(pieces[2], "0:80000000 33070");
  EXPECT_EQ(transforms, 45);
  EXPECT_TRUE(Logged("temporary gone"));
  // After frame 150 the interrupted slam glides back.
  N().stateFrames = 151;
  // The slam state goes on to its end even when interrupted. Only past frame 150 does it leave,
  // and then for state 7 and not for another slam or a wave.
  Call<Thiscall, void(uint32_t)>(0x121D79, npc);
  EXPECT_EQ(N().state, 7);
}

// Steps the whole charge frame by frame. The charge points light up one after another, the marker
// appears on the way, and the last frame begins the slam.
TEST_F(NpcType06Test, TheChargeShowsTheMarkerAtFrame60AndSlamsFrom138) {
  const uint32_t marker = Alloc(192);
  N().marker = marker;
  target = Escort(1.0);
  Game(target).position = {8.0f, 9.0f, 1.0f};
  // The target is also stored as the first hero, so the charge keeps it. A target that is no hero
  // would be exchanged for a random one.
  memory::Store32(0x44A88C, target);
  N().state = 5;
  // The first charge point and its particles: velocity from the first point drawn in the
  // sphere, position from the second.
  PlantF32(0x1B4FEC, 40.0f);
  PlantF32(0x1C92E8, 6.0f);
  PlantF32(0x1B4B2C, 0.5f);
  PlantF32(0x1B49F4, 4.0f);
  PlantF32(0x1B4944, 0.25f);
  PlantF32(0x1B4B34, 2.0f);
  std::vector<int> perFrame;
  for (int32_t f = 0; f <= 138; ++f) {
    N().stateFrames = f;
    // Reading the map entry first creates it with 0, so the difference is the number of particles
    // emitted on this frame alone.
    const int before = emitted[0x454B08];
    Call<Thiscall, void(uint32_t)>(0x121B1D, npc);
    perFrame.push_back(emitted[0x454B08] - before);
  }
  EXPECT_EQ(perFrame[47], 0);
  EXPECT_EQ(perFrame[48], 10);
  // For the first particle the point is 2 x (-0.75) + 40 = 38.5, 2 x 0.375 = 0.75 and 2 x 0.25 + 6
  // = 6.5. For the second the sphere points have moved on by two, so x is 2 x 0.5 + 40 = 41.
  ASSERT_GE(emits.size(), 2u);
  EXPECT_EQ(emits[0].def, 0x454B08u);
  // r1 = (0.5, -0.25, 0.125): velocity (2, -1, -0.5); r2 = (-0.75, 0.375, 0.25): point (38.5, 0.75, 6.5).
  EXPECT_EQ(N6Text(emits[0].velocity.x) + " " + N6Text(emits[0].velocity.y) + " " + N6Text(emits[0].velocity.z),
            N6Text(2.0f) + " " + N6Text(-1.0f) + " " + N6Text(-0.5f));
  EXPECT_EQ(N6Text(emits[0].point.x) + " " + N6Text(emits[0].point.y) + " " + N6Text(emits[0].point.z),
            N6Text(38.5f) + " " + N6Text(0.75f) + " " + N6Text(6.5f));
  // The second particle draws the third point, then the first again.
  EXPECT_EQ(N6Text(emits[1].velocity.x) + " " + N6Text(emits[1].point.x), N6Text(1.0f) + " " + N6Text(41.0f));
  // Each charge point adds ten particles a frame once it is lit: 10 by frame 48, 20 by frame 66
  // and 30 by frame 77.
  EXPECT_EQ(perFrame[66], 20);
  EXPECT_EQ(perFrame[77], 30);
  EXPECT_EQ(memory::Ref<NpcType06Marker>(marker).visible, 1);
  EXPECT_TRUE(Logged("play " + Hex(marker + 112) + " " + Hex(marker)));
  EXPECT_TRUE(Logged("script " + Hex(npc) + " 1C92BC"));
  // The charge sound is played once for each of the three points, not on each frame they glow.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "sound 1C8FC8 1C92D0 " + Hex(npc)), 3);
  EXPECT_FALSE(Logged("random hero"));  // the target is a hero
  EXPECT_EQ(N().state, 6);
  EXPECT_EQ(memory::Ref<NpcType06Marker>(marker).mode, 1);
  EXPECT_TRUE(Logged("players in range " + Hex(marker) + " " + N6Text(0.0f) + " " + N6Text(1.0f)));
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// Works through a small sphere of radius 2 round a centre 5 above the boss, cut into two slices.
// Each slice gets its own number of points, evenly spaced from a random start angle.
TEST_F(NpcType06Test, TheAuraEmitsARingOfPointsPerSliceOnIntervalTicksOnly) {
  Game(npc).position = {0.0f, 0.0f, 10.0f};
  PlantF32(0x1B7F50, 5.0f);   // centre 15
  PlantF32(0x1B8418, 1.0f);   // slices at 14 and 15
  PlantF32(0x1B4994, 1.0f);
  PlantF32(0x1C8FEC, 4.0f);   // radii sqrt 3 and 2
  PlantF32(0x1B4990, 1.0f);
  PlantF32(0x1B47B0, 2.0f);   // 3 and 4 points
  PlantF32(0x1B49E0, 8.0f);
  FakeCosSin(1.0, 0.0);
  std::vector<float> heights;
  // Replaces the emitter fake from SetUp, so `emits` stays empty here. Only the heights of one
  // definition are kept; the zero velocity is checked for each particle.
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&heights](uint32_t def, uint32_t p, uint32_t v, float last) {
    EXPECT_EQ(last, 0.0f);
    const math::Vec3f& velocity = memory::Ref<math::Vec3f>(v);
    EXPECT_EQ(velocity.x == 0.0f && velocity.y == 0.0f && velocity.z == 0.0f, true);
    if (def == 0x454AB0) heights.push_back(memory::Ref<math::Vec3f>(p).z);
  });
  N().auraOn = 1;
  // Without an interval tick the aura does nothing, although it is switched on.
  clock = false;
  Call<Thiscall, void(uint32_t)>(0x12075E, npc);
  EXPECT_TRUE(heights.empty());
  clock = true;
  // Each slice draws its start angle's fraction, then each point its height's: the first slice
  // starts at 0.25 of 21844, the second at 0.75 of 16383.
  fractions = {0.25, 0.125, 0.375, 0.625, 0.75, 0.875, 0.0625, 0.5, 0.9375};
  Call<Thiscall, void(uint32_t)>(0x12075E, npc);
  // The first slice steps by 21844 from 5461 and the second by 16383 from 12287, which is 0.75 x
  // 16383 with the fraction cut off.
  EXPECT_EQ(cosAngles, (std::vector<int32_t>{5461, 27305, 49149, 12287, 28670, 45053, 61436}));
  EXPECT_EQ(sinAngles, cosAngles);
  // s + 8 (2 x - 1).
  EXPECT_EQ(heights, (std::vector<float>{8.0f, 12.0f, 16.0f, 21.0f, 8.0f, 15.0f, 22.0f}));
  N().auraOn = 0;
  // `clock` is still true, so the empty list proves that the aura flag alone stops the work.
  cosAngles.clear();
  Call<Thiscall, void(uint32_t)>(0x12075E, npc);
  EXPECT_TRUE(cosAngles.empty());

}

// Construction places the spawn, picks a goal, turns it towards that goal and joins it to the
// shared count. The numbers are chosen so that each coordinate of the goal has a different origin.
TEST_F(NpcType06Test, ASpawnStartsOnTheCameraCircleAndAimsAtThePulledInFloorPoint) {
  const uint32_t spawn = Alloc(1056);
  actor = spawn;
  // The whole object is filled, so a field read before it is written, or left out, shows up as
  // 0xCC bytes.
  memory::FillGuest(spawn, 0xCC, 1056);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t props) {
        Log("object " + Hex(name) + " " + N6Text(x) + " " + N6Text(y) + " " + N6Text(z) + " " + Hex(props));
        // The base constructor leaves its own bits in the masks. The spawn has to clear some and
        // add others to reach 0x4000810 and 0x111 further down.
        Game(s).stateMaskLow = 0x3011;
        Game(s).stateMaskHigh = 0;
        // The base size 4 is scaled by the planted 1.5 to the radius 6 that is logged.
        Game(s).word8 = 4.0f;
        return s;
      });
  // Two of these four addresses get a second fake below, because those members also need a table.
  // The later registration replaces this one.
  for (uint32_t at : {0x1084DFu, 0x108702u, 0x14886u, 0xD747Au})
    Fake<Thiscall, uint32_t(uint32_t)>(at, [this, at](uint32_t s) {
      Log("member " + Hex(at) + " " + Hex(s));
      return s;
    });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10772D, [this](uint32_t s, uint32_t owner) {
    Log("parts " + Hex(s) + " " + Hex(owner));
    return s;
  });
  // The render part and health record are members: their tables are planted in them.
  const uint32_t renderTable = memory::Load32(MakeObject(
      {{1, Returns(0x5151)},
       {2, Stub<Thiscall, void(uint32_t, uint32_t)>([this, spawn](uint32_t r, uint32_t m) {
          EXPECT_EQ(r, spawn + 200);
          Log("model " + Hex(m));
        })},
       {4, Stub<Thiscall, void(uint32_t, uint32_t)>([this, spawn](uint32_t r, uint32_t m) {
          EXPECT_EQ(r, spawn + 200);
          Log("second " + Hex(m));
        })}}));
  const uint32_t healthTable = memory::Load32(MakeObject({{8, Stub<Thiscall, void(uint32_t, float)>([this, spawn](uint32_t h, float v) {
                                                             EXPECT_EQ(h, spawn + 1024);
                                                             Log("most " + N6Text(v));
                                                           })}}));
  // The constructor runs on storage inside the spawn, so the table has to be planted by the
  // constructor itself. Anything stored before the call would be overwritten.
  Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [renderTable](uint32_t s) {
    memory::Store32(s, renderTable);
    return s;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0xD747A, [healthTable](uint32_t s) {
    memory::Store32(s, healthTable);
    return s;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
    EXPECT_EQ(pack, 0x1C8FC8u);
    EXPECT_EQ(load, 1u);
    return item + 1;
  });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [this, spawn](uint32_t o) {
    EXPECT_EQ(o, spawn);
    Log("list 10");
  });
  Fake<Thiscall, void(uint32_t, float)>(0x2FEF6, [](uint32_t s, float v) { memory::StoreF32(s + 20, v); });
  Fake<Cdecl, void(uint32_t)>(0x1438A, [this, spawn](uint32_t a) {
    EXPECT_EQ(a, spawn + 984);
    Log("clear anim");
  });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x5D390, [this, spawn](uint32_t o, uint32_t m) {
    EXPECT_EQ(o, spawn);
    Log("extents " + Hex(m));
  });
  Fake<Thiscall, void(uint32_t, float)>(0x5A1CB, [this, spawn](uint32_t o, float v) {
    EXPECT_EQ(o, spawn);
    Log("radius " + N6Text(v));
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [this, spawn](uint32_t o, uint32_t h) {
    EXPECT_EQ(o, spawn);
    Log("heading " + Hex(h & 0xFFFF));
  });
  Fake<Cdecl, bool(uint32_t)>(0x337A7, [this, spawn](uint32_t o) {
    EXPECT_EQ(o, spawn);
    Log("marker component");
    return true;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x3A5B8, [](uint32_t out, uint32_t v) {
    const math::Vec3f& d = memory::Ref<math::Vec3f>(v);
    const double l = std::sqrt(double(d.y) * d.y + double(d.x) * d.x);
    // Answers the flat vector turned by a quarter, (y, -x), at unit length and with no height.
    memory::Ref<math::Vec3f>(out) = {float(d.y / l), float(-d.x / l), 0.0f};
    return out;
  });
  std::vector<std::pair<float, float>> atan2Args;
  Fake<Cdecl, int32_t(float, float)>(0x38BDE, [&atan2Args](float y, float x) {
    atan2Args.push_back({y, x});
    return 0x1000;
  });
  for (uint32_t at : {0x36D00u}) Fake<Cdecl, uint32_t(uint32_t)>(at, [](uint32_t m) { return m; });
  uint32_t turned = 0;
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&turned, this](uint32_t m, int32_t mode, int32_t angle) {
    turned = m;
    Log("rotate " + std::to_string(mode) + " " + Hex(uint32_t(angle) & 0xFFFF));
    return m;
  });
  // Hands the vector back unturned but checks the matrix, so the test sees which matrix is used
  // without having to work out a rotation.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [&turned](uint32_t out, uint32_t m, uint32_t v) {
    EXPECT_EQ(m, turned);
    memory::Ref<math::Vec3f>(out) = memory::Ref<math::Vec3f>(v);
    return out;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [spawn](uint32_t s, uint32_t p) {
    EXPECT_EQ(s, spawn);
    memory::Ref<core::GameObject>(s).position = memory::Ref<math::Vec3f>(p);
  });
  FakeCosSin(1.0, 0.0);
  // The draw is wider than an angle; 0x31234 has to be cut to 0x1234.
  draws = {0x31234};
  // The line from this point through (0, 10, 90) sinks by 1 for each unit of y, so it reaches the
  // goal height of 20 at y = 80. That is too far out, and the expected goal lies at y = 30
  // instead.
  memory::Ref<math::Vec3f>(0x44668C) = {0.0f, 0.0f, 100.0f};
  memory::Ref<math::Vec3f>(0x446698) = {0.0f, 10.0f, 90.0f};
  PlantF32(0x1B4B3C, 50.0f);
  PlantF32(0x1E6838, 20.0f);
  PlantF32(0x1C932C, 2500.0f);
  PlantF32(0x1B49E8, 30.0f);
  PlantF32(0x1B478C, 4.0f);
  PlantF32(0x1BDA00, 1.5f);
  PlantF32(0x1B4A58, 60.0f);
  NpcType06SpawnCount = 2;
  // The one success decides the turning sense asked for with 50 per cent, which gives `turnSign`
  // 1.
  chances = {1};
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x12251D, spawn)), spawn);
  const NpcType06Spawn& s = memory::Ref<NpcType06Spawn>(spawn);
  EXPECT_EQ(s.base.vtable, kNpcType06SpawnVtable);
  EXPECT_EQ(calls[0], "object 1C9188 " + N6Text(0.0f) + " " + N6Text(0.0f) + " " + N6Text(0.0f) + " 0");
  // The start point and the jitter turn by the same angle, the low 16 bits of the draw.
  ASSERT_FALSE(cosAngles.empty());
  for (int32_t a : cosAngles) EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(sinAngles, cosAngles);
  // The heading is the angle of the flat direction to the goal (2 - 50, 30 - 0); the pitch
  // turns by minus that heading.
  ASSERT_FALSE(atan2Args.empty());
  EXPECT_FLOAT_EQ(atan2Args[0].first / atan2Args[0].second, 30.0f / -48.0f);
  EXPECT_LT(atan2Args[0].second, 0.0f);
  EXPECT_TRUE(Logged("heading 1000"));
  EXPECT_TRUE(Logged("rotate 2 F000"));
  EXPECT_TRUE(Logged("clear anim"));
  EXPECT_TRUE(Logged("list 10"));
  EXPECT_TRUE(Logged("marker component"));

  EXPECT_EQ(NpcType06SpawnCount, 3);
  EXPECT_EQ(s.base.position.x, 50.0f);
  EXPECT_EQ(s.base.position.z, 100.0f);
  // The goal is moved sideways by 4 x 0.5 = 2 along the cosine, which is 1 here; the sine is 0, so
  // y keeps its 30.
  EXPECT_EQ(s.goal.x, 2.0f);
  EXPECT_EQ(s.goal.y, 30.0f);
  EXPECT_EQ(s.goal.z, 20.0f);
  EXPECT_EQ(s.turnSign, 1);
  EXPECT_EQ(s.passThrough, 1);
  EXPECT_EQ(s.mode + s.modeFrames + s.animFrames, 0);
  EXPECT_EQ(s.animFly, 0x1C9351u);
  // The animation record at +984 is started on the flying animation: its item at +992, the loaded
  // one, is the same as `animFly`.
  EXPECT_EQ(memory::Load32(spawn + 992), 0x1C9351u);
  EXPECT_EQ(memory::LoadF32(spawn + 1000), 1.0f);
  EXPECT_EQ(memory::Load16(spawn + 1020), 0x1205);
  EXPECT_EQ(memory::Load8(spawn + 988), 1);
  EXPECT_EQ(s.base.scaleDefault, 1.0f);
  EXPECT_EQ(s.base.stateMaskLow, 0x4000810u);
  EXPECT_EQ(s.base.stateMaskHigh, 0x111u);
  EXPECT_TRUE(Logged("parts " + Hex(spawn + 260) + " " + Hex(spawn)));
  EXPECT_TRUE(Logged("extents 5151"));
  EXPECT_TRUE(Logged("model 1C916D"));
  EXPECT_TRUE(Logged("second 1C9179"));
  EXPECT_TRUE(Logged("radius " + N6Text(6.0f)));
  EXPECT_TRUE(Logged("most " + N6Text(60.0f)));
  EXPECT_TRUE(Logged("percent 50"));
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// A hero address of 0 must be treated as not standing and must not be read. The general cue still
// plays, and the two cues meant for a hero do not.
TEST_F(NpcType06Test, MissingHeroesAreNotStandingAndGetNoCues) {
  memory::Store32(0x44A88C, 0);
  memory::Store32(0x44A944, 0);
  EXPECT_FALSE((Call<Cdecl, bool()>(0x1201E6)));
  EXPECT_FALSE((Call<Cdecl, bool()>(0x1201C9)));
  N().state = 1;
  N().stateFrames = 29;
  // With no escorts and a tick, the same update that plays the cue also opens the fight.
  clock = true;
  Update();
  EXPECT_EQ(N().state, 7);
  std::vector<std::string> cues;
  for (const std::string& s : calls)
    if (s.rfind("cue", 0) == 0) cues.push_back(s);
  EXPECT_EQ(cues, (std::vector<std::string>{"cue 1 1C9298 24"}));
  // One hero is enough for the second of the two questions to be answered with yes.
  memory::Store32(0x44A944, Escort(1.0));
  EXPECT_TRUE((Call<Cdecl, bool()>(0x1201C9)));
}

// The hook may answer 0. The high-mask mark must then be left out, since there is no object to put
// it on, and the escort still counts as made.
TEST_F(NpcType06Test, AnEscortHookThatBuildsNothingLeavesNoMarkAndStillCompletesTheWave) {
  PlantF32(0x1C9370, -10.0f);
  PlantF32(0x1B4A68, 10.0f);
  memory::Store32(0x44A88C, Escort(1.0));
  FakeEscortPlacement([] { return 0.0; }, 0);
  FakeCosSin(1.0, 0.0);
  N().phase = 3;
  N().summonWave = 2;
  Call<Thiscall, void(uint32_t)>(0x1203EB, npc);  // the third wave: six escorts six frames apart
  // Six escorts from frame 190 at steps of six frames: the last is due at 190 + 5 x 6 = 220, the
  // last frame run.
  for (int32_t f = 0; f <= 220; ++f) {
    N().stateFrames = f;
    Call<Thiscall, void(uint32_t)>(0x123A1F, npc);
  }
  ASSERT_EQ(hooks.size(), 6u);
  for (const std::string& h : hooks) EXPECT_EQ(h.substr(0, 7), "1C53D4 ");
  // Each point is accepted at once, so there is one floor test for each escort and not ten.
  EXPECT_EQ(floorPoints.size(), 6u);
  EXPECT_EQ(N().escortsDone, 1);

}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// At the end of its turning mode the spawn plans a dive at the target. The length is cut so that
// the dive stops at a set height and does not go on to the target.
TEST_F(NpcType06SpawnTest, ADiveThatWouldEndBelowTheFloorLimitIsShortenedToEndOnIt) {
  target = Escort(1.0);
  Game(target).position = {0.0f, 0.0f, 0.0f};
  Game(spawn).position = {0.0f, 0.0f, 100.0f};
  // The lowest height a dive may end at. The spawn is at 100 and dives straight down, so 100 - 40
  // = 60 is the length, although the target is 100 away.
  PlantF32(0x1B3E48, 40.0f);
  PlantF32(0x1B7B0C, 3.0f);
  PlantF32(0x1B4A24, 0.375f);
  Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
    const math::Vec3f& d = memory::Ref<math::Vec3f>(v);
    return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t a, uint32_t item, float blend, uint32_t f) {
    EXPECT_EQ(a, spawn + 984);
    EXPECT_EQ(blend, 0.375f);
    Log("push " + Hex(item) + " " + Hex(f));
    return 1u;
  });
  Fake<Cdecl, void(uint32_t)>(0x10EC93, [this](uint32_t o) {
    EXPECT_EQ(o, spawn);
    Log("turn to target");
  });
  S().animDive = 0xD1;
  S().mode = 2;
  S().modeFrames = 60;
  SpawnUpdate();
  EXPECT_EQ(S().mode, 3);
  EXPECT_EQ(S().diveLength, 60.0f);
  EXPECT_EQ(S().diveDir.z, -1.0f);
  // The direction (0, 0, -1) times the starting speed of 3.
  EXPECT_EQ(S().diveVelocity.z, -3.0f);
  EXPECT_EQ(S().diveStart.z, 100.0f);
  EXPECT_EQ(S().animCurrent, 0xD1u);
  EXPECT_TRUE(Logged("turn to target"));
  EXPECT_TRUE(Logged("push D1 1206"));
}

// Circling: the first steering rule that applies decides whether the spawn turns by
// t x 100 x 3 this frame, each at the exact edge of its comparison; then it flies on along
// its facing by 4 t, and a ready attack check turns it towards the target.
TEST_F(NpcType06SpawnTest, CirclingSteersByTheFirstRuleThatAppliesAndFliesAlongItsFacing) {
  PlantF32(0x1C936C, 100.0f);  // inner circle (squared)
  PlantF32(0x1B3D48, 0.25f);
  PlantF32(0x1C9364, 5.0f);  // low height
  PlantF32(0x1BBD98, 10000.0f);
  PlantF32(0x1B4FB4, 0.9f);
  PlantF32(0x1BD3F8, 2500.0f);
  PlantF32(0x1B49C0, 0.5f);
  PlantF32(0x1BD464, 400.0f);
  PlantF32(0x1B9CC0, 100.0f);
  PlantF32(0x1C9368, 3.0f);
  PlantF32(0x1B4DF0, 4.0f);
  PlantF32(0x1B49E8, 50.0f);
  SetSlot(spawn, 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t s) {
    EXPECT_EQ(s, spawn);
    return uint16_t(0x1000);
  }));
  // Captured by reference so that each row can set it. It hides the fixture's integer `facing`.
  math::Vec3f facing{};
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [&](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, spawn);
    memory::Ref<math::Vec3f>(out) = facing;
    return out;
  });
  Fake<Cdecl, bool(uint32_t)>(0x10EE78, [this](uint32_t o) {
    EXPECT_EQ(o, spawn);
    return targetBusy;
  });
  PlantF32(0x1B4A24, 0.375f);
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t a, uint32_t item, float blend, uint32_t f) {
    EXPECT_EQ(a, spawn + 984);
    EXPECT_EQ(blend, 0.375f);
    Log("push " + Hex(item) + " " + Hex(f));
    return 1u;
  });
  target = Escort(1.0);
  // `at` is the spawn's position and `toTarget` the way to the target in the plane; `turns` tells
  // whether the heading has to change on this frame.
  struct Case {
    math::Vec3f at, toTarget, facing;
    bool turns;
  } cases[] = {
      // inside the inner circle: towards the origin (0, 1) against the facing, above 0.25
      {{0, -8, 50}, {0, 10, 0}, {0.8f, 0.26f, 0}, true},
      {{0, -8, 50}, {0, 10, 0}, {0.8f, 0.25f, 0}, false},
      // low (at most 5) and facing back along x
      {{20, 0, 5}, {0, 10, 0}, {0.1f, 0.2f, 0}, false},
      {{20, 0, 5}, {0, 10, 0}, {-0.1f, 0.2f, 0}, true},
      {{20, 0, 5.5f}, {0, 10, 0}, {-0.1f, 0.2f, 0}, false},  // not low: the near band, 0.2 is not above 0.25
      // far (above 10000): below 0.9
      {{20, 0, 50}, {0, 200, 0}, {0, 0.5f, 0}, true},
      {{20, 0, 50}, {0, 200, 0}, {0, 0.9f, 0}, false},
      // exactly 10000 is the middle band: below 0.5
      {{20, 0, 50}, {0, 100, 0}, {0, 0.6f, 0}, false},
      {{20, 0, 50}, {0, 60, 0}, {0, 0.4f, 0}, true},
      {{20, 0, 50}, {0, 60, 0}, {0, 0.5f, 0}, false},
      // 2500 down to 400 inclusive: straight
      {{20, 0, 50}, {0, 50, 0}, {0, 0, 0.5f}, false},
      {{20, 0, 50}, {0, 20, 0}, {0, 1, 0}, false},
      // below 400: above 0.25
      {{20, 0, 50}, {0, 10, 0}, {0, 0.3f, 0}, true},
      {{20, 0, 50}, {0, 10, 0}, {0, 0.25f, 0}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.at.x << " " << k.at.y << " " << k.at.z << " / " << k.toTarget.y << " / "
                                    << k.facing.x << " " << k.facing.y);
    S().mode = 1;
    S().pitch = 200;
    Game(spawn).position = k.at;
    // The target's height is left at 0 although the spawn is often at 50. The bands still follow
    // the plane distance: 100 along y gives exactly 10000, which would be 12500 if the height
    // counted.
    Game(target).position = {k.at.x + k.toTarget.x, k.at.y + k.toTarget.y, 0.0f};
    facing = k.facing;
    calls.clear();
    SpawnUpdate();
    EXPECT_EQ(Logged("heading ED4"), k.turns);  // 0x1000 - 300
    // The pitch falls by 166 on each frame whether or not the spawn turns: 200 becomes 34.
    EXPECT_EQ(S().pitch, 34);
    EXPECT_EQ(S().mode, 1);
    // The flight follows the facing from before this frame's turn, at 4 units times each
    // component, so even a facing that is not of unit length is used as it is.
    EXPECT_FLOAT_EQ(Game(spawn).position.x, k.at.x + 4.0f * k.facing.x);
    EXPECT_FLOAT_EQ(Game(spawn).position.y, k.at.y + 4.0f * k.facing.y);
    EXPECT_FLOAT_EQ(Game(spawn).position.z, k.at.z + 4.0f * k.facing.z);
  }
  // the other turning sense, and the pitch never below 0
  S().turnSign = 1;
  // 100 is less than one step of 166, so the pitch has to stop at 0 and not go negative.
  S().pitch = 100;
  Game(spawn).position = {20, 0, 50};
  Game(target).position = {20, 10, 0};
  facing = {0, 0.3f, 0};
  calls.clear();
  SpawnUpdate();
  EXPECT_TRUE(Logged("heading 112C"));  // 0x1000 + 300
  EXPECT_EQ(S().pitch, 0);
  // the attack check: on the clock, the 4 % draw, a free target strictly nearer than 50
  S().turnSign = 0;
  S().animTurn = 0xE2;
  struct Check {
    bool clock, chance, busy;
    double distance;
    bool attacks;
  } checks[] = {{true, true, false, 49.0, true},  {true, true, false, 50.0, false}, {false, true, false, 49.0, false},
                {true, false, false, 49.0, false}, {true, true, true, 49.0, false}};
  for (const Check& k : checks) {
    SCOPED_TRACE(k.distance);
    S().mode = 1;
    S().modeFrames = 7;
    clock = k.clock;
    // The first entry answers the 4 per cent draw. Without a tick it is not asked for, and the
    // queue is filled anew for the next row.
    chances = {k.chance ? 1u : 0u, 0u};
    targetBusy = k.busy;
    distance = k.distance;
    calls.clear();
    SpawnUpdate();
    EXPECT_EQ(S().mode, k.attacks ? 2 : 1);
    // Starting an attack sets the mode's frame count back to 0; otherwise the count goes on from 7
    // to 8.
    EXPECT_EQ(S().modeFrames, k.attacks ? 0 : 8);
    EXPECT_EQ(Logged("push E2 1207"), k.attacks);
    if (k.clock) EXPECT_TRUE(Logged("percent 4"));
  }
}

// Levelling out (cruise 100, band 2, speed 3): a height outside the band moves into it by the
// band; inside it, the height becomes the cruise height and the flight goes on at half speed
// more, until the thirtieth frame returns to circling.
TEST_F(NpcType06SpawnTest, LevellingOutMovesByTheBandAndHoldsTheCruiseHeight) {
  PlantF32(0x1E6838, 100.0f);
  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x1B4788, 3.0f);
  PlantF32(0x1B4990, 0.5f);
  // `x`, `y` and `h` are the expected position after one update, and `mode` is the expected mode:
  // 4 to go on levelling, 1 for the return to circling.
  struct Case {
    float z;
    int32_t frames;
    float x, y, h;
    int32_t mode;
  } cases[] = {
      {90.0f, 5, 13.0f, 14.0f, 93.5f, 4},     // 91.5 below 98: raised by the band
      {110.0f, 5, 13.0f, 14.0f, 109.5f, 4},   // 111.5 above 102: lowered by it
      {95.0f, 5, 14.5f, 11.0f, 100.0f, 4},    // 96.5 raised into the band
      {96.5f, 5, 14.5f, 11.0f, 100.0f, 4},    // exactly 98
      {100.5f, 5, 14.5f, 11.0f, 100.0f, 4},   // exactly 102
      {99.0f, 28, 14.5f, 11.0f, 100.0f, 4},   // the 29th frame at cruise height
      {99.0f, 29, 13.0f, 14.0f, 100.0f, 1},   // the thirtieth
  };
  // Each row first moves by 3 x (1, -2, 0.5): from (10, 20, 90) to (13, 14, 91.5), then up by 2 to
  // 93.5. Inside the band half the speed is added again, 1.5 x (1, -2), which gives (14.5, 11).
  for (const Case& k : cases) {
    SCOPED_TRACE(k.z);
    S().mode = 4;
    S().modeFrames = k.frames;
    S().diveDir = {1.0f, -2.0f, 0.5f};
    Game(spawn).position = {10.0f, 20.0f, k.z};
    SpawnUpdate();
    EXPECT_EQ(Game(spawn).position.x, k.x);
    EXPECT_EQ(Game(spawn).position.y, k.y);
    EXPECT_EQ(Game(spawn).position.z, k.h);
    EXPECT_EQ(S().mode, k.mode);
    // The count is set to 0 only when the mode changes, and goes up by one otherwise. The next
    // mode relies on starting from 0.
    EXPECT_EQ(S().modeFrames, k.mode == 1 ? 0 : k.frames + 1);
  }
}

// A dive that hits nothing freezes its animation and passes through from its 26th frame, and
// levels out once it has flown its planned length.
TEST_F(NpcType06SpawnTest, AnUnhitDiveFreezesAtFrame26AndLevelsOutAtItsLength) {
  Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
    const math::Vec3f& d = memory::Ref<math::Vec3f>(v);
    return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
  });
  PlantF32(0x1B47B0, 1.0f);
  PlantF32(0x1B4FEC, 10.0f);
  // A target has to be there, or the update would be working without one; the distance then keeps
  // it out of reach of the hit test.
  target = Escort(1.0);
  distance = 10.0;  // not nearer than 10: no hit test
  S().mode = 3;
  S().modeFrames = 25;
  S().diveDir = {0.0f, 0.0f, -1.0f};
  S().diveVelocity = {0.0f, 0.0f, -2.0f};
  S().diveStart = {0.0f, 0.0f, 100.0f};
  S().diveLength = 7.0f;
  Game(spawn).position = {0.0f, 0.0f, 100.0f};
  // The speed grows by 1 along the dive's direction before the move: 2 becomes 3 and the spawn
  // goes from 100 to 97. The next update moves it by 4 to 93, which makes 7 in all.
  SpawnUpdate();
  EXPECT_EQ(Game(spawn).position.z, 97.0f);
  EXPECT_EQ(S().diveDone, 3.0f);
  EXPECT_EQ(S().animFrozen, 1);
  EXPECT_EQ(S().passThrough, 1);
  EXPECT_EQ(S().mode, 3);
  SpawnUpdate();  // 97 - 4: 7 flown, the planned length
  EXPECT_EQ(rates, (std::vector<float>{1.0f, 0.0f}));  // frozen from the 26th frame on
  EXPECT_EQ(S().diveDone, 7.0f);

  // Levelling out undoes what the dive had set: the animation runs again, the spawn no longer
  // passes through others, and the direction is made flat.
  EXPECT_EQ(S().mode, 4);
  EXPECT_EQ(S().modeFrames, 0);
  EXPECT_EQ(S().animFrozen, 0);
  EXPECT_EQ(S().passThrough, 0);
  EXPECT_EQ(S().diveDir.z, 0.0f);
  EXPECT_FALSE(Logged("percent 80"));
}

// The spawn flies to its goal in fixed steps. When the goal is within reach it is put exactly on
// it, so that it does not overshoot and fly back and forth.
TEST_F(NpcType06SpawnTest, TheFlightInEndsOnTheGoalAndStopsPassingThrough) {
  PlantF32(0x1B58D8, 4.0f);
  PlantF32(0x1B49F4, 2.0f);
  Game(spawn).position = {10.0f, 0.0f, 5.0f};
  S().goal = {0.0f, 0.0f, 5.0f};
  S().passThrough = 1;
  SpawnUpdate();
  // One step of 2 towards the goal: from 10 to 8, still in mode 0.
  EXPECT_EQ(Game(spawn).position.x, 8.0f);
  EXPECT_EQ(S().mode, 0);
  // 1.5 is less than one step, so this update ends on the goal itself, turns passing through off
  // and begins to circle.
  Game(spawn).position = {1.5f, 0.0f, 5.0f};
  SpawnUpdate();
  EXPECT_EQ(Game(spawn).position.x, 0.0f);
  EXPECT_EQ(S().mode, 1);
  EXPECT_EQ(S().passThrough, 0);
  EXPECT_EQ(S().modeFrames, 0);
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// On a tick, a finished wave is judged by how many spawns and escorts are still there. Each row is
// run at its limit, where it has to act, and once above it, where nothing may change.
TEST_F(NpcType06Test, TheWaveDecisionTableActsAtItsLimitsAndNotAbove) {
  target = Escort(1.0);
  N().marker = Alloc(192);
  struct Row {
    int32_t phase, wave, spawns, escorts, state;  // the state the row leads to (4 stays, with a new wave)
  };
  // Phase 1, wave 1 acts with at most one spawn left and leads to a slam; phase 3, wave 3 allows
  // six escorts but no spawn and leads home. The last row stands for a wave number without an
  // action of its own.
  const Row rows[] = {{1, 1, 1, 0, 5}, {1, 3, 3, 0, 7}, {2, 1, 5, 0, 5}, {2, 3, 8, 0, 7},
                      {3, 1, 3, 0, 4}, {3, 2, 0, 0, 4}, {3, 3, 0, 6, 7}, {1, 2, 0, 0, 4}};
  clock = true;
  for (const Row& r : rows) {
    // `over` adds one spawn above the limit and `extra` one escort. Rows with no escort limit are
    // not run with an extra escort.
    for (int over = 0; over < 2; ++over) {
      for (int extra = 0; extra < (r.escorts > 0 ? 2 : 1); ++extra) {
        const bool escortOver = extra == 1;
        // Both at once would prove nothing new, since either one alone already has to hold the
        // decision back.
        if (over == 1 && escortOver) continue;
        N().state = 4;
        N().phase = r.phase;
        N().summonWave = r.wave;
        N().spawnsDone = N().escortsDone = 1;
        N().spawnsToMake = N().escortsToMake = 0;
        N().stateFrames = 1000;
        // A value no action would produce, so it shows whether the reset took place: it stays 7
        // when the row does not act.
        N().slamCycles = 7;
        NpcType06SpawnCount = r.spawns + over;
        escorts[0x1C8FF0].clear();
        for (int i = 0; i < r.escorts + (escortOver ? 1 : 0); ++i) escorts[0x1C8FF0].push_back(Escort(2.0));
        Call<Thiscall, void(uint32_t)>(0x123A1F, npc);
        const bool acts = over == 0 && !escortOver;
        // The reset comes before the action; the slam entry counts its own cycle.
        EXPECT_EQ(N().slamCycles, !acts ? 7 : r.state == 5 ? 1 : 0) << r.phase << " " << r.wave << " " << over << escortOver;
        if (!acts) {
          EXPECT_EQ(N().state, 4);
          EXPECT_EQ(N().summonWave, r.wave);
          continue;
        }
        EXPECT_EQ(N().state, r.state) << r.phase << " " << r.wave;
        // The wave number goes up when the slam is entered from here, and also when phase 3 starts
        // its next wave directly.
        if (r.state == 5) EXPECT_EQ(N().summonWave, r.wave + 1);
        if (r.state == 4 && r.phase == 3) EXPECT_EQ(N().summonWave, r.wave + 1);
        if (r.phase == 1 && r.wave == 2) EXPECT_EQ(N().summonWave, 2);  // no row: nothing but the reset
      }
    }
  }
}

// The offset is added to the real position only while the base class prepares the drawing. If it
// were not taken back, the boss would drift by the offset with each frame drawn.
TEST_F(NpcType06Test, DrawingAddsTheOffsetAndPutsThePositionBack) {
  Game(npc).position = {1.0f, 2.0f, 3.0f};
  N().drawOffset = {10.0f, 0.0f, 0.0f};
  // Logs the position as it is during the call: 1 + 10 = 11. The check after the call then has to
  // find 1 again.
  Fake<Thiscall, void(uint32_t)>(0xD9277, [this](uint32_t s) { Log("prepare at " + N6Text(Game(s).position.x)); });
  Call<Thiscall, void(uint32_t)>(0x1206F4, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"prepare at " + N6Text(11.0f)}));
  EXPECT_EQ(Game(npc).position.x, 1.0f);
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// The marker's construction on marker-filled storage: every field of its layout written as the
// layout gives it (+188 left alone), the game object built first with the name at 0x1C9254 at
// the origin, the sound reference (0x1C8FC8, 0x1C918C), the list state 0x10 and the three mask
// changes in their order.
TEST_F(NpcType06Test, TheMarkersConstructionWritesEveryFieldOfItsLayout) {
  PlantF32(0x1B4B2C, 2.75f);
  const uint32_t m = Alloc(192);
  // A byte pattern that no expected field holds. It also shows at the end that the word at +188
  // was not written.
  memory::FillGuest(m, 0xCD, 192);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t props) {
        Log("game object " + Hex(name) + " " + N6Text(x) + " " + N6Text(y) + " " + N6Text(z) + " " + Hex(props));
        Game(s).stateMaskLow = 0x1;
        Game(s).stateMaskHigh = 0x1;
        return s;
      });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x6B45E, [this, m](uint32_t s, uint32_t p, uint32_t n) {
    Log("soundref +" + std::to_string(s - m) + " " + Hex(p) + " " + Hex(n));
    return s;
  });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list 10 " + Hex(o)); });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
    Log("item " + Hex(pack) + " " + Hex(item) + " " + std::to_string(load));
    // Adds a large step to the item, so the two stored items cannot be mixed up with their names,
    // which are only 12 apart.
    return item + 0x100000u;
  });
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x120FF3, m)), m);
  const std::string zero = N6Text(0.0f);
  // The item stored at +184 is loaded before the one at +180, so the order of loading is not the
  // order of the fields. The last two mask changes add the high bit 2 first and the low bit
  // 0x4000000 after it.
  EXPECT_EQ(calls, (std::vector<std::string>{"game object 1C9254 " + zero + " " + zero + " " + zero + " 0",
                                             "soundref +112 1C8FC8 1C918C", "list 10 " + Hex(m),
                                             "mask " + Hex(m) + " 20000201 1", "item 1C8FC8 1BDD18 1",
                                             "item 1C8FC8 1BDD0C 1", "mask " + Hex(m) + " 20000201 3",
                                             "mask " + Hex(m) + " 24000201 3"}));
  EXPECT_EQ(memory::Load32(m), 0x1C91A4u);
  EXPECT_EQ(memory::Load8(m + 88), 0u);
  EXPECT_EQ(memory::Load16(m + 90), 0u);
  EXPECT_EQ(memory::LoadF32(m + 92), 2.75f);
  for (uint32_t i = 96; i < 108; i += 4) EXPECT_EQ(memory::Load32(m + i), 0u) << i;
  EXPECT_EQ(memory::Load8(m + 108), 0u);
  EXPECT_EQ(memory::Load32(m + 180), 0x1BDD0Cu + 0x100000u);
  EXPECT_EQ(memory::Load32(m + 184), 0x1BDD18u + 0x100000u);
  EXPECT_EQ(memory::Load32(m + 188), 0xCDCDCDCDu);
}

// Sub-step 1 of the close reaction waits for the AI mode to drop below 2, then clears the guard
// and the script choice (sub-state, its frames, the follow-ups left and chosen).
TEST_F(NpcType06Test, TheCloseReactionWaitsForTheAiModeThenClearsTheGuardAndChoice) {
  // The same fields are set for both answers. The first pass has to leave all of them alone, the
  // second has to clear them.
  for (bool below : {false, true}) {
    SCOPED_TRACE(below);
    idle = below;
    N().guarding = 1;
    N().subState = 1;
    N().subStateFrames = 23;
    N().followUpsLeft = 4;
    N().followUpsChosen = 1;
    N().stateFrames = 61;
    // The stack pointer is compared before and after: the routine has to give back everything it
    // pushed.
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t)>(0x1202F3, npc);
    EXPECT_EQ(c.esp, esp);
    EXPECT_EQ(N().guarding, below ? 0u : 1u);
    EXPECT_EQ(N().subState, below ? 0 : 1);
    EXPECT_EQ(N().subStateFrames, below ? 0 : 23);
    EXPECT_EQ(N().followUpsLeft, below ? 0 : 4);
    // The state's own frame count is not part of the choice and goes on from 61 in both cases;
    // only the counts of the sub-step start again.
    EXPECT_EQ(N().followUpsChosen, below ? 0u : 1u);
    EXPECT_EQ(N().stateFrames, 61);
  }
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// The spawn's draw, step by step: the attached world matrix turned by `drawTurn` (axis 1) then
// `pitch` (axis 0); the colour offsets from the render part's colour word (its slot 9) and the
// draw level from its top byte times the floats at 0x1B4E84 and 0x1B4E60, truncated; the model
// instance (slot 3 with 0, the position, the matrix, `anim` and the mask of slot 5 (0, 0)), its
// draw record (slot 1) drawn, the settings loaded and the draw state reset; then the ground
// height (the patch list at 0x2AFD54) to slot 16 with `anim`, the shadow mask (slot 5 with
// `anim`, 0) to the object's slot 15, that float through slot 15 and slot 1 of the render part,
// and the record prepared.
TEST_F(NpcType06Test, TheSpawnsDrawTurnsColoursDrawsAndPreparesItsShadow) {
  // The level is worked out in float and cut off, not rounded: the top byte 0x7B is 123, and 123 x
  // 0.5 x 3 = 184.5 becomes 184.
  PlantF32(0x1B4E84, 0.5f);
  PlantF32(0x1B4E60, 3.0f);
  PlantU32(0x2AFD54, 0x5151);
  const uint32_t s = MakeObject({}, 1056);
  memory::Ref<NpcType06Spawn>(s).drawTurn = 0x1234;
  // A negative pitch checks that the angle is passed on with its sign: -0x321 has to arrive as
  // -801 and not as a large positive number.
  memory::Ref<NpcType06Spawn>(s).pitch = -0x321;
  Game(s).position = {1.5f, -2.5f, 3.25f};
  const uint32_t render = s + 200, anim = s + 984;
  // The render part is a member at +200, so only its first word is filled, with the table of a
  // helper object. The slots set below then go into that table.
  memory::Store32(render, memory::Load32(MakeObject({})));
  auto hex = [](uint32_t v) { return Hex(v); };
  auto real = [](float v) { return N6Text(v); };
  // Gives the bit pattern of a float, needed because the records hold their floats as plain words.
  auto bits = [](float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
  };
  uint32_t matrix = 0;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [&, this](uint32_t o, uint32_t out) {
    matrix = out;
    Log("matrix " + hex(o));
  });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&, this](uint32_t m, int32_t axis, int32_t angle) {
    EXPECT_EQ(m, matrix);
    Log("rotate " + std::to_string(axis) + " " + std::to_string(angle));
    return m;
  });
  // The word is split from the low byte up: the offsets are C3, B2 and A1, and the top byte 7B is
  // used for the level only.
  SetSlot(render, 9, Returns(0x7BA1B2C3));
  Fake<Cdecl, void(uint32_t)>(0x5131D, [this](uint32_t r) {
    Log("offsets " + Hex(memory::Load16(r)) + " " + Hex(memory::Load16(r + 2)) + " " + Hex(memory::Load16(r + 4)) + " " +
        Hex(memory::Load16(r + 6)));
  });
  Fake<Cdecl, void(int32_t)>(0x56B65, [this](int32_t level) { Log("level " + std::to_string(level)); });
  SetSlot(render, 5, Stub<Thiscall, uint64_t(uint32_t, uint32_t, uint32_t)>([&, this](uint32_t r, uint32_t a, uint32_t b) {
    EXPECT_EQ(r, render);
    Log("mask " + (a == anim ? std::string("anim") : hex(a)) + " " + hex(b));
    // Two different masks, so that the drawing and the shadow cannot be confused. The low word is
    // passed first: D then C with the animation, B then A without it.
    return a == anim ? 0x0000000C0000000Dull : 0x0000000A0000000Bull;
  }));
  SetSlot(render, 3, Stub<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
                         [&, this](uint32_t r, uint32_t z, float x, float y, float zz, uint32_t m, uint32_t a, uint32_t lo,
                                   uint32_t hi) {
                           EXPECT_EQ(r, render);
                           EXPECT_EQ(m, matrix);
                           Log("instance " + hex(z) + " " + real(x) + " " + real(y) + " " + real(zz) + " " +
                               (a == anim ? "anim" : hex(a)) + " " + hex(lo) + " " + hex(hi));
                           return 0x1A5Au;
                         }));
  const uint32_t drawRecord = Alloc(40), shadowRecord = Alloc(36);
  // Each word differs from the others, and the floats sit where the draw call takes floats, so a
  // word copied to the wrong place changes the expected line.
  const uint32_t drawWords[10] = {0x1111, 0x2222, bits(7.0f), bits(8.0f), bits(9.0f), 0x6666, 0x7777, 0x8888, 0x9999, 0xAAAA};
  for (uint32_t i = 0; i < 10; ++i) memory::Store32(drawRecord + 4 * i, drawWords[i]);
  const uint32_t shadowWords[9] = {0x1212, bits(2.0f), bits(3.0f), 0x4444, 0x5555, 0x6161, 0x7171, 0x8181, 0x9191};
  for (uint32_t i = 0; i < 9; ++i) memory::Store32(shadowRecord + 4 * i, shadowWords[i]);
  SetSlot(render, 1, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([&, this](uint32_t r, uint32_t v) {
    EXPECT_EQ(r, render);
    Log("record " + hex(v));
    // The record depends on what is asked for: the instance word gives the one to draw, and any
    // other word, here the bits of 1.25, gives the one for the shadow.
    return v == 0x1A5Au ? drawRecord : shadowRecord;
  }));
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&, this](uint32_t m, uint32_t t, float x, float y, float z, uint32_t w, uint32_t world, uint32_t pose,
                         uint32_t lo, uint32_t hi) {
        Log("draw " + hex(m) + " " + hex(t) + " " + real(x) + " " + real(y) + " " + real(z) + " " + hex(w) + " " +
            hex(world) + " " + hex(pose) + " " + hex(lo) + " " + hex(hi));
        return 0u;
      });
  Fake<Cdecl, void()>(0x51491, [this] { Log("load settings"); });
  Fake<Cdecl, uint32_t()>(0x55F14, [this] {
    Log("reset state");
    return 0u;
  });
  Fake<Cdecl, double(uint32_t, uint32_t)>(0x79371, [&, this](uint32_t level, uint32_t o) {
    Log("ground " + hex(level) + " " + hex(o));
    return 4.5;
  });
  SetSlot(render, 16, Stub<Thiscall, void(uint32_t, float, uint32_t, uint32_t)>([&, this](uint32_t r, float h, uint32_t o, uint32_t a) {
    EXPECT_EQ(r, render);
    Log("contact " + real(h) + " " + hex(o) + " " + (a == anim ? "anim" : hex(a)));
  }));
  SetSlot(s, 15, Stub<Thiscall, float(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                     [&, this](uint32_t o, uint32_t one, uint32_t m, uint32_t lo, uint32_t hi) {
                       EXPECT_EQ(o, s);
                       EXPECT_EQ(m, matrix);
                       Log("shadow " + hex(one) + " " + hex(lo) + " " + hex(hi));
                       return 0.75f;
                     }));
  SetSlot(render, 15, Stub<Thiscall, float(uint32_t, float)>([&, this](uint32_t r, float f) {
    EXPECT_EQ(r, render);

    Log("scale " + N6Text(f));
    return 1.25f;
  }));
  Fake<Cdecl, void(uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x57760, [&, this](uint32_t m, float floor, float size, uint32_t w, uint32_t mx, uint32_t lo, uint32_t hi, uint32_t a,
                         uint32_t last) {
        Log("prepare " + hex(m) + " " + real(floor) + " " + real(size) + " " + hex(w) + " " + hex(mx) + " " + hex(lo) +
            " " + hex(hi) + " " + hex(a) + " " + hex(last));
      });
  calls.clear();
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t)>(0x120BD3, s);
  EXPECT_EQ(c.esp, esp);
  // The log is compared as a whole because the order is the point: the state must be reset after
  // the draw and before the shadow, and each result feeds the next step. 0.75 from the object goes
  // into slot 15 of the render part, and its answer of 1.25 goes into slot 1.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "matrix " + hex(s), "rotate 1 4660", "rotate 0 -801", "offsets C3 B2 A1 0", "level 184",
                       "mask 0 0", "instance 0 " + real(1.5f) + " " + real(-2.5f) + " " + real(3.25f) + " anim B A",
                       "record 1A5A",
                       "draw 1111 2222 " + real(7.0f) + " " + real(8.0f) + " " + real(9.0f) + " 6666 7777 8888 9999 AAAA",
                       "load settings", "reset state", "ground 5151 " + hex(s), "contact " + real(4.5f) + " " + hex(s) + " anim",
                       "mask anim 0", "shadow 1 D C", "scale " + real(0.75f), "record " + hex(bits(1.25f)),
                       "prepare 1212 " + real(2.0f) + " " + real(3.0f) + " 4444 5555 6161 7171 8181 9191"}));
}

}  // namespace
}  // namespace characters
