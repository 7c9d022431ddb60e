#include "title/powers/particle_group_ref_set.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"

namespace powers {
namespace {

using guest::Stdcall;
using guest::Thiscall;

class ParticleGroupRefSetTest : public testing_guest::GuestTest {};

TEST_F(ParticleGroupRefSetTest, SetsItsWordsBuildsFiveGroupReferencesAndEmptiesItsHandle) {
  const uint32_t set = Alloc(320 + 4);
  memory::FillGuest(set, 0xCC, 320 + 4);
  std::vector<std::string> calls;
  Fake<Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(
      0x1480A, [&](uint32_t first, uint32_t size, int32_t count, uint32_t construct) {
        // The words in front are set before the references are built.
        EXPECT_EQ(memory::Load32(set), 0xFFFFFFFFu);
        EXPECT_EQ(memory::Load32(set + 24), 0u);
        calls.push_back("array " + std::to_string(first - set) + " " + std::to_string(size) + " " +
                        std::to_string(count) + " " + std::to_string(construct));
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [&](uint32_t handle) {
    calls.push_back("handle " + std::to_string(handle - set));
    return handle;
  });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kParticleGroupRefSetConstructAt, set)), set);
  EXPECT_EQ(calls, (std::vector<std::string>{"array 28 56 5 " + std::to_string(0x2BEB9), "handle 308"}));
  EXPECT_EQ(memory::Load32(set + 0), 0xFFFFFFFFu);
  EXPECT_EQ(memory::Load32(set + 4), 0xFFFFFFFFu);
  for (uint32_t at : {16u, 24u, 312u, 316u}) EXPECT_EQ(memory::Load32(set + at), 0u) << at;
  // What the constructor does not write keeps its bytes: +8, +12, +20, the references and the
  // handle (left to their constructors), and the word after the record.
  for (uint32_t at : {8u, 12u, 20u, 28u, 304u, 308u, 320u}) EXPECT_EQ(memory::Load32(set + at), 0xCCCCCCCCu) << at;
}

}  // namespace
}  // namespace powers
