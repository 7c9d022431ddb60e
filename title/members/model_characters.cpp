// The model-carrying characters: construction and teardown, and the creation of the model
// instance they own.

#include "title/members/model_characters.h"

#include "host/runtime/globals.h"
#include "title/libs/entries.h"
#include "title/math/matrix.h"
#include "title/members/member_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/main/entries.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// These and the two pack constants are guest addresses handed on to guest routines, so host code
// must not use them as host pointers.
constexpr uint32_t kModelCharacterFirstFormat = 0x1BCF1C;
constexpr uint32_t kModelCharacterSecondFormat = 0x1BCF10;
constexpr uint32_t kAttachedModelPack = 0x1C7F18;
constexpr uint32_t kPosedModelPack = 0x1C7FF0;
constexpr uint32_t kModelCharacterInstanceSize = 1008;
constexpr uint32_t kModelCharacterInstanceDelete = 1;  // the instance's deleting destructor

// A float constant of the image.
template <uint32_t Address>
float ModelCharacterImage() {
  constexpr guest::ImageConstant<float, Address> k;
  return k();
}

// Both classes make their instance the same way, from two items of their own pack.
uint32_t ModelCharacterCreate(X86Context& c, uint32_t self, uint32_t pack) {
  // The matrix, the name buffers and the vectors are passed to guest routines by address, so they
  // come from this guest frame and not from host locals.
  guest::StackFrame frame(c);
  auto m = frame.New<math::Matrix43>();
  const math::Vec3f p = memory::Ref<math::Vec3f>(MemberOf(c, self, kObjPosition));
  // The slot's 32-bit answer is cut to its low 16 bits and read as signed, so 0x12345 would become
  // 0x2345.
  const int16_t heading = int16_t(MemberSlot<uint32_t(uint32_t)>(c, self, kObjHeading));
  math::kMatrix43SetRotationZ(c, m.address, p.x, p.y, p.z, heading);
  const uint32_t name1 = frame.Alloc(16);
  const uint32_t name2 = frame.Alloc(16);
  // Each name buffer is 16 bytes, so a formatted name may have at most 15 characters before its
  // terminator.
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, name1,
                                                             kModelCharacterFirstFormat, 16);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, name2,
                                                             kModelCharacterSecondFormat, 16);
  // Both items are looked up before the block is allocated, so a failed lookup can return 0 with
  // nothing to release.
  const uint32_t item1 = core::FindExpectedPackItem(c, "members", "cloth model", pack, name1);
  if (item1 == 0) return 0;
  const uint32_t item2 = core::FindExpectedPackItem(c, "members", "cloth model", pack, name2);
  if (item2 == 0) return 0;
  const uint32_t block = core::kAllocWithTagA(c, kModelCharacterInstanceSize);
  if (block == 0) return 0;
  // Each call takes a new vector from the frame, so v2 and v3 have equal contents but separate
  // addresses.
  auto triple = [&](float a, float b, float d) {
    auto v = frame.New<math::Vec3f>();
    *v = {a, b, d};
    return v.address;
  };
  const uint32_t v1 = triple(ModelCharacterImage<0x1B49E0>(), ModelCharacterImage<0x1B4B2C>(), ModelCharacterImage<0x1B4960>());
  const uint32_t v2 = triple(ModelCharacterImage<0x1B7B0C>(), ModelCharacterImage<0x1B4DF0>(), ModelCharacterImage<0x1BCF38>());
  const uint32_t v3 = triple(ModelCharacterImage<0x1B7B0C>(), ModelCharacterImage<0x1B4DF0>(), ModelCharacterImage<0x1BCF38>());
  const uint32_t v4 = triple(0.0f, ModelCharacterImage<0x1BCF34>(), ModelCharacterImage<0x1B4F3C>());
  const uint32_t zero = triple(0.0f, 0.0f, 0.0f);
  // The result of this call, not the raw block address, is what the constructors store as the
  // owned model.
  return mainloop::kClothModelCreate(c, block, item1, item2, m.address, v1, v2, v3, v4, 16, 16,
                                       ModelCharacterImage<0x1B58F0>(), ModelCharacterImage<0x1B857C>(),
                                       ModelCharacterImage<0x1B4A60>(), ModelCharacterImage<0x1BCEDC>(), zero);
}

// Reaches the model by its raw offset because both classes hold it at +1144, which the header's
// static_asserts pin down. Clearing the word afterwards makes a second call do nothing.
void ModelCharacterDeleteInstance(X86Context& c, uint32_t self) {
  const uint32_t m = memory::Load32(self + 1144);
  if (m != 0) MemberSlot<uint32_t(uint32_t, uint32_t)>(c, m, kModelCharacterInstanceDelete, 1u);
  memory::Store32(self + 1144, 0);
}

}  // namespace

// The base is built first and the class's own table is stored straight after it, because creating
// the model asks self for its position and heading through virtual slots. A model of 0 does not
// fail the construction: self is returned all the same, and drawing and posing test for the 0.
uint32_t AttachedModelCharacter::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                           uint32_t word5, uint32_t properties) {
  Character::Construct(c, self, name, x, y, z, word5, properties);
  memory::Store32(self, kAttachedModelCharacterVtable);
  memory::Ref<AttachedModelCharacter>(self).home = {0.0f, 0.0f, 0.0f};
  // Zero makes the first UpdateFrame scale the health values once.
  memory::Ref<AttachedModelCharacter>(self).started = 0;
  core::kEnterListState10(c, self);
  const uint32_t model = CreateAttachedModel(c, self);
  AttachedModelCharacter& a = memory::Ref<AttachedModelCharacter>(self);
  a.model = model;
  a.stillness = 0;
  // Starts the stillness measure at the place where the character was built, so the first update
  // compares against a real position and not the zeros stored above.
  a.home = a.base.base.position;
  return self;
}
GUEST_ROUTINE(0x10A4BD, AttachedModelCharacter::Construct, Thiscall);

// Puts the class's own table back before teardown, then deletes the instance while the base part
// still exists. The base is destroyed last, the reverse of Construct.
void AttachedModelCharacter::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kAttachedModelCharacterVtable);
  ModelCharacterDeleteInstance(c, self);
  Character::Destroy(c, self);
}
GUEST_ROUTINE(0x10A0CF, AttachedModelCharacter::Destroy, Thiscall);

// Bit 0 of flags decides whether the memory is freed: 1 or 3 frees it, 0 or 2 only destroys the
// object. After a free the returned self is just an address and must not be read through.
uint32_t AttachedModelCharacter::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x10A52C, AttachedModelCharacter::DeletingDestructor, Thiscall);

uint32_t AttachedModelCharacter::CreateAttachedModel(X86Context& c, uint32_t self) {
  return ModelCharacterCreate(c, self, kAttachedModelPack);
}
GUEST_ROUTINE(0x10A0F8, AttachedModelCharacter::CreateAttachedModel, Thiscall);

// Same order as the attached class, but the model is the one field of its own that it writes;
// word1148 keeps whatever the memory held.
uint32_t PosedModelCharacter::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                        uint32_t word5, uint32_t properties) {
  Character::Construct(c, self, name, x, y, z, word5, properties);
  memory::Store32(self, kPosedModelCharacterVtable);
  core::kEnterListState10(c, self);
  const uint32_t model = CreateModel(c, self);
  memory::Ref<PosedModelCharacter>(self).model = model;
  return self;
}
GUEST_ROUTINE(0x10AE7D, PosedModelCharacter::Construct, Thiscall);

// Needs no test for a character whose model could not be made, since deleting the instance skips a
// 0.
void PosedModelCharacter::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kPosedModelCharacterVtable);
  ModelCharacterDeleteInstance(c, self);
  Character::Destroy(c, self);
}
GUEST_ROUTINE(0x10A784, PosedModelCharacter::Destroy, Thiscall);

uint32_t PosedModelCharacter::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x10AEC1, PosedModelCharacter::DeletingDestructor, Thiscall);

// Differs from the attached class's creation in the pack alone, so a change to the shared helper
// affects both classes.
uint32_t PosedModelCharacter::CreateModel(X86Context& c, uint32_t self) {
  return ModelCharacterCreate(c, self, kPosedModelPack);
}
GUEST_ROUTINE(0x10A7AD, PosedModelCharacter::CreateModel, Thiscall);

}  // namespace members
