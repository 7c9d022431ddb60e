/*
 * Runs the character's routines by their image addresses on emulated guest memory and checks the
 * fields they leave and the calls they make. The fixture builds one character whose table answers
 * from the rig; a test then plants the constants a routine reads, replaces the routines it calls
 * with fakes, sets state and frame counters, and makes the call. Most fakes append a line to the
 * shared call log, so comparing the log checks order as well as arguments. That is why the log is
 * cleared just before the call under test. State carries over between calls within a test, and
 * several tests use this to walk the character from one step to the next.
 */
#include "title/characters/npc_type01.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "title/characters/character_factory.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using characters_testing::CharacterRigTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

// An NpcType01 whose table (planted at the class's image address) answers with the rig's
// parts and channels; the vital object, render part and heading are fakes.
class NpcType01Test : public CharacterRigTest {
 protected:
  // The rig's own set-up has to run first, because the table copied here is read through the
  // object it makes, and the record and behaviour objects used later come from it too.
  void SetUp() override {
    CharacterRigTest::SetUp();
    npc = Alloc(1536);
    const uint32_t rigTable = memory::Load32(self);
    // Copies slots 0 to 47 of the rig's table to the address the class itself uses. A constructor
    // that writes this address into the object therefore still leaves it with answering slots, and
    // a test can compare the table word with the real constant. Slot 41 is the highest one set on
    // the character in these tests, so 48 entries cover them.
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(kNpcType01Vtable + 4 * i, memory::Load32(rigTable + 4 * i));
    memory::Store32(npc, kNpcType01Vtable);
    // The two stubs read the members when they are called, not when they are made. A test can
    // change the health halfway through and the next query sees it, which the hit test relies on
    // when its fake subtracts each amount. The stubs also check that they are called on the vital
    // object and not on the character.
    vital = MakeObject({{9, Stub<Thiscall, double(uint32_t)>([this](uint32_t v) {
                           EXPECT_EQ(v, vital);
                           return health;
                         })},
                        {7, Stub<Thiscall, double(uint32_t)>([this](uint32_t v) {
                           EXPECT_EQ(v, vital);
                           return maximum;
                         })}});
    SetSlot(npc, 40, Returns(vital));
    N().base.base.position = {0.0f, 300.0f, 0.0f};
    // The value -1 means that no sound is held. Zero will not do for this, since 0 counts as a
    // real handle in the seize test. The two counters get the same 180 and 240 that the
    // construction test expects from the constructor, so the pair test starts from a freshly built
    // character.
    N().heldSound = -1;
    N().firstCounter = 180;
    N().secondCounter = 240;
    SetSlot(record, 6, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t p) {
      const math::Vec3f& v = memory::Ref<math::Vec3f>(p);
      Log("away " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z));
    }));
  }
  // Gives a typed view of the bytes at the character's guest address. Tests and routines work on
  // the same memory, so a field set here is what the routine reads, and a word it stores shows up
  // in the next check.
  NpcType01& N() { return memory::Ref<NpcType01>(npc); }
  // A linked arena object: out or not, its health and its own live links.
  uint32_t LinkedObject(double objectHealth, int32_t liveLinks, bool out = false) {
    // The object needs 400 bytes because the tests use its bytes at +356 and +357 and its word at
    // +360, the last of which ends at 364.
    const uint32_t o = MakeObject({}, 400);
    Game(o).stateMaskLow = out ? 0x800000 : 0x10;
    const uint32_t v = MakeObject({});
    // Each linked object gets a vital object of its own, so that healths can differ from slot to
    // slot. The health and the address are captured by value, because the stub is called long
    // after this helper has returned and its locals are gone.
    SetSlot(v, 9, Stub<Thiscall, double(uint32_t)>([objectHealth, v](uint32_t self) {
      EXPECT_EQ(self, v);
      return objectHealth;
    }));
    SetSlot(o, 40, Returns(v));
    memory::Store32(o + 360, uint32_t(liveLinks));
    return o;
  }
  void Link(int32_t slot, uint32_t o) {
    // A slot is recorded twice: as a handle, set through the image's own routine, and as a plain
    // pointer in the links array. Both are filled because the set-up routine leaves both filled,
    // and the routines under test may look at either. Handles are 4 bytes apart from +1248, so
    // slot 5 sits at 1248 + 20 = 1268.
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, npc + 1248 + 4 * uint32_t(slot), o);
    N().links[slot] = o;
  }
  // Started scripts log "script <entry name address>"; the hold request (character, 0x400000)
  // before each is checked and dropped.
  void FakeScripts() {
    LogStartedScripts(npc);
    SetSlot(behaviour, 6, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t b, uint32_t o, uint32_t v) {
      EXPECT_EQ(b, behaviour);
      EXPECT_EQ(o, npc);
      EXPECT_EQ(v, 0x400000u);
    }));
  }
  void FakeCountLinks() {
    // Replaces the count of an object's live links with a read of its word at +360, the word
    // LinkedObject writes. A test then chooses the count by one number and needs no real links
    // behind it.
    Fake<Thiscall, int32_t(uint32_t)>(0xF88C1, [](uint32_t o) { return int32_t(memory::Load32(o + 360)); });
  }

  // Both addresses are 0 until SetUp fills them. A health of 100 out of 200 starts the character
  // at half, which leaves room above the holds of 75 and 50 that the hit test works out.
  uint32_t npc = 0, vital = 0;
  double health = 100.0, maximum = 200.0;
};

// The call passes (11, 22, 33), which has to reach the base constructor unchanged. Afterwards the
// character must still be placed at (0, -750, 0), with the -750 taken from the constant planted at
// 0x1C8234.
TEST_F(NpcType01Test, ConstructionPlacesItAtHomeWhateverPositionItIsGiven) {
  PlantF32(0x1C8234, -750.0f);
  PlantU32(0x1BD138, 0x42C80000);  // ring height 100
  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x1C8200, 40.0f);
  PlantF32(0x1C8204, 60.0f);
  const uint32_t view = Alloc(256);
  memory::Store32(kNpcViewObjectWord, view);
  // Fills everything from +88 to the end with 0xCC, so a field the constructor does not write
  // keeps a value no check below would take for zero. The zero checks on the state, the handles
  // and the last point mean something only because of this, and the byte at +1464 shows the
  // opposite case by keeping its 0xCC.
  memory::FillGuest(npc + 88, 0xCC, 1536 - 88);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x1087B8, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t w, uint32_t props) {
        Log("character " + Hex(name) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
            std::to_string(int(z)) + " " + Hex(w) + " " + Hex(props));
        // The fake base constructor leaves a different table address in the object. The later
        // check for the class's own table thus proves that the derived constructor writes it after
        // the base has run; done in the other order, the base's value would remain.
        memory::Store32(s, 0x1C7C44);
        // This value is the input to a later step. The 3 stored at +8, times the 2 planted at
        // 0x1B4944, gives the 6.000000 expected in the "word8" line, so the base must have run
        // before that step reads the field.
        memory::StoreF32(s + 8, 3.0f);
        return s;
      });
  const uint32_t partsMemory = Alloc(728);
  // Memory is handed out for a request of 728 bytes and refused for any other size. The check that
  // the parts pointer equals this block therefore covers both the size asked for and the use of
  // the result.
  Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [partsMemory](uint32_t size) { return size == 728 ? partsMemory : 0u; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10AF1C, [this](uint32_t s, uint32_t owner) {
    Log("parts " + Hex(owner));
    return s;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [this](uint32_t s, uint32_t p) {
    const math::Vec3f& v = memory::Ref<math::Vec3f>(p);
    Log("place " + Hex(s) + " " + std::to_string(int(v.x)) + " " + std::to_string(int(v.y)) + " " + std::to_string(int(v.z)));
  });
  // The script start, the components and the objects it builds answer quietly.
  LogStartedScripts(npc);
  SetSlot(behaviour, 6, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t b, uint32_t o, uint32_t v) {
    EXPECT_EQ(b, behaviour);
    EXPECT_EQ(o, npc);
    EXPECT_EQ(v, 0x400000u);
  }));
  Fake<Thiscall, void(uint32_t, float)>(0x5A1CB, [this](uint32_t o, float v) {
    EXPECT_EQ(o, npc);
    Log("word8 " + std::to_string(v));
  });
  // This allocator refuses every request. The constructor must carry on, leave the decoration and
  // barrier fields at 0 and still add the components that follow, which the tail of the log
  // confirms.
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
    Log("new " + std::to_string(size));
    return 0u;  // no decoration, no barrier
  });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x3596E, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t d) {
    Log("J " + Hex(o) + " " + std::to_string(a) + std::to_string(b) + std::to_string(d));
    return uint8_t(1);
  });
  Fake<Cdecl, bool(uint32_t)>(0x337A7, [this](uint32_t o) {
    Log("marker " + Hex(o));
    return true;
  });
  // The typed marker is found in the list: nothing more is built.
  const uint32_t list = MakeObject({});
  SetSlot(list, 2, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([list](uint32_t l, uint32_t type) {
    EXPECT_EQ(l, list);
    EXPECT_EQ(type, 0x1E65E4u);
    return 1u;
  }));
  SetSlot(npc, 41, Returns(list));
  Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
  calls.clear();
  const uint32_t name = AllocString("Arbiter");
  const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x10CC26, npc, name, 11.0f, 22.0f, 33.0f, 0x4000u, 0x5150u);
  EXPECT_EQ(r, npc);
  EXPECT_EQ(calls.front(), "character " + Hex(name) + " 11 22 33 4000 5150");
  // The placement and the parts are checked for presence only, so their position in the log is
  // left open. From the script start onwards the full sequence is compared.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "place " + Hex(npc) + " 0 -750 0"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "parts " + Hex(npc)), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "word8 6.000000"), calls.end());
  // The script, the decoration's and the barrier's allocations, the components in their order.
  const std::vector<std::string> tail(std::find(calls.begin(), calls.end(), "script 1C815C"), calls.end());
  // The digits in "J ... 111" are three separate arguments of 1 printed side by side. The "mask"
  // entry carries the bits 0x800 for the low word and 0x80 for the high one, the same two bits
  // that are checked on the object further down.
  EXPECT_EQ(tail, (std::vector<std::string>{"script 1C815C", "word8 6.000000", "mask " + Hex(npc) + " 800 80", "new 336",
                                            "J " + Hex(npc) + " 111", "marker " + Hex(npc), "new 112",
                                            "list10 " + Hex(npc)}));
  EXPECT_EQ(calls.back(), "list10 " + Hex(npc));

  EXPECT_EQ(N().parts, partsMemory);
  EXPECT_EQ(N().base.base.vtable, kNpcType01Vtable);
  EXPECT_EQ(N().ringHeight, 100.0f);
  EXPECT_EQ(N().firstCounter, 180);
  EXPECT_EQ(N().secondCounter, 240);
  EXPECT_EQ(N().heldSound, -1);
  EXPECT_EQ(N().decoration, 0u);
  EXPECT_EQ(N().barrier, 0u);
  EXPECT_EQ(N().state, 0);
  EXPECT_EQ(N().subState, 0);
  EXPECT_EQ(N().linkHandles[0], 0u);
  EXPECT_EQ(N().points[11].z, 0.0f);
  // Construction raises this byte in the view object and destruction lowers it again, as the
  // destruction test shows, so the two have to stay paired.
  EXPECT_EQ(memory::Load8(view + 243), 1u);
  EXPECT_EQ(Game(npc).stateMaskLow & 0x800, 0x800u);
  EXPECT_EQ(Game(npc).stateMaskHigh & 0x80, 0x80u);
  EXPECT_EQ(memory::Load8(npc + 1464), 0xCCu);  // never written
}

// While the character is engaged, the number of completed phases decides what a hit may take. With
// none completed it takes nothing, after the first the health is held at 75, after the second at
// 50, and after the third the full amount goes through and defeats it. An unengaged character does
// not even pass the hit on.
TEST_F(NpcType01Test, HitsAreDroppedUnengagedZeroBeforePhaseOneAndClampedWhilePhasesTwoAndThreeAreOpen) {
  // 0.375 and 0.25 are exact in binary, so the holds come out as exactly 75 and 50 and the amounts
  // can be compared without a tolerance.
  PlantF32(0x1B4F08, 0.375f);
  PlantF32(0x1B59A8, 0.25f);
  const uint32_t record = Alloc(36);
  std::vector<float> amounts;
  // Takes the place of the base handler, which receives the record after the amount has been
  // adjusted. It subtracts that amount from the fixture's health, so successive hits add up and
  // the next one is measured against what is left.
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x108A5F, [&](uint32_t, uint32_t rec) {
    const float a = memory::LoadF32(rec + 8);
    amounts.push_back(a);
    health -= a;
  });
  auto hit = [&](float amount) {
    memory::StoreF32(record + 8, amount);
    // The record is refilled before every hit with values that differ from what a zeroed hit
    // leaves. The byte at +19 goes from 0xFF to 0x83, which clears the bits 0x7C and keeps the
    // rest, and the float at +20 goes from 5 to 0. In the unengaged case the 0xFF must survive.
    memory::Store8(record + 19, 0xFF);
    memory::StoreF32(record + 20, 5.0f);
    Call<Thiscall, void(uint32_t, uint32_t)>(0x10D01F, npc, record);
  };
  N().state = 2;
  hit(30.0f);
  EXPECT_TRUE(amounts.empty());  // not engaged: nothing at all
  EXPECT_EQ(memory::Load8(record + 19), 0xFFu);
  N().engaged = 1;
  hit(30.0f);
  EXPECT_EQ(amounts, std::vector<float>{0.0f});
  EXPECT_EQ(memory::Load8(record + 19), 0x83u);
  EXPECT_EQ(memory::LoadF32(record + 20), 0.0f);
  // Phase 1 done: health 100 of 200 is held at 0.375 x 200 = 75.
  N().phaseDone[0] = 1;
  hit(15.0f);   // 85 left: above the hold
  hit(30.0f);   // would leave 55: only 10 taken
  hit(30.0f);   // sitting at the hold: nothing taken
  EXPECT_EQ(amounts, (std::vector<float>{0.0f, 15.0f, 10.0f, 0.0f}));
  EXPECT_DOUBLE_EQ(health, 75.0);
  EXPECT_EQ(N().state, 2);
  // Phase 2 done: held at 0.25 x 200 = 50.
  N().phaseDone[1] = 1;
  // From 75 a hit of 100 would leave -25, so only 25 is let through and the health stops at 50.
  // Completing a phase lowers the hold; it does not remove it.
  hit(100.0f);
  EXPECT_DOUBLE_EQ(health, 50.0);
  // All done: the hit is lethal and the character is defeated.
  N().phaseDone[2] = 1;
  // With all three phases done nothing is held back: 50 - 100 = -50. The state was 2 through all
  // the earlier hits, so the change to 10 comes from this one.
  hit(100.0f);
  EXPECT_DOUBLE_EQ(health, -50.0);
  EXPECT_EQ(N().state, 10);
  EXPECT_EQ(N().subState, 5);
}

TEST_F(NpcType01Test, RingAngleReturnsToZeroFrom64785AndTheCurtainCoversHalfATurn) {
  PlantF32(0x1B3D48, 0.0f);
  PlantF32(0x1B49F4, 10.0f);
  PlantF32(0x1C8204, 40.0f);  // inner radius
  PlantF32(0x1C81F8, 60.0f);  // outer radius
  PlantF32(0x1C8200, 300.0f);  // centre
  PlantF32(0x1B4A24, 0.75f);
  PlantF32(0x1BD138, 8.0f);
  std::vector<int32_t> trailAngles, sineAngles;
  // This routine supplies the cosine and the one at 0x37520 the sine. Fixed answers of 1 and 0.5
  // make the points easy to work out by hand, while the recorded arguments show which angle was
  // used.
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) {
    trailAngles.push_back(a);
    return 1.0;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) {
    sineAngles.push_back(a);
    return 0.5;
  });
  // Both trails have room; each gets a point pair at its radius, the top at the ring height.
  N().innerTrail = 0x7101;
  N().outerTrail = 0x7202;
  std::vector<uint32_t> roomAsked;
  // Answers that there is room in both trails, so both point pairs are added. The trails are asked
  // inner first, once per call, which gives the ten entries checked after the five cases.
  Fake<Cdecl, uint8_t(uint32_t)>(0x5EBF1, [&](uint32_t trail) {
    roomAsked.push_back(trail);
    return uint8_t(1);
  });
  std::vector<std::string> points;
  Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
      0x610A2, [&](uint32_t trail, float x, float y, float z, float x2, float y2, float z2, float w) {
        points.push_back(Hex(trail) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
                         std::to_string(x2) + " " + std::to_string(y2) + " " + std::to_string(z2) + " " + std::to_string(w));
      });
  struct Case {
    // The angle moves on by 750 per call and may reach 65534 at most. From 64784 it gets there;
    // from 64785 the sum is 65535 and it becomes 0. This is a return to zero and not a wrap: 65000
    // + 750 = 65750 would wrap to 214, but the result expected is 0.
    int32_t before, after;
  } cases[] = {{0, 750}, {64034, 64784}, {64784, 65534}, {64785, 0}, {65000, 0}};
  N().ringHeight = 5.0f;  // below the curtain
  for (const Case& k : cases) {
    N().ringAngle = k.before;
    trailAngles.clear();
    sineAngles.clear();
    Call<Thiscall, void(uint32_t)>(0x10C831, npc);
    EXPECT_EQ(N().ringAngle, k.after) << k.before;
    // Both trails must be asked for the angle after the step, so the ring angle has to be advanced
    // before the points are worked out.
    EXPECT_EQ(trailAngles, (std::vector<int32_t>{k.after, k.after}));
    EXPECT_EQ(sineAngles, trailAngles);
  }
  EXPECT_EQ(roomAsked, (std::vector<uint32_t>{0x7101, 0x7202, 0x7101, 0x7202, 0x7101, 0x7202, 0x7101, 0x7202, 0x7101, 0x7202}));
  // (-R cos a, C - R sin a, h) and its foot, at the rate F[0x1B4A24].
  EXPECT_EQ(points.front(), "7101 -40.000000 280.000000 5.000000 -40.000000 280.000000 0.000000 0.750000");
  EXPECT_EQ(points[1], "7202 -60.000000 270.000000 5.000000 -60.000000 270.000000 0.000000 0.750000");
  // Above the curtain height: 150 particles, angles drawn from 0..0x7FFE, heights lowered by
  // F[0x1BD138] times the object's own fraction.
  N().ringHeight = 20.0f;
  trailAngles.clear();
  int draws = 0;
  Fake<Cdecl, int32_t(int32_t, int32_t)>(0x22E7E, [&](int32_t lo, int32_t hi) {
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0x7FFE);
    return 0x1234 + draws++;
  });
  int fractions = 0;
  // The fractions run 0, 0.25, 0.5, 0.75 and repeat. With 8 planted as the drop, the first
  // particle stays at the ring height of 20, the second falls to 18 and the fourth to 14, which
  // are the entries compared below.
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [&, this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return (fractions++ % 4) * 0.25;
  });
  std::vector<std::string> curtain;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t velocity, float last) {
    EXPECT_EQ(def, 0x453860u);
    EXPECT_EQ(velocity, kNpcZeroVector);
    EXPECT_EQ(last, 0.0f);
    const math::Vec3f& v = memory::Ref<math::Vec3f>(p);
    curtain.push_back(std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z));
  });
  Call<Thiscall, void(uint32_t)>(0x10C831, npc);
  EXPECT_EQ(draws, 150);
  ASSERT_EQ(curtain.size(), 150u);
  // The first angles logged are the random draws, so the curtain is drawn before the trails.
  // Otherwise the ring angle, which moves from 0 to 750 in this call, would head the list.
  EXPECT_EQ(std::vector<int32_t>(trailAngles.begin(), trailAngles.begin() + 3), (std::vector<int32_t>{0x1234, 0x1235, 0x1236}));
  EXPECT_EQ(curtain[0], "-40.000000 280.000000 20.000000");
  EXPECT_EQ(curtain[1], "-40.000000 280.000000 18.000000");
  EXPECT_EQ(curtain[3], "-40.000000 280.000000 14.000000");
}


TEST_F(NpcType01Test, RayStateSendsTwentyFiveParticlesOverAlmostAFullTurn) {
  N().stateFrames = 65;
  N().state = 6;
  PlantF32(0x1B49C0, 0.5f);
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1B58D8, 100.0f);
  PlantF32(0x1B49F4, 7.0f);
  PlantF32(0x1B4A58, 3.0f);
  PlantF32(0x1B4DF0, 2.0f);
  PlantF32(0x1B4A6C, 5.0f);
  PlantF32(0x1B4990, 6.0f);
  PlantF32(0x1B4B34, 7.0f);
  PlantF32(0x1B4FD4, 1.25f);
  PlantF32(0x1C0450, 2.5f);
  PlantU32(0x2C2FD8, 0x77);
  // The chances drawn each frame just miss: 8 is not at most 7 (arcs), 10 not at most 9 (query).
  int32_t chanceDraws = 0;
  // Draws alternate between 8 and 10, and the total of two checked at the end shows that each
  // chance was rolled once and that neither success led to further draws.
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [&, this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return chanceDraws++ % 2 == 0 ? 8 : 10;
  });
  const uint32_t render = MakeObject({{1, Returns(0x1234)}});
  SetSlot(npc, 38, Returns(render));
  SetSlot(npc, 15, Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return 1.5;
  }));
  const uint32_t modelPart = MakeObject({});
  SetSlot(parts, 7, Returns(modelPart));
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x56A71, [modelPart](uint32_t model, float, float, float, int32_t, uint32_t pose, int32_t node, uint32_t out,
                           uint32_t, float scale) {
        EXPECT_EQ(model, 0x1234u);
        EXPECT_EQ(pose, modelPart);
        EXPECT_EQ(node, 1);
        EXPECT_EQ(scale, 1.5f);
        // Node 1 sits at (10, 20, 30) and the direction faked next is +x, so with a length of 100
        // the ray meets the ground at (110, 20, 0). The sprites, the particles and the arc below
        // are all worked out from these two ends.
        memory::Ref<math::Vec3f>(out) = {10.0f, 20.0f, 30.0f};
      });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, npc);
    memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
    return out;
  });
  std::vector<int32_t> angles, sineAngles;
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) {
    angles.push_back(a);
    return 1.0;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) {
    sineAngles.push_back(a);
    return 0.5;
  });
  std::vector<std::string> emits;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t from, uint32_t v, float) {
    const math::Vec3f& p = memory::Ref<math::Vec3f>(from);
    const math::Vec3f& w = memory::Ref<math::Vec3f>(v);
    emits.push_back(Hex(def) + " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) + " " +
                    std::to_string(int(p.z)) + " " + std::to_string(w.x) + " " + std::to_string(w.y));
  });
  std::vector<std::string> sprites;
  Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x606D9, [&](float x, float y, float z, float size, float fade, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                   uint32_t texture, uint32_t zero, uint32_t last) {
        sprites.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " + std::to_string(size) +
                          " " + std::to_string(fade) + " " + std::to_string(r) + " " + std::to_string(g) + " " +
                          std::to_string(b) + " " + std::to_string(a) + " " + Hex(texture) + " " + std::to_string(zero) + " " +
                          std::to_string(last));
      });
  // The arc's two sphere points: r1 for the node end, r2 for the ground end.
  int spherePoints = 0;
  // The order of the two draws matters: the first offsets the end at the node and the second the
  // end at the ground. Their different values and signs would reveal a swap.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [&, this](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, npc);
    memory::Ref<math::Vec3f>(out) = spherePoints++ == 0 ? math::Vec3f{0.5f, -0.25f, 0.125f} : math::Vec3f{-0.75f, 0.375f, 0.25f};
    return out;
  });
  Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x5000u; });
  std::vector<std::string> segments;
  auto point = [](uint32_t p) {
    const math::Vec3f& v = memory::Ref<math::Vec3f>(p);
    return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
  };
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x2C04D, [&](uint32_t m, uint32_t a, uint32_t b, uint32_t life, uint32_t width, float f1, float f2, uint32_t red,
                   uint32_t green, uint32_t blue, uint32_t owner) {
        EXPECT_EQ(m, 0x5000u);
        segments.push_back(point(a) + " / " + point(b) + " " + std::to_string(life) + " " + std::to_string(width) + " " +
                           std::to_string(f1) + " " + std::to_string(f2) + " " + std::to_string(red) + " " +
                           std::to_string(green) + " " + std::to_string(blue) + " " + Hex(owner));
      });
  std::vector<std::string> pairs;
  Fake<Cdecl, void(uint32_t, float)>(0xEF83F, [&](uint32_t p, float f) { pairs.push_back(point(p) + " " + std::to_string(f)); });
  Call<Thiscall, void(uint32_t)>(0x10D206, npc);
  ASSERT_EQ(angles.size(), 25u);
  for (int32_t k = 0; k < 25; ++k) EXPECT_EQ(angles[k], 2621 * k);
  EXPECT_EQ(angles.back(), 62904);  // 25 steps of 2621 = 65525 units: just short of a full turn
  EXPECT_EQ(sineAngles, angles);
  ASSERT_EQ(emits.size(), 25u);
  // The particles start at the ground end, x 110 and y 20. Their velocity is the angle's cosine
  // and sine times the 3 planted at 0x1B4A58, which gives 3 and 1.5 with the fixed answers above.
  EXPECT_EQ(emits.front(), "453968 110 20 7 3.000000 1.500000");
  // t = 0 and 0.5 along the ray from node 1 (10, 20, 30) to its ground end (110, 20, 0).
  const std::string look = " 1.250000 2.500000 100 100 200 128 77 0 2";
  // The parameter starts at 0 and moves in steps of 0.5 while it is below 1, so there are two
  // sprites and none at the ground end itself. At 0.5 the point is (10 + 50, 20, 30 - 15) = (60,
  // 20, 15).
  EXPECT_EQ(sprites, (std::vector<std::string>{"10.000000 20.000000 30.000000" + look, "60.000000 20.000000 15.000000" + look}));
  // The node end moves by twice the first draw: 10 + 2 x 0.5 = 11 and 20 - 2 x 0.25 = 19.5. The
  // ground end moves by three times the second: 110 - 2.25 = 107.75 and 20 + 1.125 = 21.125.
  // Heights are left alone, although both draws have a z part: they stay at 30 and 0.
  EXPECT_EQ(segments, std::vector<std::string>{"11.000000 19.500000 30.000000 / 107.750000 21.125000 0.000000 4 300 5.000000 "
                                               "6.000000 255 100 120 0"});
  EXPECT_EQ(pairs, std::vector<std::string>{"107.750000 21.125000 0.000000 7.000000"});
  EXPECT_EQ(chanceDraws, 2);
  EXPECT_EQ(N().state, 6);
}


TEST_F(NpcType01Test, PairCountersStartAt180And240FireOnlyAfter90FramesAndRestartBelow300) {
  FakeCountLinks();
  const uint32_t a = LinkedObject(5.0, 1), b = LinkedObject(5.0, 1);
  Link(2, a);
  Link(3, b);
  const uint32_t phaseObject = MakeObject({});
  N().phaseObjects[0] = phaseObject;
  N().phase = 0;
  // Firing uses two draws. The second counter fires first and takes 1 and 1299, so it picks the
  // odd point and restarts at 1299 mod 300 = 99. The first counter then takes 0 and 2, picks the
  // even point and restarts at 2.
  std::vector<int32_t> draws = {1, 1299, 0, 2};
  size_t next = 0;
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [&, this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return draws[next++ % draws.size()];
  });
  std::vector<std::string> sent;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xF89F7, [&](uint32_t o, uint32_t point, uint32_t flag) {
    sent.push_back(std::to_string(N().subStateFrames) + " " + (o == a ? "a" : "b") + " " +
                   std::to_string((point - npc - 1296) / 12) + " " + std::to_string(flag));
  });
  Fake<Thiscall, void(uint32_t, int32_t)>(0xFA3DE, [this](uint32_t, int32_t mode) { Log("mode " + std::to_string(mode)); });
  // Up to frame 90 the counters stand still; frame 30 opens the phase object.
  for (int32_t f = 1; f <= 90; ++f) {
    N().subStateFrames = f;
    // The extra parentheses are needed because the commas in the template arguments would
    // otherwise split the macro's argument. The answer stays false for as long as the pair still
    // holds its objects.
    EXPECT_FALSE((Call<Thiscall, bool(uint32_t, int32_t, int32_t)>(0x10BEE7, npc, 2, 3)));
  }
  EXPECT_EQ(N().firstCounter, 180);
  EXPECT_EQ(N().secondCounter, 240);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "mode 0"), calls.end());
  for (int32_t f = 91; f <= 260; ++f) {
    N().subStateFrames = f;
    Call<Thiscall, bool(uint32_t, int32_t, int32_t)>(0x10BEE7, npc, 2, 3);
  }
  // The second counter reaches 301 on frame 151 (61 steps), the first on frame 211 (121 steps):
  // the point is the slot's first or second by the draw's low bit, the restart the next draw mod 300.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], "151 b 7 1");  // slot 3's second point
  EXPECT_EQ(sent[1], "211 a 4 1");  // slot 2's first point (draw 0)
  // After the restart at 99 on frame 151 the counter goes up once per frame, so at frame 260 it
  // holds 99 + 109 = 208.
  EXPECT_EQ(N().secondCounter, int32_t(260 - 151 + 1299 % 300));
  // A busy object is not sent and keeps counting.
  memory::Store8(a + 356, 1);
  N().firstCounter = 400;
  N().subStateFrames = 300;
  sent.clear();
  Call<Thiscall, bool(uint32_t, int32_t, int32_t)>(0x10BEE7, npc, 2, 3);
  EXPECT_TRUE(sent.empty() || sent[0].find(" a ") == std::string::npos);
  EXPECT_EQ(N().firstCounter, 401);
}

TEST_F(NpcType01Test, APairWithBothSlotsEmptyCompletesItsPhase) {
  const uint32_t phaseObject = MakeObject({});
  N().phaseObjects[1] = phaseObject;
  N().phase = 1;
  N().heldSound = 77;
  Fake<Thiscall, void(uint32_t, int32_t)>(0xFA3DE, [this](uint32_t o, int32_t mode) { Log("mode " + Hex(o) + " " + std::to_string(mode)); });
  Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
  N().subState = 2;
  N().subStateFrames = 44;
  calls.clear();
  // No slot has been linked here, so sub-state 2 finds its pair empty and completes phase index 1.
  // The phase object is switched to mode 1 before its mask is changed, and the held sound is
  // stopped last. The pending flag left at 1 is what the phase progress routine acts on later.
  Call<Thiscall, void(uint32_t)>(0x10DDC5, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"mode " + Hex(phaseObject) + " 1", "mask " + Hex(phaseObject) + " 200 0",
                                             "stop 77"}));
  EXPECT_EQ(N().heldSound, -1);
  EXPECT_EQ(N().phaseDone[1], 1u);
  EXPECT_EQ(N().phase, 2);
  EXPECT_EQ(N().pending, 1u);
  EXPECT_EQ(N().subState, 5);
  EXPECT_EQ(N().subStateFrames, 0);
}

// Each phase sub-state completes its own phase when both slots of its pair are empty: phase 1
// (slots 2 and 3) also clears the high mask bit 0x80, phase 3 (slots 0 and 5) leaves no phase
// object current; a pair with a slot still held waits.
TEST_F(NpcType01Test, ThePhaseSubStatesCompleteTheirOwnPhase) {
  Fake<Thiscall, void(uint32_t, int32_t)>(0xFA3DE, [this](uint32_t o, int32_t mode) { Log("mode " + Hex(o) + " " + std::to_string(mode)); });
  Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
  struct Case {
    uint32_t at;
    int32_t sub, phase, nextPhase, done;
    // The table covers sub-states 1 and 3; sub-state 2 has the test above. A sub-state is one more
    // than the index of its phase, and after the last phase the current index becomes -1 instead
    // of 3.
    uint32_t pair[2];  // while either slot holds an object the pair waits
  } cases[] = {{0x10DD74, 1, 0, 1, 0, {2, 3}}, {0x10DE00, 3, 2, -1, 2, {0, 5}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sub);
    const uint32_t phaseObject = MakeObject({});
    N().phaseObjects[k.phase] = phaseObject;
    N().phase = k.phase;
    N().phaseDone[k.done] = 0;
    N().pending = 0;
    N().subState = k.sub;
    // Two high bits are set so that the clearing can be seen to be exact. Sub-state 1 removes 0x80
    // and leaves 0x4, while sub-state 3 leaves the whole 0x84.
    Game(npc).stateMaskHigh = 0x80 | 0x4;
    // first with one slot of the pair held, then the other: nothing yet (before frame 30)
    for (uint32_t slot : k.pair) {
      const uint32_t handle = npc + offsetof(NpcType01, linkHandles) + 4 * slot;
      // Only the handle is set, not the plain pointer in the links array, so it is the handle that
      // keeps the pair waiting. It is released again at the end of the round, so that each of the
      // two slots is shown to hold the phase back alone.
      Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, handle, MakeObject({}));
      N().subStateFrames = 12;
      calls.clear();
      Call<Thiscall, void(uint32_t)>(k.at, npc);
      EXPECT_TRUE(calls.empty()) << slot;
      EXPECT_EQ(N().subState, k.sub);
      Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, handle, 0u);
    }
    N().heldSound = 66;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(k.at, npc);
    const std::vector<std::string> want = {"mode " + Hex(phaseObject) + " 1", "mask " + Hex(phaseObject) + " 200 0",
                                           "stop 66"};
    // Compares the first three calls and leaves open what may follow them. The minimum keeps the
    // range inside the log when fewer calls were made, and the comparison then fails normally.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + std::min<size_t>(3, calls.size())), want);
    EXPECT_EQ(N().phaseDone[k.done], 1u);
    EXPECT_EQ(N().phase, k.nextPhase);
    EXPECT_EQ(N().pending, 1u);
    EXPECT_EQ(N().subState, 5);
    EXPECT_EQ(N().subStateFrames, 0);
    EXPECT_EQ(Game(npc).stateMaskHigh, k.sub == 1 ? 0x4u : 0x84u);
  }
}

TEST_F(NpcType01Test, CountActiveLinksAddsTheLiveLinksOfStandingObjectsFrom0To12) {
  FakeCountLinks();
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x10B3AB, npc)), 0);
  for (int32_t i = 0; i < 6; ++i) Link(i, LinkedObject(1.0, 2));
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x10B3AB, npc)), 12);
  // Relinking replaces what the slot held. Slot 0 now counts nothing for lack of health and slot 1
  // nothing because its object is out; slot 2 adds 1 and slots 3 to 5 add 2 each, so 1 + 6 = 7.
  Link(0, LinkedObject(0.0, 2));         // no health left
  Link(1, LinkedObject(3.0, 2, true));   // out
  Link(2, LinkedObject(3.0, 1));
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x10B3AB, npc)), 7);
}

TEST_F(NpcType01Test, TheStateSwitchReadsTheImagesJumpTable) {
  // The table as the image has it: states 0..10 to their code labels.
  const uint32_t labels[11] = {0x10E2C3, 0x10E312, 0x10E2CC, 0x10E2D5, 0x10E2DE, 0x10E2E7,
                               0x10E2F0, 0x10E2F9, 0x10E302, 0x10E30B, 0x10E312};
  for (uint32_t s = 0; s < 11; ++s) PlantU32(0x10E36A + 4 * s, labels[s]);
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t rec) {
    Log("frame " + Hex(o) + " " + Hex(memory::Load32(rec)));
    return uint8_t(0);
  });
  N().subState = 5;
  N().ringHeight = 0.0f;
  N().phase = 0;
  // States 1 and 10 run nothing but the counters.
  for (int32_t s : {1, 10, 11, -1}) {
    N().state = s;
    N().stateFrames = 7;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x10E265, npc);
    EXPECT_EQ(calls, (std::vector<std::string>{"frame " + Hex(npc) + " " + Hex(npc)}));
    EXPECT_EQ(N().stateFrames, 8);
    EXPECT_EQ(N().state, s);
  }
  // State 5 past its last frame falls back to 4 (its handler ran).
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t node, uint32_t out) {
    EXPECT_EQ(o, npc);
    EXPECT_TRUE(node == 0 || node == 1) << node;
    EXPECT_NE(out, 0u);
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [](uint32_t def, uint32_t p, uint32_t v, float last) {
    EXPECT_TRUE(def == 0x453910u || def == 0x4538B8u) << Hex(def);
    EXPECT_NE(p, 0u);
    EXPECT_NE(v, 0u);
    EXPECT_EQ(last, 0.0f);
  });
  N().state = 5;
  N().stateFrames = 140;
  Call<Thiscall, void(uint32_t)>(0x10E265, npc);
  EXPECT_EQ(N().state, 4);
  // A label the switch does not know is called as an address and ends the update.
  const uint32_t other = Stub<Thiscall, void(uint32_t)>([this](uint32_t o) { Log("other " + Hex(o)); });
  // Replaces the table entry for state 9, which shows that the switch reads the table on each
  // update and not a fixed list. Nothing may be logged after the unknown target, hence the check
  // on the last call.
  PlantU32(0x10E36A + 4 * 9, other);
  N().state = 9;
  N().pending = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10E265, npc);
  EXPECT_EQ(calls.back(), "other " + Hex(npc));
}

TEST_F(NpcType01Test, SetupSortsTheLinkedObjectsByHeightAndSideAndStopsAtTheListsEnd) {
  PlantF32(0x1BBD8C, 300.0f);
  PlantF32(0x1C02F0, 200.0f);
  PlantF32(0x1B4948, 100.0f);
  PlantF32(0x1B49F4, 10.0f);
  // Each linked object's component list already holds the typed marker.
  int markersAsked = 0;
  const uint32_t marker = MakeObject({});
  SetSlot(marker, 2, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([&markersAsked, marker](uint32_t l, uint32_t type) {
    EXPECT_EQ(l, marker);
    EXPECT_EQ(type, 0x1E65E4u);
    ++markersAsked;
    return 1u;
  }));
  struct Placed {
    float x, y;
    int slot;
  } placed[] = {{-5.0f, 295.0f, 0}, {5.0f, 195.0f, 4}, {-5.0f, 99.0f, 2}, {5.0f, 20.0f, -1}};
  std::vector<uint32_t> objects;
  uint32_t head = 0;
  // The list is built from its tail, so each new node points at the one made before it and the
  // first node made ends the list with 0. Inserting at the front keeps the vector in the same
  // order as the placed table, so index k means the same object in both. A node holds its next
  // pointer at +0 and its object at +12.
  for (int k = 3; k >= 0; --k) {
    const uint32_t o = MakeObject({{41, Returns(marker)}});
    Game(o).position = {placed[k].x, placed[k].y, 0.0f};
    objects.insert(objects.begin(), o);
    const uint32_t node = Alloc(16);
    memory::Store32(node, head);
    memory::Store32(node + 12, o);
    head = node;
  }
  memory::Store32(kNpcLinkedObjectList, head);
  std::vector<uint32_t> sizes;
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&sizes](uint32_t size) {
    sizes.push_back(size);
    return 0u;
  });
  Call<Thiscall, void(uint32_t)>(0x10DE38, npc);
  // All four objects are asked, including the one that ends up without a slot, so the marker step
  // does not depend on the sorting.
  EXPECT_EQ(markersAsked, 4);
  EXPECT_EQ(sizes, (std::vector<uint32_t>{112, 112, 112}));  // the three phase objects
  for (int k = 0; k < 4; ++k) {
    if (placed[k].slot < 0) continue;
    EXPECT_EQ(N().links[placed[k].slot], objects[k]) << k;
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, npc + 1248 + 4 * uint32_t(placed[k].slot))), objects[k]);
  }
  for (int s : {1, 3, 5}) EXPECT_EQ(N().linkHandles[s], 0u) << s;
  // The allocator gave nothing, so no phase object exists, and the set-up still has to finish and
  // move on to state 2.
  EXPECT_EQ(N().phaseObjects[0], 0u);
  EXPECT_EQ(N().phase, 0);
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(N().stateFrames, 0);
}

TEST_F(NpcType01Test, AttackDecisionTauntsWithTheChanceDrawnBeforeTheObjectsDraw) {
  FakeScripts();
  PlantF32(0x1B4B3C, 50.0f);
  PlantF32(0x1B5930, 100.0f);
  PlantF32(0x1B49E8, 400.0f);
  PlantString(0x1C83AC, "taunt_player1x");
  uint32_t chance = 1;
  Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [&](int32_t n) {
    Log("chance " + std::to_string(n));
    return chance;
  });
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
    EXPECT_EQ(o, npc);
    Log("draw");
    return 0x1235;
  });
  memory::Store8(current + 16, 3);  // a mode below 7
  N().engaged = 1;
  N().stateFrames = 130;
  // The current tick is 1000 and the last decision was at 800. Each part below puts 800 back,
  // because a decision that is carried out stores the current tick and would otherwise stop the
  // next attempt from running.
  memory::Store32(0x2AFD58, 1000);
  N().lastDecision = 800;
  PlaceHero(0, 0.0f, 220.0f);       // 80 away, straight ahead (heading 0x4000 faces +y)
  RemoveHero(1);
  N().base.base.position = {0.0f, 300.0f, 0.0f};
  heading = 0xC000;                 // facing -y, towards the hero
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10BBB7, npc);
  // The player script of the draw's low bit, then flag 0x10.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "chance 80");
  EXPECT_EQ(calls[1], "draw");
  EXPECT_EQ(calls[2].substr(0, 7), "script ");
  EXPECT_EQ(calls[3], "target 7 111");
  EXPECT_EQ(N().lastDecision, 1000);
  // 29 units off still taunts; 30 does not.
  heading = uint16_t(0xC000 - 5461);  // 29.99 units
  N().lastDecision = 800;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10BBB7, npc);
  EXPECT_EQ(N().lastDecision, 1000);
  heading = uint16_t(0xC000 - 5462);  // 30.003 units
  N().lastDecision = 800;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10BBB7, npc);
  // Not even the chance is rolled, so the facing test comes before it. A refused attempt uses up
  // no random numbers and leaves the decision open for the next frame.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(N().lastDecision, 800);
  // Facing away: no taunt and the decision tick stays, to be retried.
  heading = 0x4000;
  N().lastDecision = 800;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10BBB7, npc);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(N().lastDecision, 800);
  // Close in with the chance: the node burst.
  PlaceHero(0, 0.0f, 260.0f);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10BBB7, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"chance 50", "script 1C816C"}));
  EXPECT_EQ(N().state, 5);
  EXPECT_EQ(N().stateFrames, 0);
  EXPECT_EQ(N().lastDecision, 1000);
}

TEST_F(NpcType01Test, MessagesInStates7And8DamageTheSenderOrAreReplaced) {
  PlantF32(0x1B49F4, 6.0f);
  const uint32_t sender = MakeObject({});
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                      uint32_t resultOut, uint32_t push) {
        // Both output pointers are checked at once: their bits combined are 0 only when each of
        // them is 0.
        EXPECT_EQ(amountOut | resultOut, 0u) << "no outputs";
        Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(int(lo)) + " " + std::to_string(int(hi)) + " " +
            Hex(kind) + " " + Hex(push));
      });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x1095B7, [this](uint32_t, uint32_t code, uint32_t o) {
    Log("base " + Hex(code) + " " + Hex(o));
  });
  struct Case {
    int32_t state;
    uint32_t code;
    std::string expected;
  } cases[] = {
      {7, 2, "damage " + Hex(sender) + " " + Hex(npc) + " 6 6 40000020 0"},
      {7, 5, "base 4 0"},
      {8, 3, "damage " + Hex(sender) + " " + Hex(npc) + " 6 6 40000020 0"},
      {8, 5, "base 5 " + Hex(sender)},
      {2, 2, "base 2 " + Hex(sender)},
  };
  for (const Case& k : cases) {
    N().state = k.state;
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x10B43B, npc, k.code, sender);
    EXPECT_EQ(calls, std::vector<std::string>{k.expected}) << k.state << " " << k.code;
  }
  // Plain numbers are enough here, since the answer rests on whether the address equals one of the
  // character's own phase objects or its barrier.
  N().phaseObjects[1] = 0x1111;
  N().barrier = 0x2222;
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, uint32_t)>(0x10B40F, npc, 0x1111)));
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, uint32_t)>(0x10B40F, npc, 0x2222)));
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t, uint32_t)>(0x10B40F, npc, 0x3333)));
}

TEST_F(NpcType01Test, PhaseProgressAsksForTheModalScreenOnceAndStartsTheInterlude) {
  PlantF32(0x1B7F00, 500.0f);
  PlantF32(0x1B4794, 100.0f);
  Fake<Cdecl, void(uint32_t, uint8_t, uint32_t, uint32_t)>(0x220FC, [this](uint32_t name, uint8_t a, uint32_t b, uint32_t d) {
    Log("modal " + Hex(name) + " " + std::to_string(a) + " " + Hex(b) + " " + Hex(d));
  });
  N().pending = 1;
  N().phaseDone[0] = 1;
  N().state = 2;
  PlaceHero(0, 0.0f, 150.0f);  // 150 away
  RemoveHero(1);
  heading = 0xC000;
  calls.clear();
  // Two calls in a row must leave a single request in the log. The hero is 150 away, beyond the
  // 100 planted as the near limit, so the state stays at 2 and the phase remains pending.
  Call<Thiscall, void(uint32_t)>(0x10BDB7, npc);
  Call<Thiscall, void(uint32_t)>(0x10BDB7, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"modal 1B52A0 1 0 1000"}));
  EXPECT_EQ(N().state, 2);
  PlaceHero(0, 0.0f, 250.0f);  // 50 away and faced
  // A count other than 0 is set so that the reset on entering state 7 can be seen.
  N().stateFrames = 33;
  Call<Thiscall, void(uint32_t)>(0x10BDB7, npc);
  EXPECT_EQ(N().state, 7);
  EXPECT_EQ(N().lowering, 1u);
  EXPECT_EQ(N().pending, 0u);
  EXPECT_EQ(N().stateFrames, 0);
  // After the second phase: state 4 once a hero is near.
  N().pending = 1;
  N().phaseDone[1] = 1;
  N().stateFrames = 9;
  Call<Thiscall, void(uint32_t)>(0x10BDB7, npc);
  EXPECT_EQ(N().state, 4);
  EXPECT_EQ(N().stateFrames, 0);
}

TEST_F(NpcType01Test, SeizeSequenceEndsOnACatchHoldingTheSoundOnceAndOpensTheNextPhase) {
  const uint32_t a = LinkedObject(1.0, 0), b = LinkedObject(1.0, 0);
  Link(2, a);
  Link(3, b);
  // Sets the byte that marks a catch, on the second object of the pair. One catch in either of the
  // slots checked is enough to end the sequence.
  memory::Store8(b + 357, 1);
  memory::Store32(kNpcViewObjectWord, Alloc(128));
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t p, uint32_t i, uint32_t l) {
    Log("item " + Hex(p) + " " + Hex(i) + " " + std::to_string(l));
    return 0x9999u;
  });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float v) {
    Log("play " + Hex(item) + " " + Hex(emitter) + " " + std::to_string(v));
    return 42;
  });
  Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
  N().phase = 0;
  N().state = 3;
  N().stateFrames = 200;
  N().phaseDone[0] = 1;
  N().heroesPlaced = 1;
  memory::Store8(heroes[0] + 980, 1);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10C232, npc);
  // The results are passed along: the item found as 0x9999 is what gets played, the handle 42 from
  // playing is what gets held, and the same 42 ends up in the held sound field.
  EXPECT_EQ(calls, (std::vector<std::string>{"item 1C81C4 1C81D0 1", "play 9999 " + Hex(heroes[0]) + " 1.000000",
                                             "hold 42"}));
  EXPECT_EQ(N().heldSound, 42);
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(N().stateFrames, 0);
  EXPECT_EQ(N().heroesPlaced, 0u);
  // The first phase is done, so the first open one has index 1, and its sub-state is one higher:
  // 2.
  EXPECT_EQ(N().subState, 2);  // the first incomplete phase
  EXPECT_EQ(memory::Load8(heroes[0] + 980), 0u);
  // A held sound, even handle 0, is not started again.
  N().heldSound = 0;
  N().state = 3;
  N().stateFrames = 200;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10C232, npc);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(N().heldSound, 0);
}

TEST_F(NpcType01Test, InterludeAndMoveSendOnlyTheSlotsWhoseHandlesAreSet) {
  FakeScripts();
  PlantF32(0x1B49E8, 400.0f);
  const uint32_t o1 = LinkedObject(1.0, 0), o4 = LinkedObject(1.0, 0);
  Link(1, o1);
  Link(4, o4);
  Link(5, LinkedObject(1.0, 0));
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xF89F7, [this](uint32_t o, uint32_t point, uint32_t flag) {
    Log("send " + Hex(o) + " " + std::to_string((point - npc - 1296) / 12) + " " + std::to_string(flag));
  });
  PlaceHero(0, 0.0f, 500.0f);
  RemoveHero(1);
  N().base.base.position = {0.0f, 600.0f, 0.0f};
  N().state = 7;
  N().heroNear = 1;
  // Frame 210 sends slots 1 and 4, frame 180 slots 0 and 5. The points differ from those used in
  // the fight: slot 1 goes to point 0 and slot 4 to point 10. With slot 0 empty, frame 180 sends
  // slot 5 alone.
  N().stateFrames = 210;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10D88E, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"send " + Hex(o1) + " 0 0", "send " + Hex(o4) + " 10 0"}));
  N().stateFrames = 180;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10D88E, npc);
  ASSERT_EQ(calls.size(), 2u);  // slot 0 is empty: only slot 5 is sent
  EXPECT_EQ(calls[0], "script 1C81B0");
  EXPECT_EQ(calls[1], "send " + Hex(N().links[5]) + " 11 0");
  // Not yet near: nothing, not even the move.
  N().heroNear = 0;
  N().base.base.position = {0.0f, 100.0f, 0.0f};
  // With both heroes gone none can come near, so the near flag stays down and the state cannot
  // leave 7.
  RemoveHero(0);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10D88E, npc);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(N().state, 7);
}

TEST_F(NpcType01Test, DestructionStopsAHeldSoundAndDeletesTheParts) {
  memory::Store32(kNpcViewObjectWord, Alloc(256));
  memory::Store8(memory::Load32(kNpcViewObjectWord) + 243, 1);
  const uint32_t partsObject = MakeObject({});
  // Slot 13 is the deleting destructor; the flag 1 asks it to free the memory as well.
  SetSlot(partsObject, 13, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t s, uint32_t f) {
    Log("parts delete " + std::to_string(f));
    return s;
  }));
  N().parts = partsObject;
  Link(2, LinkedObject(1.0, 0));
  Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t head) {
    Log("release " + Hex(head));
    return 0u;
  });
  Fake<Thiscall, void(uint32_t)>(0x10894B, [this](uint32_t s) { Log("character " + Hex(s)); });
  // The handles are released last first.
  std::vector<std::string> handles;
  // All six handles are released from slot 5 down to slot 0, whether or not they hold anything:
  // only slot 2 was linked here.
  for (int32_t i = 5; i >= 0; --i) handles.push_back("release " + Hex(npc + 1248 + 4 * uint32_t(i)));
  struct Case {
    int32_t sound;
    std::vector<std::string> expected;
  } cases[] = {{5, {"release 452A20", "parts delete 1", "stop 5"}}, {-1, {"release 452A20"}}};
  // The second round runs on the same object, whose parts pointer the first round has set to 0.
  // With that and a sound of -1, neither the deletion nor the stop may appear, while the handles
  // and the base destructor run as before.
  for (Case& k : cases) {
    N().heldSound = k.sound;
    k.expected.insert(k.expected.end(), handles.begin(), handles.end());
    k.expected.push_back("character " + Hex(npc));
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x10CFB4, npc);
    EXPECT_EQ(calls, k.expected);
    EXPECT_EQ(N().heldSound, -1);
    EXPECT_EQ(N().parts, 0u);
    EXPECT_EQ(memory::Load8(memory::Load32(kNpcViewObjectWord) + 243), 0u);
  }
}

TEST_F(NpcType01Test, TheTypedMarkerIsAttachedOnceAndTheUnitVectorIsNormalised) {
  bool present = false;
  const uint32_t list = MakeObject({});
  SetSlot(list, 2, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([&](uint32_t, uint32_t type) {
    EXPECT_EQ(type, kTypedMarkerComponentType);
    return present ? 1u : 0u;
  }));
  SetSlot(list, 1, Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([&](uint32_t, uint32_t comp) {
    Log("add " + Hex(memory::Load32(comp)));
    present = true;
    return uint8_t(1);
  }));
  const uint32_t owner = MakeObject({{41, Returns(list)}});
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) { return AllocFilled(size); });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2C0BC, [owner](uint32_t s, uint32_t o) {
    EXPECT_EQ(o, owner);
    // The fake base constructor writes 0x77 as the table. The log then shows 0x1C80BC when the
    // component is added, so the component's own table must be written before it is handed to the
    // list.
    memory::Store32(s, 0x77);
    return s;
  });
  // The second call finds the marker present and must still report success without adding another.
  // Only the low byte of the result is compared, as the routine returns a byte and the rest of the
  // register carries no meaning.
  for (int k = 0; k < 2; ++k) EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t)>(0x10CB9E, owner) & 0xFF), 1u);
  EXPECT_EQ(calls, (std::vector<std::string>{"add 1C80BC"}));

  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x1B3D70, 1.0f);
  // Each draw is doubled and reduced by 1, which maps 0..1 onto -1..1: 0.75 gives 0.5, 0.5 gives 0
  // and 0.125 gives -0.75. The draws fill x, y and z in that order.
  const float draws[3] = {0.75f, 0.5f, 0.125f};  // -> (0.5, 0, -0.75)
  int n = 0;
  // This random source returns its float in the xmm0 register, so the fake needs a calling
  // convention that says so.
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [&] { return draws[n++]; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t out) {
    const math::Vec3f& p = memory::Ref<math::Vec3f>(v);
    Log("normalize " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
    // The answer is deliberately not the normalised input, so the -0.8 read from the output can
    // come only from this routine and not from the raw draws.
    memory::Ref<math::Vec3f>(out) = {0.6f, 0.0f, -0.8f};
    return out;
  });
  const uint32_t out = Alloc(12);
  calls.clear();
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x10E396, out)), out);
  EXPECT_EQ(calls, (std::vector<std::string>{"normalize 0.500000 0.000000 -0.750000"}));
  EXPECT_EQ(memory::LoadF32(out + 8), -0.8f);
}

TEST_F(NpcType01Test, WaitingSubStateStartsTheSeizeOnlyWithNoExcludedObjectAtHome) {
  FakeScripts();
  PlantF32(0x1B478C, 100.0f);
  PlantF32(0x1BA748, 25.0f);
  PlantF32(0x1B49F8, 3.0f);
  PlantF32(0x1B4FDC, 4.0f);
  PlantString(0x1C5FAC, "Guardian");
  N().home = {0.0f, 300.0f, 0.0f};
  PlaceHero(0, 0.0f, 250.0f);  // 50 away, faced
  Game(heroes[0]).stateMaskLow = 0;
  memory::Store32(heroes[0] + 1872, 17);
  memory::Store32(heroes[1] + 1872, 17);
  Game(heroes[1]).stateMaskLow = 0x800000;  // out: left alone
  PlaceHero(1, 0.0f, 900.0f);
  heading = 0xC000;
  const uint32_t view = Alloc(128);
  memory::Store32(kNpcViewObjectWord, view);
  std::vector<uint32_t> found;
  // The search mask is two words, logged together. It is pushed before the box search and popped
  // after it, also when the search ends the attempt, so that later searches do not inherit it.
  Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) { Log("push " + Hex(memory::Load32(m)) + " " + Hex(memory::Load32(m + 4))); });
  Fake<Cdecl, void()>(0x59128, [this] { Log("pop"); });
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [&](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t cap) {
        Log("box " + std::to_string(int(x0)) + " " + std::to_string(int(y0)) + " " + std::to_string(int(z0)) + " " +
            std::to_string(int(x1)) + " " + std::to_string(int(y1)) + " " + std::to_string(int(z1)) + " " +
            std::to_string(cap));
        for (size_t i = 0; i < found.size(); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
        return uint32_t(found.size());
      });
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t st) {
    Log("request " + Hex(h) + " " + std::to_string(st));
    return 1u;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, float, int32_t, float, int32_t, int32_t)>(
      0x19A9B, [this](uint32_t v, uint32_t o, float d, int32_t h, float t, int32_t p, int32_t y) {
        Log("focus " + Hex(v) + " " + Hex(o) + " " + std::to_string(d) + " " + std::to_string(h) + " " +
            std::to_string(t) + " " + std::to_string(p) + " " + std::to_string(y));
      });
  const uint32_t guard = MakeObject({});
  // The name is in capitals while the planted one is not, so the comparison must ignore case. The
  // other object, named "Crate", is found as well and does not block the start.
  memory::Store32(guard + 44, AllocString("GUARDIAN"));
  const uint32_t other = MakeObject({});
  memory::Store32(other + 44, AllocString("Crate"));
  found = {other, guard};
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10DBA6, npc);
  // The box reaches 25 to each side of the home point (0, 300, 0), with room for 32 results. With
  // the excluded object inside, nothing follows the pop and the state stays as it was.
  EXPECT_EQ(calls, (std::vector<std::string>{"push 800000 2C", "box -25 275 -25 25 325 25 32", "pop"}));
  EXPECT_EQ(N().state, 0);
  found = {other};
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10DBA6, npc);
  // One hero receives the request, as the second is out. The direction is the zero vector minus
  // the home point, not a change of sign: negating 0.0f would print as -0.000000 in the log.
  EXPECT_EQ(calls, (std::vector<std::string>{"push 800000 2C", "box -25 275 -25 25 325 25 32", "pop",
                                             "request " + Hex(heroes[0]) + " 0",
                                             "focus " + Hex(view) + " " + Hex(npc) + " 3.000000 -24 4.000000 0 0",
                                             "script 1C819C", "away 0.000000 -300.000000 0.000000"}));
  EXPECT_EQ(N().state, 3);
  EXPECT_EQ(N().subState, 5);
  // Facing more than 39 units away: nothing is asked.
  N().state = 2;
  N().subState = 0;
  heading = 0x4000;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10DBA6, npc);
  // The facing test comes first, so an attempt that fails it does not even search the box.
  EXPECT_TRUE(calls.empty());
}

TEST_F(NpcType01Test, TheOpenPhaseObjectHurtsWhatStandsAboveIt) {
  PlantF32(0x1B49F8, 10.0f);
  PlantF32(0x1B4994, 2.0f);
  PlantF32(0x1BBD9C, 9.0f);
  const uint32_t phaseObject = MakeObject({});
  Game(phaseObject).position = {0.0f, 100.0f, 5.0f};
  N().phaseObjects[2] = phaseObject;
  N().phase = 2;
  const uint32_t above = MakeObject({}), level = MakeObject({}), out = MakeObject({});
  // The phase object stands at height 100 and the margin planted is 2. At 103 an object is above
  // the limit of 102 and is hurt; one at exactly 102 is not.
  Game(above).position = {1.0f, 103.0f, 0.0f};
  Game(level).position = {1.0f, 102.0f, 0.0f};
  Game(out).position = {1.0f, 109.0f, 0.0f};
  Game(out).stateMaskLow = 0x800000;
  Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) { Log("push " + Hex(memory::Load32(m)) + " " + Hex(memory::Load32(m + 4))); });
  Fake<Cdecl, void()>(0x59128, [] {});
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [&](float x0, float y0, float, float, float, float, uint32_t o, int32_t cap) {
        Log("box " + std::to_string(int(x0)) + " " + std::to_string(int(y0)) + " " + std::to_string(cap));
        // The character is put into its own results. It stands at 300, well above the limit, so it
        // is its identity that spares it and not its height. The object that is out is spared by
        // its mask bit, although it too is high enough.
        const uint32_t list[4] = {npc, above, level, out};
        for (uint32_t i = 0; i < 4; ++i) memory::Store32(o + 4 * i, list[i]);
        return 4u;
      });
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                      uint32_t resultOut, uint32_t impulse) {
        EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
        Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(int(lo)) + " " + std::to_string(int(hi)) + " " + Hex(kind));
      });
  // A value other than 0 at +92 means closed. The routine then returns before it pushes a mask or
  // searches.
  memory::Store32(phaseObject + 92, 1);  // closed
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10B555, npc);
  EXPECT_TRUE(calls.empty());
  memory::Store32(phaseObject + 92, 0);
  Call<Thiscall, void(uint32_t)>(0x10B555, npc);
  // The damage names the phase object as its source, not the character that runs the routine.
  EXPECT_EQ(calls, (std::vector<std::string>{"push 800200 24", "box -10 90 32",
                                             "damage " + Hex(above) + " " + Hex(phaseObject) + " 9 9 40000020"}));
}

TEST_F(NpcType01Test, PursuitReturnsToTheFightWhenTheLinksAreGone) {
  FakeScripts();
  FakeCountLinks();
  PlantF32(0x1B4794, 100.0f);
  PlantF32(0x1B478C, 200.0f);
  N().state = 9;
  N().phaseDone[0] = 1;
  PlaceHero(0, 0.0f, 250.0f);
  PlaceHero(1, 0.0f, 800.0f);
  // No links: phase 2 open -> state 4.
  Call<Thiscall, void(uint32_t)>(0x10DAB9, npc);
  EXPECT_EQ(N().state, 4);
  EXPECT_EQ(N().engaged, 1u);
  // Phase 2 done -> the seize sequence.
  N().state = 9;
  N().phaseDone[1] = 1;
  Call<Thiscall, void(uint32_t)>(0x10DAB9, npc);
  EXPECT_EQ(N().state, 3);
  // Links remain: the nearer hero is targeted and, faced, gets the player script (shared tick).
  N().state = 9;
  N().stateFrames = 100;
  Link(0, LinkedObject(1.0, 1));
  memory::Store32(0x2AFD58, 500);
  // This tick lives at a fixed address and not in the character, so it is not reset with the
  // object. At tick 500 the last script was 200 ticks ago and a new one may start; at 600 only 100
  // have passed, less than the 180 required, so the hero is targeted without a script.
  memory::Store32(kNpcType01LastPlayerScript, 300);
  PlantString(0x1C83AC, "taunt_player1x");
  heading = 0xC000;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10DAB9, npc);
  EXPECT_EQ(memory::Load32(kNpcType01LastPlayerScript), 500u);
  EXPECT_EQ(N().state, 9);
  EXPECT_EQ(calls.front(), "record 12 1");
  // Within 180 ticks of the last one: only the target.
  memory::Store32(0x2AFD58, 600);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10DAB9, npc);
  EXPECT_EQ(memory::Load32(kNpcType01LastPlayerScript), 500u);
  EXPECT_EQ(calls.back(), "target 7 14");
}

TEST_F(NpcType01Test, EnteringTheSeizeEngagesAndPointsTheTargetAwayFromHome) {
  FakeScripts();
  N().home = {3.0f, -750.0f, 2.0f};
  N().stateFrames = N().subStateFrames = 50;
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10C196, npc)), 1u);
  EXPECT_EQ(calls, (std::vector<std::string>{"script 1C819C", "away -3.000000 750.000000 -2.000000"}));
  EXPECT_EQ(N().engaged, 1u);
  EXPECT_EQ(N().state, 3);
  EXPECT_EQ(N().subState, 5);
  EXPECT_EQ(N().stateFrames, 0);
  EXPECT_EQ(N().subStateFrames, 0);
  // The second call finds state 3 already set. The script is not started again, but the target
  // direction is sent once more, so the routine can be called repeatedly without restarting the
  // sequence.
  calls.clear();
  Call<Thiscall, uint32_t(uint32_t)>(0x10C196, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"away -3.000000 750.000000 -2.000000"}));
}

TEST_F(NpcType01Test, TheMoveArrivesNearTheDestinationOrPastItAndPursuesAfter180Frames) {
  FakeScripts();
  PlantF32(0x1B7AFC, 10.0f);
  N().destination = {0.0f, 100.0f, 0.0f};
  struct Case {
    float y;
    uint16_t status;
    int32_t frames;
    bool arrived;
    int32_t state;
  } cases[] = {{50.0f, 0, 10, false, 8}, {95.0f, 0, 10, true, 8}, {101.0f, 0, 10, true, 8},
               {50.0f, 0x100, 10, true, 8}, {95.0f, 0, 181, true, 9}, {50.0f, 0, 181, false, 8}};
  for (const Case& k : cases) {
    N().base.base.position = {0.0f, k.y, 0.0f};
    status = k.status;
    N().state = 8;
    N().stateFrames = k.frames;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x10D9C1, npc);
    // The test for an empty log comes first, since reading the front of an empty vector is
    // undefined.
    EXPECT_EQ(!calls.empty() && calls.front() == "script 1C82EC", k.arrived) << k.y << " " << k.frames;
    EXPECT_EQ(N().state, k.state) << k.y << " " << k.frames;
  }
}

TEST_F(NpcType01Test, NodeBurstPushesOnlyAHeroInRangeAndBurstsForBothSlots) {
  PlantF32(0x1B4990, 0.5f);
  PlantF32(0x1B5930, 100.0f);
  PlantF32(0x1B5904, 4.0f);
  PlantF32(0x1B58D8, 7.0f);
  PlantF32(0x1B4A70, 8.0f);
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1B47FC, -1.0f);
  PlantF32(0x1B7B58, 5000.0f);
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [](uint32_t, int32_t node, uint32_t out) {
    memory::Ref<math::Vec3f>(out) = node == 0 ? math::Vec3f{10.0f, 0.0f, 40.0f} : math::Vec3f{0.0f, 0.0f, 20.0f};
  });
  // Counts the particles by definition. Reading a definition that was not emitted gives 0, so a
  // wrong address shows up as a wrong count.
  std::map<uint32_t, int> emits;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t, uint32_t, float) { ++emits[def]; });
  std::vector<std::string> sprites;
  Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x606D9, [&](float x, float y, float z, float, float, uint32_t, uint32_t, uint32_t, uint32_t alpha, uint32_t, uint32_t, uint32_t last) {
        sprites.push_back(std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(int(z)) + " " +
                          std::to_string(alpha) + " " + std::to_string(last));
      });
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [](uint32_t size) {
    EXPECT_EQ(size, 200u);  // the frame-75 effect
    return 0u;
  });
  std::vector<std::string> frames;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
      0x38CF2, [&](uint32_t out, float px, float, float pz, float dx, float, float dz, float scale) {
        frames.push_back(std::to_string(int(px)) + " " + std::to_string(int(pz)) + " " + std::to_string(int(dx)) + " " +
                         std::to_string(int(dz)) + " " + std::to_string(int(scale)));
        return out;
      });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t, uint32_t v) {
    memory::Ref<math::Vec3f>(out) = memory::Ref<math::Vec3f>(v);
    return out;
  });
  // The burst's angles: the object's draws as 16-bit values, less 0xFFFE from 0xFFFE on.
  const int32_t angleDraws[4] = {0xFFFD, 0xFFFE, 0xFFFF, 0x1234};
  int angleDraw = 0;
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [&, this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return angleDraws[angleDraw++ % 4];
  });
  std::vector<int32_t> cosAngles, sinAngles;
  Fake<Cdecl, double(int32_t)>(0x3748B, [&cosAngles](int32_t a) {
    cosAngles.push_back(a);
    return 1.0;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [&sinAngles](int32_t a) {
    sinAngles.push_back(a);
    return 0.0;
  });
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [] { return 0.5f; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
    memory::Ref<math::Vec3f>(out) = memory::Ref<math::Vec3f>(v);
    return out;
  });
  std::vector<std::string> damage;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                   uint32_t resultOut, uint32_t push) {
        EXPECT_EQ(amountOut | resultOut, 0u) << "no outputs";
        const math::Vec3f& v = memory::Ref<math::Vec3f>(push);
        damage.push_back(Hex(t) + " " + Hex(a) + " " + std::to_string(int(lo)) + " " + std::to_string(int(hi)) + " " +
                         Hex(kind) + " " + std::to_string(v.x) + " " + std::to_string(v.y));
      });
  N().base.base.position = {0.0f, 0.0f, 0.0f};
  PlaceHero(0, 30.0f, 0.0f);  // in range
  // An empty hero slot yields the distance of 5000 planted at 0x1B7B58, far beyond the range of
  // 100, so it is treated as out of reach and no hero address is used.
  RemoveHero(1);              // no hero: the no-hero distance keeps it out
  N().state = 5;
  N().stateFrames = 75;
  Call<Thiscall, void(uint32_t)>(0x10B71C, npc);
  // Node 1 is at (0, 0, 20) and node 0 at (10, 0, 40), so the midpoint is (5, 0, 30). The two
  // frames built next start from the same point with opposite x directions.
  EXPECT_EQ(sprites, (std::vector<std::string>{"5 0 30 200 6"}));  // halfway from node 1 to node 0
  EXPECT_EQ(frames, (std::vector<std::string>{"5 30 1 1 1", "5 30 -1 1 1"}));
  EXPECT_EQ(emits[0x453910], 2 + 2 * 200);
  EXPECT_EQ(emits[0x4538B8], 2 * 100);
  ASSERT_EQ(cosAngles.size(), 400u);
  EXPECT_EQ(std::vector<int32_t>(cosAngles.begin(), cosAngles.begin() + 4), (std::vector<int32_t>{0xFFFD, 0, 1, 0x1234}));
  EXPECT_EQ(sinAngles, cosAngles);
  // The push is the unit direction to the hero (the normalise fake keeps it) times 4.
  EXPECT_EQ(damage, (std::vector<std::string>{Hex(heroes[0]) + " " + Hex(npc) + " 7 8 10000000 120.000000 0.000000"}));
  EXPECT_EQ(N().state, 5);
  N().stateFrames = 140;
  sprites.clear();
  Call<Thiscall, void(uint32_t)>(0x10B71C, npc);
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(N().state, 4);
  // Falling back to state 4 leaves the frame count at 140, unlike the other transitions tested
  // here, which set it to 0.
  EXPECT_EQ(N().stateFrames, 140);
}

TEST_F(NpcType01Test, AtHomeTheEngagedCharacterIsSetBackAndIdlesAt120Frames) {
  FakeScripts();
  PlantF32(0x1B4960, 20.0f);
  PlantF32(0x1B4B14, 5.0f);
  PlantF32(0x1B58D8, 9.0f);
  N().home = {0.0f, 300.0f, 0.0f};
  N().base.base.position = {3.0f, 300.0f, 0.0f};
  SetSlot(npc, 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t p) {
    Log("place " + std::to_string(int(memory::Ref<math::Vec3f>(p).y)));
  }));
  N().engaged = 1;
  N().state = 2;
  N().stateFrames = 77;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10C10F, npc);
  // The character is only 3 away, yet it is placed, because it was still engaged. The heading
  // prints as FFFFC000 since the 16-bit value 0xC000 reaches the setter sign-extended.
  EXPECT_EQ(calls, (std::vector<std::string>{"record 12 1", "record 14 2", "record 16 2", "record 4 0", "target 7 11",
                                             "place 300", "heading FFFFC000", "script 1C815C"}));
  EXPECT_EQ(N().engaged, 0u);
  EXPECT_EQ(N().stateFrames, 0);
  N().stateFrames = 120;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10C10F, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"script 1C814C"}));
  // Returning: far from home a walk is ordered; near it, placed only beyond the small distance.
  N().base.base.position = {0.0f, 200.0f, 0.0f};
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10C0B0, npc);
  // The goal is given as the address of the home point inside the character, so the order refers
  // to the object's own field.
  EXPECT_EQ(calls.front(), "goal 10 " + Hex(npc + 1148));
  EXPECT_EQ(calls[1], "goal 8 9.000000");
  EXPECT_EQ(calls.back(), "behaviour 5 " + Hex(npc) + " 2");
  EXPECT_EQ(N().returning, 1u);
  N().engaged = 1;
  N().base.base.position = {3.0f, 300.0f, 0.0f};  // 3 away: not placed
  N().stateFrames = 10;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10B49B, npc);
  EXPECT_EQ(calls.back(), "script 1C815C");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "place 300"), 0);
  // At frame 120 the character is placed even from 3 away, which it was not at frame 10, and the
  // returning flag is cleared. This ends the walk home exactly on the point.
  N().stateFrames = 120;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10B49B, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"script 1C814C", "place 300"}));
  EXPECT_EQ(N().returning, 0u);
}

TEST_F(NpcType01Test, RayArcsBetweenTwoRandomSectionsAndLeavesThemOutOfAModelWithoutSections) {
  N().state = 6;
  N().stateFrames = 10;
  int draws = 0;
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [&, this](uint32_t o) {
    EXPECT_EQ(o, npc);
    // The first draw is 107 and decides whether there is an arc. The next two give 5 + 2 = 7 and 5
    // + 3 = 8, which choose the sections. Setting the counter back to 0 replays the same sequence.
    return ++draws == 1 ? 107 : 5 + draws;
  });
  const uint32_t render = MakeObject({{1, Returns(0x1234)}});
  SetSlot(npc, 38, Returns(render));
  SetSlot(npc, 15, Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return 2.0;
  }));

  const uint32_t modelPart = MakeObject({});
  SetSlot(parts, 7, Returns(modelPart));
  int32_t sections = 0;
  Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [&](uint32_t model) {
    EXPECT_EQ(model, 0x1234u);
    return sections;
  });
  std::vector<int32_t> built;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
      0x560FF, [&](uint32_t, uint32_t pose, float, float, float, int32_t, int32_t section, uint32_t, uint32_t, uint32_t,
                   float scale) {
        EXPECT_EQ(pose, modelPart);
        EXPECT_EQ(scale, 2.0f);
        built.push_back(section);
      });
  Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x5000u; });
  int segments = 0;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x2C04D, [&](uint32_t m, uint32_t, uint32_t, uint32_t life, uint32_t width, float, float, uint32_t, uint32_t, uint32_t, uint32_t) {
        EXPECT_EQ(m, 0x5000u);
        EXPECT_EQ(life, 4u);
        EXPECT_EQ(width, 300u);
        ++segments;
      });
  // 107 mod 100 = 7: the arc is drawn; no sections: it is left out.
  Call<Thiscall, void(uint32_t)>(0x10D206, npc);
  // With no sections the two further draws are not made. They are reduced modulo the section
  // count, so a count of 0 has to be caught before them.
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(segments, 0);
  sections = 5;
  draws = 0;
  Call<Thiscall, void(uint32_t)>(0x10D206, npc);
  EXPECT_EQ(built, (std::vector<int32_t>{7 % 5, 8 % 5}));
  EXPECT_EQ(segments, 1);
  // 8 mod 100 = 8: no arc.
  draws = 2;
  built.clear();
  Call<Thiscall, void(uint32_t)>(0x10D206, npc);
  EXPECT_TRUE(built.empty());
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// Entering the ray state starts its script (0x1C817C) and clears +1192; entering the move
// state copies the destination to +1172, sends the goal there with the float at 0x1B58D8,
// clears +1442 and starts the move script (0x1C81B0).
TEST_F(NpcType01Test, EnteringTheRayAndMoveStatesStartTheirScripts) {
  FakeScripts();
  PlantF32(0x1B58D8, 37.5f);
  auto word = [this](uint32_t at) { return memory::Load32(npc + at); };
  memory::Store32(npc + 1192, 77);
  memory::Store32(npc + 1184, 2);
  calls.clear();
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t)>(0x10BB94, npc);
  // The stack pointer must be back where it was. The called routine removes its own stack
  // arguments in this convention, so a wrong size there would show as a shift, above all in the
  // second call, which passes one argument.
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(calls, std::vector<std::string>{"script 1C817C"});
  EXPECT_EQ(word(1192), 0u);
  EXPECT_EQ(word(1184), 6u);

  const uint32_t point = Alloc(12);
  memory::Ref<math::Vec3f>(point) = {-12.5f, 48.25f, 3.75f};
  // A value other than 0 is stored first, so that the clearing of this byte on entering the move
  // can be told from a byte that was 0 all along.
  memory::Store8(npc + 1442, 0xAB);
  memory::Store32(npc + 1192, 55);
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10BD66, npc, point);
  EXPECT_EQ(c.esp, esp);
  const math::Vec3f& d = memory::Ref<math::Vec3f>(npc + 1172);
  EXPECT_EQ(d.x, -12.5f);
  EXPECT_EQ(d.y, 48.25f);
  EXPECT_EQ(d.z, 3.75f);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "goal 10 " + Hex(npc + 1172)) << "the object's own copy, not the argument";
  EXPECT_EQ(calls[1], "goal 8 " + std::to_string(37.5f));
  EXPECT_EQ(calls.back(), "script 1C81B0");
  EXPECT_EQ(memory::Load8(npc + 1442), 0u);
  EXPECT_EQ(word(1192), 0u);
  EXPECT_EQ(word(1184), 8u);
}

}  // namespace
}  // namespace characters
