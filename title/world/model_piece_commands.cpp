// Script commands that make an object come apart: each model section taken away (or each
// section of a chosen group) becomes a rigid-body piece showing that section alone, starting
// where the object stands and flying off with its motion plus a random spread.
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/world/object_commands.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/components/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Both routines are defined below and registered at these same guest addresses; the code here
// calls them through the address and not directly.
constexpr Entry<0xD0D56, Cdecl, uint32_t(uint32_t out)> kPieceCmdRandomPointInUnitBall;
constexpr Entry<0xD0E0A, Cdecl,
                void(uint32_t source, uint32_t pack, uint32_t item, uint32_t second, uint32_t maskLow,
                     uint32_t maskHigh, uint32_t flags)>
    kPieceCmdSpawnModelPiece;

constexpr guest::ImageConstant<float, 0x1B3D70> kPieceCmdOne;
constexpr guest::ImageConstant<float, 0x1B4944> kPieceCmdBallScale;
constexpr guest::ImageConstant<float, 0x1B4A6C> kPieceCmdSpread;
constexpr guest::ImageConstant<float, 0x1B49C8> kPieceCmdGroupSpread;

constexpr uint32_t kPieceCmdSize = 568;
constexpr uint32_t kPieceCmdBaseFlags = 0x12E;
constexpr uint32_t kPieceCmdVelocityX = 244, kPieceCmdVelocityY = 248, kPieceCmdFactor = 388;
constexpr uint32_t kPieceCmdSlidingType = 0x1DD828;
constexpr uint32_t kPieceCmdPoseSlot = 7, kPieceCmdPoseValueSlot = 10;
constexpr uint32_t kPieceCmdTransformWord = 577;

// The three resource names a piece is built from, made from the command's texts.
struct PieceNames {
  uint32_t pack, item, second;
};
// The texts live in the caller's stack frame, so the returned addresses hold only as long as that
// frame does.
PieceNames MakePieceNames(X86Context& c, guest::StackFrame& frame, uint32_t module, uint32_t block) {
  PieceNames n{frame.Alloc(kCommandTextSize), frame.Alloc(kCommandTextSize), frame.Alloc(kCommandTextSize)};
  MakePackName(c, n.pack, module, CommandArg(block, 2));
  MakeModelItemName(c, n.item, module, CommandArg(block, 3));
  MakeSecondItemName(c, n.second, module, CommandArg(block, 4));
  return n;
}

// Translates the command's flag bits into those of the piece constructor and ignores the rest.
// Flags 0x2200 give 0x12E | 0x8000 | 0x20000 = 0x2812E.
uint32_t ConstructorFlags(uint32_t flags) {
  uint32_t f = kPieceCmdBaseFlags;
  if (flags & 0x200) f |= 0x8000;
  if (flags & 0x400) f |= 0x40000;
  if (flags & 0x2000) f |= 0x20000;
  return f;
}

uint64_t SectionMask(X86Context& c, uint32_t part) { return WorldSlot<uint64_t(uint32_t)>(c, part, kPartSelectedMask); }

// One piece of `source` showing the sections of `mask`; `spreadAll` scales the random spread
// in all three components by the group constant instead of x and y by the break constant.
// Returns the piece, or 0 when no block was had.
uint32_t BuildPiece(X86Context& c, uint32_t source, const PieceNames& n, uint64_t mask, uint32_t ctorFlags,
                    bool spreadAll) {
  // Allocated before the source is queried, so a failure returns with nothing to undo.
  const uint32_t piece = core::kOperatorNew(c, kPieceCmdSize);
  if (piece == 0) return 0;
  const uint32_t part = WorldMember(c, source, kSlotRenderPart);
  const Vec3f p = WorldPosition(c, source);
  const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, source, kSlotHeading);
  const uint32_t model = WorldMember(c, part, kPartModel);
  const uint32_t pose =
      WorldMember(c, WorldMember(c, WorldMember(c, source, kSlotMemberE), kPieceCmdPoseSlot), kPieceCmdPoseValueSlot);
  const float scale = float(WorldSlot<double(uint32_t)>(c, source, kSlotScale));
  components::kRigidBodyObjectConstruct(c, piece, p.x, p.y, p.z, heading, model, pose, n.pack, n.item, n.second, uint32_t(mask),
                     uint32_t(mask >> 32), ctorFlags, 0, scale);

  const uint32_t components = WorldMember(c, source, kSlotComponents);
  float factor;
  // A source that has the component type asked for here gets the constant factor; for others the
  // component object supplies the value through its slot 13.
  if (WorldSlot<uint32_t(uint32_t, uint32_t)>(c, components, 2, kPieceCmdSlidingType) != 0)
    factor = kPieceCmdOne();
  else
    factor = float(WorldSlot<double(uint32_t)>(c, components, 13));
  memory::StoreF32(piece + kPieceCmdFactor, factor);

  guest::StackFrame frame(c);
  const uint32_t spread = frame.Alloc(12);
  kPieceCmdRandomPointInUnitBall(c, spread);
  Vec3f v = memory::Ref<Vec3f>(spread);
  if (spreadAll) {
    const float k = kPieceCmdGroupSpread();
    v = {v.x * k, v.y * k, v.z * k};
  } else {
    v.x *= kPieceCmdSpread();
    v.y *= kPieceCmdSpread();
  }

  const uint32_t colour = WorldMember(c, part, kPartColourA);
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, piece, kSlotRenderPart), kPartSetColourA, colour);

  const uint32_t scratch = frame.Alloc(12);
  const uint32_t motion = WorldSlot<uint32_t(uint32_t, uint32_t)>(c, WorldMember(c, source, kSlotMotion), 5, scratch);
  // Read through the address the slot returned, which need not be the scratch buffer.
  const Vec3f m = memory::Ref<Vec3f>(motion);
  // The random spread is added to the source's own motion, so pieces of a moving object keep
  // travelling with it: a motion x of 3 and a spread x of 0.5 give 3.5.
  memory::StoreF32(piece + kPieceCmdVelocityX, m.x + v.x);
  memory::StoreF32(piece + kPieceCmdVelocityY, m.y + v.y);

  components::kUpdateTransform(c, piece, kPieceCmdTransformWord);
  return piece;
}

}  // namespace

// Draws a point in a cube and starts over until it falls inside the ball or on its surface.
// Scaling outside points inward instead would crowd them at the surface. Each attempt takes three
// random numbers, so the number consumed varies from call to call.
uint32_t RandomPointInUnitBall(X86Context& c, uint32_t out) {
  const float one = kPieceCmdOne(), k = kPieceCmdBallScale();
  for (;;) {
    const float x = camera::kRandomFloat(c) * k - one;
    const float y = camera::kRandomFloat(c) * k - one;
    const float z = camera::kRandomFloat(c) * k - one;
    if (x * x + y * y + z * z <= one) {
      memory::Ref<Vec3f>(out) = {x, y, z};
      return out;
    }
  }
}
GUEST_ROUTINE(0xD0D56, RandomPointInUnitBall, Cdecl);

void SpawnModelPiece(X86Context& c, uint32_t source, uint32_t pack, uint32_t item, uint32_t second, uint32_t maskLow,
                     uint32_t maskHigh, uint32_t flags) {
  const uint32_t piece = BuildPiece(c, source, {pack, item, second}, (uint64_t(maskHigh) << 32) | maskLow,
                                    ConstructorFlags(flags), false);
  if (piece == 0) return;
  // Bit 0x4000 wins when both are set: flags 0xC000 activate with 0, not 300. Bit 0x800 is tested
  // separately and can apply on top of either.
  if (flags & 0x4000)
    pack_slots::kPackModelObjectActivate(c, piece, 0);
  else if (flags & 0x8000)
    pack_slots::kPackModelObjectActivate(c, piece, 300);
  if (flags & 0x800) pack_slots::kActivateWithByte(c, piece, 60);
}
GUEST_ROUTINE(0xD0E0A, SpawnModelPiece, Cdecl);

// Finds the sections to throw off by comparing the part's section mask before and after the group
// word changes. With 0b1110 before and 0b0110 after, section 3 is gone and becomes a piece.
// Sections that newly appear are ignored.
uint32_t ScriptCmdBreakOffPieces(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const PieceNames n = MakePieceNames(c, frame, module, block);
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const uint32_t bits = CommandArg(block, 5), flags = CommandArg(block, 7);
  const uint32_t part = WorldMember(c, object, kSlotRenderPart);
  // Has to be read before the group word is set, or there would be no difference to find.
  const uint64_t old = SectionMask(c, part);
  const uint32_t w = WorldMember(c, part, kPartGroupWord);
  // Argument 6 equal to 1 switches the groups on, and any other value switches them off: with w =
  // 0b0101 and bits = 0b0100 the results are 0b0101 and 0b0001.
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetGroupWord, CommandArg(block, 6) == 1 ? w | bits : w & ~bits);
  const uint64_t gone = old & ~SectionMask(c, part);
  if (gone == 0) return 0;
  // Flag 1 keeps all the lost sections together in a single piece.
  if (flags & 1) {
    kPieceCmdSpawnModelPiece(c, object, n.pack, n.item, n.second, uint32_t(gone), uint32_t(gone >> 32), flags);
    return 0;
  }
  for (uint32_t i = 0; i < 64; ++i) {
    // The shift must be done in 64 bits, as sections 32 to 63 lie in the high word. A `gone` of
    // 0x5 spawns two pieces, for sections 0 and 2.
    const uint64_t one = uint64_t(1) << i;
    if (gone & one) kPieceCmdSpawnModelPiece(c, object, n.pack, n.item, n.second, uint32_t(one), uint32_t(one >> 32), flags);
  }
  return 0;
}
GUEST_ROUTINE(0xD1570, ScriptCmdBreakOffPieces, Cdecl);

uint32_t ScriptCmdSpawnPieces(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const PieceNames n = MakePieceNames(c, frame, module, block);
  const uint32_t object = CommandArg(block, 1), bits = CommandArg(block, 5);
  if (object == 0 || bits == 0) return 0;
  const uint32_t part = WorldMember(c, object, kSlotRenderPart);
  const uint32_t saved = WorldMember(c, part, kPartGroupWord);
  // If even one of the requested groups is already on, no pieces are made.
  if (saved & bits) return 0;
  // Selects only the requested groups for a moment, so that the section mask describes exactly
  // them. The saved word must be put back on the way out, or the object itself would keep showing
  // these groups.
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetGroupWord, bits);
  const uint64_t m = SectionMask(c, part);
  for (uint32_t i = 0; i < 64; ++i) {
    const uint64_t one = uint64_t(1) << i;
    // Builds directly with the base flags, so none of the activation steps of SpawnModelPiece
    // apply. A failed allocation skips that one piece and the loop goes on.
    if (m & one) BuildPiece(c, object, n, one, kPieceCmdBaseFlags, true);
  }
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetGroupWord, saved);
  return 0;
}
GUEST_ROUTINE(0xD1749, ScriptCmdSpawnPieces, Cdecl);

}  // namespace world
