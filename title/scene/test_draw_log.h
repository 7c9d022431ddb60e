/*
 * Replaces guest routines at fixed addresses with lambdas that turn a call into a line of text, so
 * a test can compare strings in call order. SetUp installs them after the base fixture's own
 * set-up, and they all append to drawLog. Float arguments passed by address are read at the moment
 * of the call, so the log keeps their values even if the buffer is reused later. Two fakes log
 * nothing: one counts its calls in deviceReads, the other answers with overlay.
 */
#pragma once
// The platform layer's drawing wrappers and the Direct3D entry points faked for the scene's
// drawing tests: each call is written to a log as one readable line, with its arguments.

#include <cstdio>
#include <string>
#include <vector>

#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"

namespace scene::testing_level {

inline std::string Num(float v) {
  char s[32];
  // %g keeps six significant digits: 1.0f gives "1" and 0.25f gives "0.25", while floats that
  // differ further down print alike.
  std::snprintf(s, sizeof s, "%g", double(v));
  return s;
}
// Two floats 1 and 0.5 give "1 0.5", with no space at either end; a count of 0 gives an empty
// string.
inline std::string Floats(uint32_t at, uint32_t count) {
  std::string s;
  for (uint32_t i = 0; i < count; ++i) s += (i ? " " : "") + Num(memory::LoadF32(at + 4 * i));
  return s;
}

class DrawLogTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    using guest::Cdecl;
    using guest::Stdcall;
    auto put = [this](std::string line) { drawLog.push_back(std::move(line)); };
    Fake<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x140860, [put](int32_t reg, uint32_t data, uint32_t count) {
      // The count is in groups of four floats, so a count of 2 logs eight numbers.
      put("constants " + std::to_string(reg) + ": " + Floats(data, 4 * count));
    });
    Fake<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x1408A2, [put](int32_t slot, uint32_t data, uint32_t count) {
      put("slot constants " + std::to_string(slot) + ": " + Floats(data, 4 * count));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, [put](uint32_t s, uint32_t t, uint32_t p) {
      put("stage " + std::to_string(s) + " " + std::to_string(t) + " " + std::to_string(p));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140C2B, [put](uint32_t s, uint32_t t, uint32_t v) {
      put("stage state " + std::to_string(s) + " " + std::to_string(t) + " " + std::to_string(v));
    });
    Fake<Cdecl, void(uint32_t)>(0x1407A4, [put](uint32_t p) { put("program " + std::to_string(p)); });
    Fake<Cdecl, void(uint32_t)>(0x14082E, [put](uint32_t m) { put("shader " + std::to_string(m)); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x1409DE, [put](uint32_t s, uint32_t v) {
      put("rs " + std::to_string(s) + " " + std::to_string(v));
    });
    Fake<Cdecl, uint32_t()>(0x14017C, [this] {
      ++deviceReads;
      return 0x7000u;
    });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D6D0, [put](uint32_t s, uint32_t b, uint32_t stride) {
      put("stream " + std::to_string(s) + " " + std::to_string(b) + " " + std::to_string(stride));
    });
    Fake<Stdcall, void(uint32_t, uint32_t)>(0x17E780, [put](uint32_t b, uint32_t base) {
      put("indices " + std::to_string(b) + " " + std::to_string(base));
    });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17CE70, [put](uint32_t p, uint32_t n, uint32_t i) {
      put("draw " + std::to_string(p) + " " + std::to_string(n) + " " + std::to_string(i));
    });
    // Read through this at each call, so a test can change overlay after SetUp.
    Fake<Cdecl, uint32_t()>(0x4617F, [this] { return overlay; });
    memory::Store32(0x18C8F4, kIndexDataWord);
  }
  // What the index buffer binding leaves for the draw to read.
  static constexpr uint32_t kIndexDataWord = 0xD00D;

  std::vector<std::string> drawLog;
  int deviceReads = 0;
  uint32_t overlay = 0;
};

}  // namespace scene::testing_level
