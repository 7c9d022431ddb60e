#pragma once
// A fixture for the member families: the link-node pool, the state mask as plain words,
// fakes at test entries of this role, and owners whose slots are fakes handing out chosen
// members.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/core/game_object.h"

namespace members::members_testing {

using guest::Cdecl;
using guest::Thiscall;

inline constexpr uint32_t MembersTestEntry(uint32_t k) { return dispatch::TitleEntry(21, 0xE00 + k); }

inline std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

class MembersTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Call<Cdecl, void()>(0x527FE);  // the link-node pool
  }

  template <class Conv, class Sig, class F>
  uint32_t Stub(F fn) {
    const uint32_t at = MembersTestEntry(next_++);
    Fake<Conv, Sig>(at, std::move(fn));
    return at;
  }
  void Log(const std::string& s) { calls.push_back(s); }

  // Memory filled with a planted byte, so that stores show.
  uint32_t Filled(uint32_t size, uint8_t fill = 0xAA) {
    const uint32_t at = Alloc(size);
    memory::FillGuest(at, fill, size);
    return at;
  }

  // The state mask read and written as plain words; every write is logged.
  void FakeStateMask() {
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Ref<core::GameObject>(o).StateMask(); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      Log("mask " + Hex(o) + " " + Hex(low) + " " + Hex(high));
      memory::Ref<core::GameObject>(o).stateMaskLow = low;
      memory::Ref<core::GameObject>(o).stateMaskHigh = high;
    });
  }

  // An object of `size` bytes whose table answers slot k with `slots[k]` (a member or a
  // value), the table built from stubs; other slots trap.
  uint32_t MakeOwner(const std::map<uint32_t, uint32_t>& members, uint32_t size = 96) {
    const uint32_t o = Alloc(size);
    std::vector<uint32_t> table(48, 0);
    for (const auto& entry : members) {
      const uint32_t member = entry.second;
      table[entry.first] = Stub<Thiscall, uint32_t(uint32_t)>([member, o](uint32_t self) {
        EXPECT_EQ(self, o);  // asked of this object, not another
        return member;
      });
    }
    // Slot 1: the object's own position field.
    table[1] = Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t self) { return self + 56; });
    const uint32_t t = Alloc(4 * 48);
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(t + 4 * i, table[i]);
    memory::Store32(o, t);
    return o;
  }
  // A slot that takes nothing but this, answers `answer()` and must be asked of `of`.
  template <class R, class F>
  uint32_t AskedOf(uint32_t of, F answer) {
    return Stub<Thiscall, R(uint32_t)>([of, answer](uint32_t self) {
      EXPECT_EQ(self, of) << "asked of " << Hex(self) << ", not " << Hex(of);
      return R(answer());
    });
  }
  // A slot that takes nothing but this and answers `answer()`; it must be asked of an object
  // whose table holds it, so a slot asked of another object or member shows.
  template <class R, class F>
  uint32_t OwnSlot(F answer) {
    const uint32_t at = MembersTestEntry(next_);
    return Stub<Thiscall, R(uint32_t)>([at, answer](uint32_t self) {
      EXPECT_TRUE(TableHolds(self, at)) << "entry " << Hex(at) << " asked of " << Hex(self);
      return R(answer());
    });
  }
  // Whether the table of the object at `self` holds `entry` in one of its first 64 slots.
  static bool TableHolds(uint32_t self, uint32_t entry) {
    const uint32_t table = memory::Load32(self);
    for (uint32_t s = 0; s < 64; ++s) {
      if (memory::Load32(table + 4 * s) == entry) return true;
    }
    return false;
  }
  void SetSlot(uint32_t object, uint32_t slot, uint32_t at) { memory::Store32(memory::Load32(object) + 4 * slot, at); }
  core::GameObject& Game(uint32_t o) { return memory::Ref<core::GameObject>(o); }

  std::vector<std::string> calls;

 private:
  uint32_t next_ = 0;
};

}  // namespace members::members_testing
