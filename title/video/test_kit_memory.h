#pragma once
// Tests' kit memory: malloc hands out scratch blocks and free records what comes back, the
// allocation plan starts with two 32-entry arrays as in the image.

#include <cstdint>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/video/video_kit.h"

namespace video_testing {

class KitMemoryTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<guest::Cdecl, uint32_t(uint32_t)>(libs::kMallocAt, [this](uint32_t size) {
      uint32_t raw = Alloc(size);
      blocks.push_back(raw);
      return raw;
    });
    Fake<guest::Cdecl, void(uint32_t)>(libs::kFreeAt, [this](uint32_t raw) { freed.push_back(raw); });
    PlantU32(video::KitPlanSlots.kAddress, Alloc(128));
    PlantU32(video::KitPlanSizes.kAddress, Alloc(128));
    PlantU32(video::KitPlanCapacity.kAddress, 32);
  }
  std::vector<uint32_t> blocks, freed;
};

}  // namespace video_testing
