#include "title/characters/npc_type08.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/characters/npc_type01.h"
#include "title/characters/test_characters.h"
#include "title/components/entries.h"
#include "title/components/overlay_components.h"
#include "title/components/override_components.h"

namespace characters {
namespace {

using characters_testing::CharactersTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

std::string N8Num(double v) { return std::to_string(int(v)); }

// An NpcType08 on a test table: its health object, position and component list are fakes, the
// shared character routines and the arena's routines are fakes at their entries that log.
class NpcType08Test : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    vital = MakeObject({{7, Stub<Thiscall, double(uint32_t)>([this](uint32_t v) {
                           EXPECT_EQ(v, vital);
                           return maximum;
                         })},
                        {9, Stub<Thiscall, double(uint32_t)>([this](uint32_t v) {
                           EXPECT_EQ(v, vital);
                           return health;
                         })},
                        {10, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t o, float v) {
                           EXPECT_EQ(o, vital);
                           Log("health " + std::to_string(v));
                           health = v;
                         })}});
    list = MakeObject({});
    // The construction test copies this table into the image's: its slots are asked of npc.
    npc = MakeObject({}, 1456);
    SetSlot(npc, 40, Returns(vital, npc));
    SetSlot(npc, 41, Returns(list, npc));
    SetSlot(npc, 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return heading;
    }));
    memory::FillGuest(npc + 88, 0, 1456 - 88);
    Game(npc).position = {10.0f, 20.0f, 3.0f};
    N().state = N().previousState = N().attackKind = N().lastAttackKind = N().healthMark = -1;
    for (uint32_t i = 0; i < 2; ++i) {
      heroes[i] = MakeObject({}, 2048);
      Game(heroes[i]).stateMaskLow = 0x10;
      memory::Store32(0x44A88C + 184 * i, heroes[i]);
    }
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10538A, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      auto it = components.find(type);
      return it == components.end() ? 0u : it->second;
    });
    FakeShared();
    FakeArena();
    Npc08StaggerFraction = kNpc08StaggerFractionNormal();
  }

  void FakeShared() {
    auto named = [this](const char* what) {
      return [this, what](uint32_t ch, uint32_t name) {
        EXPECT_EQ(ch, npc);
        Log(std::string(what) + " " + ReadName(name));
      };
    };
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F20C, named("script"));
    Fake<Cdecl, void(uint32_t, int32_t)>(0x10F458, [this](uint32_t o, int32_t k) {
      EXPECT_EQ(o, npc);
      Log("player script " + std::to_string(k));
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x10EAD5, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return aiMode;
    });
    Fake<Cdecl, bool(uint32_t)>(0x10EAF3, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return aiMode < 2;
    });
    Fake<Cdecl, bool(uint32_t)>(0x10EB0F, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return aiMode < 7;
    });
    LogAskedOf(0x10EB22, npc, "flag400000");
    LogAskedOf(0x10EA4F, npc, "flag10");
    Fake<Cdecl, bool(float)>(0x10EBC7, [this](float s) {
      Log("interval " + std::to_string(s));
      return onInterval;
    });
    Fake<Cdecl, double(uint32_t)>(0x10EC5B, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return health / maximum;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x10E9EC, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return targetObject;
    });
    Fake<Cdecl, double(uint32_t)>(0x10E91B, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return distance;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x10E966, [this](uint32_t o, uint32_t p) {
      EXPECT_EQ(o, npc);
      const math::Vec3f& v = memory::Ref<math::Vec3f>(p);
      Log("facing " + N8Num(v.x) + " " + N8Num(v.y) + " " + N8Num(v.z));
      return facing;
    });
    Fake<Cdecl, bool(uint32_t)>(0x10ECD7, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return targetState8;
    });
    Fake<Cdecl, bool(uint32_t)>(0x10EE78, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return targetDown;
    });
    LogAskedOf(0x10F6D6, npc, "nearest");
    Fake<Cdecl, void(uint32_t, int32_t)>(0x10F938, [this](uint32_t o, int32_t p) {
      EXPECT_EQ(o, npc);
      Log("target player " + std::to_string(p));
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x10F7B8, [this](uint32_t, int32_t p, uint32_t f) {
      Log("engage " + std::to_string(p) + " " + Hex(f));
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F00F, [this](uint32_t self, uint32_t o) {
      EXPECT_EQ(self, npc);
      Log("target " + Who(o));
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [this](int32_t p) {
      Log("chance " + std::to_string(p));
      return chanceHits ? 1u : 0u;
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return random;
    });
  }

  void FakeArena() {
    auto arenaCall = [this](const char* what) {
      return [this, what](uint32_t a) {
        EXPECT_EQ(a, npc + 1200);
        Log(what);
      };
    };
    Fake<Thiscall, void(uint32_t)>(kNpc08ArenaUpdateAt, arenaCall("arena update"));
    Fake<Thiscall, void(uint32_t)>(kNpc08ArenaDrawAt, arenaCall("arena draw"));
    Fake<Thiscall, void(uint32_t, uint32_t)>(kNpc08ArenaStartAt, [this](uint32_t a, uint32_t o) {
      EXPECT_EQ(a, npc + 1200);
      Log("arena start " + Who(o));
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t step) {
      EXPECT_EQ(o, npc);
      EXPECT_EQ(memory::Load32(step), npc);
      EXPECT_EQ(memory::LoadF32(step + 4), 1.0f);
      for (uint32_t k = 8; k < 20; k += 4) EXPECT_EQ(memory::Load32(step + k), 0u);
      EXPECT_EQ(memory::Load16(step + 20), 0u);
      EXPECT_EQ(memory::Load32(step + 24), 0u);
      Log("object frame");
      return uint8_t(1);
    });
    PlantF32(0x1B3D70, 1.0f);
  }

  std::string ReadName(uint32_t name) { return memory::ReadGuestCString(name, 64); }
  std::string Who(uint32_t o) {
    if (o == npc) return "npc";
    if (o == heroes[0]) return "hero0";
    if (o == heroes[1]) return "hero1";
    return Hex(o);
  }
  NpcType08& N() { return memory::Ref<NpcType08>(npc); }
  void Frame() { Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x270), npc); }
  // The hero at a distance along x from the origin.
  void PlaceHero(uint32_t i, float x) { Game(heroes[i]).position = {x, 0.0f, 0.0f}; }
  bool Logged(const std::string& s) const {
    for (const auto& l : calls)
      if (l == s) return true;
    return false;
  }

  uint32_t npc = 0, vital = 0, list = 0, targetObject = 0;
  uint32_t heroes[2] = {};
  std::map<uint32_t, uint32_t> components;
  double health = 800.0, maximum = 1000.0, distance = 5000.0;
  uint32_t aiMode = 10;
  bool onInterval = false, targetState8 = false, targetDown = false, chanceHits = false;
  int32_t facing = 0, random = 0;
  uint16_t heading = 0;
};

TEST_F(NpcType08Test, ConstructionBuildsTheArenaAndTheHealCueAndSetsTheClassValues) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x1087B8, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t h, uint32_t props) {
        Log("character " + Hex(name) + " " + N8Num(x) + " " + N8Num(y) + " " + N8Num(z) + " " + Hex(h) + " " + Hex(props));
        memory::FillGuest(s + 1144, 0xCC, 1456 - 1144);
        return s;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(kNpc08ArenaConstructAt, [this](uint32_t a) {
    Log("arena " + Hex(a - npc));
    return a;
  });
  const uint32_t cue = Alloc(48);
  Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [cue](uint32_t size) { return size == 48 ? cue : 0u; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float, uint8_t, uint8_t)>(
      0x9C546, [this](uint32_t s, uint32_t owner, uint32_t colour, int32_t lo, int32_t hi, float rate, uint8_t a,
                      uint8_t b) {
        Log("cue " + Who(owner) + " " + Hex(colour) + " " + std::to_string(lo) + " " + std::to_string(hi) + " " +
            std::to_string(rate == kNpc08HealCueFade()) + " " + std::to_string(a) + std::to_string(b));
        return s;
      });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Who(o)); });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      components::kAttachTypedComponentJAt, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t cc) {
        Log("J " + Who(o) + " " + std::to_string(a) + std::to_string(b) + std::to_string(cc));
        return uint8_t(1);
      });
  // The character's table in the image answers as the test table does.
  const uint32_t testTable = memory::Load32(npc);
  for (uint32_t i = 0; i < 44; ++i) memory::Store32(0x1C7C44 + 4 * i, memory::Load32(testTable + 4 * i));
  maximum = 1250.0;
  Npc08WallRadius = 600;
  Npc08StaggerFraction = 0.0f;
  const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x138970, npc, 0x1C831C, 1.0f, 2.0f, 3.0f, 0x4000, 0x5150);
  EXPECT_EQ(r, npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"character 1C831C 1 2 3 4000 5150", "arena 4B0", "cue npc 200DC00 10 50 1 11",
                                             "list10 npc", "J npc 101"}));
  EXPECT_EQ(memory::Load32(npc), NpcType08Vtable());
  // The model accessor hands out the parts block.
  const uint32_t parts = memory::Load32(NpcType08Vtable() + 4 * 35);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(parts, npc)), npc + 88);
  EXPECT_EQ(N().startPending, 1);
  for (uint32_t k = 1145; k < 1152; ++k) EXPECT_EQ(memory::Load8(npc + k), 0) << k;
  EXPECT_EQ(N().previousState, -1);
  EXPECT_EQ(N().state, -1);
  EXPECT_EQ(N().attackKind, -1);
  EXPECT_EQ(N().lastAttackKind, -1);
  EXPECT_EQ(N().healthMark, -1);
  EXPECT_EQ(N().stateFrames, 0);
  EXPECT_EQ(N().hitReactionCount, 0);
  EXPECT_EQ(N().staggerDamage, 0.0f);
  for (float f : N().ringRadius) EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(N().healCue, cue);
  EXPECT_EQ(Npc08WallRadius.Get(), 302);
  EXPECT_EQ(Npc08StaggerFraction.Get(), kNpc08StaggerFractionNormal());
  EXPECT_EQ(Npc08HeavyHitDamage.Get(), float(1250.0 * double(kNpc08HeavyHitFactor())));

  // Without storage for the cue the heal runs without it.
  calls.clear();
  Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [](uint32_t size) {
    EXPECT_EQ(size, 48u);
    return 0u;
  });
  Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(0x138970, npc, 0x1C831C, 1.0f,
                                                                                       2.0f, 3.0f, 0x4000, 0x5150);
  EXPECT_EQ(N().healCue, 0u);
  EXPECT_FALSE(Logged("cue npc 200DC00 10 50 1 11"));
}

TEST_F(NpcType08Test, DeletingDestructorTakesDownTheArenaThenTheCharacter) {
  Fake<Thiscall, void(uint32_t)>(kNpc08ArenaDestroyAt, [this](uint32_t a) { Log("arena down " + Hex(a - npc)); });
  Fake<Thiscall, void(uint32_t)>(0x10894B, [this](uint32_t s) { Log("character down " + Who(s)); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t s) { Log("free " + Who(s)); });
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kNpc08Entry(0x261), npc, 0);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kNpc08Entry(0x261), npc, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"arena down 4B0", "character down npc", "arena down 4B0",
                                             "character down npc", "free npc"}));
}

TEST_F(NpcType08Test, FirstFrameStartsTheArenaAndEntersChooseWithoutItsEntry) {
  N().startPending = 1;
  N().state = -1;
  maximum = 2000.0;
  distance = 5000.0;
  Frame();
  EXPECT_EQ(N().startPending, 0);
  EXPECT_EQ(N().previousState, 1);
  EXPECT_EQ(N().state, 7);  // choose ran on the same frame and went on to pursue
  EXPECT_EQ(Npc08ArenaDamageValue.Get(), float(2000.0 * double(kNpc08RegenInterval())));
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "arena start npc");
  EXPECT_EQ(calls[1], "arena update");
  EXPECT_FALSE(Logged("flag400000"));  // state 1's entry did not run
  EXPECT_EQ(calls[calls.size() - 2], "arena draw");
  EXPECT_EQ(calls.back(), "object frame");
}

TEST_F(NpcType08Test, HeldFreezesTheStateButTheArenaStillRunsUntilTheTrapEffectIsGone) {
  N().state = 1;
  N().stateFrames = 7;
  N().held = 1;
  components[components::kTypedComponentMType] = 0x4440;
  onInterval = true;
  Frame();
  EXPECT_EQ(N().stateFrames, 7);
  EXPECT_EQ(N().held, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"arena update", "interval 1.000000", "arena draw", "object frame"}));
  components.clear();
  onInterval = false;
  Frame();
  EXPECT_EQ(N().held, 1);  // only looked at on the interval
  onInterval = true;
  Frame();
  EXPECT_EQ(N().held, 0);
  EXPECT_EQ(N().stateFrames, 7);
}

TEST_F(NpcType08Test, LowHealthHealsOnceAndThatFrameEndsAtOnce) {
  N().state = 5;
  aiMode = 10;
  health = 300.0;  // exactly the low-health fraction of 1000
  N().staggerDamage = 50.0f;
  Frame();
  EXPECT_EQ(N().lowHealthTriggered, 1);
  EXPECT_EQ(N().state, 11);
  EXPECT_EQ(N().staggerDamage, 0.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"arena update", "interval " + std::to_string(kNpc08RegenInterval()),
                                             "script hound_heal", "target player -1"}));
  calls.clear();
  Frame();
  EXPECT_EQ(N().state, 11);
  EXPECT_EQ(N().stateFrames, 1);
  EXPECT_FALSE(Logged("script hound_heal"));
  // Not while a reaction or flinch is on.
  N().lowHealthTriggered = 0;
  N().flinchActive = 1;
  N().state = 9;
  calls.clear();
  Frame();
  EXPECT_EQ(N().lowHealthTriggered, 0);
  EXPECT_EQ(N().state, 9);
}

TEST_F(NpcType08Test, RegenerationIsFasterAboveTheHealthMark) {
  N().state = 0;
  onInterval = true;
  N().healthMark = 700;
  health = 800.0;
  Frame();
  EXPECT_EQ(health, 800.0 + double(kNpc08RegenAboveMark()));
  N().healthMark = 900;
  Frame();
  EXPECT_EQ(health, 802.0 + double(kNpc08RegenBelowMark()));
  health = 1000.0;
  calls.clear();
  Frame();
  EXPECT_FALSE(Logged("health 1000.000000"));
}

TEST_F(NpcType08Test, DefeatIsEnteredOnceAndSetsTheOutBitOnTheNextFrame) {
  N().state = 5;
  health = 0.0;
  Frame();
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(N().stateFrames, 0);
  EXPECT_EQ(Game(npc).stateMaskLow & 0x800000, 0u);
  Frame();
  EXPECT_EQ(N().stateFrames, 1);
  EXPECT_EQ(Game(npc).stateMaskLow & 0x800000, 0x800000u);
  EXPECT_TRUE(Logged("target player -1"));
  calls.clear();
  Frame();
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(N().previousState, 5);
  EXPECT_FALSE(Logged("flag400000"));
}

TEST_F(NpcType08Test, BothHeroesDownKeepsItIdle) {
  N().state = 7;
  Game(heroes[0]).stateMaskLow = Game(heroes[1]).stateMaskLow = 0x800010;
  Frame();
  EXPECT_EQ(N().state, 0);
  EXPECT_EQ(N().previousState, 7);
  Frame();
  EXPECT_EQ(N().previousState, 0);
  EXPECT_FALSE(Logged("engage 3 0"));
}

TEST_F(NpcType08Test, StaggerDamageStartsAReactionOutsideTheHealAndAboveTheMinimumHealth) {
  Npc08StaggerFraction = 0.25f;
  struct Case {
    float damage;
    double health;
    int32_t state;
    bool reacts;
  } cases[] = {
      {250.0f, 800.0, 7, true},   // exactly the share of the maximum
      {249.0f, 800.0, 7, false},
      {250.0f, 800.0, 11, false},
      {250.0f, double(kNpc08StaggerMinFraction()) * 1000.0, 7, false},
  };
  for (const Case& k : cases) {
    N().state = k.state;
    N().staggerDamage = k.damage;
    N().hitReactionActive = 0;
    N().lowHealthTriggered = 1;
    health = k.health;
    calls.clear();
    Frame();
    EXPECT_EQ(N().hitReactionActive == 1, k.reacts) << k.damage << " " << k.state;
  }
}

TEST_F(NpcType08Test, ATargetDownStartsTheTauntUnlessTheSpecialAttackIsOn) {
  N().state = 1;
  targetDown = true;
  distance = 100.0;
  Frame();
  EXPECT_EQ(N().state, 8);
  EXPECT_EQ(N().tauntActive, 1);
  EXPECT_TRUE(Logged("script hound_taunt"));
  // The taunt follows the nearer hero until the target gets up.
  calls.clear();
  targetDown = false;
  Frame();
  EXPECT_EQ(N().tauntActive, 0);
  EXPECT_EQ(N().state, 1);
  N().state = 12;
  N().attackKind = 3;
  targetDown = true;
  Frame();
  EXPECT_EQ(N().state, 12);
}

TEST_F(NpcType08Test, FlinchScriptFollowsTheAngleToTheAttacker) {
  struct Case {
    int32_t d;
    const char* script;
  } cases[] = {{0, "hound_flinch_front"},   {30, "hound_flinch_front"},  {340, "hound_flinch_front"},
               {31, "hound_flinch_side1"},  {120, "hound_flinch_side1"}, {121, "hound_flinch_back"},
               {210, "hound_flinch_back"},  {211, "hound_flinch_side2"}, {339, "hound_flinch_side2"}};
  for (const Case& k : cases) {
    facing = k.d;
    calls.clear();
    N().state = 5;
    N().flinchActive = 0;
    Call<Thiscall, void(uint32_t, float, float, float)>(kNpc08Entry(0x276), npc, 40.0f, 50.0f, 60.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"flag400000", "target player -1", "facing 40 50 60",
                                               std::string("script ") + k.script}))
        << k.d;
    EXPECT_EQ(N().state, 9);
    EXPECT_EQ(N().previousState, 5);
    EXPECT_EQ(N().flinchActive, 1);
  }
}

TEST_F(NpcType08Test, StaggerHandsOverToRecoverFromFrame240) {
  components[components::TypedComponentBType()] = 0x7770;
  const uint32_t stun = MakeObject({{20, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t s, uint32_t f) {
                                       Log("stun deleted " + std::to_string(f));
                                       return s;
                                     })}});
  components[components::TypedComponentBType()] = stun;
  Npc08StaggerFraction = 0.01f;
  for (int32_t f : {180, 239}) {
    N().state = 3;
    N().stateFrames = f;
    Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x27B), npc);
    EXPECT_EQ(N().state, 3) << f;
  }
  N().staggerDamage = 9.0f;
  N().stateFrames = 240;
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x27B), npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"stun deleted 1", "script hound_recover"}));
  EXPECT_EQ(N().state, 4);
  EXPECT_EQ(N().previousState, 3);
  EXPECT_EQ(N().staggerDamage, 0.0f);
  EXPECT_EQ(Npc08StaggerFraction.Get(), kNpc08StaggerFractionNormal());
}

// Choosing.

TEST_F(NpcType08Test, ChooseAttacksAtExactlyTheAttackRange) {
  N().state = 1;
  distance = kNpc08AttackRange();
  random = 0;
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x290), npc);
  EXPECT_EQ(N().state, 5);
  EXPECT_EQ(calls.front(), "target player 3");
  EXPECT_EQ(calls.back(), "player script 0");
}

TEST_F(NpcType08Test, ChooseRollsForHealOrSlamInTheMiddleBandEdgesIncluded) {
  struct Case {
    double d;
    bool hits, low;
    int32_t state;
    bool rolled;
  } cases[] = {
      {kNpc08MidRangeMin(), true, true, 11, true},  {kNpc08MidRangeMax(), true, true, 11, true},
      {kNpc08MidRangeMin(), true, false, 10, true}, {kNpc08MidRangeMax(), false, true, 10, true},
      {kNpc08MidRangeMax() + 1.0, true, true, 7, false}, {kNpc08MidRangeMin() - 1.0, true, true, 7, false},
  };
  for (const Case& k : cases) {
    N().state = 1;
    distance = k.d;
    chanceHits = k.hits;
    N().lowHealthTriggered = k.low;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x290), npc);
    EXPECT_EQ(N().state, k.state) << k.d;
    EXPECT_EQ(Logged("chance 40"), k.rolled) << k.d;
  }
}

TEST_F(NpcType08Test, ChooseInTheActiveArenaTargetsAHeroInsideOrWaits) {
  N().arena.active = 1;
  Game(npc).position = {0.0f, 100.0f, 0.0f};
  distance = 5000.0;
  PlaceHero(0, 900.0f);
  PlaceHero(1, kNpc08ArenaRadius());  // on the edge: outside
  N().state = 1;
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x290), npc);
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"target player 3"}));
  PlaceHero(1, 10.0f);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x290), npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"target player 3", "target hero1", "engage 3 0"}));
  EXPECT_EQ(N().state, 7);
  // From outside the arena the target stays as it is.
  Game(npc).position = {0.0f, 2000.0f, 0.0f};
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x290), npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"target player 3", "engage 3 0"}));
}

TEST_F(NpcType08Test, PursuitWithoutTheArenaDrawsTwentyBeforeTheHealTest) {
  N().state = 7;
  targetState8 = true;
  distance = kNpc08MidRangeMin();
  chanceHits = true;
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x291), npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"chance 20", "script hound_slam"}));
  EXPECT_EQ(N().state, 10);
  calls.clear();
  N().state = 7;
  distance = kNpc08AttackRange();
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x291), npc);
  EXPECT_EQ(N().state, 5);
  calls.clear();
  N().state = 7;
  N().stateFrames = 9;
  distance = 5000.0;
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x291), npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"engage 3 0"}));
  EXPECT_EQ(N().stateFrames, 0);
  calls.clear();
  targetState8 = false;
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x291), npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"nearest"}));
}

TEST_F(NpcType08Test, PursuitInTheActiveArena) {
  N().arena.active = 1;
  N().state = 7;
  Game(npc).position = {0.0f, 10.0f, 0.0f};
  PlaceHero(0, 900.0f);
  PlaceHero(1, 900.0f);
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x291), npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"engage 3 0", "flag400000"}));
  EXPECT_EQ(N().state, 1);
  // From outside it goes for a hero outside and attacks one in reach.
  N().state = 7;
  Game(npc).position = {0.0f, 2000.0f, 0.0f};
  PlaceHero(0, 10.0f);
  distance = kNpc08AttackRange();
  targetState8 = true;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x291), npc);
  EXPECT_EQ(calls[0], "engage 3 0");
  EXPECT_EQ(calls[1], "target hero1");
  EXPECT_EQ(N().state, 5);
}

TEST_F(NpcType08Test, AttackChoiceNeverRepeatsAndCountsTowardsTheSpecial) {
  struct Case {
    int32_t last, random, counted, kind, countedAfter;
    const char* started;
  } cases[] = {
      {-1, 0, 0, 0, 1, "player script 0"},   {-1, 2, 0, 2, 1, "player script 2"},
      {0, 0, 0, 1, 1, "player script 1"},    {0, 2, 0, 0, 0, "player script 0"},  // a 3 too early: 0, not counted
      {0, 2, 5, 3, 0, "script hound_special"}, {1, 1, 4, 0, 4, "player script 0"},
      {2, 65535, 5, 3, 0, "script hound_special"},  // 65535 mod 3 = 0
  };
  for (const Case& k : cases) {
    N().lastAttackKind = k.last;
    random = k.random;
    Npc08AttacksSinceSpecial = k.counted;
    N().state = 1;
    calls.clear();
    Call<Thiscall, void(uint32_t, int32_t)>(kNpc08Entry(0x292), npc, -1);
    EXPECT_EQ(N().attackKind, k.kind) << k.last << " " << k.random;
    EXPECT_EQ(N().lastAttackKind, k.kind);
    EXPECT_EQ(Npc08AttacksSinceSpecial.Get(), k.countedAfter) << k.last << " " << k.random;
    EXPECT_EQ(calls.back(), k.started);
    EXPECT_EQ(N().state, k.kind == 3 ? 12 : 5);
  }
}

TEST_F(NpcType08Test, AttackChoiceWhileHeldAndAgainstAMarkedHero) {
  N().held = 1;
  N().lastAttackKind = 0;
  random = 2;  // would be 3
  Npc08AttacksSinceSpecial = 7;
  Call<Thiscall, void(uint32_t, int32_t)>(kNpc08Entry(0x292), npc, -1);
  EXPECT_EQ(N().attackKind, 1);
  EXPECT_EQ(Npc08AttacksSinceSpecial.Get(), 8);
  N().held = 0;
  targetObject = heroes[0];
  Game(heroes[0]).stateMaskHigh = 0x8;
  memory::Store8(heroes[0] + kNpc08HeroMarkedByte, 1);
  calls.clear();
  Call<Thiscall, void(uint32_t, int32_t)>(kNpc08Entry(0x292), npc, -1);
  EXPECT_EQ(calls, (std::vector<std::string>{"script hound_close", "flag10"}));
  EXPECT_EQ(N().attackKind, 5);
  EXPECT_EQ(N().lastAttackKind, 1);
  // Given kinds start their named scripts.
  for (int32_t k = 0; k < 3; ++k) {
    calls.clear();
    Call<Thiscall, void(uint32_t, int32_t)>(kNpc08Entry(0x292), npc, k);
    EXPECT_EQ(calls, (std::vector<std::string>{std::string("script hound_attack_") + char('a' + k)}));
    EXPECT_EQ(N().attackKind, k);
    EXPECT_EQ(N().lastAttackKind, k);
  }
}

// Actions.

class NpcType08ActionTest : public NpcType08Test {
 protected:
  void SetUp() override {
    NpcType08Test::SetUp();
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos(a * 3.141592653589793 / 32768.0); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(a * 3.141592653589793 / 32768.0); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v, float pre) {
      EXPECT_EQ(pre, 0.0f);
      emits.push_back({def, memory::Ref<math::Vec3f>(p), memory::Ref<math::Vec3f>(v), v});
    });
    Fake<Cdecl, void(float, int32_t)>(0x453C2, [this](float s, int32_t f) {
      Log("rumble " + std::to_string(s) + " " + std::to_string(f));
    });
    Fake<Cdecl, double(uint32_t, int32_t)>(0x10F035, [this](uint32_t o, int32_t p) {
      EXPECT_EQ(o, npc);
      return heroDistance[p];
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t w0, uint32_t w1, uint32_t w2,
                        uint32_t w3) {
          EXPECT_EQ(a, npc);
          EXPECT_EQ(lo, kNpc08RingDamage());
          EXPECT_EQ(hi, kNpc08RingDamage());
          EXPECT_EQ(w0 | w1 | w2 | w3, 0u);
          Log("damage " + Who(t) + " " + Hex(kind));
        });
  }
  struct Emission {
    uint32_t def;
    math::Vec3f at, velocity;
    uint32_t velocityAddress;
  };
  size_t Count(uint32_t def) const {
    size_t n = 0;
    for (const auto& e : emits) n += e.def == def;
    return n;
  }
  void Run(uint32_t entry, int32_t frame) {
    N().stateFrames = frame;
    Call<Thiscall, void(uint32_t)>(entry, npc);
  }
  std::vector<Emission> emits;
  double heroDistance[2] = {5000.0, 5000.0};
};

TEST_F(NpcType08ActionTest, SlamEmitsOnFrames56To65AndRumblesOnce) {
  N().state = 10;
  Game(npc).position = {100.0f, 200.0f, 10.0f};
  heading = 0x4000;  // facing +y
  for (int32_t f = 50; f <= 99; ++f) Run(kNpc08UpdateSlamAt, f);
  EXPECT_EQ(Count(kNpc08SlamDustDef), 10u * 66u);
  EXPECT_EQ(Count(kNpc08SlamSparkDef), 10u * 66u);
  EXPECT_EQ(calls, (std::vector<std::string>{"rumble " + std::to_string(kNpc08SlamRumble()) + " 0"}));
  // The first point of a frame: angle 0, dust then sparks at the same place.
  const float r = kNpc08SlamRingRadius();
  EXPECT_EQ(emits[0].def, kNpc08SlamDustDef);
  EXPECT_EQ(emits[1].def, kNpc08SlamSparkDef);
  EXPECT_NEAR(emits[0].at.x, 100.0f + r, 1e-3);
  EXPECT_NEAR(emits[0].at.y, 201.0f, 1e-3);
  EXPECT_EQ(emits[0].at.z, 10.0f);
  EXPECT_NEAR(emits[0].velocity.x, r, 1e-3);
  EXPECT_NEAR(emits[0].velocity.y, 0.0f, 1e-3);
  EXPECT_EQ(emits[0].velocity.z, kNpc08SlamLift() - 10.0f);
  // The last point: angle 65000.
  const double a = 65000.0 * 3.141592653589793 / 32768.0;
  EXPECT_NEAR(emits[131].at.x, 100.0 + r * std::cos(a), 2e-2);
  EXPECT_NEAR(emits[131].at.y, 201.0 + r * std::sin(a), 2e-2);
  EXPECT_EQ(N().state, 10);
  Run(kNpc08UpdateSlamAt, 100);
  EXPECT_EQ(N().state, 1);
}

TEST_F(NpcType08ActionTest, HealAddsOnEvenFramesFrom50To228AndNeverPassesTheMaximum) {
  Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint8_t)>(components::kAttachNamedSoundComponentAt,
                                                           [this](uint32_t o, uint32_t bank, uint32_t name, uint8_t f) {
                                                             Log("sound " + Who(o) + " " + ReadName(bank) + " " +
                                                                 ReadName(name) + " " + std::to_string(f));
                                                             return true;
                                                           });
  int cueUpdates = 0;
  const uint32_t cue = MakeObject({});
  SetSlot(cue, 1, Stub<Thiscall, uint8_t(uint32_t)>([&cueUpdates, cue](uint32_t o) {
                              EXPECT_EQ(o, cue);
                              ++cueUpdates;
                              return uint8_t(1);
                            }));
  N().healCue = cue;
  N().state = 11;
  health = 100.0;
  maximum = 10000.0;
  for (int32_t f = 1; f <= 259; ++f) Run(kNpc08UpdateHealAt, f);
  EXPECT_EQ(health, 100.0 + 90.0 * double(kNpc08HealStep()));
  EXPECT_EQ(cueUpdates, 180);
  EXPECT_EQ(N().healActive, 0);
  EXPECT_EQ(calls.front(), "script hound_glow");
  EXPECT_EQ(calls[1], "sound npc hound_sfx hound_heal_loop 0");
  EXPECT_TRUE(Logged("nearest"));
  EXPECT_TRUE(Logged("script hound_heal_end"));
  // Near the maximum it stops there.
  health = 999.0;
  maximum = 1000.0;
  N().healActive = 1;
  Run(kNpc08UpdateHealAt, 100);
  EXPECT_EQ(health, 1000.0);
  // Frame 260: a hero in reach gets attack 2, else back to choose.
  heroDistance[1] = kNpc08HealEndReach();
  calls.clear();
  LogAskedOf(0x10EC93, npc, "turn");
  Run(kNpc08UpdateHealAt, 260);
  EXPECT_EQ(calls, (std::vector<std::string>{"turn", "script hound_attack_c"}));
  EXPECT_EQ(N().state, 5);
  heroDistance[1] = kNpc08HealEndReach() + 1.0;
  Run(kNpc08UpdateHealAt, 260);
  EXPECT_EQ(N().state, 1);
}

TEST_F(NpcType08ActionTest, RingBurstGrowsTheRingAndDrawsSixtySixPointsAroundTheCentre) {
  Game(npc).position = {100.0f, 200.0f, 10.0f};
  heading = 0;
  const uint32_t radius = Alloc(4);
  memory::StoreF32(radius, 20.0f);
  const uint32_t def = Alloc(88), extra = Alloc(88);
  Call<Thiscall, void(uint32_t, uint32_t, float, uint32_t, float, float, uint32_t, uint8_t)>(
      0x137186, npc, def, 30.0f, radius, 4.0f, 0.0f, 0u, uint8_t(0));
  EXPECT_EQ(memory::LoadF32(radius), 24.0f);
  ASSERT_EQ(emits.size(), 66u);
  const float cx = 100.0f + kNpc08RingForwardOffset(), cz = 10.0f + kNpc08RingHeightOffset();
  EXPECT_NEAR(emits[0].at.x, cx + 24.0f, 1e-3);
  EXPECT_NEAR(emits[0].at.y, 200.0f, 1e-3);
  EXPECT_NEAR(emits[0].at.z, cz + 24.0f * kNpc08RingRise(), 1e-3);
  EXPECT_EQ(emits[0].velocityAddress, kNpcZeroVector);
  // Above its limit the ring neither grows nor draws.
  memory::StoreF32(radius, 30.5f);
  emits.clear();
  Call<Thiscall, void(uint32_t, uint32_t, float, uint32_t, float, float, uint32_t, uint8_t)>(
      0x137186, npc, def, 30.0f, radius, 4.0f, 0.0f, 0u, uint8_t(0));
  EXPECT_TRUE(emits.empty());
  EXPECT_EQ(memory::LoadF32(radius), 30.5f);
  // Extras: ten more per point, raised by the object's random fraction (0.25, 0.5, 0.75, 0, ...).
  int fractions = 0;
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [&fractions, this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return (++fractions % 4) * 0.25;
  });
  memory::StoreF32(radius, 0.0f);
  Call<Thiscall, void(uint32_t, uint32_t, float, uint32_t, float, float, uint32_t, uint8_t)>(
      0x137186, npc, def, 30.0f, radius, 4.0f, 40.0f, extra, uint8_t(1));
  EXPECT_EQ(Count(def), 66u);
  EXPECT_EQ(Count(extra), 660u);
  EXPECT_NEAR(emits[1].at.z, emits[0].at.z + 10.0f, 1e-3);
  EXPECT_NEAR(emits[2].at.z, emits[0].at.z + 20.0f, 1e-3);
  // The centre lies ahead along the heading: turned by an eighth, it moves off both axes.
  heading = 0x2000;
  emits.clear();
  memory::StoreF32(radius, 2.0f);
  Call<Thiscall, void(uint32_t, uint32_t, float, uint32_t, float, float, uint32_t, uint8_t)>(
      0x137186, npc, def, 30.0f, radius, 4.0f, 0.0f, 0u, uint8_t(0));
  ASSERT_EQ(emits.size(), 66u);
  const double ahead = std::sqrt(0.5) * kNpc08RingForwardOffset();
  EXPECT_NEAR(emits[0].at.x, 100.0 + ahead + 6.0, 1e-3);
  EXPECT_NEAR(emits[0].at.y, 200.0 + ahead, 1e-3);
}

TEST_F(NpcType08ActionTest, SpecialRingsStartOnTheirFramesAndHitHeroesInReach) {
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t bank, uint32_t name, uint32_t kind) {
    Log("item " + ReadName(bank) + " " + ReadName(name) + " " + std::to_string(kind));
    return 0x9990u;
  });
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t s, float x, float, float, float v) {
    Log("play " + Hex(s) + " " + N8Num(x) + " " + std::to_string(v));
    return 1;
  });
  N().state = 12;
  Game(npc).position = {100.0f, 200.0f, 10.0f};
  Run(kNpc08UpdateSpecialAt, 43);
  EXPECT_TRUE(emits.empty());
  Run(kNpc08UpdateSpecialAt, 44);
  EXPECT_EQ(calls, (std::vector<std::string>{"item hound_sfx hound_ring1 2", "play 9990 100 1.000000",
                                             "rumble " + std::to_string(kNpc08RingRumbleA()) + " 0"}));
  EXPECT_EQ(Count(kNpc08RingDefA), 66u);
  EXPECT_EQ(N().ringRadius[0], kNpc08RingGrowth());
  // A hero within the ring is hit; one high above escapes rings A and B but not C.
  heroDistance[0] = kNpc08RingGrowth();
  heroDistance[1] = 1.0;
  Game(heroes[1]).position = {0.0f, 0.0f, 10.0f + kNpc08RingHeightTolerance() + 1.0f};
  calls.clear();
  N().ringRadius[0] = 0.0f;
  Run(kNpc08UpdateSpecialAt, 45);
  EXPECT_EQ(calls, (std::vector<std::string>{"damage hero0 10000000"}));
  N().ringRadius[0] = N().ringRadius[1] = N().ringRadius[2] = 0.0f;
  calls.clear();
  Run(kNpc08UpdateSpecialAt, 217);
  EXPECT_EQ(Count(kNpc08RingWallDef), 660u);
  // Ring A hits hero 0 first; ring C then finds hero 1 whatever its height.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"damage hero0 10000000", "damage hero1 10000000"}));
  // A ring past its limit hits nobody.
  N().ringRadius[0] = kNpc08RingLimitA();
  N().ringRadius[1] = kNpc08RingLimitB() + 1.0f;
  N().ringRadius[2] = kNpc08RingLimitC() + 1.0f;
  calls.clear();
  Run(kNpc08UpdateSpecialAt, 218);
  EXPECT_TRUE(calls.empty());
  // Frame 220 exposes it; frame 520 returns to choose.
  Run(kNpc08UpdateSpecialAt, 220);
  EXPECT_EQ(N().ringsExposed, 1);
  Run(kNpc08UpdateSpecialAt, 519);
  EXPECT_EQ(N().state, 12);
  Run(kNpc08UpdateSpecialAt, 520);
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().ringsExposed, 0);
  for (float r : N().ringRadius) EXPECT_EQ(r, 0.0f);
}

TEST(NpcType08Entries, TheSpecialRingsStepIsBoundAtTheEntryThatHandsTheRingTemplates) {
  ASSERT_NE(dispatch::FindTranslated(0x138F77), nullptr);
  EXPECT_STREQ(dispatch::FunctionName(0x138F77), "NpcType08::UpdateSpecial");
}

// Hits.

class NpcType08HitTest : public NpcType08Test {
 protected:
  void SetUp() override {
    NpcType08Test::SetUp();
    attacker = MakeObject({});
    Game(attacker).position = {70.0f, 80.0f, 90.0f};
    record = Alloc(36);
    Call<Thiscall, uint32_t(uint32_t)>(0x13C80, record + 4);
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, record + 4, attacker);
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x108A5F, [this](uint32_t s, uint32_t r) {
      EXPECT_EQ(s, npc);
      EXPECT_EQ(r, record);
      Log("base hit");
    });
    Npc08HeavyHitDamage = 77.0f;
  }
  void Hit(uint32_t flags, float amount) {
    memory::Store32(record + 16, flags);
    memory::StoreF32(record + 8, amount);
    for (uint32_t k = 20; k < 32; k += 4) memory::StoreF32(record + k, 5.0f);
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(kNpc08Entry(0x2B0), npc, record);
  }
  float Amount() { return memory::LoadF32(record + 8); }
  uint32_t Flags() { return memory::Load32(record + 16); }

  uint32_t attacker = 0, record = 0;
};

TEST_F(NpcType08HitTest, HeavyHitDealsTheFixedAmountAndFlinchesTowardsTheAttacker) {
  N().state = 7;
  health = 812.75;
  Hit(0x2000004, 5.0f);
  EXPECT_EQ(Flags(), 0x10000u);
  EXPECT_EQ(Amount(), 77.0f);
  EXPECT_EQ(N().healthMark, 812);
  EXPECT_EQ(N().state, 9);
  EXPECT_EQ(N().staggerDamage, 0.0f);
  EXPECT_TRUE(Logged("facing 70 80 90"));
  EXPECT_EQ(calls.back(), "base hit");
  N().held = 1;
  Hit(0x2000004, 5.0f);
  EXPECT_EQ(Flags(), 0x2010000u);
}

TEST_F(NpcType08HitTest, TrappedHitWhileHeldTakesAShareOfTheMaximum) {
  N().held = 1;
  health = 600.0;
  Hit(0x04000000, 3.0f);
  const float t = float(1000.0 * double(kNpc08TrappedHitFactor()));
  EXPECT_EQ(Amount(), t);
  EXPECT_EQ(Flags(), 0x10000u);
  EXPECT_EQ(N().healthMark, int32_t(600.0 - double(t)));
  EXPECT_EQ(N().state, 9);
  // Not held: an ordinary hit.
  N().held = 0;
  N().state = 7;
  Hit(0x04000000, 4.0f);
  EXPECT_EQ(Amount(), float(4.0 * double(kNpc08DamageScale())));
  EXPECT_EQ(Flags(), 0u);
}

TEST_F(NpcType08HitTest, OrdinaryHitsAreScaledUnpushedAndBuildUpTheStagger) {
  struct Case {
    int32_t state;
    bool scaled, counted;
  } cases[] = {{7, true, true}, {11, false, false}, {12, true, false}, {5, true, true}};
  for (const Case& k : cases) {
    N().state = k.state;
    N().staggerDamage = 1.0f;
    Hit(0xFC012345, 10.0f);
    const float amount = k.scaled ? float(10.0 * double(kNpc08DamageScale())) : 10.0f;
    EXPECT_EQ(Amount(), amount) << k.state;
    EXPECT_EQ(Flags(), 0x80012345u);
    for (uint32_t o = 20; o < 32; o += 4) EXPECT_EQ(memory::LoadF32(record + o), 0.0f);
    EXPECT_EQ(N().staggerDamage, k.counted ? 1.0f + amount : 1.0f) << k.state;
    EXPECT_EQ(calls.back(), "base hit");
  }
  N().state = 7;
  N().flinchActive = 1;
  N().staggerDamage = 1.0f;
  Hit(0x10000, 10.0f);
  EXPECT_EQ(N().staggerDamage, 1.0f);
}

TEST_F(NpcType08HitTest, TwoLightReactionsThenAHeavyOneUnlessTheRingsAreExposed) {
  Fake<Cdecl, bool(uint32_t, uint8_t)>(components::kAttachTypedComponentBAt, [this](uint32_t o, uint8_t f) {
    Log("stun " + Who(o) + " " + std::to_string(f));
    return true;
  });
  N().state = 7;
  Npc08StaggerFraction = 0.5f;
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x2B1), npc);
  EXPECT_EQ(N().state, 4);
  EXPECT_EQ(N().previousState, 3);
  EXPECT_EQ(N().hitReactionCount, 1);
  EXPECT_EQ(Npc08StaggerFraction.Get(), 0.5f);  // untouched on the first
  EXPECT_EQ(calls, (std::vector<std::string>{"script hound_recover", "target player -1"}));
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x2B1), npc);
  EXPECT_EQ(N().hitReactionCount, 2);
  EXPECT_EQ(Npc08StaggerFraction.Get(), kNpc08StaggerFractionLow());
  calls.clear();
  N().staggerDamage = 40.0f;
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x2B1), npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"stun npc 1", "script hound_stagger", "target player -1"}));
  EXPECT_EQ(N().state, 3);
  EXPECT_EQ(N().hitReactionCount, 0);
  EXPECT_EQ(N().hitReactionActive, 1);
  EXPECT_EQ(N().staggerDamage, 0.0f);
  EXPECT_EQ(Npc08StaggerFraction.Get(), kNpc08StaggerFractionNormal());
  // With the rings out the third stays light and the rings are cleared.
  N().hitReactionCount = 2;
  N().ringsExposed = 1;
  for (float& r : N().ringRadius) r = 9.0f;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x2B1), npc);
  EXPECT_EQ(N().state, 4);
  EXPECT_EQ(N().hitReactionCount, 2);
  EXPECT_EQ(N().ringsExposed, 0);
  for (float r : N().ringRadius) EXPECT_EQ(r, 0.0f);
  // A hit while the rings are out starts a reaction at once.
  N().ringsExposed = 1;
  N().state = 12;
  NpcType08HitTest::Hit(0x10000, 2.0f);
  EXPECT_EQ(N().state, 4);
}

TEST_F(NpcType08Test, AttachToStartsTheReactionScriptOnlyOutsideReactionsAndScripts) {
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x1095B7, [this](uint32_t s, uint32_t a, uint32_t b) {
    Log("base attach " + Who(s) + " " + Hex(a) + " " + Hex(b));
  });
  uint8_t kinds = 8;
  const uint32_t other = MakeObject({});
  SetSlot(other, 19, Stub<Thiscall, uint8_t(uint32_t)>([&kinds, other](uint32_t o) {
    EXPECT_EQ(o, other);
    return kinds;
  }));
  Fake<Cdecl, uint8_t(uint32_t, float, float, float, float)>(0xD009D, [this](uint32_t o, float r, float a, float b, float h) {
    EXPECT_EQ(o, npc);
    EXPECT_EQ(r, kNpc08AttackRange());
    EXPECT_EQ(a, kNpc08ReactionHalfAngle());
    EXPECT_EQ(b, kNpc08ReactionOffset());
    EXPECT_EQ(h, kNpc08ReactionHeight());
    Log("query");
    return uint8_t(1);
  });
  auto attach = [&](uint32_t second) {
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kNpc08Entry(0x281), npc, 2, second);
  };
  attach(other);
  EXPECT_EQ(calls, (std::vector<std::string>{"query", "script hound_react", "base attach npc 2 " + Hex(other)}));
  aiMode = 19;
  attach(other);
  EXPECT_EQ(calls, (std::vector<std::string>{"query", "base attach npc 2 " + Hex(other)}));
  aiMode = 10;
  N().hitReactionActive = 1;
  attach(other);
  EXPECT_EQ(calls, (std::vector<std::string>{"base attach npc 2 " + Hex(other)}));
  N().hitReactionActive = 0;
  attach(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"base attach npc 2 0"}));
  kinds = 7;
  attach(other);
  EXPECT_EQ(calls, (std::vector<std::string>{"base attach npc 2 " + Hex(other)}));
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// The attack state runs until the AI mode is back below 2, then chooses again: state 1 entered
// (the previous state kept, the frames cleared) and the AI flag 0x400000 set.
TEST_F(NpcType08Test, TheAttackStateChoosesAgainOnceTheAiModeDropsBelowTwo) {
  for (uint32_t mode : {2u, 7u, 1u, 0u}) {
    SCOPED_TRACE(mode);
    aiMode = mode;
    N().state = 5;
    N().previousState = 3;
    N().stateFrames = 18;
    calls.clear();
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t)>(kNpc08Entry(0x2A0), npc);
    EXPECT_EQ(c.esp, esp);
    const bool chooses = mode < 2;
    EXPECT_EQ(N().state, chooses ? 1 : 5);
    EXPECT_EQ(N().previousState, chooses ? 5 : 3);
    EXPECT_EQ(N().stateFrames, chooses ? 0 : 18);
    EXPECT_EQ(calls, chooses ? std::vector<std::string>{"flag400000"} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace characters
