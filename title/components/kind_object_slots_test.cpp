// The base kind's table: the step, frame and impact operations the effect object calls on a kind
// without a class of its own take their two words and change nothing, neither the kind nor the
// position and velocity handed to them. Each logs its first run.
#include <cstdint>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/stand_in_testing.h"

namespace components {
namespace {

using guest::Thiscall;

constexpr uint32_t kBaseKindTable = 0x1C4EE8;

class KindObjectSlotsTest : public testing_guest::StandInTest {};

TEST_F(KindObjectSlotsTest, TheStepFrameAndImpactOfTheBaseKindDoNothing) {
  dispatch::PlantVirtuals(kBaseKindTable);
  const uint32_t kind = Alloc(20), position = Alloc(12), velocity = Alloc(12);
  memory::FillGuest(kind, 0x5C, 20);
  memory::Store32(kind, kBaseKindTable);
  memory::FillGuest(position, 0x1D, 12);
  memory::FillGuest(velocity, 0x2E, 12);
  auto bytes = [](uint32_t at, uint32_t n) {
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = memory::Load8(at + i);
    return v;
  };
  const auto kindBefore = bytes(kind, 20);
  const struct {
    uint32_t slot;
    const char* name;
  } cases[] = {{2, "KindObjectStepNothing"}, {3, "KindObjectFrameNothing"}, {4, "KindObjectImpactNothing"}};
  for (const auto& k : cases) {
    const uint32_t esp = c.esp;
    const uint32_t at = memory::Load32(kBaseKindTable + 4 * k.slot);
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(at, kind, position, velocity);
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(at, kind, position, velocity);
    EXPECT_EQ(c.esp, esp) << k.slot;
    EXPECT_EQ(bytes(kind, 20), kindBefore) << k.slot;
    EXPECT_EQ(bytes(position, 12), std::vector<uint8_t>(12, 0x1D)) << k.slot;
    EXPECT_EQ(bytes(velocity, 12), std::vector<uint8_t>(12, 0x2E)) << k.slot;
    EXPECT_EQ(StandInLines(k.name), 1u) << k.name;
  }
}

}  // namespace
}  // namespace components
