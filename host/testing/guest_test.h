#pragma once
// The fixture every test of guest code starts from: a fresh guest memory, a context
// with a guest stack, traps that throw, captured log lines, and helpers to plant the
// title image's constants, build virtual tables and install fakes at guest addresses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/bind.h"
#include "host/runtime/context.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"

namespace testing_guest {

class GuestTest : public ::testing::Test {
 public:
  // The test's guest stack and a scratch area for records the test builds.
  static constexpr uint32_t kStackTop = 0x00F00000;
  static constexpr uint32_t kStackSize = 0x00100000;
  static constexpr uint32_t kScratchBase = 0x01000000;
  static constexpr uint32_t kScratchEnd = 0x08000000;

 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // The helpers are public so that shared test-support code can drive a fixture.

  // Zero-filled scratch memory in guest space.
  uint32_t Alloc(uint32_t size, uint32_t align = 16);
  template <class T>
  Ptr<T> New() {
    return Ptr<T>(Alloc(uint32_t(sizeof(T))));
  }
  uint32_t AllocString(const std::string& text);
  // Scratch memory filled with a byte that no routine stores by chance, for a constructor or
  // any routine that must store every field: a dropped store of 0 then shows.
  static constexpr uint8_t kFillByte = 0xCD;
  uint32_t AllocFilled(uint32_t size, uint8_t fill = kFillByte, uint32_t align = 16) {
    uint32_t at = Alloc(size, align);
    if (at != 0) memory::FillGuest(at, fill, size);
    return at;
  }
  template <class T>
  Ptr<T> NewFilled(uint8_t fill = kFillByte) {
    return Ptr<T>(AllocFilled(uint32_t(sizeof(T)), fill));
  }

  // Constants of the title image (the values a routine reads from its read-only data).
  void PlantU8(uint32_t address, uint8_t v) { memory::Store8(address, v); }
  void PlantU16(uint32_t address, uint16_t v) { memory::Store16(address, v); }
  void PlantU32(uint32_t address, uint32_t v) { memory::Store32(address, v); }
  void PlantF32(uint32_t address, float v) { memory::StoreF32(address, v); }
  void PlantF64(uint32_t address, double v) { memory::StoreF64(address, v); }
  void PlantBytes(uint32_t address, const std::vector<uint8_t>& bytes);
  void PlantString(uint32_t address, const std::string& text);
  // Bytes in page 0, which the title reads but never writes (a store there is its
  // fatal-error marker, so guest stores still trap); the page is cleared after the test.
  void PlantLowMemory(uint32_t address, const std::vector<uint8_t>& bytes);
  void PlantLowF32(uint32_t address, float v);

  // A guest virtual table holding the given slot addresses; returns its address.
  uint32_t MakeVtable(std::initializer_list<uint32_t> slots);

  // Installs a host function at a guest address for this test (restored afterwards).
  void InstallRaw(uint32_t address, std::function<void(X86Context&)> fn);
  // Installs a typed fake: Sig is the routine's C++ signature, Conv its convention.
  template <class Conv, class Sig, class F>
  void Fake(uint32_t address, F fn) {
    InstallRaw(address, [fn = std::move(fn)](X86Context& c) mutable {
      guest::Invoke<Conv, Sig>(c, fn);
    });
  }
  // A fake that only counts its calls and returns nothing.
  int* CountCalls(uint32_t address);
  // Whether a virtual slot's function reaches the routine bound at a guest entry: it is that
  // binding itself, or it passes the call on to the entry (a fake there then runs; a trap on
  // the way counts as not reaching it). The context is left as it was.
  bool SlotReaches(HostFunction slot, uint32_t entry);

  // Calls the routine at a guest entry through the dispatcher, as guest code would.
  template <class Conv, class Sig, class... T>
  auto Call(uint32_t address, T&&... args) {
    return guest::CallAt<Conv, Sig>(c, address, std::forward<T>(args)...);
  }

  // Log lines written during the test.
  std::vector<std::string> LogLines() const;
  bool LogContains(const std::string& text) const;

  X86Context c;

 private:
  uint32_t scratch_ = kScratchBase;
  bool lowMemoryPlanted_ = false;
  std::vector<std::pair<uint32_t, HostFunction>> replaced_;
  std::vector<std::unique_ptr<int>> counters_;
};

// The program's own virtual tables (dispatch::OwnedVtable) as they lie in guest memory once
// the fixture has written them: each table's slot 0 address, the name it was made with and
// the host function each slot reaches.
struct OwnedTableImage {
  uint32_t address;
  std::string name;
  std::vector<HostFunction> slots;
};
std::vector<OwnedTableImage> OwnedTables();
// The owned table made under a name; fails the test unless exactly one has it.
const OwnedTableImage* OwnedTableNamed(const std::vector<OwnedTableImage>& tables, const std::string& name);

// Fills slots 0 to count - 1 of a table in guest memory (an image table a class's own table
// passes its other slots on to) with distinct addresses that no routine of the program holds,
// and returns them: a slot that passes its call on to slot n of that table reaches the n-th
// address (GuestTest::SlotReaches). Run without a fake, such an address traps.
std::vector<uint32_t> PlantSlotTargets(uint32_t table, uint32_t count);

// The slots the program's declarations give an image table (GUEST_IMAGE_VTABLE, GUEST_VIRTUAL),
// each with the entry its declaration names: 0 where the routine is reached through the slot
// only (a GUEST_VIRTUAL or a stand-in).
std::map<uint32_t, uint32_t> DeclaredSlots(uint32_t table);
// Writes each of those entries into the table in guest memory, as a disc's table holds them (the
// slots bound through the slot only are left to dispatch::PlantVirtuals).
void PlantDeclaredEntries(uint32_t table);

}  // namespace testing_guest

// Asserts that statement ends in a guest trap whose message contains text.
#define EXPECT_GUEST_TRAP(statement, text)                                          \
  do {                                                                              \
    try {                                                                           \
      statement;                                                                    \
      ADD_FAILURE() << "expected a guest trap: " << (text);                         \
    } catch (const ::runtime::GuestTrapped& trapped) {                              \
      EXPECT_THAT(trapped.info.message, ::testing::HasSubstr(text));                \
    }                                                                               \
  } while (0)
