#pragma once
// A fixture for the spatial searches and the object script commands: the world fixture's
// objects, a position-grid query that answers a planted candidate list and records its box
// and the exclusion mask it saw, planar trigonometry and distances as the math routines
// give them, a target tracker whose target part holds a real handle, and controller
// parameters answering planted values.

#include <cmath>
#include <cstdint>
#include <vector>

#include "title/core/object_queries.h"
#include "title/world/object_handles.h"
#include "title/world/test_world.h"

namespace world::world_testing {

class SpatialTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
          box = {x0, y0, z0, x1, y1, z1};
          queryMask = memory::Load64(core::kQueryExcludeMask);
          queryCapacity = capacity;
          int32_t n = 0;
          for (uint32_t o : candidates) {
            if (n >= capacity - 1) break;
            memory::Store32(out + 4 * uint32_t(n++), o);
          }
          memory::Store32(out + 4 * uint32_t(n), 0);
          return out;
        });
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [](float y, float x) {
      return int64_t(std::atan2(double(y), double(x)) * 65536.0 / (2 * M_PI));
    });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A554, [](uint32_t a, uint32_t b) {
      const double dx = double(memory::LoadF32(a)) - memory::LoadF32(b);
      const double dy = double(memory::LoadF32(a + 4)) - memory::LoadF32(b + 4);
      return std::sqrt(dx * dx + dy * dy);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x22BFB, [](uint32_t handle, uint32_t object) {
      return uint32_t(HandleTarget(handle) != object);
    });
    // Controller parameters: slot n answers params[n]; each slot checks it is asked of them.
    std::vector<uint32_t> slots(24, 0);
    for (uint32_t k : {3u, 5u, 17u})
      slots[k] = Stub<Thiscall, double(uint32_t)>([this, k](uint32_t m) {
        EXPECT_EQ(m, params) << k;
        return double(paramFloat[k]);
      });
    slots[7] = Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t m) {
      EXPECT_EQ(m, params);
      return paramAngle;
    });
    slots[21] = Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t m) {
      EXPECT_EQ(m, params);
      return paramPercent;
    });
    for (uint32_t k : {8u, 16u})
      slots[k] = Stub<Thiscall, void(uint32_t, float)>([this, k](uint32_t m, float v) {
        EXPECT_EQ(m, params) << k;
        Log("params." + std::to_string(k) + " " + Num(v));
      });
    slots[20] = Stub<Thiscall, void(uint32_t, int32_t)>([this](uint32_t m, int32_t v) {
      EXPECT_EQ(m, params);
      Log("params.20 " + std::to_string(v));
    });
    slots[11] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t m) {
      EXPECT_EQ(m, params);
      return paramValue;
    });
    params = Alloc(8);
    memory::Store32(params, Table(slots));
    // The tracker (MemberE slot 8) and its target part (tracker slot 5), whose slot 5 hands
    // out the address of a real handle.
    targetHandle = Alloc(4);
    std::vector<uint32_t> partSlots(20, 0);
    partSlots[5] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t p) {
      EXPECT_EQ(p, targetPart);
      return targetHandle;
    });
    targetPart = Alloc(8);
    memory::Store32(targetPart, Table(partSlots));
    std::vector<uint32_t> trackerSlots(12, 0);
    trackerSlots[5] = Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t t) {
      EXPECT_EQ(t, tracker);
      return targetPart;
    });
    tracker = Alloc(8);
    memory::Store32(tracker, Table(trackerSlots));
    memory::Store32(memberETable + 4 * 8, Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t m) {
                      EXPECT_NE(OwnerOf(m), Hex(m)) << "asked of a member no object holds";
                      return tracker;
                    }));
  }

  uint32_t Table(const std::vector<uint32_t>& slots) {
    const uint32_t t = Alloc(uint32_t(4 * slots.size()));
    for (size_t i = 0; i < slots.size(); ++i) memory::Store32(t + 4 * uint32_t(i), slots[i]);
    return t;
  }
  // An object of the grid at (x, y, z) with its side bits and attachment flags.
  uint32_t Placed(float x, float y, float z, uint32_t high = 2, uint32_t attachmentFlags = 1) {
    const uint32_t o = MakeObject().address;
    Place(o, x, y, z);
    Game(o).stateMaskHigh = high;
    Mem(Obj(o).attachment).attachmentFlags = attachmentFlags;
    return o;
  }
  void SetTarget(uint32_t object) { Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, targetHandle, object); }

  std::vector<uint32_t> candidates;
  std::vector<float> box;
  uint64_t queryMask = 0;
  int32_t queryCapacity = 0;
  float paramFloat[24] = {};
  uint16_t paramAngle = 0;
  uint8_t paramPercent = 0;
  uint32_t paramValue = 0;
  uint32_t targetHandle = 0, targetPart = 0, tracker = 0;
};

}  // namespace world::world_testing
