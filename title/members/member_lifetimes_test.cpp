// The members' constructors, destructors and one-line accessors, each run at its own entry on
// memory filled with a marker, with the routines of other families faked where they are called.

#include <string>
#include <vector>

#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

// Keeps the object under test in self, so the logging fakes can name addresses as offsets from it
// and the expected lines don't depend on where it was allocated.
class MemberLifetimesTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t h) {
      Log("release " + Where(h));
      return 0u;
    });
    // The two delete routines fill separate lists, so a test can tell which of them a destructor
    // used.
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t b) { freed.push_back(b); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t b) { deleted.push_back(b); });
  }
  // An object of `size` bytes filled with the marker; faked calls name offsets from it.
  uint32_t Object(uint32_t size, uint8_t fill = 0xAA) {
    // Replaces the object that offsets are measured from; addresses in an earlier object are then
    // logged as plain hex.
    self = Filled(size, fill);
    size_ = size;
    return self;
  }
  // The end is exclusive: in a 56-byte object, self + 28 reads \"+28\" and self + 56 reads as hex.
  std::string Where(uint32_t a) const {
    return a >= self && a < self + size_ ? "+" + std::to_string(a - self) : Hex(a);
  }
  void LogAt(const char* what, uint32_t a) { Log(std::string(what) + " " + Where(a)); }

  uint32_t self = 0;
  uint32_t size_ = 0;
  std::vector<uint32_t> freed, deleted;
};

// Destructors that only store their table word, or store it and let go of the handle at +4.
TEST_F(MemberLifetimesTest, DestructorsStoreTheirTableAndReleaseTheirHandle) {
  struct Case {
    uint32_t at, size, vtable;
    bool releases;
  };
  const Case cases[] = {
      {0x1039B8, 24, 0x1BA08C, false},   // MemberB
      {0x1037ED, 152, 0x1BA0F8, false},  // MemberH
      {0x105EFD, 12, 0x1C7A34, true},    // MemberD
      {0x105F5A, 136, 0x1B9EFC, true},   // MemberE
      {0x106C3C, 36, 0x1C7A8C, true},    // MemberF
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(Hex(k.at));
    Object(k.size);
    calls.clear();
    Call<Thiscall, void(uint32_t)>(k.at, self);
    EXPECT_EQ(memory::Load32(self), k.vtable);
    // Nothing but the table word may change. The handle at +4 keeps its marker too, because the
    // faked release writes nothing.
    for (uint32_t i = 4; i < k.size; ++i) ASSERT_EQ(memory::Load8(self + i), 0xAA) << i;
    EXPECT_EQ(calls, k.releases ? std::vector<std::string>{"release +4"} : std::vector<std::string>{});
  }
  // The handle's own destructor releases the handle it is given.
  Object(16);
  calls.clear();
  // Passing +8 rather than +4 shows that the routine releases the address it is given, not a fixed
  // offset.
  Call<Thiscall, void(uint32_t)>(0x105F06, self + 8);
  EXPECT_EQ(calls, std::vector<std::string>{"release +8"});
  // The routines remove their own arguments, so the guest stack pointer must be back where it
  // began.
  EXPECT_EQ(c.esp, kStackTop);
}

// Deleting destructors run the destructor and free the object only for bit 0 of the flags.
TEST_F(MemberLifetimesTest, DeletingDestructorsFreeOnlyForBitZero) {
  Fake<Thiscall, void(uint32_t)>(0x6945D, [this](uint32_t r) { LogAt("~ref", r); });
  Fake<Thiscall, void(uint32_t)>(0x1040A3, [this](uint32_t p) { LogAt("~part", p); });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { LogAt("~base", o); });
  struct Case {
    uint32_t at, size, vtable;
    bool counted;  // freed with the counted delete, else uncounted
    std::vector<std::string> teardown;
  };
  // The teardown lists are in call order: the controller's reference at +28 goes before the one at
  // +8, and the world object's base comes last.
  const std::vector<Case> cases = {
      {0x107058, 56, 0x1C792C, false, {"~ref +28", "~ref +8"}},      // ActionController
      {0x10847F, 444, 0x1C79B8, false, {"~part +8"}},                // AnimatedPartHolder
      {0x109802, 200, 0x1C7E64, true, {"release +188", "release +140", "~base +0"}},  // CompactWorldObject
  };
  for (const Case& k : cases) {
    // 2 sets a bit other than bit 0 and must free nothing; 3 shows that the extra bit does not
    // prevent freeing.
    for (uint32_t flags : {0u, 1u, 2u, 3u}) {
      SCOPED_TRACE(Hex(k.at) + " " + std::to_string(flags));
      Object(k.size);
      if (k.at == 0x109802) memory::Store32(self + 188, 0);  // an empty component list
      calls.clear();
      freed.clear();
      deleted.clear();
      // The object's address is returned even when it was freed. The faked delete leaves the
      // memory in place, so the table word can still be read afterwards.
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.at, self, flags)), self);
      EXPECT_EQ(memory::Load32(self), k.vtable);
      EXPECT_EQ(calls, k.teardown);
      const std::vector<uint32_t> mine = (flags & 1) ? std::vector<uint32_t>{self} : std::vector<uint32_t>{};
      EXPECT_EQ(k.counted ? deleted : freed, mine);
      // The other delete must stay unused, whatever the flags.
      EXPECT_TRUE((k.counted ? freed : deleted).empty());
    }
  }
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(MemberLifetimesTest, ActionControllerBuiltAndTornDown) {
  // Returns its argument and writes nothing, so whatever changes in the object comes from the
  // controller's constructor itself.
  Fake<Thiscall, uint32_t(uint32_t)>(0xD0D37, [this](uint32_t r) {
    LogAt("ref", r);
    return r;
  });
  Fake<Thiscall, void(uint32_t)>(0x6945D, [this](uint32_t r) {
    // Logs the reference's own first word and the controller's table word as they stand during the
    // call, which proves both were stored before the reference is torn down.
    Log("~ref " + Where(r) + " " + Hex(memory::Load32(r)) + " " + Hex(memory::Load32(self)));
  });
  Object(56);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x107026, self, 0x5A1234u)), self);
  EXPECT_EQ(calls, (std::vector<std::string>{"ref +8", "ref +28"}));
  EXPECT_EQ(memory::Load32(self), 0x1C792Cu);
  EXPECT_EQ(memory::Load32(self + 4), 0x5A1234u);
  EXPECT_EQ(memory::Load16(self + 48), 0xFFFF);
  // The marker next to it shows that the store at +48 is 16 bits wide.
  EXPECT_EQ(memory::Load16(self + 50), 0xAAAA);
  EXPECT_EQ(memory::Load32(self + 52), 1u);
  EXPECT_EQ(memory::Load32(self + 12), 0xAAAAAAAAu);  // the faked reference constructors wrote nothing

  Object(56);
  calls.clear();
  // Run on a fresh marker object, so the table words seen in the log can only come from the
  // destructor.
  Call<Thiscall, void(uint32_t)>(0x104900, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"~ref +28 1B5888 1C792C", "~ref +8 1B5888 1C792C"}));
  EXPECT_EQ(memory::Load32(self + 4), 0xAAAAAAAAu);
  EXPECT_EQ(memory::Load32(self + 52), 0xAAAAAAAAu);
  EXPECT_EQ(c.esp, kStackTop);
}

// The controller's small shared routines: the word at +4, a zero that drops two arguments,
// and the global empty action.
TEST_F(MemberLifetimesTest, SharedSmallRoutines) {
  Object(40);
  // Each planted word is different, so an accessor that reads a neighbour gives a wrong answer.
  memory::Store32(self, 0x11111111);
  memory::Store32(self + 4, 0x44444444);
  memory::Store32(self + 8, 0x88888888);
  memory::Store32(self + 24, 0x24242424);
  memory::Store32(self + 28, 0x28282828);
  memory::Store32(self + 32, 0x32323232);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104DA6, self)), 0x44444444u);
  // This one answers the address of +4, while the routine above answers the word stored there.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104686, self)), self + 4);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10476F, self)), 0x28282828u);
  // A leftover in eax makes sure the zero is produced by the routine and not inherited.
  c.eax = 0x5EEDu;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x104DAA, self, 7u, 9u)), 0u);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104DAF, self)), 0x44F9BCu);
  // Has no result to check; the stack pointer shows that it removes both arguments.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x1096E0, self, 7u, 9u);
  EXPECT_EQ(c.esp, kStackTop);
  // MemberE's word +12 alone.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10404F, self, 0xC0FFEE12u);
  EXPECT_EQ(memory::Load32(self + 12), 0xC0FFEE12u);
  // The words on either side of +12 must survive the store.
  EXPECT_EQ(memory::Load32(self + 8), 0x88888888u);
  EXPECT_EQ(memory::Load32(self + 16), 0xAAAAAAAAu);
}

TEST_F(MemberLifetimesTest, MemberBResetKeepsItsTable) {
  // The reset stores the product of these two at +16: -9.5 * 0.25 = -2.375.
  PlantF32(0x1DE2A4, -9.5f);
  PlantF32(0x1BD248, 0.25f);
  Object(24);
  Call<Thiscall, void(uint32_t)>(0x1039BF, self);
  EXPECT_EQ(memory::Load32(self), 0xAAAAAAAAu);
  for (uint32_t o : {4u, 8u, 12u}) EXPECT_EQ(memory::LoadF32(self + o), 0.0f) << o;
  EXPECT_EQ(memory::LoadF32(self + 16), -2.375f);
  // A single byte is cleared at +20; the next one keeps its marker.
  EXPECT_EQ(memory::Load8(self + 20), 0);
  EXPECT_EQ(memory::Load8(self + 21), 0xAA);
}

TEST_F(MemberLifetimesTest, MemberHResetClearAndCurrentPoint) {
  PlantU32(0x1B8490, 0x45DAC000);
  PlantU32(0x1B9CAC, 0xC5DAC000);
  PlantF32(0x1B47FC, -1.0f);
  // Builds a fresh route member with 16 distinct points, entry k being (100 + k, -(200 + k)),
  // index 3 and cool-down 9, so each routine starts from the same known state.
  auto plant = [&] {
    Object(152);
    for (uint32_t k = 0; k < 16; ++k) {
      memory::Store32(self + 8 + 8 * k, 100 + k);
      memory::Store32(self + 12 + 8 * k, uint32_t(-int32_t(200 + k)));
    }
    memory::Store8(self + 136, 3);
    memory::Store8(self + 137, 9);
  };
  plant();
  Call<Thiscall, void(uint32_t)>(0x1056B6, self);
  EXPECT_EQ(memory::Load32(self), 0xAAAAAAAAu);
  EXPECT_EQ(memory::Load32(self + 4), 0xAAAAAAAAu);
  EXPECT_EQ(memory::Load32(self + 140), 0x45DAC000u);
  EXPECT_EQ(memory::Load32(self + 144), 0xC5DAC000u);
  EXPECT_EQ(memory::Load32(self + 148), 0u);
  EXPECT_EQ(memory::Load8(self + 136), 0);
  EXPECT_EQ(memory::Load8(self + 137), 0);
  for (uint32_t o : {8u, 12u, 16u, 20u}) EXPECT_EQ(memory::Load32(self + o), 0xFFFFFFFFu) << o;
  // The x of entry 2: the reset blanks entries 0 and 1 and leaves the rest of the old list in
  // place.
  EXPECT_EQ(memory::Load32(self + 24), 102u);

  plant();
  Call<Thiscall, void(uint32_t)>(0x105703, self);
  EXPECT_EQ(memory::Load8(self + 136), 0);
  // Here the clear differs from the reset: the cool-down and the destination are kept.
  EXPECT_EQ(memory::Load8(self + 137), 9);
  for (uint32_t o : {8u, 12u, 16u, 20u}) EXPECT_EQ(memory::Load32(self + o), 0xFFFFFFFFu) << o;
  EXPECT_EQ(memory::Load32(self + 24), 102u);
  EXPECT_EQ(memory::Load32(self + 140), 0xAAAAAAAAu);

  // The current point: present while its x is not -1.0; past the list it reads as -1.0.
  plant();
  struct Case {
    uint8_t index;
    int32_t x;
    uint32_t present;
  };
  // An x of 0 is a real point, and 15 is the last index inside the list. At 16 and 200 the answer
  // must be \"none\" without looking at memory past the points.
  for (const Case& k : {Case{3, 7, 1}, Case{3, -1, 0}, Case{15, 0, 1}, Case{16, 7, 0}, Case{200, 7, 0}}) {
    memory::Store8(self + 136, k.index);
    // Entry 16 would lie at 8 + 8 * 16 = 136, the index byte itself, so nothing is written for
    // indexes past the list.
    if (k.index < 16) memory::Store32(self + 8 + 8 * k.index, uint32_t(k.x));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x105708, self)), k.present) << int(k.index) << " " << k.x;
  }
  memory::Store8(self + 136, 5);
  // Entry 5 starts at 8 + 8 * 5 = 48, with its y at 52.
  memory::Store32(self + 48, 12);
  memory::Store32(self + 52, uint32_t(-34));
  // One word longer than the point, so a write past its 12 bytes would show.
  const uint32_t out = Filled(16, 0x77);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10572E, self, out)), out);
  EXPECT_EQ(memory::LoadF32(out), 12.0f);
  EXPECT_EQ(memory::LoadF32(out + 4), -34.0f);
  EXPECT_EQ(memory::LoadF32(out + 8), 0.0f);
  EXPECT_EQ(memory::Load32(out + 12), 0x77777777u);
  memory::Store8(self + 136, 16);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10572E, self, out);
  EXPECT_EQ(memory::LoadF32(out), -1.0f);
  EXPECT_EQ(memory::LoadF32(out + 4), -1.0f);
  // Past the list x and y read -1.0, but z is still 0.
  EXPECT_EQ(memory::LoadF32(out + 8), 0.0f);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(MemberLifetimesTest, AnimatedPartHolderBuiltAndTornDown) {
  Fake<Thiscall, uint32_t(uint32_t)>(0xDF6DA, [this](uint32_t p) {
    // Logging the word at +8 shows that the part's table is already stored when the player at +12
    // is built.
    Log("player " + Where(p) + " " + Hex(memory::Load32(self + 8)));
    return p;
  });
  Fake<Cdecl, void(uint32_t)>(0x1438A, [this](uint32_t p) { LogAt("clear", p); });
  // Fakes MemberH::Construct to show that the route member sits at +292 and receives the holder's
  // own argument as its owner.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10566A, [this](uint32_t h, uint32_t owner) {
    Log("route " + Where(h) + " " + Hex(owner));
    return h;
  });
  Object(444);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108459, self, 0x6E0040u)), self);
  EXPECT_EQ(calls, (std::vector<std::string>{"player +12 1C7898", "clear +12", "route +292 6E0040"}));
  EXPECT_EQ(memory::Load32(self), 0x1C79B8u);
  EXPECT_EQ(memory::Load32(self + 4), 0xAAAAAAAAu);
  // Offsets from here on are written relative to the part at +8.
  EXPECT_EQ(memory::LoadF32(self + 8 + 268), 0.0f);
  EXPECT_EQ(memory::LoadF32(self + 8 + 272), 0.0f);
  EXPECT_EQ(memory::Load16(self + 8 + 276), 0);
  EXPECT_EQ(memory::Load32(self + 8 + 280), 0u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1050BD, self)), self + 8);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1050D2, self)), self + 292);

  Fake<Thiscall, void(uint32_t)>(0x1040A3, [this](uint32_t p) {
    // Logs the table words of the holder and of the route member at +292. The latter is already
    // stored, so the route member is torn down before the part.
    Log("~part " + Where(p) + " " + Hex(memory::Load32(self)) + " " + Hex(memory::Load32(self + 292)));
  });
  Object(444);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x105094, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"~part +8 1C79B8 1BA0F8"}));
  // The route member's owner word is untouched; its teardown writes the table word alone.
  EXPECT_EQ(memory::Load32(self + 296), 0xAAAAAAAAu);
  EXPECT_EQ(c.esp, kStackTop);
}

// The forwarders hand the caller's arguments to the global service's slot, which removes them.
TEST_F(MemberLifetimesTest, HolderForwardsToTheServiceSlots) {
  std::vector<uint32_t> looked;
  const uint32_t service = Alloc(8);
  auto slot = [&](uint32_t n) {
    return Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>([this, service, n](uint32_t s, uint32_t a, uint32_t b) {
      // The service, not the holder, must arrive as the object of the call.
      EXPECT_EQ(s, service);
      Log("slot " + std::to_string(n) + " " + Hex(a) + " " + Hex(b));
      return 0x900u + n;
    });
  };
  // Slots other than the three tested hold 0, so a forwarder that picked one of them would not
  // reach a stub.
  std::vector<uint32_t> table(13, 0);
  table[6] = slot(6), table[8] = slot(8), table[12] = slot(12);
  const uint32_t t = Alloc(4 * 13);
  for (uint32_t i = 0; i < 13; ++i) memory::Store32(t + 4 * i, table[i]);
  memory::Store32(service, t);
  Fake<Thiscall, uint32_t(uint32_t)>(0xE1B62, [&](uint32_t o) {
    looked.push_back(o);
    return service;
  });
  Object(444);
  struct Case {
    uint32_t at, slot;
  };
  for (const Case& k : {Case{0x1050AC, 6}, Case{0x1050C1, 8}, Case{0x1050D9, 12}}) {
    calls.clear();
    looked.clear();
    // The first argument varies with the slot: for slot 6 it is 0xA7 and the answer 0x906, so a
    // call landing in the wrong slot is noticed.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(k.at, self, 0xA1u + k.slot, 0xB2u)), 0x900u + k.slot);
    EXPECT_EQ(calls, std::vector<std::string>{"slot " + std::to_string(k.slot) + " " + Hex(0xA1 + k.slot) + " B2"});
    EXPECT_EQ(looked, std::vector<uint32_t>{0x44F340});
    EXPECT_EQ(c.esp, kStackTop);
  }
  // Forwarding must leave the holder itself unchanged.
  for (uint32_t i = 0; i < 444; ++i) ASSERT_EQ(memory::Load8(self + i), 0xAA) << i;
}

TEST_F(MemberLifetimesTest, TargetScriptSlotBuiltTornDownAndItsWords) {
  Fake<Thiscall, uint32_t(uint32_t)>(0x106BF9, [this](uint32_t m) {
    LogAt("target", m);
    return m;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x22B41, [this](uint32_t r) {
    LogAt("ref", r);
    return r;
  });
  Object(92);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1074C9, self)), self);
  // The target member at +4 is built first, then the two references; teardown below runs in the
  // opposite order.
  EXPECT_EQ(calls, (std::vector<std::string>{"target +4", "ref +40", "ref +60"}));
  EXPECT_EQ(memory::Load32(self), 0x1C7ADCu);
  EXPECT_EQ(int32_t(memory::Load32(self + 80)), -1);
  EXPECT_EQ(memory::Load16(self + 84), 34);
  EXPECT_EQ(memory::Load16(self + 86), 0);
  EXPECT_EQ(memory::Load16(self + 88), 0);
  // The halfword after the three that are set stays untouched.
  EXPECT_EQ(memory::Load16(self + 90), 0xAAAA);

  Fake<Thiscall, void(uint32_t)>(0x6945D, [this](uint32_t r) {
    Log("~ref " + Where(r) + " " + Hex(memory::Load32(r)) + " " + Hex(memory::Load32(self)));
  });
  Fake<Thiscall, void(uint32_t)>(0x106C3C, [this](uint32_t m) { LogAt("~target", m); });
  Object(92);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x107502, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"~ref +60 1B5890 1C7ADC", "~ref +40 1B5890 1C7ADC", "~target +4"}));

  Object(92);
  memory::Store16(self + 56, 0x5656);
  memory::Store16(self + 58, 0x5858);
  memory::Store16(self + 84, 0x8484);
  memory::Store16(self + 86, 0x8686);
  memory::Store16(self + 88, 0x8888);
  memory::Store16(self + 90, 0x9090);
  // The halfword has its top bit set, so the expected value also shows that it is widened without
  // a sign.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104EB5, self)), 0x8888u);
  // The low 16 bits of the argument are kept, 0x1234, and the halfwords on both sides must not
  // change.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x104EBA, self, 0xABCD1234u);
  EXPECT_EQ(memory::Load16(self + 88), 0x1234);
  EXPECT_EQ(memory::Load16(self + 86), 0x8686);
  EXPECT_EQ(memory::Load16(self + 90), 0x9090);
  Call<Thiscall, void(uint32_t)>(0x104EC6, self);
  // The clear affects the halfword at +58 alone, between two that keep their values.
  EXPECT_EQ(memory::Load16(self + 58), 0);
  EXPECT_EQ(memory::Load16(self + 56), 0x5656);
  EXPECT_EQ(memory::Load16(self + 60), 0xAAAA);
  EXPECT_EQ(c.esp, kStackTop);
}

// The slot's target member answers its slot 2 with the caller's arguments.
TEST_F(MemberLifetimesTest, TargetScriptSlotForwardsToItsTarget) {
  Object(92);
  uint32_t seen = 0;
  // Slots 0 and 1 are empty, so the call succeeds only through slot 2.
  memory::Store32(self + 4, MakeVtable({0, 0, Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
                                                   [&](uint32_t m, uint32_t a, uint32_t b) {
                                                     seen = m;
                                                     Log(Hex(a) + " " + Hex(b));
                                                     return 0x4242u;
                                                   })}));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x104E2D, self, 0x31u, 0x32u)), 0x4242u);
  // The target member is embedded at +4, so its address is passed, not a pointer read from the
  // slot.
  EXPECT_EQ(seen, self + 4);
  EXPECT_EQ(calls, std::vector<std::string>{"31 32"});
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(MemberLifetimesTest, CompactWorldObjectTearsDownItsMembers) {
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) {
    // The base is torn down last. Logging the table words at +184, +148, +136 and +88 at that
    // moment shows that all four embedded members have stored theirs by then.
    Log("~base " + Where(o) + " " + Hex(memory::Load32(self + 184)) + " " + Hex(memory::Load32(self + 148)) + " " +
        Hex(memory::Load32(self + 136)) + " " + Hex(memory::Load32(self + 88)));
  });
  Object(200);
  // Empties the list at +188, which would otherwise start with the marker.
  memory::Store32(self + 188, 0);
  Call<Thiscall, void(uint32_t)>(0x1095F9, self);
  EXPECT_EQ(memory::Load32(self), 0x1C7E64u);
  EXPECT_EQ(calls, (std::vector<std::string>{"release +188", "release +140", "~base +0 1BA04C 1BA08C 1C7A34 1B9FF4"}));
  // The word right after the 24-byte member at +148 must keep its marker.
  EXPECT_EQ(memory::Load32(self + 172), 0xAAAAAAAAu);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace members
