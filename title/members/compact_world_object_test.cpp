/*
 * Runs the compact object's drawing, construction, breaking apart, group check and per-step
 * update, and checks what they call and in which order. The tests enter guest routines by address
 * while faked routines and stub virtual tables write to a call log, so a missing, extra or swapped
 * logged call fails the comparison. The breaking test builds its object with MakeBreakable, whose
 * stubs read the mask and the failure flag from fixture fields at the time of the call. Those
 * fields can therefore change between runs on one object.
 */
#include "title/members/compact_world_object.h"

#include <tuple>

#include "title/members/test_members.h"
#include "title/world/object_frame.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

class CompactWorldObjectTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
  }
  // An object whose render part and slots answer from the test's fields.
  uint32_t MakeBreakable() {
    part = Alloc(48);
    // Slots 1 and 3 answer the model and value that the piece constructor must receive, and slot 5
    // the current mask. The setter in slot 8 logs the mask beside the variant but does not change
    // it, so the mask is the same whichever variant is set.
    memory::Store32(part, MakeVtable({0, AskedOf<uint32_t>(part, [] { return 0x3D1E0u; }), 0,
                                      AskedOf<uint32_t>(part, [] { return 0x3D7A0u; }), 0,
                                      AskedOf<uint64_t>(part, [this] { return mask; }), 0, 0,
                                      Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t v) {
                                        Log("variant " + Hex(v) + " mask " + Hex(uint32_t(mask >> 32)) + ":" +
                                            Hex(uint32_t(mask)));
                                      })}));
    const uint32_t o = MakeOwner({{38, part}}, 200);
    SetSlot(o, 3, AskedOf<uint32_t>(o, [] { return 0x2345u; }));
    SetSlot(o, 5, AskedOf<double>(o, [] { return 7.25; }));
    Game(o).position = {3.5f, -4.25f, 9.0f};
    memory::Ref<CompactWorldObject>(o).breakable = 1;
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 392u);
      // Zero plays a failed allocation. Otherwise the 392 bytes hold a 0x3C pattern, so the 7.25
      // that the test later finds at +8 of a piece must have been stored there from slot 5 of the
      // object.
      return failNew ? 0u : Filled(392, 0x3C);
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(
        0x375C3, [this](uint32_t out, float x, float y, float z, int32_t a) {
          // The output address is kept because the piece constructor must be given this same
          // matrix; the rotation therefore has to be built before the first piece.
          rotation = {out, x, y, z, a};
          return out;
        });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t)>(
        0xF4965, [this](uint32_t piece, float x, float y, float z, uint32_t model, uint32_t value, uint32_t low,
                        uint32_t high, uint32_t flags, uint32_t matrix) {
          // Nothing is offset per piece: whatever its bit, a piece starts at the object's own
          // position.
          EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(3.5f, -4.25f, 9.0f));
          EXPECT_EQ(std::make_tuple(model, value, flags, matrix), std::make_tuple(0x3D1E0u, 0x3D7A0u, 0u, rotation.out));
          pieces.push_back(piece);
          Log("piece " + Hex(high) + ":" + Hex(low));
          return piece;
        });
    return o;
  }
  struct Rotation {
    uint32_t out;
    float x, y, z;
    int32_t angle;
  } rotation{};
  uint32_t part = 0;
  uint64_t mask = 0;
  bool failNew = false;
  std::vector<uint32_t> pieces;
};

// Drawing: the script member's draw hook with the object, the components' draw step, then the
// render part at the object's attached world matrix with both draw words 1.
TEST_F(CompactWorldObjectTest, DrawRunsTheHookAndComponentsThenTheRenderPart) {
  const uint32_t hooks = Alloc(8), components = Alloc(8);
  memory::Store32(hooks, MakeVtable({0, 0, 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t h, uint32_t o) {
                                       Log("hook " + Hex(o));
                                     })}));
  memory::Store32(components, MakeVtable({0, 0, 0, 0, 0, 0, Stub<Thiscall, void(uint32_t)>([this, components](uint32_t m) {
                                            EXPECT_EQ(m, components);
                                            Log("components draw");
                                          })}));
  const uint32_t o = MakeOwner({{39, hooks}, {41, components}}, 200);
  uint32_t matrix = 0;
  // The address recorded here is compared in the render fake, so the object must be drawn with the
  // matrix just requested. The last check of the test, that it is not zero, keeps two zero
  // addresses from passing as a match.
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [&](uint32_t obj, uint32_t m) {
    EXPECT_EQ(obj, o);
    matrix = m;
    Log("matrix");
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD04C8, [&](uint32_t obj, uint32_t m, uint32_t a, uint32_t b) {
    EXPECT_EQ(m, matrix);
    Log("render " + Hex(obj) + " " + std::to_string(a) + " " + std::to_string(b));
  });
  Call<Thiscall, void(uint32_t)>(0x109633, o);
  EXPECT_EQ(calls, (std::vector<std::string>{"hook " + Hex(o), "components draw", "matrix", "render " + Hex(o) + " 1 1"}));
  EXPECT_NE(matrix, 0u);
}

TEST_F(CompactWorldObjectTest, ConstructStartsResting) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
        Log("base " + Hex(name) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
            Hex(props));
        // Bits set by the base constructor have to survive. 0x10010 with 0x80001000 added is
        // 80011010, and 0x20 with 1 added is 21, the two words in the expected mask line.
        Game(o).stateMaskLow = 0x10010;
        Game(o).stateMaskHigh = 0x20;
        return o;
      });
  Fake<Cdecl, void(uint32_t)>(0x5A964, [this](uint32_t o) { Log("rest " + Hex(o)); });
  Fake<Cdecl, void(uint32_t)>(0xCF9B2, [this](uint32_t o) { Log("definition " + Hex(o)); });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A217, [this](uint32_t o, uint32_t v) { Log("short68 " + Hex(o) + " " + Hex(v)); });
  Fake<Cdecl, bool(uint32_t, uint8_t, uint8_t, uint8_t)>(0x3596E, [this](uint32_t o, uint8_t a, uint8_t b, uint8_t d) {
    Log("component " + Hex(o) + " " + std::to_string(a) + std::to_string(b) + std::to_string(d));
    return true;
  });
  PlantF32(0x1B4A58, 45.5f);
  PlantF32(0x1B4E0C, 12.75f);
  // The image's tables: the value pair's two setters, the object's radius, and the members' own.
  const uint32_t setValue = Stub<Thiscall, void(uint32_t, float)>([this](uint32_t m, float v) {
    Log("value " + Hex(m) + " " + std::to_string(v));
  });
  // One stub fills both slot 10 and slot 8, so the log holds two equal value lines and does not
  // tell which setter ran first. The stub stores nothing, so the zeros read from the pair at the
  // end must be written by the construction itself.
  PlantU32(0x1C292C + 4 * 10, setValue);
  PlantU32(0x1C292C + 4 * 8, setValue);
  PlantU32(0x1C7E64 + 4 * 4, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t m, float v) {
             Log("radius " + Hex(m) + " " + std::to_string(v));
           }));
  // These entries, like the two for the other member table below, hold guest routine addresses
  // instead of stubs. Calls through them leave no line in the log, and the field checks at the end
  // cover the members instead.
  PlantU32(kMemberDVtable + 4 * 2, 0x103D61);
  PlantU32(kMemberDVtable + 4 * 3, 0x103D57);
  PlantU32(kMemberAVtable + 4 * 8, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t v) {
             Log("variant " + Hex(m) + " " + Hex(v));
           }));
  PlantU32(kMemberBVtable + 4 * 11, 0x103CBB);
  PlantU32(kMemberBVtable + 4 * 10, 0x103CBF);
  // The pattern separates fields that are written from those that are not: breakable and byte197
  // must become 1 and 0, while the first padding byte must still be 0x5A.
  const uint32_t o = Filled(200, 0x5A);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0x1096E3, o, 0x4A10u, 1.5f,
                                                                                         -2.5f, 3.25f, 0x4B20u)),
            o);
  // The value pair at +172, the object's own radius slot, the render member at +88.
  EXPECT_EQ(calls, (std::vector<std::string>{"base 4A10 1.500000 -2.500000 3.250000 4B20", "rest " + Hex(o),
                                             "value " + Hex(o + 172) + " 45.500000", "value " + Hex(o + 172) + " 45.500000",
                                             "definition " + Hex(o), "radius " + Hex(o) + " 12.750000",
                                             "mask " + Hex(o) + " 80011010 21", "short68 " + Hex(o) + " 10",
                                             "variant " + Hex(o + 88) + " 0", "component " + Hex(o) + " 111"}));
  const CompactWorldObject& w = memory::Ref<CompactWorldObject>(o);
  EXPECT_EQ(w.base.vtable, kCompactWorldObjectVtable);
  EXPECT_EQ(w.render.vtable, kMemberAVtable);
  EXPECT_EQ(w.heldBy.flags, 3);
  EXPECT_EQ(w.motion.flags, 2);
  EXPECT_EQ(w.value.vtable, world::kValuePairVtable);
  EXPECT_EQ(w.value.first, 0.0f);
  EXPECT_EQ(w.value.second, 0.0f);
  EXPECT_EQ(w.components.vtable, kOwnedObjectListVtable);
  EXPECT_EQ(w.breakable, 1);
  EXPECT_EQ(w.byte197, 0);
  EXPECT_EQ(w.pad198[0], 0x5A);
}

TEST_F(CompactWorldObjectTest, BreakApartMakesOnePiecePerSetBit) {
  struct Case {
    uint64_t mask;
    std::vector<std::string> pieces;
  };
  // Pieces come lowest bit first and carry one bit each. 0x0000000100000005 has bits 0, 2 and 32
  // and gives 0:1, 0:4 and 1:0, the last one in the high word. Bit 31 has to stay in the low word:
  // 0x80000001 ends with 0:80000000, and a sign-extended bit would show up as FFFFFFFF in the high
  // word.
  const std::vector<Case> cases = {
      {0, {}},
      {0x8000000000000000ull, {"piece 80000000:0"}},
      {0x0000000100000005ull, {"piece 0:1", "piece 0:4", "piece 1:0"}},
      {0x80000001ull, {"piece 0:1", "piece 0:80000000"}},
  };
  const uint32_t o = MakeBreakable();
  for (const Case& k : cases) {
    mask = k.mask;
    calls.clear();
    pieces.clear();
    Call<Thiscall, void(uint32_t)>(0x109878, o);
    // Variant 4 is set before the pieces are made and variant 2 after them, and both switches are
    // expected even for mask 0.
    std::vector<std::string> want{"variant 4 mask " + Hex(uint32_t(mask >> 32)) + ":" + Hex(uint32_t(mask))};
    want.insert(want.end(), k.pieces.begin(), k.pieces.end());
    want.push_back("variant 2 mask " + Hex(uint32_t(mask >> 32)) + ":" + Hex(uint32_t(mask)));
    EXPECT_EQ(calls, want) << Hex(uint32_t(mask >> 32)) << ":" << Hex(uint32_t(mask));
    for (uint32_t piece : pieces) EXPECT_EQ(memory::LoadF32(piece + 8), 7.25f);
    // The first case has mask 0 and the rotation record starts out zeroed, so these checks also
    // require the rotation to be built when no piece follows.
    EXPECT_EQ(rotation.x, 3.5f);
    EXPECT_EQ(rotation.y, -4.25f);
    EXPECT_EQ(rotation.z, 9.0f);
    EXPECT_EQ(rotation.angle, 0x2345);
  }
  // A failed allocation makes no piece for its bit; the flag off makes nothing at all.
  mask = 3;
  // Mask 3 would give two pieces. With both allocations failing the log still holds the two
  // variant lines: a failure skips its piece, not the switch to variant 2.
  failNew = true;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x109878, o);
  EXPECT_EQ(calls, (std::vector<std::string>{"variant 4 mask 0:3", "variant 2 mask 0:3"}));
  memory::Ref<CompactWorldObject>(o).breakable = 0;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x109878, o);
  EXPECT_TRUE(calls.empty());
}

// The check answers 1 when the other object's high state word shares a bit with that of the target
// behind the handle, provided that slot 8 or slot 9 of the part at +136 says yes. Either of the
// two is enough; with neither, the answer is 0 even when the words are equal.
TEST_F(CompactWorldObjectTest, SharesGroupOnlyWhileHeld) {
  uint8_t held = 0, pending = 0;
  const uint32_t target = MakeOwner({});
  Game(target).stateMaskHigh = 0x0C;
  const uint32_t handle = Alloc(4);
  // The guest's own routine sets the handle up for the target, so that the handle answered by slot
  // 5 leads to the word 0x0C.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, handle, target);
  const uint32_t o = Alloc(200);
  memory::Store32(o + 136, MakeVtable({0, 0, 0, 0, 0, AskedOf<uint32_t>(o + 136, [handle] { return handle; }), 0, 0,
                                       AskedOf<uint8_t>(o + 136, [&] { return pending; }),
                                       AskedOf<uint8_t>(o + 136, [&] { return held; })}));
  const uint32_t other = MakeOwner({});
  struct Case {
    uint8_t held, pending;
    uint32_t otherHigh;
    uint8_t want;
  };
  // Against the target's 0x0C, 0x08 and 0x04 each share one bit and give 1. 0x13 and 0xF1 share
  // none and give 0, although held is set in both cases.
  for (const Case& k : {Case{0, 0, 0x0C, 0}, Case{1, 0, 0x08, 1}, Case{0, 1, 0x04, 1}, Case{1, 1, 0x13, 0},
                        Case{1, 0, 0xF1, 0}}) {
    held = k.held;
    pending = k.pending;
    Game(other).stateMaskHigh = k.otherHigh;
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x109688, o, other)), k.want) << Hex(k.otherHigh);
  }
}

// The frame step's answer decides the last call: 0 is followed by the rest routine, 1 is not. The
// distance routine is called first both times with 600, and after its false answer the update goes
// on to the frame step.
TEST_F(CompactWorldObjectTest, UpdateRestsWhenTheFrameIsDone) {
  PlantF32(0x1B3D70, 1.0f);
  uint8_t done = 0;
  const uint32_t o = MakeOwner({}, 200);
  Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t, int32_t r) {
    Log("distance " + std::to_string(r));
    return false;
  });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [&](uint32_t object, uint32_t step) {
    // The step record is examined inside the fake, while the guest call is still running. It must
    // arrive with a scale of 1, matching the planted constant, and with no turn, no flags and no z
    // displacement.
    const world::MotionStep& s = memory::Ref<world::MotionStep>(step);
    EXPECT_EQ(s.object, object);
    EXPECT_EQ(s.scale, 1.0f);
    EXPECT_EQ(s.displacement.z, 0.0f);
    EXPECT_EQ(s.turn, 0);
    EXPECT_EQ(s.flags, 0u);
    Log("frame " + Hex(object));
    return done;
  });
  Fake<Cdecl, void(uint32_t)>(0x5A964, [this](uint32_t x) { Log("rest " + Hex(x)); });
  Call<Thiscall, void(uint32_t)>(0x10981E, o);
  EXPECT_EQ(calls, (std::vector<std::string>{"distance 600", "frame " + Hex(o), "rest " + Hex(o)}));
  done = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10981E, o);
  EXPECT_EQ(calls, (std::vector<std::string>{"distance 600", "frame " + Hex(o)}));
}

}  // namespace
}  // namespace members
