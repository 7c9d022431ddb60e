/*
 * Drives the three components through their attach entries, and the point sample through its hit
 * handler too, against an owner whose virtual slots, model, random source and component list are
 * fakes in guest memory. A test installs its fakes, makes the guest call, then compares what the
 * fakes recorded with the fields the component stored. The fixture's members feed the fakes, so
 * changing model, sectionEnd or randoms between calls steers the next construction. A component
 * still in attached makes a second attach return false, so tests clear that list before attaching
 * again. The last test calls a deleting destructor straight from its class table.
 */
#include "title/components/model_sample_components.h"

#include <string>
#include <vector>

#include "host/runtime/fpu.h"
#include "title/components/pack_model.h"
#include "title/components/particle_fountain.h"
#include "title/components/test_component_owner.h"
#include "title/components/test_image_classes.h"
#include "title/script/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Guest addresses at which the tests install fakes or plant data. kSampleTestTicksPerSecond and
// kSampleTestEmptyScript are data: the first holds a float, the second an object whose first word
// points to its table.
constexpr uint32_t kSampleTestRandomNextAt = 0xE7AED;
constexpr uint32_t kSampleTestSectionEndAt = 0x55F93;
constexpr uint32_t kSampleTestAttackScaleAt = 0x47011;
constexpr uint32_t kSampleTestFindItemAt = 0x53968;
constexpr uint32_t kSampleTestPlaySoundAtAt = 0x6C759;
constexpr uint32_t kSampleTestBurstAt = 0x33085;
constexpr uint32_t kSampleTestUnitSphereAt = 0x22C99;
constexpr uint32_t kSampleTestUnposedAt = 0xF59FB;
constexpr uint32_t kSampleTestTransformAt = 0xF4689;
constexpr uint32_t kSampleTestTicksPerSecond = 0x1B4948;
constexpr uint32_t kSampleTestWithByteCopyAt = 0x22AF6;
constexpr uint32_t kSampleTestWithByteDestroyAt = 0x22B1F;
constexpr uint32_t kSampleTestEmptyScript = 0x1DF280;
constexpr uint32_t kSampleTestSetStateMaskAt = 0x5D91F;
// The owner's members: fakes standing at test entries of the owner classes' subsystem.
constexpr uint32_t SampleTestEntry(uint32_t k) { return dispatch::TitleEntry(21, 0xCC8 + k); }

// Shared fakes for the three component classes. The lambdas capture this and read the members at
// call time, so a test may change them after SetUp.
class ModelSampleTest : public testing_owner::ComponentOwnerTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the owner, renderVtable and list used below are
    // inherited from it.
    ComponentOwnerTest::SetUp();
    // The type records are read through the class tables, so both tables must be planted before an
    // attach.
    image_class_testing::PlantImageComponentClass(*this, kModelPointSampleVtable);
    image_class_testing::PlantImageComponentClass(*this, kScriptStartVtable);
    // Slot 1 of the render object's table, at byte 4, answers the model. A test sets model to 0 to
    // play an owner without one.
    memory::Store32(renderVtable + 4, SampleTestEntry(0));
    Fake<Thiscall, uint32_t(uint32_t)>(SampleTestEntry(0), [this](uint32_t part) {
      EXPECT_EQ(part, render);
      return model;
    });
    Fake<Cdecl, int32_t(uint32_t)>(kSampleTestSectionEndAt, [this](uint32_t m) {
      EXPECT_EQ(m, model);
      return sectionEnd;
    });
    Fake<Cdecl, uint32_t()>(kSampleTestRandomNextAt, [this]() {
      ++draws;
      // Replays randoms in a cycle: draw n gives element (n - 1) % size, so with four values the
      // fifth draw gives the first again. An empty list answers 0.
      return randoms.empty() ? 0u : randoms[size_t(draws - 1) % randoms.size()];
    });
    // The list's rate (its slot 12).
    const uint32_t listTable = Alloc(4 * 16);
    // The first word of a guest object is its table pointer, so this gives the list a table of 16
    // slots in which just slot 12 is filled.
    memory::Store32(list, listTable);
    memory::Store32(listTable + 4 * 12, SampleTestEntry(2));
    Fake<Thiscall, void(uint32_t, float)>(SampleTestEntry(2), [this](uint32_t l, float rate) {
      EXPECT_EQ(l, list);
      rates.push_back(rate);
    });
    // Writes the mask straight into the owner's words at +80 (low) and +84 (high), where the
    // script start test later reads the mark back.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSampleTestSetStateMaskAt, [](uint32_t o, uint32_t lo, uint32_t hi) {
      memory::Store32(o + 80, lo);
      memory::Store32(o + 84, hi);
    });
  }
  // The last two arguments are fixed at 1 and 2, which must come back as sampleB and sampleC.
  bool AttachSample(uint32_t a) {
    return Call<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t)>(kAttachModelPointSampleComponentAt, owner, a, 1u, 2u);
  }

  // An opaque nonzero value: the fakes compare it and nothing here reads memory at it.
  uint32_t model = 0x5000;
  int32_t sectionEnd = 7;
  int draws = 0;
  std::vector<uint32_t> randoms;
  std::vector<float> rates;
};

TEST_F(ModelSampleTest, PointSampleGuardsAndDrawsTwentyFiveIndicesBelowTheSectionEnd) {
  // A zero first argument refuses, and so does an owner without a model. Neither may leave a
  // component behind.
  EXPECT_FALSE(AttachSample(0));
  model = 0;
  EXPECT_FALSE(AttachSample(5));
  EXPECT_TRUE(attached.empty());
  model = 0x5000;
  // The mask to 16 bits matters for the first value: the whole of 0x12345 is 74565, whose
  // remainder by 7 is 1, not 6.
  randoms = {0x12345, 0xFFFF, 6, 7};  // low 16 bits mod 7: 0x2345 = 9029 -> 6, 65535 -> 1, 6, 0
  ASSERT_TRUE(AttachSample(5));
  EXPECT_EQ(draws, 25);
  ASSERT_EQ(attached.size(), 1u);
  const ModelPointSampleComponent& s = memory::Ref<ModelPointSampleComponent>(attached.front());
  EXPECT_EQ(s.sampleA, 5u);
  EXPECT_EQ(s.sampleB, 1u);
  EXPECT_EQ(s.sampleC, 2u);
  const int32_t expected[4] = {6, 1, 6, 0};
  // 25 draws over four values: the pattern runs six times and the last index, k = 24, takes the
  // first value again.
  for (uint32_t k = 0; k < kModelSampleCount; ++k) EXPECT_EQ(s.pointIndex[k], expected[k % 4]) << k;
  // A second attach builds nothing; without a current section nothing is drawn.
  EXPECT_FALSE(AttachSample(5));
  attached.clear();
  // An end of 0 does not refuse this attach. The component is built with zeroed indices, and draws
  // stays at the 25 of the first attach.
  sectionEnd = 0;
  ASSERT_TRUE(AttachSample(5));
  EXPECT_EQ(draws, 25);
  for (int32_t i : memory::Ref<ModelPointSampleComponent>(attached.back()).pointIndex) EXPECT_EQ(i, 0);
}

// Runs the hit handler once per combination of the owner's high state word and the record's
// flagsB, with a fresh component each time because the handler deletes its own.
TEST_F(ModelSampleTest, AdjustHitRewritesTheAmountPlaysTheSoundBurstsAndEndsTheComponent) {
  struct Case {
    uint32_t high;
    uint8_t flagsB;
    bool flagged;
    double factor;  // for the flagged cases
  };
  const double v = 12.0, attackScale = 4.0;
  // With 0x40 set and flagsB clear the wobble is the factor; flagsB 2 turns it into kParamW1, as
  // the third row shows. The fourth row shows that flagsB 2 without a state bit does not reach the
  // scaled branch, and the fifth that 0x20 does not either.
  const Case cases[] = {{0x40, 0, true, kFountainWobble()},
                        {0x08, 2, true, kParamW1()},
                        {0x40, 2, true, kParamW1()},
                        {0x00, 2, false, 0.0},
                        {0x20, 0, false, 0.0}};
  const uint32_t valueObject = Alloc(16), valueTable = Alloc(32);
  memory::Store32(valueObject, valueTable);
  // Slot 7 of the object that owner slot 40 returns supplies the base value of the new amount,
  // here 12.
  memory::Store32(valueTable + 4 * 7, SampleTestEntry(3));
  Fake<Thiscall, double(uint32_t)>(SampleTestEntry(3), [&](uint32_t o) {
    EXPECT_EQ(o, valueObject);
    return v;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(40), [&](uint32_t o) {
    EXPECT_EQ(o, owner);
    return valueObject;
  });
  Fake<Cdecl, double()>(kSampleTestAttackScaleAt, [&]() { return attackScale; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kSampleTestFindItemAt, [](uint32_t pack, uint32_t item, uint32_t load) {
    EXPECT_EQ(pack, kSampleHitSoundPack);
    EXPECT_EQ(item, kSampleHitSoundName);
    // The third argument must be 1 in the sound lookup, and the item it returns must be the one
    // played below.
    EXPECT_EQ(load, 1u);
    return 0x7700u;
  });
  std::vector<std::vector<float>> sounds;
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
      kSampleTestPlaySoundAtAt, [&](uint32_t item, float x, float y, float z, float volume) {
        EXPECT_EQ(item, 0x7700u);
        sounds.push_back({x, y, z, volume});
        return 3;
      });
  std::vector<int32_t> bursts;
  Fake<Cdecl, bool(uint32_t, int32_t)>(kSampleTestBurstAt, [&](uint32_t o, int32_t n) {
    EXPECT_EQ(o, owner);
    bursts.push_back(n);
    return true;
  });
  ownerPosition = {1, 2, 3};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.high);
    rates.clear();
    // Without this the component check in the next attach could meet the one from the previous
    // round and refuse.
    attached.clear();
    // The high state word is planted directly, before the component exists, so the handler finds
    // it on the owner.
    memory::Store32(owner + 84, k.high);
    ASSERT_TRUE(AttachSample(5));
    const uint32_t sample = attached.front();
    const uint32_t record = Alloc(sizeof(ComponentHitRecord));
    // 99 appears in no expected result: the handler must replace the incoming amount, not scale
    // it.
    memory::Ref<ComponentHitRecord>(record).amount = 99.0f;
    // Starting at 0x80 tells raising bit 1 from overwriting the byte: the flagged cases must end
    // at 0x81 and the others must keep 0x80.
    memory::Ref<ComponentHitRecord>(record).flagsA = 0x80;
    memory::Ref<ComponentHitRecord>(record).flagsB = k.flagsB;
    Call<Thiscall, void(uint32_t, uint32_t)>(kModelPointSampleAdjustHitAt, sample, record);
    const ComponentHitRecord& r = memory::Ref<ComponentHitRecord>(record);
    if (k.flagged) {
      // The product is formed in double and rounded to float once. With kParamW1 at 2, 12 * 2
      // gives 24.
      EXPECT_EQ(r.amount, float(v * k.factor));
      EXPECT_EQ(r.flagsA, 0x81);
    } else {
      // The plain branch divides by the attack scale and adds the parameter: 1 + 12 / 4 = 4.
      EXPECT_EQ(r.amount, float(kRingTrailParamA() + v / attackScale));
      EXPECT_EQ(r.flagsA, 0x80);
    }
    EXPECT_EQ(sounds.back(), (std::vector<float>{1, 2, 3, 1.0f}));
    EXPECT_EQ(bursts.back(), 30);
    // The handler ends by deleting its component, so sample is just an address from here on. The
    // record is separate storage and can still be read.
    EXPECT_EQ(deleted.back(), sample);
    EXPECT_EQ(rates, std::vector<float>{1.0f});  // the destructor restores the list's rate
  }
  for (uint32_t slot : {1u, 38u, 41u}) EXPECT_EQ(AskedOf(slot), std::vector<uint32_t>{owner}) << slot;
}

// The six pieces are thrown during the attach itself, so the checks need no later update call.
TEST_F(ModelSampleTest, PieceScatterThrowsSixPiecesOnceWithTheirPartMasks) {
  struct Piece {
    uint32_t self, maskLow, maskHigh, spawnFlags, pack, itemA, itemB;
    float x, y, z, scale;
  };
  std::vector<Piece> pieces;
  std::vector<uint32_t> transforms;
  // Records the arguments and returns self without filling the body, so the velocities checked
  // later can come just from the code that throws the pieces.
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t, float)>(
      kSampleTestUnposedAt, [&](uint32_t self, float x, float y, float z, uint32_t pack, uint32_t a, uint32_t b,
                                uint32_t lo, uint32_t hi, uint32_t flags, uint32_t, float scale) {
        pieces.push_back({self, lo, hi, flags, pack, a, b, x, y, z, scale});
        return self;
      });
  Fake<Thiscall, void(uint32_t, uint32_t)>(kSampleTestTransformAt, [&](uint32_t self, uint32_t flags) {
    EXPECT_EQ(flags, 0x600u);
    EXPECT_EQ(self, pieces.back().self);
    EXPECT_NE(memory::Ref<RigidBodyObject>(self).pack.planarVelocity[0], 0.0f);  // set before the transform
    transforms.push_back(self);
  });
  // Each piece's draw answers the next of distinct points.
  int spheres = 0;
  // Distinct points per draw reveal a piece that reuses another's direction. x starts at 0.5 and
  // grows, so the nonzero velocity check in the transform fake cannot fail on a legitimate zero.
  auto sphere = [](int n) { return math::Vec3f{0.5f + 0.125f * float(n), -0.25f - 0.0625f * float(n), 0.75f}; };
  Fake<Cdecl, uint32_t(uint32_t)>(kSampleTestUnitSphereAt, [&](uint32_t out) {
    memory::Ref<math::Vec3f>(out) = sphere(spheres++);
    return out;
  });
  ownerPosition = {10, 20, 30};
  // The extra parentheses keep the comma in the template arguments from splitting the macro's
  // argument. The same form recurs below.
  ASSERT_TRUE((Call<Cdecl, bool(uint32_t)>(kAttachPieceScatterComponentAt, owner)));
  ASSERT_EQ(pieces.size(), 6u);
  EXPECT_EQ(transforms.size(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    const Piece& p = pieces[i];
    // Piece 0 has mask 2 and piece 5 has mask 64, so the masks share no bit and bit 0 is never
    // used.
    EXPECT_EQ(p.maskLow, 2u << i);  // parts 1 to 6
    EXPECT_EQ(p.maskHigh, 0u);
    EXPECT_EQ(p.spawnFlags, 0x8506u);
    EXPECT_EQ(p.pack, kPieceScatterPack);
    EXPECT_EQ(p.itemA, kPieceScatterItemA);
    EXPECT_EQ(p.itemB, kPieceScatterItemB);
    // The pieces start at the owner's x and y with z lowered by the drop: 30 - 0.5 = 29.5.
    EXPECT_EQ((std::vector<float>{p.x, p.y, p.z, p.scale}),
              (std::vector<float>{10, 20, float(30.0 - kPieceScatterDrop()), 1.0f}));
    const RigidBodyObject& body = memory::Ref<RigidBodyObject>(p.self);
    // Piece i must use draw i: at speed 4, piece 0 gets x 2 and y -1, and piece 5 gets x 4.5 and y
    // -2.25.
    EXPECT_EQ(body.pack.planarVelocity[0], float(double(sphere(int(i)).x) * kPieceScatterSpeed()));
    EXPECT_EQ(body.pack.planarVelocity[1], float(double(sphere(int(i)).y) * kPieceScatterSpeed()));
  }
  for (uint32_t slot : {1u, 41u}) EXPECT_EQ(AskedOf(slot), std::vector<uint32_t>{owner}) << slot;
  // A refused second attach must not throw again, hence the count still at six.
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t)>(kAttachPieceScatterComponentAt, owner)));
  EXPECT_EQ(pieces.size(), 6u);
}

// Follows the script reference from the lookup to the state holder, then checks the tick
// conversion. The fakes append to calls, so the order of the steps is tested as well as their
// arguments.
TEST_F(ModelSampleTest, ScriptStartMarksTheOwnerAndStartsItsScriptEvenWhenRefused) {
  PlantF32(kSampleTestTicksPerSecond, 60.0f);
  std::vector<std::string> calls;
  // The script source (owner slot 39), whose slot 1 gives the word naming the script: 0 names
  // the manager's empty script.
  const uint32_t source = Alloc(16), sourceTable = Alloc(16), scriptWord = Alloc(4);
  memory::Store32(source, sourceTable);
  memory::Store32(sourceTable + 4, SampleTestEntry(5));
  Fake<Thiscall, uint32_t(uint32_t)>(SampleTestEntry(5), [&](uint32_t s) {
    EXPECT_EQ(s, source);
    return scriptWord;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(39), [&](uint32_t o) {
    EXPECT_EQ(o, owner);
    return source;
  });
  const uint32_t emptyTable = Alloc(32), foundScript = Alloc(16), foundTable = Alloc(16), name = AllocString("boss");
  PlantU32(kSampleTestEmptyScript, emptyTable);
  // The name used for the lookup comes from slot 5 of the empty script object, since the script
  // word is 0.
  memory::Store32(emptyTable + 4 * 5, SampleTestEntry(7));
  Fake<Thiscall, uint32_t(uint32_t)>(SampleTestEntry(7), [&](uint32_t s) {
    EXPECT_EQ(s, kSampleTestEmptyScript);
    return name;
  });
  Fake<Cdecl, uint32_t()>(script::kScriptManagerInstanceAt, []() { return 0x4400u; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(script::kScriptManagerFindAt, [&](uint32_t m, uint32_t n) {
    EXPECT_EQ(m, 0x4400u);
    EXPECT_EQ(n, name);
    calls.push_back("find");
    return foundScript;
  });
  memory::Store32(foundScript, foundTable);
  // Slot 0 of the found script starts it: it takes the address of a reference to fill, the entry
  // and the mode, and returns that address.
  memory::Store32(foundTable, SampleTestEntry(8));
  uint32_t filled = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      SampleTestEntry(8), [&](uint32_t s, uint32_t ref, uint32_t entry, uint32_t mode) {
        EXPECT_EQ(s, foundScript);
        EXPECT_EQ(entry, 0xABCu);
        EXPECT_EQ(mode, 19u);
        EXPECT_EQ(memory::Load32(owner + 80) & 0x200000u, 0x200000u);  // marked first
        filled = ref;
        calls.push_back("start");
        return ref;
      });
  uint32_t wrappedAt = 0;
  // The wrapper is made from the filled reference with the same mode. Its address is kept because
  // the holder and the final destroy must both receive this wrapper, not the plain reference.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kSampleTestWithByteCopyAt, [&](uint32_t self, uint32_t ref,
                                                                                         uint32_t mode) {
    EXPECT_EQ(ref, filled);
    EXPECT_EQ(mode, 19u);
    wrappedAt = self;
    calls.push_back("wrap");
    return self;
  });
  Fake<Thiscall, void(uint32_t)>(script::kScriptRefDtorAt, [&](uint32_t ref) {
    EXPECT_EQ(ref, filled);
    calls.push_back("unref");
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kSampleTestWithByteDestroyAt, [&](uint32_t w, uint32_t flags) {
    EXPECT_EQ(w, wrappedAt);
    EXPECT_EQ(flags, 0u);  // the record lives on the stack: destroyed, not freed
    calls.push_back("unwrap");
    return w;
  });
  // The AI state holder: owner slot 35, its slot 6, then the holder's slot 4 with the reference.
  const uint32_t anim = Alloc(16), animTable = Alloc(32), holder = Alloc(16), holderTable = Alloc(32);
  memory::Store32(anim, animTable);
  memory::Store32(animTable + 4 * 6, SampleTestEntry(9));
  memory::Store32(holder, holderTable);
  memory::Store32(holderTable + 4 * 4, SampleTestEntry(10));
  Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(35), [&](uint32_t o) {
    EXPECT_EQ(o, owner);
    return anim;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(SampleTestEntry(9), [&](uint32_t a) {
    EXPECT_EQ(a, anim);
    return holder;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(SampleTestEntry(10), [&](uint32_t h, uint32_t w) {
    EXPECT_EQ(h, holder);
    EXPECT_EQ(w, wrappedAt);
    calls.push_back("raise");
  });
  // A refusing list makes the attach return false, but the component was already constructed, so
  // the script has been started and the owner's mark stays.
  refuseAdds = true;
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, float, uint32_t)>(kAttachScriptStartComponentAt, owner, 0.5f, 0xABCu)));
  // The plain reference is released as soon as the wrapper exists, while the wrapper must outlast
  // the call that hands it to the holder.
  EXPECT_EQ(calls, (std::vector<std::string>{"find", "start", "wrap", "unref", "raise", "unwrap"}));
  EXPECT_EQ(memory::Load32(owner + 80) & 0x200000u, 0x200000u);
  EXPECT_TRUE(deleted.empty());  // the refused component is left for the next construction
  refuseAdds = false;
  ASSERT_TRUE((Call<Cdecl, bool(uint32_t, float, uint32_t)>(kAttachScriptStartComponentAt, owner, 0.5f, 0xABCu)));
  // 0.5 seconds at the planted 60 ticks per second.
  EXPECT_EQ(memory::Ref<ScriptStartComponent>(attached.front()).scriptTicks, 30);
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, float, uint32_t)>(kAttachScriptStartComponentAt, owner, 1.0f, 0xABCu)));
  attached.clear();
  // A negative time is accepted too: -0.99 * 60 = -59.4, which truncates to -59 where rounding
  // down would give -60.
  ASSERT_TRUE((Call<Cdecl, bool(uint32_t, float, uint32_t)>(kAttachScriptStartComponentAt, owner, -0.99f, 0xABCu)));
  EXPECT_EQ(memory::Ref<ScriptStartComponent>(attached.front()).scriptTicks, -59);  // toward zero
}

// The script-start class's deleting destructor is plain: its table back, the base, the storage
// on flag 1, and nothing of the owner's script touched.
TEST_F(ModelSampleTest, TheScriptStartDeletingDestructorIsPlain) {
  std::vector<std::pair<uint32_t, uint32_t>> destroyed;
  // Stands at the base destructor and notes the object's first word at that moment, which proves
  // the class table was put back before the base ran.
  Fake<Thiscall, void(uint32_t)>(0x2C0F3, [&](uint32_t self) { destroyed.push_back({self, memory::Load32(self)}); });
  for (uint32_t flags : {0u, 1u}) {
    destroyed.clear();
    deleted.clear();
    const uint32_t at = Alloc(32);
    // A distinct value per word, over 32 bytes for a 16-byte component, exposes a stray write
    // inside the object or just past it.
    for (uint32_t i = 0; i < 32; i += 4) memory::Store32(at + i, 0x73000000u + i);
    // A wrong table pointer, so the expected one can be there just because the destructor stored
    // it.
    memory::Store32(at, 0x7300FFFFu);
    const uint32_t slot = memory::Load32(kScriptStartVtable + 4 * kDeletingDestructorSlot);
    // The address comes back for both flag values, even when the storage has been released.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot, at, flags)), at);
    EXPECT_EQ(destroyed, (std::vector<std::pair<uint32_t, uint32_t>>{{at, kScriptStartVtable}}));
    EXPECT_EQ(deleted, flags ? std::vector<uint32_t>{at} : std::vector<uint32_t>{});
    for (uint32_t i = 4; i < 32; i += 4) EXPECT_EQ(memory::Load32(at + i), 0x73000000u + i) << i;
  }
}

}  // namespace
}  // namespace components
