// Script commands that make an object show or sound something at one of its model nodes: an
// effect object of the object's own side, particles from the global template, a sprite, a
// sound from a pack (attached to the object or not), a composite effect, and the numbered
// catalogue of effects, whose cases the image's table of case addresses picks.
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/audio/sprite_cloud.h"
#include "title/components/entries.h"
#include "title/effects/composite_effects.h"
#include "title/math/random.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/world/entries.h"
#include "title/world/item_spawns.h"
#include "title/world/object_commands.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/effects/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kPlayGlobalTargetSoundAt, Cdecl, void(int32_t flag)> kEffectCmdGlobalTargetSound;
constexpr Entry<0xCD6A8, Cdecl, uint32_t(int32_t kind, uint32_t source)> kEffectCmdSpawnDropItem;

// These constants are called like functions and read image memory at their address, so a test can
// plant its own value before it runs a command.
constexpr guest::ImageConstant<float, 0x1B4A24> kEffectCmdTemplatePreAge;
constexpr guest::ImageConstant<float, 0x1B4798> kEffectCmdSpriteScale;
constexpr guest::ImageConstant<float, 0x1B4790> kEffectCmdPercent;
constexpr guest::ImageConstant<float, 0x1B4A20> kEffectCmdBurstScale;
constexpr guest::ImageConstant<float, 0x1B58B0> kEffectCmdSegmentLength;
constexpr guest::ImageConstant<float, 0x1B49F4> kEffectCmdCubeScale;
constexpr guest::ImageConstant<float, 0x1B58D8> kEffectCmdComponentUValue;

constexpr uint32_t kEffectCmdObjectName = 0x1C1C54;  // the definition every node effect object spawns
constexpr uint32_t kEffectCmdTemplate = 0x44F580;
constexpr uint32_t kEffectCmdStill = 0x2AFA3C;  // the shared zero vector
constexpr uint32_t kEffectCmdSpriteTexture = 0x2AFAC8;
constexpr uint32_t kEffectCmdNoticeCharacter = 0x453A44;
// Bytes requested from operator new before the matching constructor runs on them, so each size has
// to cover the whole object that is built there.
constexpr uint32_t kEffectCmdObjectSize = 208, kEffectCmdCloudSize = 1176;
// Applied to the high half of the 64-bit state mask, where it selects bits 1 to 4.
constexpr uint32_t kEffectCmdSideBits = 0x1E;
constexpr float kEffectCmdFullVolume = 1.0f;
constexpr int32_t kEffectCmdSpriteMax = 50, kEffectCmdSpriteFlags = 3;
constexpr uint32_t kEffectCmdPoseSlot = 7, kEffectCmdPoseMatrix = 10;
// The catalogue's table: one case address per id 1..22.
constexpr uint32_t kEffectCmdIdTable = 0xD505C;
// The table is indexed by id - 1, so id 1 is read at 0xD505C and id 22 at 0xD50B0.
constexpr uint32_t kEffectCmdIds = 22;
constexpr uint32_t kEffectCmdNoticeId = 13, kEffectCmdCountdownId = 20;
constexpr int32_t kEffectCmdSegmentLife = 30, kEffectCmdCubeCount = 5, kEffectCmdSprayShells = 30;

// Chains three lookups from the object to the value that the model node routines take as their
// pose. The object must not be zero; the commands below return before they get here if it is.
uint32_t EffectCmdPoseMatrix(X86Context& c, uint32_t object) {
  const uint32_t pose = WorldMember(c, WorldMember(c, object, kSlotMemberE), kEffectCmdPoseSlot);
  return WorldMember(c, pose, kEffectCmdPoseMatrix);
}
uint32_t EffectCmdModel(X86Context& c, uint32_t object) {
  return WorldMember(c, WorldMember(c, object, kSlotRenderPart), kPartModel);
}

// The node's point and direction in two zeroed vectors of `frame`.
struct EffectCmdNodes {
  uint32_t point, direction;
};
// The braces evaluate left to right, so the point is allocated before the direction. Both live in
// the caller's frame, and the returned addresses are good only as long as that frame is.
EffectCmdNodes EffectCmdNodePoints(X86Context& c, guest::StackFrame& frame, uint32_t object, int32_t node) {
  const EffectCmdNodes n{frame.New<Vec3f>().address, frame.New<Vec3f>().address};
  components::kGetNodeWorldPoints(c, object, node, n.point, n.direction);
  return n;
}

// Steps the shared generator once, wrapping at 32 bits, and answers the high half, because the low
// bits of such a generator repeat quickly. From state 0 the new state is 0x3C6EF35F and the draw
// is 0x3C6E, or 15470.
uint32_t EffectCmdNextRandom16() {
  math::RandomState = math::RandomState * 1664525u + 1013904223u;
  return math::RandomState >> 16;
}

// Builds the pack and item names from the command's texts and plays the item when the pack
// has it.
void EffectCmdPlay(X86Context& c, uint32_t module, uint32_t block, uint32_t emitter) {
  guest::StackFrame frame(c);
  // Two separate buffers, because both names must be complete at the same time for the lookup.
  const uint32_t pack = frame.Alloc(kCommandTextSize), item = frame.Alloc(kCommandTextSize);
  MakePackName(c, pack, module, CommandArg(block, 2));
  MakeSoundItemName(c, item, module, CommandArg(block, 3));
  // A sample that is not found comes back as zero, and the command then stays silent instead of
  // failing.
  const uint32_t sound = core::FindExpectedSample(c, "objects", pack, item);
  if (sound != 0) script::kPlaySound(c, sound, emitter, kEffectCmdFullVolume);
}

}  // namespace

// Argument 2 is a text and argument 3 the node. The result is 0 on every path, so a script cannot
// tell from it whether anything was spawned.
uint32_t ScriptCmdSpawnEffectObjectAtNode(X86Context& c, uint32_t module, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  guest::StackFrame frame(c);
  // The text is resolved but the definition spawned is always the same one.
  ResolveCommandText(c, frame, module, CommandArg(block, 2));
  const EffectCmdNodes n = EffectCmdNodePoints(c, frame, object, int32_t(CommandArg(block, 3)));
  // The node has already been looked up by now; when the allocation fails, nothing is constructed
  // and no mask is touched.
  const uint32_t at = core::kOperatorNew(c, kEffectCmdObjectSize);
  if (at == 0) return 0;
  // The vectors are copied out of guest memory because the constructor takes six separate floats,
  // not addresses.
  const Vec3f p = memory::Ref<Vec3f>(n.point), d = memory::Ref<Vec3f>(n.direction);
  const uint32_t spawned =
      components::kEffectObjectConstructAt(c, at, object, p.x, p.y, p.z, d.x, d.y, d.z, 0, kEffectCmdObjectName);
  if (spawned == 0) return 0;
  // The effect object joins the spawner's side.
  const uint64_t mask = core::kGetStateMask(c, spawned);
  // With 0x35 in the spawner's high word this gives 0x35 & 0x1E = 0x14; bits outside the side
  // field are not inherited.
  const uint32_t side = uint32_t(core::kGetStateMask(c, object) >> 32) & kEffectCmdSideBits;
  // The side is OR-ed into the mask read after construction, so bits set by the constructor
  // survive: 0x42 | 0x14 = 0x56. The low word goes back unchanged.
  core::kSetStateMask(c, spawned, uint32_t(mask), uint32_t(mask >> 32) | side);
  return 0;
}
GUEST_ROUTINE(0xD4184, ScriptCmdSpawnEffectObjectAtNode, Cdecl);

// Places the node in a single call that takes the object's position, heading and scale, then emits
// the template at the resulting point. No text argument is used, hence the unnamed module.
uint32_t ScriptCmdEmitTemplateAtModelNode(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  guest::StackFrame frame(c);
  const uint32_t p = frame.New<Vec3f>().address;
  const uint32_t pose = EffectCmdPoseMatrix(c, object);
  const uint32_t model = EffectCmdModel(c, object);
  const Vec3f at = WorldPosition(c, object);
  // The heading is an unsigned 16-bit value, so widening keeps it positive: 0xC000 is passed as
  // 49152, not as a negative angle.
  const int32_t heading = int32_t(WorldSlot<uint16_t(uint32_t)>(c, object, kSlotHeading));
  const float scale = float(WorldSlot<double(uint32_t)>(c, object, kSlotScale));
  // The point is written to p; the 0 after it stands where a direction address would go, since
  // only the point is needed here.
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, pose, int32_t(CommandArg(block, 2)), p, 0, scale);
  script::kEmit(c, kEffectCmdTemplate, p, kEffectCmdStill, kEffectCmdTemplatePreAge());
  return 0;
}
GUEST_ROUTINE(0xD42DC, ScriptCmdEmitTemplateAtModelNode, Cdecl);

// Unlike the template command, this one takes the node's point without placement and then carries
// it into the world with the object's attached matrix.
uint32_t ScriptCmdSpriteAtModelNode(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  guest::StackFrame frame(c);
  const uint32_t q = frame.New<Vec3f>().address;
  const uint32_t pose = EffectCmdPoseMatrix(c, object);
  core::kModelNodePoint(c, EffectCmdModel(c, object), pose, int32_t(CommandArg(block, 2)), q, 0);
  // 48 bytes hold twelve floats, the matrix that the next call fills in.
  const uint32_t matrix = frame.Alloc(48);
  components::kGetAttachedWorldMatrix(c, object, matrix);
  // Input and output are the same vector, so q holds the world point from here on and must not be
  // read earlier as one.
  math::kTransformPoint(c, q, matrix, q);
  int32_t size = int32_t(CommandArg(block, 3));
  // The size is clamped to 0..50 before scaling: -3 becomes 0 and 80 becomes 50, which a scale of
  // 0.5 would draw as 25.
  if (size < 0) size = 0;
  if (size > kEffectCmdSpriteMax) size = kEffectCmdSpriteMax;
  const Vec3f w = memory::Ref<Vec3f>(q);
  const float scaled = float(fpu::Round(c, double(size) * kEffectCmdSpriteScale()));
  // Arguments 4 to 7 are passed through unclamped. The texture word is loaded at the time of the
  // call, and the rotation is derived from the frame counter, 512 more per frame: frame 3 gives
  // 1536.
  audio::kQueueSprite(c, w.x, w.y, w.z, 0.0f, scaled, int32_t(CommandArg(block, 4)), int32_t(CommandArg(block, 5)),
                        int32_t(CommandArg(block, 6)), int32_t(CommandArg(block, 7)),
                        memory::Load32(kEffectCmdSpriteTexture), state::FrameCounter << 9, kEffectCmdSpriteFlags);
  return 0;
}
GUEST_ROUTINE(0xD43A7, ScriptCmdSpriteAtModelNode, Cdecl);

// The object serves as the emitter, so the sound is attached to it; with a zero object not even
// the names are built.
uint32_t ScriptCmdPlayObjectSound(X86Context& c, uint32_t module, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object != 0) EffectCmdPlay(c, module, block, object);
  return 0;
}
GUEST_ROUTINE(0xD4A4E, ScriptCmdPlayObjectSound, Cdecl);

// Here the object is just a gate: it must be nonzero for the sound to play, but the emitter passed
// on is 0, which leaves the sound unattached.
uint32_t ScriptCmdPlaySound(X86Context& c, uint32_t module, uint32_t block) {
  if (CommandArg(block, 1) != 0) EffectCmdPlay(c, module, block, 0);
  return 0;
}
GUEST_ROUTINE(0xD4AE9, ScriptCmdPlaySound, Cdecl);

// Argument 2 is the effect number and argument 3 the node, so the order differs from the sprite
// and template commands, where the node comes second.
uint32_t ScriptCmdCompositeEffectAtNode(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  guest::StackFrame frame(c);
  const EffectCmdNodes n = EffectCmdNodePoints(c, frame, object, int32_t(CommandArg(block, 3)));
  const Vec3f p = memory::Ref<Vec3f>(n.point), d = memory::Ref<Vec3f>(n.direction);
  components::kSpawnCompositeEffect(c, int32_t(CommandArg(block, 2)), p.x, p.y, p.z, d.x, d.y, d.z);
  return 0;
}
GUEST_ROUTINE(0xD4D37, ScriptCmdCompositeEffectAtNode, Cdecl);

// Ids 13 and 20 act before the object is looked at (a zero object still runs them). The
// countdown needs its manager: when the manager could not be made, nothing is shown.
uint32_t ScriptCmdSpawnEffectById(X86Context& c, uint32_t, uint32_t block) {
  // Arguments 3 and 4 change meaning with the id: a3 is the node for the lookup below but also a
  // plain value for some effects, and a4 is mostly a magnitude.
  const uint32_t object = CommandArg(block, 1), id = CommandArg(block, 2);
  const int32_t a3 = int32_t(CommandArg(block, 3)), a4 = int32_t(CommandArg(block, 4));
  // There is no return after this step or the countdown: with a nonzero object, ids 13 and 20 go
  // on to the table like the others.
  if (id == kEffectCmdNoticeId) {
    const uint32_t character = memory::Load32(kEffectCmdNoticeCharacter);
    if (character != 0) kBeginSweep(c, character, a3);
  }
  if (id == kEffectCmdCountdownId) {
    const uint32_t manager = components::kGetSegmentEffectManager(c);
    // Both values are cut to their low 16 bits and read as signed: 0x10007 becomes 7 and 0x2FFFE
    // becomes -2.
    if (manager != 0) components::kStartCountdown(c, manager, int16_t(a3 & 0xFFFF), int16_t(a4 & 0xFFFF));
  }
  if (object == 0) return 0;
  guest::StackFrame frame(c);
  // The lookup comes before the range check, so an id outside the table still causes one node
  // lookup.
  const EffectCmdNodes n = EffectCmdNodePoints(c, frame, object, a3);
  const float m = float(a4);
  // The magnitude is kept in two forms, m as given and m2 scaled; with a factor of 0.01, 50 gives
  // m2 = 0.5.
  const float m2 = float(fpu::Round(c, double(m) * kEffectCmdPercent()));
  // The subtraction is unsigned, so id 0 wraps to 0xFFFFFFFF and fails the same test as id 23; 22
  // gives 21 and passes.
  if (id - 1 >= kEffectCmdIds) return 0;
  const Vec3f p0 = memory::Ref<Vec3f>(n.point);
  // The labels are the addresses stored in the table, so the table alone decides which id runs
  // which effect, and several ids may share one. Id 5 reads the word at 0xD506C.
  switch (memory::Load32(kEffectCmdIdTable + 4 * (id - 1))) {
    case 0xD4E5F:
      effects::kSpawnEffectBurst(c, p0.x, p0.y, p0.z, float(fpu::Round(c, double(m) * kEffectCmdBurstScale())), 0, 0, 0, 0);
      break;
    case 0xD4E89: components::kSpawnEffectById(c, n.point, a4); break;
    case 0xD4E98: components::kEmitPointsWithSoundAt(c, n.point); break;
    case 0xD4EA6: {
      // The draw is spent even when nothing is shown. Remainders 0 and 1 pass, about two runs in a
      // hundred.
      if (EffectCmdNextRandom16() % 100 >= 2) break;
      const EffectCmdNodes q = EffectCmdNodePoints(c, frame, object, a3);
      const Vec3f q0 = memory::Ref<Vec3f>(q.point), q1 = memory::Ref<Vec3f>(q.direction);
      const double len = kEffectCmdSegmentLength();
      const uint32_t end = frame.New<Vec3f>().address;
      // The end is the point plus the direction times the length: (3, 6, 9) along (0.5, -1, 2)
      // with length 10 ends at (8, -4, 29). Products are rounded before they are added, so merging
      // the steps could change the last bits.
      memory::Ref<Vec3f>(end) = {float(fpu::Round(c, q0.x + fpu::Round(c, q1.x * len))),
                                 float(fpu::Round(c, q0.y + fpu::Round(c, q1.y * len))),
                                 float(fpu::Round(c, q0.z + fpu::Round(c, q1.z * len)))};
      components::kAddSegmentEffect(c, q.point, end, kEffectCmdSegmentLife);
      break;
    }
    case 0xD4F49:
      components::kEmitScatter(c, n.point, kEffectCmdCubeCount, float(fpu::Round(c, double(m2) * kEffectCmdCubeScale())));
      break;
    case 0xD4F64: kRingBlastAroundObject(c, object); break;
    case 0xD4F6F: components::kAttachTypedComponentU(c, object, kEffectCmdComponentUValue()); break;
    case 0xD4F84: kEffectCmdGlobalTargetSound(c, 1); break;
    case 0xD4F90: kEffectCmdGlobalTargetSound(c, 0); break;
    // The fifth argument is read in this case alone.
    case 0xD4F93: components::kAttachTypedComponentY(c, object, a4, int32_t(CommandArg(block, 5))); break;
    case 0xD4FA5: components::kAttachBurstEffectComponent(c, object, a3); break;
    case 0xD4FB0: components::kAttachTypedComponentZ(c, object, a3); break;
    case 0xD4FBB: kSpawnHoveringObject(c, object); break;
    // Draws a kind from 0 to 2; the next case draws from 0 to 5. Both advance the shared generator
    // once.
    case 0xD4FC3: kEffectCmdSpawnDropItem(c, int32_t(EffectCmdNextRandom16() % 3), object); break;
    case 0xD4FEE: kEffectCmdSpawnDropItem(c, int32_t(EffectCmdNextRandom16() % 6), object); break;
    case 0xD4FF3: {
      const uint32_t at = core::kOperatorNew(c, kEffectCmdCloudSize);
      if (at == 0) break;
      // The cloud is built at the object's own position, not at the node.
      const Vec3f pos = WorldPosition(c, object);
      audio::kSpriteCloudConstruct(c, at, pos.x, pos.y, pos.z, 0, 0);
      break;
    }
    case 0xD5022: components::kAttachTypedComponentG(c, object, m2); break;
    // Takes the unscaled magnitude m, whereas the scatter and G cases take m2.
    case 0xD5033: effects::kSpawnEffectSpray(c, p0.x, p0.y, p0.z, m, kEffectCmdStill, 0, kEffectCmdSprayShells); break;
    default: break;  // the empty case (and anything that is not a case of this switch)
  }
  return 0;
}
GUEST_ROUTINE(0xD4DA2, ScriptCmdSpawnEffectById, Cdecl);

}  // namespace world
