#include "title/world/world_object_pieces.h"

#include "title/state/frame.h"
#include "title/world/test_world_object.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldObjectTest;

class WorldObjectPiecesTest : public WorldObjectTest {
 protected:
  void SetUp() override {
    WorldObjectTest::SetUp();
    FakeDynamicCast();
    Key(0x1C32E4, "scatter");
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B49F4, 3.0f);
    PlantF32(0x1C3308, 2.0f);
    PlantF32(0x1C32E0, 4.0f);
    PlantF32(0x1C32F4, 8.0f);
    PlantF32(0x1B4FB4, 0.5f);
    PlantF32(0x1B4788, 0.5f);
    PlantF32(0x1B4794, 10.0f);
    self = MakeFakeWorldObject();
    Place(self, 1, 2, 3);
    Obj(self).heading = 0x2345;
    Obj(self).scale = 1.25f;
    Part(PartAt(self)).model = 0x7700000;
    Part(PartAt(self)).drawWord = 0x31;
    Part(PartAt(self)).colourA = 0xAABBCCDD;
    Mem(Obj(self).components).componentFloat = 0.375f;
    // A piece: its position at +56, its render part at +400, both through its own table.
    pieceTable = MakeVtable({0, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t p) { return p + 56; }), 0, 0, 0, 0, 0,
                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t p) { return p + 400; })});
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 568u);
      return failAllocation ? 0u : AllocFilled(568);
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float)>(
        0xF5A9C, [this](uint32_t p, float x, float y, float z, uint32_t model, uint32_t w, uint32_t lo, uint32_t hi,
                        uint32_t flags, uint32_t unused, float scale) {
          MakePieceRecord(p, x, y, z);
          Log("piece " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(model) + " " + Hex(w) + " " + Hex(hi) + ":" +
              Hex(lo) + " " + std::to_string(flags) + " " + std::to_string(unused) + " " + Num(scale));
          return p;
        });
    Fake<Thiscall,
         uint32_t(uint32_t, float, float, float, int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float)>(
        0xF5B3A, [this](uint32_t p, float x, float y, float z, int32_t h, uint32_t model, uint32_t w, uint32_t lo,
                        uint32_t hi, uint32_t flags, uint32_t unused, float scale) {
          MakePieceRecord(p, x, y, z);
          Log("preset " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(uint32_t(h)) + " " + Hex(model) + " " + Hex(w) +
              " " + Hex(hi) + ":" + Hex(lo) + " " + std::to_string(flags) + " " + std::to_string(unused) + " " +
              Num(scale));
          return p;
        });
    // The piece routines are asked of the piece last made.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xF4689, [this](uint32_t p, uint32_t w) {
      EXPECT_EQ(p, lastPiece);
      Log("transform " + std::to_string(w) + " v=" + Num(memory::LoadF32(p + 244)) + "," + Num(memory::LoadF32(p + 248)) +
          " f=" + Num(memory::LoadF32(p + 388)) + " c=" + Hex(Part(p + 400).colourA));
    });
    Fake<Thiscall, void(uint32_t, uint8_t)>(0xF4910, [this](uint32_t p, uint8_t m) {
      EXPECT_EQ(p, lastPiece);
      Log("flagop " + std::to_string(m));
    });
    Fake<Thiscall, void(uint32_t, int16_t)>(0xF3DF7, [this](uint32_t p, int16_t t) {
      EXPECT_EQ(p, lastPiece);
      Log("activate " + std::to_string(t));
    });
    Fake<Thiscall, void(uint32_t, uint8_t)>(0xF3E24, [this](uint32_t p, uint8_t b) {
      EXPECT_EQ(p, lastPiece);
      Log("activateByte " + std::to_string(b));
    });
    // The object's random floats: 0.75 for the first of each pair of draws (x), 0.625 for the second (y).
    Fake<Cdecl, double()>(0xD9E5F, [this] { return floats++ % 2 == 0 ? 0.75 : 0.625; });
    Fake<Cdecl, double()>(0x22EB4, [this] { return detail; });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      return random++;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, self);
      memory::Ref<Vec3f>(out) = sphere;
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x55EA9, [this](uint32_t model, int32_t k) {
      Log("hasGroup " + Hex(model) + " " + std::to_string(k));
      return hasGroup ? 1u : 0u;
    });
  }
  void MakePieceRecord(uint32_t p, float x, float y, float z) {
    memory::Store32(p, pieceTable);
    memory::Ref<Vec3f>(p + 56) = {x + pieceShift, y, z};
    AdoptPart(p + 400);
    lastPiece = p;
    pieces.push_back(p + 400);
  }
  uint32_t self = 0, pieceTable = 0, lastPiece = 0, floats = 0;
  bool failAllocation = false, hasGroup = true;
  double detail = 0.25;
  int32_t random = 0x1234;
  float pieceShift = 0;
  Vec3f sphere{0, 0, 2};
  std::vector<uint32_t> pieces;  // the render parts of the pieces made, in order
};

// Parts 0, 5 and 40 of group 2: three pieces at the edge point, each with only its own part.
TEST_F(WorldObjectPiecesTest, SprayMakesOnePiecePerPartAtTheEdgePoint) {
  Part(PartAt(self)).group = 0x40;
  Part(PartAt(self)).groupMasks[4] = (1ull << 0) | (1ull << 5) | (1ull << 40);
  Game(self).word8 = 2;
  const uint32_t hitter = MakeObject().address;
  Place(hitter, 1, -4, 3);  // straight along -y: the edge is 2 towards the hitter
  PlantF32(0x1B4A6C, 0.5f);
  state::GameTick = 100;
  W(self).lastSprayTick = 80;
  Call<Thiscall, void(uint32_t, float, uint32_t)>(0xDAC7D, self, 9.0f, hitter);
  EXPECT_EQ(W(self).lastSprayTick, 100);
  ASSERT_EQ(pieces.size(), 3u);
  // (0, 0, 2) normalised is (0, 0, 1): velocity is the random terms (0.75 - 0.5) * 4 and
  // (0.625 - 0.5) * 4 alone.
  const std::string t = "transform 577 v=1,0.5 f=0.375 c=AABBCCDD", o = Hex(self);
  std::vector<std::string> want = {"hasGroup 7700000 2", "part.group " + o + " 4"};
  const char* masks[] = {"0:1", "0:20", "100:0"};
  for (uint32_t k = 0; k < 3; ++k)
    want.insert(want.end(), {"piece 1 0 3.5 7700000 31 " + std::string(masks[k]) + " 33582 0 1",
                             "part.colourA " + Hex(pieces[k]) + " AABBCCDD", t});
  want.push_back("part.group " + o + " 40");
  EXPECT_EQ(calls, want);
}

TEST_F(WorldObjectPiecesTest, SprayIsRateLimited) {
  Part(PartAt(self)).groupMasks[4] = 1;
  struct Case {
    int32_t tick, last;
    bool ignoring;
    double detail;
    bool sprays;
  } cases[] = {{100, 81, false, 0.25, false}, {100, 80, false, 0.25, true}, {100, 99, true, 0.25, true},
               {100, 0, false, 0.5, true},    {100, 0, false, 0.51, false}};
  for (const Case& k : cases) {
    calls.clear();
    state::GameTick = k.tick;
    W(self).lastSprayTick = k.last;
    Game(self).stateMaskLow = k.ignoring ? 0x800000 : 0;
    detail = k.detail;
    Call<Thiscall, void(uint32_t, float, uint32_t)>(0xDAC7D, self, 1.0f, 0u);
    EXPECT_EQ(Count("piece"), k.sprays ? 1 : 0) << k.last << " " << k.detail;
    EXPECT_EQ(W(self).lastSprayTick, k.sprays ? 100 : k.last);
  }
  // A hitter of the hero's power objects leaves the point at (0, 0, 0).
  const uint32_t power = MakeObject().address;
  powerObjects.insert(power);
  calls.clear();
  W(self).lastSprayTick = 0;
  detail = 0.25;
  Call<Thiscall, void(uint32_t, float, uint32_t)>(0xDAC7D, self, 1.0f, power);
  ASSERT_EQ(Count("piece"), 1);
  EXPECT_EQ(Matching("piece")[0], "piece 0 0 0 7700000 31 0:1 33582 0 1");
}

// Two per part with three parts in group 4: six pieces at nodes 28..31 of the model, moving
// outward without a random term.
TEST_F(WorldObjectPiecesTest, ScatterMakesTheDefinitionsCountPerPart) {
  SetCell(0x1BD304, name, 0x1C32E4, "2");
  Part(PartAt(self)).groupMasks[16] = 0b10101;
  sphere = {0, 4, 0};
  std::vector<int32_t> nodes;
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x56A71, [&](uint32_t model, float x, float y, float z, int32_t h, uint32_t pose, int32_t node, uint32_t out,
                   uint32_t dir, float scale) {
        EXPECT_EQ(model, 0x7700000u);
        EXPECT_EQ(x, 1.0f);
        EXPECT_EQ(h, 0x2345);
        EXPECT_EQ(pose, 0u);
        EXPECT_EQ(dir, 0u);
        EXPECT_EQ(scale, 1.25f);
        nodes.push_back(node);
        memory::Ref<Vec3f>(out) = {float(node), 0, 0};
      });
  random = 6;
  Call<Thiscall, void(uint32_t, float, uint32_t)>(0xDAEED, self, 1.0f, 0u);
  EXPECT_EQ(nodes, (std::vector<int32_t>{30, 31, 28, 29, 30, 31}));
  EXPECT_EQ(Count("piece"), 6);
  EXPECT_EQ(Matching("piece")[3], "piece 29 0 0 7700000 31 0:1 33582 0 1");
  EXPECT_EQ(Matching("transform")[0], "transform 1536 v=0,3 f=0.375 c=AABBCCDD");
  EXPECT_EQ(Part(PartAt(self)).group, 1u);
  for (auto [count, group] : {std::pair{"0", true}, {"2", false}}) {
    calls.clear();
    SetCell(0x1BD304, name, 0x1C32E4, count);
    hasGroup = group;
    Call<Thiscall, void(uint32_t, float, uint32_t)>(0xDAEED, self, 1.0f, 0u);
    EXPECT_EQ(Count("piece"), 0);
  }
}

TEST_F(WorldObjectPiecesTest, LayerBreaksOffOnceWithThePresetPieces) {
  W(self).hasBreakableLayer = 1;
  W(self).partsMaskLow = 0b110;
  Part(PartAt(self)).group = 0x20;
  sphere = {2, 0, 0};
  Call<Thiscall, void(uint32_t, uint32_t)>(0xDB1A7, self, 7u);
  // (1, 0) * 2 and the random terms (0.25, 0.125) * 8.
  ASSERT_EQ(pieces.size(), 2u);
  const std::string o = Hex(self);
  EXPECT_EQ(calls, (std::vector<std::string>{"part.select " + o + " 0:6", "preset 1 2 3 2345 7700000 31 0:2 33582 0 1",
                                             "part.colourA " + Hex(pieces[0]) + " AABBCCDD",
                                             "transform 577 v=4,1 f=0.375 c=AABBCCDD",
                                             "preset 1 2 3 2345 7700000 31 0:4 33582 0 1",
                                             "part.colourA " + Hex(pieces[1]) + " AABBCCDD",
                                             "transform 577 v=4,1 f=0.375 c=AABBCCDD", "part.group " + o + " 20"}));
  EXPECT_EQ(W(self).layerBroken, 1);
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0xDB1A7, self, 7u);
  W(self).layerBroken = 0;
  W(self).hasBreakableLayer = 0;
  Call<Thiscall, void(uint32_t, uint32_t)>(0xDB1A7, self, 7u);
  EXPECT_TRUE(calls.empty());
}

TEST_F(WorldObjectPiecesTest, NoStorageNoPiece) {
  failAllocation = true;
  W(self).hasBreakableLayer = 1;
  W(self).partsMaskLow = 1;
  Call<Thiscall, void(uint32_t, uint32_t)>(0xDB1A7, self, 0u);
  EXPECT_EQ(Count("preset"), 0);
  EXPECT_EQ(W(self).layerBroken, 1);
}

// The last stage: pieces of the doubled group pushed from the hit point, the sliding rule for
// +388, one in four flagged while the burst is set, activation for a collecting object, and
// six at most at low detail.
TEST_F(WorldObjectPiecesTest, LastStagePieces) {
  // The stage's other steps (their arguments are the damage tests'): each asked of this object.
  for (const auto& [at, name] : {std::pair{0xDA05Cu, "particles"}, {0xDB443u, "sound"}})
    Fake<Thiscall, void(uint32_t)>(at, [this, name = std::string(name)](uint32_t o) { Log(name + " " + Hex(o)); });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0xDB1A7, [this](uint32_t o, uint32_t flag) {
    Log("layer " + Hex(o) + " " + std::to_string(flag));
  });
  Fake<Cdecl, void(float, float, float, int16_t, float, int16_t, uint8_t, int32_t)>(
      0x3C4EE, [this](float x, float y, float, int16_t, float, int16_t, uint8_t, int32_t) {
        Log("ring " + Num(x) + " " + Num(y));
      });
  Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
      0x40A70, [this](float x, float y, float z, float s, uint32_t, uint32_t, uint32_t, float) {
        Log("burst " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(s));
      });
  uint32_t hitter = 0;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xDA24A, [this, &hitter](uint32_t o, uint32_t other, uint32_t out) {
    EXPECT_EQ(o, self);
    EXPECT_EQ(other, hitter);
    memory::Ref<Vec3f>(out) = {7, 2, 9};
  });
  hitter = MakeObject().address;
  Part(PartAt(self)).groupMasks[2] = 0xFF;
  W(self).stage = 1;
  W(self).burstStrength = 0;
  pieceShift = 1;
  Call<Thiscall, void(uint32_t, float, uint32_t)>(0xDB7D8, self, 2.0f, hitter);
  // From (7, 2) to the piece at (2, 2): (-1, 0) * (2 * 0.5 + 2) + (0.75 - 0.5, 0.625 - 0.5) * 4.
  EXPECT_EQ(Matching("transform"), std::vector<std::string>(8, "transform 577 v=-2,0.5 f=0.375 c=AABBCCDD"));
  EXPECT_EQ(Count("flagop") + Count("activate"), 0);
  EXPECT_EQ(Matching("layer"), std::vector<std::string>{"layer " + Hex(self) + " 0"});

  Mem(Obj(self).components).componentsByType[0x1DD828] = 0x4440000;
  W(self).stage = 1;
  W(self).burstStrength = 2;
  Part(PartAt(self)).group = 1;
  Obj(self).collects = true;
  detail = 0.75;
  random = 0x1234;  // the ring takes 0x1234, the pieces 0x1235..0x123A: only 0x1238 ends in 00
  powerObjects.insert(hitter);
  calls.clear();
  Call<Thiscall, void(uint32_t, float, uint32_t)>(0xDB7D8, self, 2.0f, hitter);
  // Not pushed: from the object (1, 2) to the piece (2, 2) times 2, random terms times 8.
  EXPECT_EQ(Matching("transform"), std::vector<std::string>(6, "transform 577 v=4,1 f=1 c=AABBCCDD"));
  EXPECT_EQ(Matching("burst"), std::vector<std::string>{"burst 1 2 3 2"});
  EXPECT_EQ(Count("flagop 1"), 1);
  EXPECT_EQ(Count("activate 0"), 6);
  EXPECT_EQ(Count("activateByte 60"), 6);
}

// Sections clamped to 31..47, one particle each from the chosen template.
TEST_F(WorldObjectPiecesTest, BreakParticlesCount) {
  PlantF32(0x1C3270, 0.5f);
  PlantF32(0x1C3274, 2.0f);
  PlantF32(0x1B8494, 3.0f);
  PlantF32(0x1B4A20, 0.25f);
  int32_t sections = 0;
  Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [&](uint32_t model) {
    EXPECT_EQ(model, 0x7700000u);
    return sections;
  });
  std::vector<int32_t> chosen;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
      0x560FF, [&](uint32_t model, uint32_t pose, float x, float y, float z, int32_t h, int32_t n, uint32_t out,
                   uint32_t extent, uint32_t matrix, float scale) {
        EXPECT_EQ(model, 0x7700000u);
        EXPECT_EQ(pose | extent | matrix, 0u);
        EXPECT_EQ(h, 0x4321);
        EXPECT_EQ(scale, 1.0f);
        EXPECT_EQ(z, 3.0f);
        chosen.push_back(n);
        memory::Ref<Vec3f>(out) = {x + 2, y - 4, 5};
      });
  std::vector<std::string> emitted;
  Fake<Cdecl, uint32_t(uint32_t)>(0x3FDB5, [](uint32_t p) { return memory::LoadF32(p) > 0 ? 0x2C11E8u : 0x2C1240u; });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float age) {
    const Vec3f a = memory::Ref<Vec3f>(p), b = memory::Ref<Vec3f>(v);
    emitted.push_back(Hex(def) + " " + Num(a.x) + " " + Num(a.y) + " " + Num(a.z) + " " + Num(b.x) + " " + Num(b.y) + " " +
                      Num(b.z) + " " + Num(age));
  });
  Game(self).rectAngle = 0x4321;
  Mem(Obj(self).motion).velocity[0] = 4;
  Mem(Obj(self).motion).velocity[2] = -8;
  for (auto [n, want] : {std::pair{3, 31}, {31, 31}, {40, 40}, {47, 47}, {100, 47}, {0, 0}, {-5, 0}}) {
    sections = n;
    emitted.clear();
    chosen.clear();
    random = 0x10000 + 33;
    Call<Thiscall, void(uint32_t)>(0xDA05C, self);
    EXPECT_EQ(int32_t(emitted.size()), want) << n;
    if (!want) continue;
    EXPECT_EQ(chosen[0], 33 % want);
    // x: 3 + (3 - 1) * 0.5 + (0.75 - 0.5) * 2; y: -2 + (-2 - 2) * 0.5 + (0.625 - 0.5) * 2;
    // v: (0, 0, 2) * 3 + (4, 0, -8) * 0.25.
    EXPECT_EQ(emitted.back(), "2C11E8 4.5 -3.75 5 1 0 4 0");
  }
}

TEST_F(WorldObjectPiecesTest, EdgePointFacesTheOther) {
  PlantF32(0x1B4A6C, 0.5f);
  Game(self).word8 = 2;
  const uint32_t other = MakeObject().address, out = Alloc(12);
  Place(other, 4, 6, 3);  // (1, 2) - (4, 6) = (-3, -4): normalised (-0.6, -0.8)
  memory::Ref<Vec3f>(out) = {9, 9, 9};
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xDA24A, self, other, out);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(out).x, 2.2f);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(out).y, 3.6f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).z, 3.5f);
  EXPECT_EQ(c.esp, kStackTop);
  for (uint32_t who : {0u, other}) {
    if (who) powerObjects.insert(who);
    memory::Ref<Vec3f>(out) = {9, 9, 9};
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xDA24A, self, who, out);
    EXPECT_EQ(memory::Ref<Vec3f>(out).x, 9.0f);
  }
}

}  // namespace
}  // namespace world
