/*
 * Lets a test run code against a single character with its surroundings replaced: commands append
 * a line to `calls`, while queries check that they are asked about `npc` and answer from fields
 * the test sets. The base SetUp must run first, since objects and entries are made on top of it.
 * Logged then looks for one exact line among those recorded.
 */
#pragma once
// A fixture for NpcType02: the object with its table planted at the class's image address, the
// shared character routines as logging fakes and the state mask as plain words.

#include <cstdint>
#include <string>

#include "title/characters/npc_type02.h"
#include "title/characters/test_characters.h"

namespace characters::characters_testing {

class NpcType02Test : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    npc = MakeObject({}, kNpcType02Size);
    const uint32_t table = memory::Load32(npc);
    // Copies all 48 slots MakeObject made, so slot 1 still answers with the position field. Once
    // the object points at the class's address, SetSlot(npc, ...) writes there and no longer in
    // the table MakeObject allocated.
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(kNpcType02Vtable + 4 * i, memory::Load32(table + 4 * i));
    memory::Store32(npc, kNpcType02Vtable);
    Game(npc).position = {10.0f, 20.0f, 30.0f};
    FakeShared();
  }
  NpcType02& N() { return memory::Ref<NpcType02>(npc); }
  // The shared character routines log their calls; the queries answer from the fixture's words.
  void FakeShared() {
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F20C, [this](uint32_t o, uint32_t n) { Log("script " + Hex(o) + " " + Hex(n)); });
    Fake<Cdecl, void(uint32_t, int32_t)>(0x10F458, [this](uint32_t o, int32_t n) { Log("player script " + Hex(o) + " " + std::to_string(n)); });
    // This query and the next share aiMode: 0 and 1 make both true, 2 to 6 make just the next one
    // true, and 7 or more makes both false.
    Fake<Cdecl, bool(uint32_t)>(0x10EAF3, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return aiMode < 2;
    });
    Fake<Cdecl, bool(uint32_t)>(0x10EB0F, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return aiMode < 7;
    });
    Fake<Cdecl, void(uint32_t)>(0x10EB22, [this](uint32_t o) { Log("flag400000 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t, float)>(0x10EB8C, [this](uint32_t o, float v) { Log("goalB " + Hex(o) + " " + std::to_string(v)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x10E9EC, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return target;
    });
    Fake<Cdecl, double(uint32_t)>(0x10E91B, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return distance;
    });
    Fake<Cdecl, int32_t(uint32_t)>(0x10F10B, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return facing;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F00F, [this](uint32_t o, uint32_t t) { Log("target object " + Hex(o) + " " + Hex(t)); });
    Fake<Cdecl, void(uint32_t, int32_t)>(0x10F938, [this](uint32_t o, int32_t p) { Log("target player " + Hex(o) + " " + std::to_string(p)); });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x10F7B8, [this](uint32_t o, int32_t p, uint32_t f) {
      Log("engage " + Hex(o) + " " + std::to_string(p) + " " + Hex(f));
    });
    // Object words are logged as uppercase hex without a prefix and floats with six decimals, so
    // 1.5 reads "1.500000".
    Fake<Cdecl, void(uint32_t, uint32_t, float)>(0x10F9E5, [this](uint32_t o, uint32_t p, float v) {
      Log("go to " + Hex(o) + " " + Hex(p) + " " + std::to_string(v));
    });
  }
  bool Logged(const std::string& s) const {
    for (const auto& l : calls) if (l == s) return true;
    return false;
  }

  uint32_t npc = 0;
  uint32_t aiMode = 0;
  uint32_t target = 0;
  double distance = 0.0;
  int32_t facing = 0;
};

}  // namespace characters::characters_testing
