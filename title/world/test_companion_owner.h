/*
 * Prepares one owner object in guest memory and puts host fakes in place of the guest routines
 * that a companion calls. Each call to the fakes for the side direction, the trail pairs and the
 * sprites lands in the inherited call log, apart from the pair liveness query and refused sprites.
 * Tests adjust the public state between calls (slot7, sprites, pairs, and the owner through O())
 * and compare the log lines.
 */
#pragma once
// Test support for the listed world object's companions: an owner with a position, height,
// extent and mode, whose slot 7 answers a float, and fakes of the side direction, the trail
// pairs (40 of them) and the sprite list (256 records a frame).

#include <string>
#include <vector>

#include "title/world/listed_world_object.h"
#include "title/world/test_level_hazards.h"

namespace world::test_hazards {

class CompanionTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    // The stub reads slot7 when it is called, so a test may change the height after SetUp.
    owner = MakeObject(112, {10.0f, 20.0f, 30.0f}, {{7, Stub<double(uint32_t)>([this](uint32_t o) {
                                                       EXPECT_EQ(o, owner);
                                                       Log("slot 7");
                                                       return slot7;
                                                     })}});
    O().base.objectHeight = 10.0f;
    O().base.rectHalfSize[0] = 2.0f;
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, owner);
      Log("side");
      memory::Ref<math::Vec3f>(out) = {0.0f, -1.0f, 0.0f};
      return out;
    });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float d, float s, int32_t r, int32_t g, int32_t b, int32_t a,
                        uint32_t t, int32_t rot, int32_t mode) {
          // A call past the limit returns before it logs, so it leaves no line. Nothing here sets
          // the counter back; a test that spans several frames must zero it itself.
          if (sprites >= 256) return;
          ++sprites;
          Log("sprite " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzNum(d) + " " + HzNum(s) + " " +
              std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(a) + " " +
              HzHex(t) + " " + std::to_string(rot) + " " + std::to_string(mode));
        });
    // Handles count from 1 and 0 means no pair: with two pairs made, 1 and 2 can be live and 3
    // answers false.
    Fake<Cdecl, bool(uint32_t)>(0x5F1F1, [this](uint32_t h) {
      return h != 0 && h <= pairs.size() && pairs[h - 1];
    });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, int32_t, int32_t, float, float, uint32_t)>(
        0x6121C, [this](float ax, float ay, float az, float bx, float by, float bz, int32_t w, int32_t bands, float pa,
                        float pb, uint32_t colour) {
          // Logged before the limit is checked, so a refused creation still leaves its line and
          // returns handle 0.
          Log("create " + HzNum(ax) + "," + HzNum(ay) + "," + HzNum(az) + " " + HzNum(bx) + "," + HzNum(by) + "," +
              HzNum(bz) + " " + std::to_string(w) + " " + std::to_string(bands) + " " + HzNum(pa) + " " + HzNum(pb) +
              " " + HzHex(colour));
          if (pairs.size() >= 40) return 0u;
          pairs.push_back(true);
          return uint32_t(pairs.size());
        });
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, int32_t, int32_t)>(
        0x5F22E, [this](uint32_t h, float ax, float ay, float az, float bx, float by, float bz, int32_t alpha,
                        int32_t w) {
          Log("move " + std::to_string(h) + " " + HzNum(ax) + "," + HzNum(ay) + "," + HzNum(az) + " " + HzNum(bx) +
              "," + HzNum(by) + "," + HzNum(bz) + " " + std::to_string(alpha) + " " + std::to_string(w));
        });
  }
  // Valid only once SetUp has stored the owner address.
  ListedWorldObject& O() { return memory::Ref<ListedWorldObject>(owner); }

  uint32_t owner = 0;
  double slot7 = 5.0;
  int sprites = 0;
  // Entry h - 1 tells whether handle h is live. Clear an entry instead of erasing it, since the
  // size gives the next handle.
  std::vector<bool> pairs;
};

}  // namespace world::test_hazards
