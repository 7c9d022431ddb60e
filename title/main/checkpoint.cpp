// The checkpoint level entity: reaching it lights it up for good; its one saved byte restores
// that state with the glow fully on.
#include "title/main/checkpoint.h"

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/libs/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x1C923, Cdecl, uint32_t(uint32_t key1, uint32_t key2, uint32_t key3)> kCheckpointFindByKeys;
constexpr Entry<0x53968, Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t load)> kCheckpointFindPackItem;
constexpr Entry<0x143F9, Cdecl,
                uint32_t(uint32_t player, uint32_t clip, uint32_t flags, float wIn, float rateIn, float wOut,
                         float rateOut, float time)>
    kCheckpointPush;
constexpr Entry<0x51991, Cdecl, void(uint32_t node)> kCheckpointCellGridInsert;

// Image texts: the two keys around the object's name, the pack-name format and the item name
// of the reached animation.
constexpr uint32_t kCheckpointKeyBefore = 0x1B4CC8;
constexpr uint32_t kCheckpointKeyAfter = 0x1B4CD8;
constexpr uint32_t kCheckpointPackFormat = 0x1B47CC;
constexpr uint32_t kCheckpointReachedItem = 0x1B4DA8;

// Object fields beyond the game object.
constexpr uint32_t kCheckpointReached = 136;
constexpr uint32_t kCheckpointGlow = 140;
constexpr uint32_t kCheckpointEasedGlow = 144;
constexpr uint32_t kCheckpointGlowTime = 152;
constexpr uint32_t kCheckpointLight = 160;
constexpr uint32_t kCheckpointPlayer = 220;
constexpr uint32_t kCheckpointPlayerFlags = 226;
constexpr uint32_t kCheckpointPlayerTrack = 228;
constexpr uint32_t kCheckpointReachedLength = 252;
constexpr uint32_t kCheckpointObjectName = 44;
constexpr uint32_t kCheckpointNameBufferSize = 256;

}  // namespace

uint32_t CheckpointSaveState(X86Context&, uint32_t self, uint32_t out) {
  memory::Store8(out, memory::Load8(self + kCheckpointReached));
  return 1;
}
GUEST_ROUTINE(0x1CB5D, CheckpointSaveState, guest::Thiscall);

void CheckpointStartAnimation(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(kCheckpointNameBufferSize);
  const uint32_t text = kCheckpointFindByKeys(c, kCheckpointKeyBefore, memory::Load32(self + kCheckpointObjectName),
                                              kCheckpointKeyAfter);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, name, kCheckpointPackFormat,
                                                              text);
  const uint32_t item = kCheckpointFindPackItem(c, name, kCheckpointReachedItem, 1);
  kCheckpointPush(c, self + kCheckpointPlayer, item, 4, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}
GUEST_ROUTINE(0x1CE74, CheckpointStartAnimation, guest::Thiscall);

uint32_t CheckpointLoadState(X86Context& c, uint32_t self, uint32_t in) {
  const uint8_t reached = memory::Load8(in);
  memory::Store8(self + kCheckpointReached, reached);
  if (reached != 0) {
    kCheckpointCellGridInsert(c, self + kCheckpointLight);
    CheckpointStartAnimation(c, self);
    const uint32_t track = memory::Load32(self + kCheckpointPlayerTrack);
    memory::StoreF32(self + kCheckpointReachedLength, memory::LoadF32(track + 4));
    memory::Store16(self + kCheckpointPlayerFlags, 128);
    memory::StoreF32(self + kCheckpointGlow, 1.0f);
    memory::StoreF32(self + kCheckpointEasedGlow, 1.0f);
    memory::StoreF32(self + kCheckpointGlowTime, 1.0f);
  }
  return 1;
}
GUEST_ROUTINE(0x1CF00, CheckpointLoadState, guest::Thiscall);

void CheckpointIdle(X86Context&, uint32_t) {}
GUEST_ROUTINE(0x1D460, CheckpointIdle, guest::Thiscall);

}  // namespace mainloop
