#pragma once
// What the tests of the locators share: two synthetic images of code, read-only data and writable
// data, two small assemblers for the routines' code planted there, and a fixture that reads back what
// the resolution of the game's data gave the stand-ins. The tests declare stand-ins with their
// locators beside them (GUEST_LOCATE) and resolve them as the program does at start-up
// (host/runtime/game_data.h), over code planted in guest memory (host/testing).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"

namespace locator_testing {

// A synthetic image: code, read-only data and writable data.
inline guest::ImageLayout SyntheticImage(uint32_t code, uint32_t codeSize, uint32_t readOnly, uint32_t writable,
                                         uint32_t dataSize) {
  guest::ImageLayout l;
  l.sections = {{code, code + codeSize, false, true},
                {readOnly, readOnly + dataSize, false, false},
                {writable, writable + dataSize, true, false}};
  l.codeBegin = code;
  l.codeEnd = code + codeSize;
  return l;
}

// An image of 64 KiB sections; the routines its tests' code calls (a finder and another) and a
// variable of its writable data.
namespace small_image {
constexpr uint32_t kCode = 0x04000000, kReadOnly = 0x04100000, kWritable = 0x04200000;
constexpr uint32_t kSectionSize = 0x10000;
inline guest::ImageLayout Image() { return SyntheticImage(kCode, kSectionSize, kReadOnly, kWritable, kSectionSize); }
constexpr uint32_t kBlock = guest::kUnlocatedBlockCount - 1;
constexpr uint32_t kFinder = kCode + 0x3800, kOther = kCode + 0x3900, kVariable = kWritable + 0x00;
}  // namespace small_image

// An image of 256 KiB of code and 64 KiB of each data; the routines its tests' code calls.
namespace large_image {
constexpr uint32_t kCode = 0x06000000, kReadOnly = 0x06100000, kWritable = 0x06200000;
constexpr uint32_t kCodeSize = 0x40000, kDataSize = 0x10000;
inline guest::ImageLayout Image() { return SyntheticImage(kCode, kCodeSize, kReadOnly, kWritable, kDataSize); }
constexpr uint32_t kBlock = guest::kUnlocatedBlockCount - 2;

// The routines' callees (a register write, a name stripper, a copy, a finder) and a word of flags.
constexpr uint32_t kWrite = kCode + 0x8000, kStrip = kCode + 0x8100, kCopy = kCode + 0x8200, kFinder = kCode + 0x8300;
constexpr uint32_t kDirty = kWritable + 0x10;
}  // namespace large_image

using Table = std::array<uint32_t, 4>;

// The second opcode bytes of the SSE steps the tests write (after 0x0F; with the prefix 0xF3 for the
// scalar single steps and 0xF2 for the scalar double ones, none for the compares, the exclusive or
// and the aligned move).
namespace sse {
constexpr uint8_t kLoad = 0x10, kStore = 0x11, kAdd = 0x58, kMultiply = 0x59, kSubtract = 0x5C, kDivide = 0x5E,
                  kMinimum = 0x5D, kMaximum = 0x5F, kWidth = 0x5A, kFromWhole = 0x2A, kTruncate = 0x2C, kRoot = 0x51,
                  kCompare = 0x2F, kUnorderedCompare = 0x2E, kExclusiveOr = 0x57, kAlignedMove = 0x28;
constexpr uint8_t kSingle = 0xF3, kDouble = 0xF2, kPacked = 0;
}  // namespace sse

// A small assembler for the routines' code.
struct Code {
  std::vector<uint8_t> bytes;
  Code& Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Code& Raw(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  Code& Push(uint32_t v) { return Raw({0x68}).Word(v); }
  Code& MoveEcx(uint32_t v) { return Raw({0xB9}).Word(v); }
  Code& StoreEsp4(uint32_t v) { return Raw({0xC7, 0x44, 0x24, 0x04}).Word(v); }
  Code& LoadFloat(uint32_t a) { return Raw({0xD9, 0x05}).Word(a); }
  Code& MultiplyFloat(uint32_t a) { return Raw({0xD8, 0x0D}).Word(a); }
  Code& LoadDouble(uint32_t a) { return Raw({0xDD, 0x05}).Word(a); }
  Code& LoadSse(uint32_t a) { return Raw({0xF3, 0x0F, 0x10, 0x05}).Word(a); }
  // A step of the SSE units on XMMr (sse::kLoad and the rest, with its prefix): with the float at an
  // absolute address, with XMMs, or with the stack word at [esp + d].
  Code& Sse(uint8_t prefix, uint8_t op, uint8_t r, uint32_t a) {
    return Prefix(prefix).Raw({0x0F, op, uint8_t(0x05 | r << 3)}).Word(a);
  }
  Code& SseXmm(uint8_t prefix, uint8_t op, uint8_t r, uint8_t s) {
    return Prefix(prefix).Raw({0x0F, op, uint8_t(0xC0 | r << 3 | s)});
  }
  Code& SseStack(uint8_t prefix, uint8_t op, uint8_t r, uint8_t d) {
    return Prefix(prefix).Raw({0x0F, op, uint8_t(0x44 | r << 3), 0x24, d});
  }
  Code& Prefix(uint8_t prefix) { return prefix ? Raw({prefix}) : *this; }
  Code& LoadEax(uint32_t a) { return Raw({0xA1}).Word(a); }
  Code& LoadTable(uint32_t a) { return Raw({0x8B, 0x04, 0x8D}).Word(a); }  // mov eax, [a + ecx * 4]
  Code& Call() { return Raw({0xE8}).Word(0); }
  // call target, from the code's place at `at`
  Code& CallTo(uint32_t at, uint32_t target) { return Raw({0xE8}).Word(target - (at + uint32_t(bytes.size()) + 4)); }
  Code& MoveEsi(uint32_t v) { return Raw({0xBE}).Word(v); }
  Code& PushEsi() { return Raw({0x56}); }
  Code& PushEax() { return Raw({0x50}); }
  Code& Ret() { return Raw({0xC3}); }
  // jmp target, from the code's place at `at`
  Code& JumpTo(uint32_t at, uint32_t target) { return Raw({0xE9}).Word(target - (at + uint32_t(bytes.size()) + 4)); }
};

// A small assembler: code at a guest address, with short branches bound to labels later.
struct Asm {
  explicit Asm(uint32_t at) : at(at) {}
  uint32_t at;
  std::vector<uint8_t> b;
  uint32_t Here() const { return at + uint32_t(b.size()); }
  Asm& Raw(std::initializer_list<uint8_t> x) {
    b.insert(b.end(), x);
    return *this;
  }
  Asm& Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Asm& Push(uint32_t v) { return Raw({0x68}).Word(v); }
  Asm& Call(uint32_t target) {
    const uint32_t next = Here() + 5;
    return Raw({0xE8}).Word(target - next);
  }
  Asm& Jump(uint32_t target) {
    const uint32_t next = Here() + 5;
    return Raw({0xE9}).Word(target - next);
  }
  Asm& LoadState() { return Raw({0x8B, 0x44, 0x24, 0x04}); }  // mov eax, [esp + 4]
  // A short branch of opcode op whose target Bind gives later.
  size_t Branch(uint8_t op) {
    Raw({op, 0});
    return b.size() - 1;
  }
  void Bind(size_t branch) { b[branch] = uint8_t(b.size() - (branch + 1)); }
};

class LocatorTest : public testing_guest::GuestTest {
 protected:
  void Plant(const Asm& a) { PlantBytes(a.at, a.b); }
  void PlantTable(uint32_t at, uint32_t first) {
    for (uint32_t i = 0; i < 4; ++i) PlantU32(at + 4 * i, first + 0x101 * i);
  }
  static Table TableAt(uint32_t at) {
    Table t;
    memory::CopyFromGuest(t.data(), at, sizeof t);
    return t;
  }
  static guest::ElementSource Source(uint32_t address) {
    guest::ElementAt at;
    EXPECT_TRUE(guest::FindElement(address, &at));
    return at.source;
  }
  static std::string Text(uint32_t address) { return memory::ReadGuestCString(address, 64); }
  std::string NoteOf(const std::string& name) const {
    for (const std::string& line : LogLines())
      if (line.find("game data: " + name + " ") != std::string::npos) return line;
    return "";
  }

  // mov eax, [esp + 4]; cmp eax, 3; ja the default; jmp [cases + eax * 4], then the cases and the
  // default: body(a, k) writes case k (0 to 2), and with k 3 the default. The table holds four
  // entries, the first case's twice.
  void PlantSwitch(uint32_t at, uint32_t cases, const std::function<void(Asm&, size_t)>& body) {
    Asm a(at);
    a.LoadState().Raw({0x83, 0xF8, 0x03});
    const size_t toDefault = a.Branch(0x77);
    a.Raw({0xFF, 0x24, 0x85}).Word(cases);
    std::array<uint32_t, 3> caseAt{};
    for (size_t k = 0; k < 3; ++k) {
      caseAt[k] = a.Here();
      body(a, k);
    }
    a.Bind(toDefault);
    body(a, 3);
    Plant(a);
    const uint32_t entries[] = {caseAt[0], caseAt[1], caseAt[0], caseAt[2]};
    for (uint32_t k = 0; k < 4; ++k) PlantU32(cases + 4 * k, entries[k]);
  }
};

}  // namespace locator_testing
