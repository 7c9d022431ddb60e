#include <cstdint>

#include "host/testing/guest_test.h"

namespace core {
namespace {

using guest::Thiscall;

// The byte accessors of +71 and +72: the getters give the byte zero-extended in eax, the setters
// store the low byte of their argument (callee pops 4) and touch nothing else.
using ObjectBytesTest = testing_guest::GuestTest;

TEST_F(ObjectBytesTest, GettersZeroExtendAndSettersStoreTheLowByteOnly) {
  const uint32_t o = AllocFilled(88);
  memory::Store8(o + 71, 0xE1);
  memory::Store8(o + 72, 0x9C);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x5A289, o)), 0xE1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x5A28E, o)), 0x9Cu);

  struct Case {
    uint32_t at, offset, other;
  };
  for (const Case& k : {Case{0x5A293, 71, 72}, Case{0x5A29D, 72, 71}}) {
    memory::Store8(o + 71, 0xE1);
    memory::Store8(o + 72, 0x9C);
    const uint8_t kept = memory::Load8(o + k.other);
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t, uint32_t)>(k.at, o, 0x12345A7Bu);
    EXPECT_EQ(c.esp, esp) << k.offset;
    EXPECT_EQ(memory::Load8(o + k.offset), 0x7B) << k.offset;
    EXPECT_EQ(memory::Load8(o + k.other), kept) << k.offset;
    EXPECT_EQ(memory::Load8(o + 70), 0xCD) << k.offset;
    EXPECT_EQ(memory::Load8(o + 73), 0xCD) << k.offset;
  }
}

}  // namespace
}  // namespace core
