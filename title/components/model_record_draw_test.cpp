/*
 * Draws a component with two entries while the section, matrix and draw routines are replaced by
 * fakes. Each fake checks the values handed on by the step before it, such as the pose 0x7000 and
 * the owner's position, heading and scale. The matrix fakes do real arithmetic, so the world
 * matrices collected in drawn show the order of the steps as well as their inputs.
 */
#include <vector>

#include "title/components/record_array.h"
#include "title/components/test_component_owner.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kRecordDrawTestSectionAt = 0x560FF;
constexpr uint32_t kRecordDrawTestMultiplyAt = 0x37F36;
constexpr uint32_t kRecordDrawTestTranslateAt = 0x36E94;
constexpr uint32_t kRecordDrawTestDrawModelAt = 0x5779D;
// Gives each faked slot method an entry address of its own; k is 0 for the model, 1 for the
// animation source and 2 for the pose.
constexpr uint32_t RecordDrawTestEntry(uint32_t k) { return dispatch::TitleEntry(21, 0xCD0 + k); }

class ModelRecordDrawTest : public testing_owner::ComponentOwnerTest {
 protected:
  void SetUp() override {
    ComponentOwnerTest::SetUp();
    // Byte 4 of the table is slot 1, the one Draw asks for the render part's model.
    memory::Store32(renderVtable + 4, RecordDrawTestEntry(0));
    Fake<Thiscall, uint32_t(uint32_t)>(RecordDrawTestEntry(0), [this](uint32_t part) {
      EXPECT_EQ(part, render);
      return model;
    });
    // The animation member (owner slot 35), its source (slot 7) and the pose (source slot 10).
    const uint32_t anim = Alloc(16), animTable = Alloc(64), source = Alloc(16), sourceTable = Alloc(64);
    // The first word of a guest object is the address of its table, and slot n lies at byte 4 * n,
    // so slot 7 is at 28 and slot 10 at 40.
    memory::Store32(anim, animTable);
    memory::Store32(animTable + 4 * 7, RecordDrawTestEntry(1));
    memory::Store32(source, sourceTable);
    memory::Store32(sourceTable + 4 * 10, RecordDrawTestEntry(2));
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(35), [this, anim](uint32_t o) {
      EXPECT_EQ(o, owner);
      return anim;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(RecordDrawTestEntry(1), [anim, source](uint32_t a) {
      EXPECT_EQ(a, anim);
      return source;
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t)>(
        RecordDrawTestEntry(2), [source](uint32_t s, float x, float y, float z, int32_t h) {
          EXPECT_EQ(s, source);
          EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{10, 20, 30}));
          EXPECT_EQ(h, 0x1234);
          return 0x7000u;
        });
    Fake<Thiscall, uint16_t(uint32_t)>(OwnerSlotAt(3), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return uint16_t(0x1234);
    });
    ownerScale = 2.0f;
    // The section: rotation R and point Q.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        kRecordDrawTestSectionAt, [this](uint32_t m, uint32_t pose, float x, float y, float z, int32_t h, int32_t n,
                                         uint32_t out, uint32_t outSize, uint32_t outMatrix, float scale) {
          EXPECT_EQ(m, model);
          EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{10, 20, 30}));  // at the owner, its heading
          EXPECT_EQ(h, 0x1234);
          EXPECT_EQ(pose, 0x7000u);
          EXPECT_EQ(outSize, 0u);
          EXPECT_EQ(scale, 2.0f);
          // Records which section each entry asked for, in drawing order.
          sections.push_back(n);
          // The matrix block must arrive zeroed, so a frame allocation that left old stack
          // contents would fail here.
          for (int i = 0; i < 9; ++i) EXPECT_EQ(memory::LoadF32(outMatrix + 4 * i), 0.0f);  // cleared
          // Rows are axes: the second row (-1, 0, 0) is the direction in which a lift moves the
          // model.
          const float r[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // a quarter turn
          for (int i = 0; i < 9; ++i) memory::StoreF32(outMatrix + 4 * i, r[i]);
          memory::Ref<math::Vec3f>(out) = {5, 6, 7};
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kRecordDrawTestMultiplyAt, [](uint32_t out, uint32_t a,
                                                                                     uint32_t b) {
      // The product is gathered in a local array because Draw passes the same address as out and
      // a; writing straight to out would spoil factors still to be read.
      float m[9];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          double s = 0;
          for (int k = 0; k < 3; ++k) s += double(memory::LoadF32(a + 4 * (3 * i + k))) * memory::LoadF32(b + 4 * (3 * k + j));
          m[3 * i + j] = float(s);
        }
      for (int i = 0; i < 9; ++i) memory::StoreF32(out + 4 * i, m[i]);
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(kRecordDrawTestTranslateAt, [](uint32_t m, float x, float y,
                                                                                       float z) {
      // Moves the fourth row along the matrix's own rows, not along the world axes: x times row
      // one, y times row two, z times row three.
      for (int j = 0; j < 3; ++j)
        memory::StoreF32(m + 36 + 4 * j, memory::LoadF32(m + 36 + 4 * j) + x * memory::LoadF32(m + 4 * j) +
                                             y * memory::LoadF32(m + 12 + 4 * j) + z * memory::LoadF32(m + 24 + 4 * j));
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kRecordDrawTestDrawModelAt, [this](uint32_t m, uint32_t arg, float x, float y, float z, uint32_t mode,
                                           uint32_t world, uint32_t pose, uint32_t lo, uint32_t hi) {
          EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{10, 20, 30}));
          EXPECT_EQ(mode, 1u);
          EXPECT_EQ(pose, 0u);
          EXPECT_EQ(lo, 0xFFFFFFFFu);
          EXPECT_EQ(hi, 0xFFFFFFFFu);
          // The matrix is copied out while the call runs, since it lives in Draw's stack frame and
          // the next entry uses a new one.
          std::vector<float> w(12);
          for (int i = 0; i < 12; ++i) w[size_t(i)] = memory::LoadF32(world + 4 * uint32_t(i));
          drawn.push_back({m, arg, w});
          return 1u;
        });
    // A component with two entries.
    component = Alloc(sizeof(ModelRecordComponent));
    memory::Store32(component + offsetof(RegisteredObject, owner), owner);
    ModelRecordComponent& k = memory::Ref<ModelRecordComponent>(component);
    k.records.data = Alloc(2 * kRecordSize);
    k.records.count = 2;
    k.records.capacity = 2;
    ModelRecord& a = memory::Ref<ModelRecord>(k.records.data);
    // An identity rotation and no lift leave the section's own matrix and point as the result.
    a = {0xA000, 11, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0f, 0.0f};
    ModelRecord& b = memory::Ref<ModelRecord>(k.records.data + kRecordSize);
    b = {0xB000, 22, {2, 0, 0, 0, 2, 0, 0, 0, 2}, 0.0f, 3.0f};
    // Stored as a raw word because the field is a float in the struct while Draw reads it as an
    // integer; assigning 9.0f would be read as 0x41100000.
    memory::Store32(k.records.data + kRecordSize + offsetof(ModelRecord, poseParam), 9);
  }
  void Draw() { Call<Thiscall, void(uint32_t)>(kModelRecordDrawAt, component); }

  struct Drawn {
    uint32_t model, arg;
    std::vector<float> world;
  };
  // The model is an opaque non-zero value that the fakes only compare; a test sets it to 0 for an
  // owner without a model.
  uint32_t model = 0x5000, component = 0;
  std::vector<int32_t> sections;
  std::vector<Drawn> drawn;
};

TEST_F(ModelRecordDrawTest, EachEntrySitsOnTheSectionTurnedAndLiftedInOrder) {
  ownerPosition = {10, 20, 30};
  Draw();
  ASSERT_EQ(drawn.size(), 2u);
  // The entries' section numbers, 0 and 9, arrive unchanged and in array order.
  EXPECT_EQ(sections, (std::vector<int32_t>{0, 9}));
  // Identity rotation, no lift: exactly the section's rotation at its point.
  EXPECT_EQ(drawn[0].model, 0xA000u);
  EXPECT_EQ(drawn[0].arg, 11u);
  EXPECT_EQ(drawn[0].world, (std::vector<float>{0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7}));
  // Doubled rotation, lift 3 along the second row (-2, 0, 0).
  EXPECT_EQ(drawn[1].model, 0xB000u);
  EXPECT_EQ(drawn[1].arg, 22u);
  // x is 5 + 3 * (-2) = -1. Lifting before the rotation would use the unscaled row (-1, 0, 0) and
  // give 2.
  EXPECT_EQ(drawn[1].world, (std::vector<float>{0, 2, 0, -2, 0, 0, 0, 0, 2, -1, 6, 7}));
  // The entries stay as they were.
  EXPECT_EQ(memory::Ref<ModelRecordComponent>(component).records.count, 2);
  // Position, scale and render part must be asked of the owner and of no other object.
  for (uint32_t slot : {1u, 15u, 38u}) EXPECT_EQ(AskedOf(slot), std::vector<uint32_t>{owner}) << slot;
}

TEST_F(ModelRecordDrawTest, AnOwnerWithoutAModelDrawsNothing) {
  model = 0;
  Draw();
  EXPECT_TRUE(drawn.empty());
  // The section query must be skipped too, not just the draw, as it would be given a model of 0.
  EXPECT_TRUE(sections.empty());
  EXPECT_EQ(memory::Ref<ModelRecordComponent>(component).records.count, 2);
}

}  // namespace
}  // namespace components
