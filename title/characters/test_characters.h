#pragma once
// A fixture for the character families: the link-node pool, the state mask as plain words,
// fakes at test entries of this role, and objects whose table slots are chosen fakes.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/core/game_object.h"

namespace characters::characters_testing {

using guest::Cdecl;
using guest::Thiscall;

inline constexpr uint32_t CharactersTestEntry(uint32_t k) { return dispatch::TitleEntry(22, 0xE00 + k); }

inline std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

class CharactersTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Call<Cdecl, void()>(0x527FE);  // the link-node pool
  }

  template <class Conv, class Sig, class F>
  uint32_t Stub(F fn) {
    const uint32_t at = CharactersTestEntry(next_++);
    Fake<Conv, Sig>(at, std::move(fn));
    return at;
  }
  void Log(const std::string& s) { calls.push_back(s); }

  // The state mask read and written as plain words; every write is logged.
  void FakeStateMask() {
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Ref<core::GameObject>(o).StateMask(); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      Log("mask " + Hex(o) + " " + Hex(low) + " " + Hex(high));
      memory::Ref<core::GameObject>(o).stateMaskLow = low;
      memory::Ref<core::GameObject>(o).stateMaskHigh = high;
    });
  }

  // An object of `size` bytes with a table of 48 slots: slot 1 hands out the position field
  // (+56), the given slots the given entries, the rest 0.
  uint32_t MakeObject(const std::map<uint32_t, uint32_t>& slots, uint32_t size = 96) {
    const uint32_t o = Alloc(size);
    const uint32_t t = Alloc(4 * 48);
    memory::Store32(t + 4, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t self) { return self + 56; }));
    for (const auto& s : slots) memory::Store32(t + 4 * s.first, s.second);
    memory::Store32(o, t);
    return o;
  }
  // An entry that returns `value` (no arguments but this).
  uint32_t Returns(uint32_t value) {
    return Stub<Thiscall, uint32_t(uint32_t)>([value](uint32_t) { return value; });
  }
  void SetSlot(uint32_t object, uint32_t slot, uint32_t at) { memory::Store32(memory::Load32(object) + 4 * slot, at); }
  core::GameObject& Game(uint32_t o) { return memory::Ref<core::GameObject>(o); }

  std::vector<std::string> calls;

 private:
  uint32_t next_ = 0;
};

}  // namespace characters::characters_testing
