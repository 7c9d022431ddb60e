/*
 * Calls a character's guest routines by address and checks the fields and calls they leave behind,
 * from construction through state changes to defeat and destruction. Fake puts a C++ lambda in
 * place of a guest routine and SetSlot does the same for a virtual slot. Many of these lambdas
 * append a line to the shared calls list, so a single comparison covers arguments and order
 * together. Several tests first plant a value that the routine must replace or leave alone, so a
 * missing or extra store shows up.
 */
#include "title/characters/npc_type02.h"

#include <string>
#include <vector>

#include "title/characters/test_npc_type02.h"

namespace characters {
namespace {

using characters_testing::Hex;
using characters_testing::NpcType02Test;
using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;

// Covers the path where the allocation succeeds: the base constructor runs first, then the member
// arrays and handles, the companion's setup, and last the character's own script, goal and mask
// steps.
TEST_F(NpcType02Test, ConstructionBuildsTheCompanionAndStartsWaitingWithDamageIgnored) {
  PlantU32(0x1B4A58, 0x41200000);  // 10.0
  // The planted constants differ, so a failed check points at its source: 7.5 ends in value1340,
  // 2.25 in the param call, 3.5 in the emitter's slot 4 call, 450 in closeRange and 66 in the
  // goalB call.
  PlantF32(0x1C83C4, 7.5f);
  PlantF32(0x1B8524, 2.25f);
  PlantF32(0x1BE2DC, 3.5f);
  PlantF32(0x1B4794, 4.0f);
  PlantF32(0x1B83D4, 450.0f);
  PlantF32(0x1B4A68, 66.0f);
  // Filling from offset 1144 to the end with 0xCC makes a field the constructor skips read as
  // 0xCCCCCCCC. Without it, a zero left over from allocation could pass for a store.
  memory::FillGuest(npc + 1144, 0xCC, kNpcType02Size - 1144);
  // This index lives outside the object, so the fill does not cover it. A nonzero start is needed
  // to see that construction resets it to 0.
  memory::Store32(kNpcType02PropSlotIndex, 3);
  // The lambda logs the base constructor's arguments and stores nothing, so the position already
  // in the object stays as it was.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x1087B8, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t w, uint32_t props) {
        Log("character " + Hex(name) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
            std::to_string(int(z)) + " " + Hex(w) + " " + Hex(props));
        return s;
      });
  // Logging the address relative to npc keeps the expected text independent of where the object
  // was allocated. The offsets also show the layout: two 88-byte elements from 1492 end at 1668,
  // where the array of four begins.
  Fake<Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(0x1480A, [this](uint32_t a, uint32_t size, int32_t n, uint32_t ctor) {
    Log("array +" + std::to_string(a - npc) + " " + std::to_string(size) + " " + std::to_string(n) + " " + Hex(ctor));
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
    Log("handle +" + std::to_string(h - npc));
    memory::Store32(h, 0);  // an empty handle
    return h;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t n) { Log("pack " + Hex(n)); return 0u; });
  Fake<Thiscall, void(uint32_t, float)>(0x2FEF6, [this](uint32_t o, float v) { Log("param " + Hex(o) + " " + std::to_string(v)); });
  // The object has 152 bytes, the same size the allocation lambda further down accepts.
  const uint32_t emitter = MakeObject({}, 152);
  SetSlot(emitter, 4, Stub<Thiscall, void(uint32_t, float)>([this, emitter](uint32_t self, float v) {
    EXPECT_EQ(self, emitter);
    Log("emitter 4 " + std::to_string(v));
  }));
  SetSlot(emitter, 10, Stub<Thiscall, void(uint32_t, int32_t)>([this, emitter](uint32_t self, int32_t v) {
    EXPECT_EQ(self, emitter);
    Log("emitter 10 " + std::to_string(v));
  }));
  SetSlot(emitter, 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this, emitter](uint32_t self, uint32_t p) {
            EXPECT_EQ(self, emitter);
            const math::Vec3f& v = memory::Ref<math::Vec3f>(p);
            Log("emitter at " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z));
          }));
  // The start z of 9 is there to show the drop: with 4.0 planted at 0x1B4794, the point passed to
  // slot 0 comes out as (1, 2, 5).
  Game(emitter).position = {1.0f, 2.0f, 9.0f};
  // Answers only a request for exactly 152 bytes. Any other size gets 0, which sends the
  // constructor down the path without a companion and fails the comparison below.
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [emitter](uint32_t size) { return size == 152 ? emitter : 0u; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFA460, [this](uint32_t s, uint32_t p) { Log("emitter +" + std::to_string(p - npc)); return s; });
  Fake<Thiscall, void(uint32_t, int32_t)>(0xFA51A, [this](uint32_t s, int32_t m) { Log("mode " + Hex(s) + " " + std::to_string(m)); });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x3596E, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t d) {
    Log("componentJ " + Hex(o) + " " + Hex(a) + Hex(b) + Hex(d));
    return uint8_t(1);
  });
  Fake<Cdecl, bool(uint32_t)>(0x10CB9E, [this](uint32_t o) { Log("marker " + Hex(o)); return true; });
  // Both mask words start nonzero, so the test can tell adding bits from overwriting them. Low
  // 0x10 becomes 0x1010, while high 0x4 stays.
  Game(npc).stateMaskLow = 0x10;
  Game(npc).stateMaskHigh = 0x4;
  const uint32_t name = AllocString("Warden");
  const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x111378, npc, name, 11.0f, 22.0f, 33.0f, 0x4000u, 0x5150u);
  EXPECT_EQ(r, npc);
  // The order is part of the contract: the companion is fully set up between the param call and
  // the character's script, and the mask change comes before the last two calls.
  const std::vector<std::string> expected = {
      "character " + Hex(name) + " 11 22 33 4000 5150", "array +1160 12 8 9376B", "handle +1260", "handle +1264",
      "array +1372 12 8 9376B", "array +1492 88 2 10FAD0", "array +1668 88 4 10FAD0", "pack 1C85B0", "pack 1C85A0",
      "pack 1C8590", "param " + Hex(npc) + " 2.250000", "emitter +56", "emitter 4 3.500000", "emitter 10 5",
      "emitter at 1.000000 2.000000 5.000000", "mask " + Hex(emitter) + " 0 90", "mode " + Hex(emitter) + " 0",
      "script " + Hex(npc) + " 1C7E50", "goalB " + Hex(npc) + " 66.000000", "list10 " + Hex(npc),
      "mask " + Hex(npc) + " 1010 4", "componentJ " + Hex(npc) + " 011", "marker " + Hex(npc)};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(N().base.base.vtable, kNpcType02Vtable);
  EXPECT_EQ(N().companion, emitter);
  EXPECT_EQ(memory::LoadF32(emitter + 12), 4.0f);
  EXPECT_EQ(memory::Load8(emitter + 16), 110u);
  EXPECT_EQ(memory::Load8(emitter + 17), 100u);
  EXPECT_EQ(N().soundBankName, 0x1C83D4u);
  // The arguments were 11 and 33, yet home is 10 and 30. It is therefore read from the object's
  // position after the base constructor and not from the arguments.
  EXPECT_EQ(N().homePosition.x, 10.0f);
  EXPECT_EQ(N().homePosition.z, 30.0f);
  EXPECT_EQ(N().lastCloseScript, -1);
  EXPECT_EQ(N().nextCloseScript, -1);
  EXPECT_EQ(N().value1332, 10.0f);
  EXPECT_EQ(N().word1336, 0.0f);
  EXPECT_EQ(N().value1340, 7.5f);
  EXPECT_EQ(N().closeRange, 450.0f);
  EXPECT_EQ(N().ignoreDamage, 1u);
  EXPECT_EQ(N().secondForm, 0u);
  // All of these lie in memory that can hold fill bytes, so a zero here means an explicit store.
  // The loop goes through pointers because the fields are not adjacent.
  for (int32_t* w : {&N().state, &N().behaviourSet, &N().word1256, &N().phase, &N().behaviourSetTimer, &N().stateTimer,
                     &N().state4Delay, &N().state4Param, &N().state3Count, &N().state3Param, &N().state5Count,
                     &N().state5Param, &N().decisionTimer, &N().spawnedCount, &N().turnAccumulator,
                     &N().clearedWord1148, &N().turnScriptTimer}) {
    EXPECT_EQ(*w, 0);
  }
  // Index order is not time order. OnThrowFrame charges at entry 0, creates the minions at entry
  // 1, flashes at entry 4 and throws at entries 2 and 3, so in time the frames run 12, 23, 55, 98,
  // 114.
  EXPECT_EQ(N().eventFrame[0], 12);
  EXPECT_EQ(N().eventFrame[1], 23);
  EXPECT_EQ(N().eventFrame[2], 98);
  EXPECT_EQ(N().eventFrame[3], 114);
  EXPECT_EQ(N().eventFrame[4], 55);
  EXPECT_EQ(N().loopSoundHandle, -1);
  EXPECT_EQ(N().soundHandleA, -1);
  // The saved copy includes bit 0x1000, so it is taken after the mask change and not before it.
  EXPECT_EQ(N().savedMaskLow, 0x1010u);
  EXPECT_EQ(N().savedMaskHigh, 0x4u);
  EXPECT_EQ(N().propsFound, 0u);
  EXPECT_EQ(N().retargetPending, 0u);
  EXPECT_EQ(memory::Load32(kNpcType02PropSlotIndex), 0u);
  EXPECT_EQ(memory::Load32(npc + 1272), 0xCCCCCCCCu);  // previousState is not written
}

// Follows the path where the allocation returns 0. The character must still be built completely,
// with a null companion and no call made on it.
TEST_F(NpcType02Test, ConstructionWithoutMemoryForTheCompanionLeavesItOut) {
  PlantF32(0x1B8524, 2.25f);
  PlantF32(0x1B4A68, 66.0f);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x1087B8, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t w, uint32_t props) {
        EXPECT_EQ(s, npc);
        Log("character " + Hex(name) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
            std::to_string(int(z)) + " " + Hex(w) + " " + Hex(props));
        return s;
      });
  Fake<Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(0x1480A, [this](uint32_t a, uint32_t size, int32_t n,
                                                                             uint32_t ctor) {
    Log("array +" + std::to_string(a - npc) + " " + std::to_string(size) + " " + std::to_string(n) + " " + Hex(ctor));
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
    Log("handle +" + std::to_string(h - npc));
    memory::Store32(h, 0);  // an empty handle
    return h;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t n) {
    Log("pack " + Hex(n));
    return 0u;
  });
  Fake<Thiscall, void(uint32_t, float)>(
      0x2FEF6, [this](uint32_t o, float v) { Log("param " + Hex(o) + " " + std::to_string(v)); });
  // Logs the request as well as refusing it, so the expected list shows at which point the
  // companion would have been created.
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
    Log("new " + std::to_string(size));
    return 0u;
  });
  Fake<Thiscall, void(uint32_t, int32_t)>(
      0xFA51A, [this](uint32_t s, int32_t m) { Log("mode " + Hex(s) + " " + std::to_string(m)); });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x3596E, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t d) {
        Log("componentJ " + Hex(o) + " " + Hex(a) + Hex(b) + Hex(d));
        return uint8_t(1);
      });
  Fake<Cdecl, bool(uint32_t)>(0x10CB9E, [this](uint32_t o) {
    Log("marker " + Hex(o));
    return true;
  });
  // A stale nonzero pointer shows that the constructor stores the null itself; leaving the field
  // alone would keep 0x1234.
  N().companion = 0x1234;
  Game(npc).stateMaskLow = 0x10;
  Game(npc).stateMaskHigh = 0x4;
  const uint32_t name = AllocString("Warden");
  Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(0x111378, npc, name, 1.0f, 2.0f,
                                                                                        3.0f, 0u, 0u);
  EXPECT_EQ(N().companion, 0u);
  // The same steps as with a companion, less the companion's own.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "character " + Hex(name) + " 1 2 3 0 0", "array +1160 12 8 9376B", "handle +1260",
                       "handle +1264", "array +1372 12 8 9376B", "array +1492 88 2 10FAD0", "array +1668 88 4 10FAD0",
                       "pack 1C85B0", "pack 1C85A0", "pack 1C8590", "param " + Hex(npc) + " 2.250000", "new 152",
                       "script " + Hex(npc) + " 1C7E50", "goalB " + Hex(npc) + " 66.000000", "list10 " + Hex(npc),
                       "mask " + Hex(npc) + " 1010 4", "componentJ " + Hex(npc) + " 011", "marker " + Hex(npc)}));
}

// The handles are released in the reverse of the order in which construction set them up, 1264
// before 1260, and the base destructor runs last because it ends the object they belong to.
TEST_F(NpcType02Test, DestructionReleasesBothHandlesThenTheCharacter) {
  N().base.base.vtable = 0x1234;
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t h) { Log("release +" + std::to_string(h - npc)); return 0u; });
  // Reads the object's first word at the moment of the call. Finding the class's own table there
  // instead of the planted 0x1234 shows that the destructor restores the table before it enters
  // the base.
  Fake<Thiscall, void(uint32_t)>(0x10894B, [this](uint32_t s) {
    Log("character " + Hex(memory::Load32(s)));
  });
  Call<Thiscall, void(uint32_t)>(0x1116AB, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"release +1264", "release +1260", "character " + Hex(kNpcType02Vtable)}));
}

// This is the element constructor passed for the arrays at 1492 and 1668. It must return its own
// address and touch just the first 36 bytes, three vectors of 12, of the 88.
TEST_F(NpcType02Test, BeamElementsClearTheirThreeVectorsOnly) {
  const uint32_t b = Alloc(88);
  memory::FillGuest(b, 0x5A, 88);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10FAD0, b)), b);
  for (uint32_t k = 0; k < 36; k += 4) EXPECT_EQ(memory::Load32(b + k), 0u);
  // The words at 36 and 84 are the first and the last after the cleared part, so a clear that runs
  // too far shows at either end.
  EXPECT_EQ(memory::Load32(b + 36), 0x5A5A5A5Au);
  EXPECT_EQ(memory::Load32(b + 84), 0x5A5A5A5Au);
}

// For modes of 2 and up the result keeps the upper 24 bits, so it can be nonzero although its low
// byte is 0. A caller has to test the low byte alone: 0x1FF gives 0x100.
TEST_F(NpcType02Test, TheEmitterModeTestAnswersOneBelowTwoElseTheModeWithoutItsLowByte) {
  const uint32_t e = Alloc(152);
  // 0x80000001 is the signed edge. Read as signed it would be below 2 and give 1; the expected
  // 0x80000000 requires an unsigned comparison.
  for (const auto& [mode, expected] : std::vector<std::pair<uint32_t, uint32_t>>{
           {0, 1}, {1, 1}, {2, 0}, {0x1FF, 0x100}, {0x80000001u, 0x80000000u}}) {
    memory::Store32(e + 136, mode);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10FABB, e)), expected) << mode;
  }
}

// The replacement applies to set 1 alone: sets 3 and 0 are stored unchanged even in phase 5. The
// set's timer restarts in every case, replaced or not.
TEST_F(NpcType02Test, BehaviourSetOneBecomesTwoFromPhaseFour) {
  struct Case { int32_t phase, set, stored; };
  // Phases 3 and 4 bracket the limit. Phase -1 keeps set 1, so the comparison is signed; an
  // unsigned one would take -1 as a huge phase and store 2.
  for (const Case k : {Case{4, 1, 2}, Case{9, 1, 2}, Case{3, 1, 1}, Case{0, 1, 1}, Case{5, 3, 3}, Case{5, 0, 0}, Case{-1, 1, 1}}) {
    N().phase = k.phase;
    N().behaviourSetTimer = 40;
    Call<Thiscall, void(uint32_t, int32_t)>(0x10FB02, npc, k.set);
    EXPECT_EQ(N().behaviourSet, k.stored) << k.phase << " " << k.set;
    EXPECT_EQ(N().behaviourSetTimer, 0);
  }
}

// One entry per row: the entry, its argument (or none), the state and set it leaves and the
// damage switch it leaves.
TEST_F(NpcType02Test, StateEntriesResetTheTimerRememberTheStateAndPickTheBehaviourSet) {
  // A negative ignore means the entry must leave the damage switch alone, and aims tells whether
  // it must also target the player.
  struct Case { uint32_t at; bool hasArg; uint32_t arg; int32_t state, set; int ignore; bool aims; };
  PlantF32(0x1B4994, 5.0f);
  // The pair 0x100 and 0x101 shows that only the low byte of the argument counts: 0x100 has a zero
  // low byte and picks set 2, while 0x101 picks set 1.
  for (const Case k : {Case{0x10FB2C, true, 0x100, 1, 2, 0, false}, Case{0x10FB2C, true, 0x101, 1, 1, 0, false},
                       Case{0x10FB61, true, 6, 3, 1, -1, false}, Case{0x10FB99, true, 2, 4, 1, -1, true},
                       Case{0x10FBE3, true, 3, 5, 1, -1, true}, Case{0x110702, true, 0, 7, 2, 1, false},
                       Case{0x110702, true, 1, 7, 1, 1, false}, Case{0x110739, false, 0, 8, 2, 1, true},
                       Case{0x110773, false, 0, 9, 3, -1, false}, Case{0x110C4F, false, 0, 10, 3, -1, false}}) {
    calls.clear();
    // No row enters state 11, so finding it in previousState shows that the old state was copied
    // before the new one was stored.
    N().state = 11;
    N().stateTimer = 17;
    N().behaviourSet = 0;
    N().behaviourSetTimer = 9;
    // The value 2 is neither of the values an entry stores, so an untouched switch can be told
    // from one set to 0 or 1.
    N().ignoreDamage = 2;
    // Under thiscall the callee removes its stack arguments. An entry that pops too much or too
    // little would shift the stack pointer for its caller, which this comparison catches.
    const uint32_t esp = c.esp;
    if (k.hasArg) {
      Call<Thiscall, void(uint32_t, uint32_t)>(k.at, npc, k.arg);
    } else {
      Call<Thiscall, void(uint32_t)>(k.at, npc);
    }
    EXPECT_EQ(c.esp, esp) << Hex(k.at);
    EXPECT_EQ(N().state, k.state) << Hex(k.at);
    EXPECT_EQ(N().previousState, 11) << Hex(k.at);
    EXPECT_EQ(N().stateTimer, 0) << Hex(k.at);
    EXPECT_EQ(N().behaviourSet, k.set) << Hex(k.at);
    EXPECT_EQ(N().behaviourSetTimer, 0) << Hex(k.at);
    EXPECT_EQ(int(N().ignoreDamage), k.ignore < 0 ? 2 : k.ignore) << Hex(k.at);
    EXPECT_EQ(Logged("target player " + Hex(npc) + " 3"), k.aims) << Hex(k.at);
  }
  // Checked after the loop, so these also show that the later entries leave the parameters of
  // states 3, 4 and 5 as they were stored.
  EXPECT_EQ(N().state3Param, 6);
  EXPECT_EQ(N().state4Param, 2);
  EXPECT_EQ(N().state5Param, 3);
}

// The cap works from above only: 9 is cut to 7, while -2 passes through unchanged, so the
// comparison is signed and there is no lower limit.
TEST_F(NpcType02Test, StateFourKeepsAtMostSevenWaves) {
  for (const auto& [count, stored] : std::vector<std::pair<int32_t, int32_t>>{{9, 7}, {7, 7}, {6, 6}, {-2, -2}}) {
    Call<Thiscall, void(uint32_t, int32_t)>(0x10FB99, npc, count);
    EXPECT_EQ(N().state4Param, stored);
  }
}

// With secondForm set, the entry still resets the state fields but leaves the behaviour set and
// its timer running, unlike the first-form row for the same address. Entering from state 3 also
// shows that a repeat entry records 3 as the previous state.
TEST_F(NpcType02Test, StateThreeInTheSecondFormLeavesTheBehaviourSet) {
  N().secondForm = 1;
  N().behaviourSet = 3;
  N().behaviourSetTimer = 44;
  N().state = 3;
  N().stateTimer = 8;
  Call<Thiscall, void(uint32_t, int32_t)>(0x10FB61, npc, 2);
  EXPECT_EQ(N().state, 3);
  EXPECT_EQ(N().previousState, 3);
  EXPECT_EQ(N().stateTimer, 0);
  EXPECT_EQ(N().behaviourSet, 3);
  EXPECT_EQ(N().behaviourSetTimer, 44);
}

// A refusal must change nothing at all, timers included, so the state already running goes on
// undisturbed.
TEST_F(NpcType02Test, TheMinionThrowIsRefusedWithSixMinionsOut) {
  N().state = 1;
  N().previousState = 4;
  N().stateTimer = 30;
  N().behaviourSetTimer = 31;
  N().spawnedCount = 6;
  Call<Thiscall, void(uint32_t)>(0x110773, npc);
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().previousState, 4);
  EXPECT_EQ(N().stateTimer, 30);
  EXPECT_EQ(N().behaviourSetTimer, 31);
  // Five is the highest count that is let in. The check happens at entry only, and a first-form
  // throw then adds two, so 5 can grow to 7.
  N().spawnedCount = 5;
  Call<Thiscall, void(uint32_t)>(0x110773, npc);
  EXPECT_EQ(N().state, 9);
  EXPECT_EQ(N().previousState, 1);
}

// The pointer is cleared after the companion is retired. That makes the entry repeatable: a second
// call finds 0, retires nothing and still enters state 10.
TEST_F(NpcType02Test, TheTransformationRetiresTheCompanionOnce) {
  Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
  N().companion = 0x4321;
  Call<Thiscall, void(uint32_t)>(0x110C4F, npc);
  EXPECT_EQ(calls, std::vector<std::string>{"retire 4321"});
  EXPECT_EQ(N().companion, 0u);
  calls.clear();
  N().state = 3;
  Call<Thiscall, void(uint32_t)>(0x110C4F, npc);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(N().state, 10);
}

TEST_F(NpcType02Test, TheDefeatSpawnsTheRewardAtThePosition) {
  // The lambda reads the state and set while the reward is being created, which pins the order:
  // state 12 and set 3 are stored before the call.
  Fake<Cdecl, void(float, float, float, int32_t)>(0x46D64, [this](float x, float y, float z, int32_t a) {
    Log("reward " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " + std::to_string(a) +
        " state " + std::to_string(N().state) + " set " + std::to_string(N().behaviourSet));
  });
  N().ignoreDamage = 0;
  Call<Thiscall, void(uint32_t)>(0x110CCD, npc);
  EXPECT_EQ(calls, std::vector<std::string>{"reward 10.000000 20.000000 30.000000 1000 state 12 set 3"});
  EXPECT_EQ(N().ignoreDamage, 1u);
}

// The retarget needs both conditions, and a blocked request is kept rather than dropped. Modes 7
// and 6 bracket the limit.
TEST_F(NpcType02Test, ARetargetWaitsForTheFlagAndALowAIMode) {
  PlantF32(0x1B4994, 5.5f);
  N().retargetPending = 1;
  aiMode = 7;
  Call<Thiscall, void(uint32_t)>(0x1106C3, npc);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(N().retargetPending, 1u);
  // Once allowed, the flag400000 call must come before the movement call, which gets the address
  // of the point at offset 1360 and the planted 5.5.
  aiMode = 6;
  Call<Thiscall, void(uint32_t)>(0x1106C3, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"flag400000 " + Hex(npc), "go to " + Hex(npc) + " " + Hex(npc + 1360) + " 5.500000"}));
  EXPECT_EQ(N().retargetPending, 0u);
  // The flag was cleared by the successful call, so the same mode now leads to no further order.
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1106C3, npc);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace characters
