// The model-carrying characters each step: the attached model's placement at node 14 of the
// character's own model and its drawing ahead of the character, the posing of the model from
// the character's sections and nodes, and the attached character's stillness watch that
// calls a component to the first standing hero.

#include <cstddef>
#include <cstdint>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/components/data_holder_components.h"
#include "title/components/model_dissolve_components.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"
#include "title/members/character_parts.h"
#include "title/members/entries.h"
#include "title/members/member_calls.h"
#include "title/members/model_characters.h"
#include "title/script/script_manager.h"
#include "title/state/hero_table.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B4788> kModelFrameDrawHeight;
constexpr guest::ImageConstant<float, 0x1B4990> kModelFrameHalf;
constexpr guest::ImageConstant<float, 0x1BCFF8> kModelFrameHandLift;
constexpr guest::ImageConstant<float, 0x1B59A8> kModelFrameHandBack;
constexpr guest::ImageConstant<float, 0x1B4ACC> kModelFrameSide;
constexpr guest::ImageConstant<float, 0x1B49C0> kModelFrameFootDrop;
constexpr guest::ImageConstant<float, 0x1B4A0C> kModelFrameFootBack;
constexpr guest::ImageConstant<float, 0x1B4A04> kModelFrameBackDrop;
constexpr guest::ImageConstant<float, 0x1B479C> kModelFrameStepWeight;
constexpr guest::ImageConstant<float, 0x1B4FD4> kModelFrameStillSquared;
constexpr uint32_t kModelFrameEntryName = 0x1C7FDC;
constexpr uint32_t kModelFrameScriptName = 0x1C7E44;
constexpr uint32_t kModelFrameHeroWord = 0x6C;  // a player slot's hero pointer
constexpr uint32_t kModelFrameRootNode = 14;
constexpr uint32_t kModelFrameSegmentFlag = 73;   // model record byte: bit 0 = it has segments
constexpr uint32_t kModelFrameSegmentTable = 224; // model record word: the table's offset in 16-byte units
// Compared with a strict greater-than after the count has gone up: a count of 240 does nothing and
// 241 acts.
constexpr int32_t kModelFrameStillSteps = 240;
constexpr uint32_t kModelFrameSummonValue = 60;
constexpr int32_t kModelFrameSpotRadius = 60;
constexpr int32_t kModelFrameSpotClearance = 20;
// Slots the step calls.
constexpr uint32_t kModelFramePose = 10;          // the animated part: its pose value
constexpr uint32_t kModelFrameRecord = 1;         // the render part: its model record
constexpr uint32_t kModelFrameRenderScale = 15;   // the render part: its draw scale
constexpr uint32_t kModelFrameAhead = 17;         // the object: how far ahead to draw
constexpr uint32_t kModelFrameHealthMax = 7;
constexpr uint32_t kModelFrameHealthSetMax = 8;
constexpr uint32_t kModelFrameHealthSet = 10;
constexpr uint32_t kModelFrameScriptName5 = 5;    // a script: its name
constexpr uint32_t kModelFrameInstanceStep = 2;   // the instance: step without a matrix
constexpr uint32_t kModelFrameInstanceMove = 3;   // the instance: step with the matrix
// A byte offset inside the instance, unlike the slot numbers above it.
constexpr uint32_t kModelFrameInstanceMatrix = 784;
constexpr uint32_t kModelFrameListFind = 2;       // the component list: find by type

// Returns a copy, so a caller's value stays as it was when later calls move the object.
math::Vec3f ModelFramePosition(X86Context& c, uint32_t self) {
  return memory::Ref<math::Vec3f>(MemberOf(c, self, kObjPosition));
}
uint32_t ModelFramePart(X86Context& c, uint32_t self) {
  return MemberOf(c, MemberOf(c, self, kObjParts), kPartsSlotAnimatedPart);
}
// Adds in double, passes the sum through fpu::Round and then narrows it to float. Callers subtract
// by passing a negated b.
float ModelFrameAdd(X86Context& c, float a, double b) { return float(fpu::Round(c, double(a) + b)); }

}  // namespace

// Builds node 14's matrix inside the model, multiplies it by the character's placement and makes
// the product the instance's root. It then works out a separate point, moved ahead along the
// heading, and draws the instance with it.
void AttachedModelCharacter::DrawAttachedModel(X86Context& c, uint32_t self) {
  const uint32_t m = memory::Ref<AttachedModelCharacter>(self).model;
  if (m == 0) return;
  guest::StackFrame frame(c);
  auto m1 = frame.New<math::Matrix43>();
  auto m2 = frame.New<math::Matrix43>();
  memory::FillGuest(m1.address, 0, sizeof(math::Matrix43));
  memory::FillGuest(m2.address, 0, sizeof(math::Matrix43));
  const math::Vec3f p = ModelFramePosition(c, self);
  math::kMatrix43SetRotationZ(c, m1.address, p.x, p.y, p.z, memory::Ref<core::GameObject>(self).rectAngle);
  const uint32_t part = ModelFramePart(c, self);
  const uint32_t render = MemberOf(c, self, kObjMemberA);
  const uint32_t pose = MemberOf(c, part, kModelFramePose);
  // Position and angle are zero here, so m2 is the node relative to the model. The character's own
  // place enters through m1 in the multiply below; passing it here too would apply it twice.
  core::kModelNodeMatrixScaled(c, MemberOf(c, render, kModelFrameRecord), 0.0f, 0.0f, 0.0f, 0, pose,
                              kModelFrameRootNode, m2.address, 1.0f);
  // The node matrix comes first and the placement second, and the product overwrites the node
  // matrix.
  math::kMatrix43Multiply(c, m2.address, m2.address, m1.address);
  mainloop::kSetRootMatrix(c, m, m2.address);

  auto d = frame.New<math::Vec3f>();
  // Only x and y are taken from the character; z starts from a constant. With a constant of 100, a
  // half of 0.5 and a slot 7 answer of 6, the final z is 100 + 0.5 * 6 = 103.
  const math::Vec3f q = ModelFramePosition(c, self);
  *d = {q.x, q.y, kModelFrameDrawHeight()};
  // The slot is asked once for this test and once more for each axis, so three times when the
  // answer is not zero. A NaN also compares unequal to zero and enters the branch.
  if (MemberSlot<double(uint32_t)>(c, self, kModelFrameAhead) != 0.0) {
    const int16_t h = int16_t(memory::Ref<core::GameObject>(self).rectAngle);
    const double ax = MemberSlot<double(uint32_t)>(c, self, kModelFrameAhead);
    // With 4 ahead, a cosine of 0.25 and a sine of 0.75, the point (10, 20) becomes (11, 23). A
    // negative distance moves it backwards.
    d->x = ModelFrameAdd(c, d->x, fpu::Round(c, ax * math::kCosAngle16(c, h)));
    const double ay = MemberSlot<double(uint32_t)>(c, self, kModelFrameAhead);
    d->y = ModelFrameAdd(c, d->y, fpu::Round(c, ay * math::kSinAngle16(c, h)));
  }
  d->z = ModelFrameAdd(c, d->z, fpu::Round(c, double(kModelFrameHalf()) * MemberSlot<double(uint32_t)>(c, self, kObjFloat7)));
  const float radius = float(memory::Ref<core::GameObject>(self).drawRadius);
  const float scale = float(MemberSlot<double(uint32_t)>(c, MemberOf(c, self, kObjMemberA), kModelFrameRenderScale));
  mainloop::kClothModelDraw(c, m, d.address, radius, scale, 3);
}
GUEST_ROUTINE(0x10A2D1, AttachedModelCharacter::DrawAttachedModel, Thiscall);

// The attached model goes first, and the character is prepared even when there is no instance to
// draw.
void AttachedModelCharacter::Draw(X86Context& c, uint32_t self) {
  DrawAttachedModel(c, self);
  world::kPrepareObjectRenderNow(c, self);
}
GUEST_ROUTINE(0x10A4AD, AttachedModelCharacter::Draw, Thiscall);

// Works for both classes because the model word has the same offset in each. It writes the segment
// rows in world coordinates, carries four node points into node 14's frame, sets the root and the
// vectors, and then steps the instance. The root and vectors must be set before that step.
void PoseAttachedModel(X86Context& c, uint32_t self) {
  const uint32_t m = memory::Load32(self + offsetof(PosedModelCharacter, model));
  if (m == 0) return;
  const uint32_t record = MemberOf(c, MemberOf(c, self, kObjMemberA), kModelFrameRecord);
  const uint32_t pose = MemberOf(c, ModelFramePart(c, self), kModelFramePose);
  const math::Vec3f p = ModelFramePosition(c, self);
  // The heading comes from the virtual slot here, while DrawAttachedModel reads the rectAngle
  // field; the two can differ.
  const int16_t h = int16_t(MemberOf(c, self, kObjHeading));
  guest::StackFrame frame(c);
  auto w = frame.New<math::Matrix43>();
  memory::FillGuest(w.address, 0, sizeof(math::Matrix43));
  math::kMatrix43SetRotationZ(c, w.address, p.x, p.y, p.z, h);

  // Segments between two sections of the character's model.
  if ((memory::Load8(record + kModelFrameSegmentFlag) & 1) != 0) {
    // The stored word counts 16-byte units from the start of the record, so 20 puts the table at
    // byte 320.
    const uint32_t table = record + 16 * uint32_t(memory::Load16(record + kModelFrameSegmentTable));
    auto a = frame.New<math::Vec3f>();
    auto b = frame.New<math::Vec3f>();
    // The table has no count: it ends at the first entry whose leading word is negative as a
    // signed 16-bit value. 0x7FFF is still an entry and 0xFFFF ends the table, so every table
    // needs such a closing entry.
    for (uint32_t i = 0;; ++i) {
      const uint32_t e = table + 16 * i;
      if (int16_t(memory::Load16(e)) < 0) break;
      // The returned address is filled as eleven floats, 44 bytes: the first point and a word, the
      // second point and a word, then three more words.
      const uint32_t s = mainloop::kGetNodeMatrix(c, m, i);
      // The words at +2 and +4 name the two sections. Their points are placed with the character's
      // position and heading, so unlike the four node points below they are in world coordinates.
      core::kModelSectionPointPlaced(c, record, pose, p.x, p.y, p.z, h, int32_t(memory::Load16(e + 2)), a.address, 0, 0, 1.0f);
      core::kModelSectionPointPlaced(c, record, pose, p.x, p.y, p.z, h, int32_t(memory::Load16(e + 4)), b.address, 0, 0, 1.0f);
      // Entry words are signed, so 0xFFFA is stored as -6 and not as 65530.
      auto word = [&](uint32_t at) { return float(int16_t(memory::Load16(e + at))); };
      memory::Ref<math::Vec3f>(s) = *a;
      memory::StoreF32(s + 12, word(6));
      memory::Ref<math::Vec3f>(s + 16) = *b;
      memory::StoreF32(s + 28, word(8));
      memory::StoreF32(s + 32, word(10));
      memory::StoreF32(s + 36, word(12));
      memory::StoreF32(s + 40, word(14));
    }
  }

  // Four points of the model's own frame, carried into the frame of node 14.
  auto a10 = frame.New<math::Vec3f>();
  auto a11 = frame.New<math::Vec3f>();
  auto a12 = frame.New<math::Vec3f>();
  auto a13 = frame.New<math::Vec3f>();
  const uint32_t points[4] = {a10.address, a11.address, a12.address, a13.address};
  // Nodes 10 to 13 go into a10 to a13 in that order. Zero position and heading keep them in model
  // coordinates, the same space as the node 14 matrix below, which the inverse relies on.
  for (uint32_t k = 0; k < 4; ++k) core::kModelNodePointPlaced(c, record, 0.0f, 0.0f, 0.0f, 0, pose, int32_t(10 + k), points[k], 0, 1.0f);
  auto n14 = frame.New<math::Matrix43>();
  memory::FillGuest(n14.address, 0, sizeof(math::Matrix43));
  core::kModelNodeMatrixScaled(c, record, 0.0f, 0.0f, 0.0f, 0, pose, kModelFrameRootNode, n14.address, 1.0f);
  auto inverse = frame.New<math::Matrix43>();
  // Must come before the multiply that turns n14 into a world matrix; an inverse taken after it
  // would not fit points held in model coordinates.
  math::kInvertRigid(c, inverse.address, n14.address);
  for (uint32_t at : {a10.address, a13.address, a11.address, a12.address})
    math::kTransformPoint(c, at, inverse.address, at);
  math::kMatrix43Multiply(c, n14.address, n14.address, w.address);

  // These offsets follow the transform, so they run along node 14's axes, not the world's. Points
  // 11 and 12 get the same shift, while 13 and 10 move to opposite sides in x.
  a11->z = ModelFrameAdd(c, a11->z, kModelFrameHandLift());
  a12->z = ModelFrameAdd(c, a12->z, kModelFrameHandLift());
  a11->y = ModelFrameAdd(c, a11->y, -double(kModelFrameHandBack()));
  a12->y = ModelFrameAdd(c, a12->y, -double(kModelFrameHandBack()));
  a13->x = ModelFrameAdd(c, a13->x, kModelFrameSide());
  a13->z = ModelFrameAdd(c, a13->z, -double(kModelFrameFootDrop()));
  a13->y = ModelFrameAdd(c, a13->y, -double(kModelFrameFootBack()));
  a10->x = ModelFrameAdd(c, a10->x, -double(kModelFrameSide()));
  a10->y = ModelFrameAdd(c, a10->y, -double(kModelFrameBackDrop()));
  a10->z = ModelFrameAdd(c, a10->z, -double(kModelFrameBackDrop()));

  mainloop::kSetRootMatrix(c, m, n14.address);
  // The points go in descending node order, 13, 12, 11, 10, so the arguments must not be sorted.
  mainloop::kSetVectors(c, m, a13.address, a12.address, a11.address, a10.address);
  // Step index 0 goes on to the step with a matrix; a later index steps the instance without one
  // and returns.
  if (mainloop::kGetStepIndex(c) != 0) {
    MemberSlot<void(uint32_t)>(c, m, kModelFrameInstanceStep);
    return;
  }
  auto g = frame.New<math::Matrix43>();
  // The identity is what gets inverted if the next call leaves the matrix as it is.
  math::kMatrix43SetIdentity(c, g.address);
  components::kGetAttachedWorldMatrix(c, self, g.address);
  auto j = frame.New<math::Matrix43>();
  math::kInvertRigid(c, j.address, g.address);
  // The output overwrites the second operand here but the first in the other multiplies, so
  // kMatrix43Multiply has to allow either overlap.
  math::kMatrix43Multiply(c, j.address, m + kModelFrameInstanceMatrix, j.address);
  MemberSlot<void(uint32_t, float, float, float, uint32_t)>(c, m, kModelFrameInstanceMove, kModelFrameStepWeight(),
                                                            kModelFrameStepWeight(), kModelFrameHalf(), j.address);
}
GUEST_ROUTINE(0x10A986, PoseAttachedModel, Thiscall);

// Posing comes second because it reads the position afresh, and so picks up the place this update
// left the character in.
void PosedModelCharacter::UpdateFrame(X86Context& c, uint32_t self) {
  kUpdateFrame(c, self);
  PoseAttachedModel(c, self);
}
GUEST_ROUTINE(0x10AE6D, PosedModelCharacter::UpdateFrame, Thiscall);

// Runs in a fixed order: first-step scaling, the base update, the stillness count, the call to a
// hero, and last the pose. The previous position in home is replaced only after it has been
// compared with the new one.
void AttachedModelCharacter::UpdateFrame(X86Context& c, uint32_t self) {
  // The first step scales the full value by the game's attack scale.
  if (memory::Ref<AttachedModelCharacter>(self).started == 0) {
    const uint32_t g = MemberOf(c, self, kObjMemberG);
    const double maximum = MemberSlot<double(uint32_t)>(c, g, kModelFrameHealthMax);
    // A division, so a maximum of 30 with an attack scale of 2 gives 15.
    const float scaled = float(fpu::Round(c, maximum / components::kGetAttackScale(c)));
    MemberSlot<void(uint32_t, float)>(c, g, kModelFrameHealthSetMax, scaled);
    // Reads the maximum back after setting it, so the current value matches what the object now
    // reports and not the old full value.
    MemberSlot<void(uint32_t, float)>(c, g, kModelFrameHealthSet, float(MemberSlot<double(uint32_t)>(c, g, kModelFrameHealthMax)));
    // Without this flag every update would divide again: 30, 15, 7.5 and so on.
    memory::Ref<AttachedModelCharacter>(self).started = 1;
  }
  kUpdateFrame(c, self);
  // Taken after the base update, so it is this step's new position. The distance test uses it and
  // it becomes the next home.
  const math::Vec3f p = ModelFramePosition(c, self);

  // The entry of the shared script this character waits in.
  guest::StackFrame frame(c);
  uint32_t script = memory::Load32(core::kGetSharedScriptSlot(c));
  // A shared slot holding 0 is replaced by the empty script, so the slot 5 call below has an
  // object to ask.
  if (script == 0) script = script::kEmptyScript;
  const uint32_t found =
      script::kScriptManagerFind(c, core::kScriptManagerInstance(c), MemberOf(c, script, kModelFrameScriptName5));
  const uint32_t ref = frame.Alloc(sizeof(script::ScriptRef));
  MemberSlot<uint32_t(uint32_t, uint32_t, uint32_t)>(c, found, 0, ref, kModelFrameEntryName);
  const uint32_t waiting = frame.Alloc(20);
  // The temporary reference is released as soon as it has been copied. The copy lives to the end
  // of the routine and is released there, so a new early return would have to release it too.
  components::kScriptRefWithWordCopyConstruct(c, waiting, ref);
  script::kScriptRefDtor(c, ref);

  // Count the steps it stands still in that entry.
  const uint32_t running = MemberOf(c, MemberOf(c, MemberOf(c, self, kObjParts), kPartsSlotActiveTarget), 4);
  uint32_t still = 0;
  // The named script is called only when the entries match, and the count falls back to 0 when
  // either test fails.
  if (world::kKeyTripleEquals(c, running, waiting) != 0 && kCharacterCallNamedScript(c, self, kModelFrameScriptName) != 0) {
    const AttachedModelCharacter& a = memory::Ref<AttachedModelCharacter>(self);
    // Height is ignored, and home is last step's position, so this measures the movement of one
    // step and not the drift since the character stopped. With a limit of 4, a move of 1.9 gives
    // 3.61 and counts, while a move of exactly 2 resets the count.
    const double dx = fpu::Round(c, double(a.home.x) - p.x), dy = fpu::Round(c, double(a.home.y) - p.y);
    const double d2 = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
    still = double(kModelFrameStillSquared()) > d2 ? a.stillness + 1 : 0;
  }
  memory::Ref<AttachedModelCharacter>(self).stillness = still;

  // Standing still too long looks for a free spot near the first standing hero (the hero's own
  // place when none is found), attaches the disintegration component to the character and hands
  // the spot to the component's slot 0.
  if (int32_t(still) > kModelFrameStillSteps) {
    for (int32_t k = 0; k < int32_t(state::PlayerCount); ++k) {
      const uint32_t hero = memory::Load32(state::kPlayerSlotBase + kModelFrameHeroWord + state::kPlayerSlotSize * uint32_t(k));
      // The null test must stay first, since the state mask is read from the hero. A slot that is
      // empty, AI driven or has mask bit 0x800000 set is passed over.
      if (hero == 0 || platform::kIsPlayerSlotAiDriven(c, k) != 0 ||
          (uint32_t(core::kGetStateMask(c, hero)) & 0x800000) != 0)
        continue;
      auto x = frame.New<math::Vec3f>();
      const uint32_t ok = frame.Alloc(4);
      const math::Vec3f hp = ModelFramePosition(c, hero);
      core::kFindFreeSpotNear(c, x.address, hp.x, hp.y, hp.z, kModelFrameSpotRadius, kModelFrameSpotClearance, ok, 0);
      // Only the low byte of the flag is tested. When it is 0 the spot is overwritten, whatever
      // the search left there.
      if (memory::Load8(ok) == 0) *x = ModelFramePosition(c, hero);
      // Attached first, because the lookup below goes through the character's own component list.
      // If the lookup returns 0 the call is left out, but the loop still ends at this hero.
      components::kAttachTypedComponentH(c, self, kModelFrameSummonValue, 1);
      const uint32_t component = MemberSlot<uint32_t(uint32_t, uint32_t)>(c, MemberOf(c, self, kObjComponents),
                                                                          kModelFrameListFind,
                                                                          components::kTypedComponentHType);
      if (component != 0)
        guest::CallAt<components::DisintegrateSpotConv, components::DisintegrateSpotSig>(
            c, core::VirtualSlot(component, components::kDisintegrateSpotSlot), component, x.address);
      break;
    }
  }
  // Stored on every step, still or not, with the position read before any component was attached.
  memory::Ref<AttachedModelCharacter>(self).home = p;
  PoseAttachedModel(c, self);
  // The word class's table goes in first, then the base destructor releases the copy made above.
  memory::Store32(waiting, kScriptRefWithWordVtable);
  script::kScriptRefDtor(c, waiting);
}
GUEST_ROUTINE(0x10A548, AttachedModelCharacter::UpdateFrame, Thiscall);

}  // namespace members
