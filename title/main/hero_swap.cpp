// Hero pack slots and hero swapping: in the one level that allows it, each player's hero keeps
// its packs in its own half of one large buffer, handed out by a stack allocator, so a hero
// that is out can be replaced by the next hero of the roster without fragmenting the heap.
#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "host/shell/log.h"
#include "title/core/guest_text.h"
#include "title/core/pack_reader.h"
#include "title/core/progress.h"
#include "title/main/guest_strings.h"
#include "title/main/hero_select.h"
#include "title/main/modal_screens.h"
#include "title/main/shared_routines.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"

namespace mainloop {

// One entry of a player's block stack. The size is the rounded one, so taking it off the top gives
// back exactly what the allocation added.
struct HeroPackBlock {
  uint32_t address;
  uint32_t size;
};
static_assert(sizeof(HeroPackBlock) == 8);

// Zero means that no buffer is held; ReleaseHeroPackSlots frees the buffer only when this is set.
GUEST_GLOBAL(uint32_t, HeroPackBase, 0x2AFE04);
GUEST_DATA(kHeroPackTops, 0x2AFDFC, 8);
GUEST_DATA(kHeroPackCounts, 0x2AFDF8, 2);
// Two rows of five blocks; player 1's row starts 40 bytes in.
GUEST_DATA(kHeroPackBlocks, 0x2AFD90, 2 * 5 * 8);
// 0 waits for a countdown, 1 unloads the old hero's packs, 2 loads the new hero's packs, 3 spawns
// the new hero.
GUEST_GLOBAL(uint8_t, HeroSwapState, 0x2AFE08);
GUEST_GLOBAL(int32_t, HeroSwapIncoming, 0x1DE2AC);
GUEST_GLOBAL(uint8_t, HeroRosterTwoPlayer, 0x2AFD88);
GUEST_GLOBAL(uint8_t, HeroRosterExhausted, 0x2AFD89);
// The number of roster entries copied from the first list, which is also the index where the
// second list's entries begin.
GUEST_GLOBAL(int8_t, HeroRosterFirstLength, 0x2AFDE0);
GUEST_GLOBAL(int8_t, HeroRosterLength, 0x2AFDE1);
// One hero index per byte; 0xFF marks an entry that is taken or was never filled.
GUEST_DATA(kHeroRoster, 0x2AFDE4, 20);
GUEST_GLOBAL(uint8_t, HeroSwapEnabled, 0x2C301C);
GUEST_DATA(kHeroSwapCountdowns, 0x2C2EE8, 4);

uint8_t InitHeroPackSlots(X86Context& c, uint32_t levelName);
uint32_t IsHeroRosterExhausted();
void UnloadPlayerHeroPacks(X86Context& c, int8_t player);
int32_t TakeNextRosterHero(int8_t player);
void ReleaseHeroPackSlots(X86Context& c);
uint32_t HeroPackAlloc(uint32_t size);
void HeroPackAllocForPlayer(X86Context& c);
uint32_t HeroPackResize(uint32_t address, uint32_t size);
uint32_t HeroPackFree(uint32_t address);
void UpdateHeroSwap(X86Context& c);
void EnableHeroPackAllocator(X86Context& c, uint8_t enable);

namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kSwapLevelName = kUnskippableLevelName;
constexpr uint32_t kHeroPackTable = 0x1DE2B0;
constexpr uint32_t kHeroPackNames = 0x1E35F8;
constexpr uint32_t kHeroPackTag = 0x1B7E18;
constexpr uint32_t kVariantOneMarker = 0x1B7E28;
constexpr uint32_t kVariantTwoMarker = 0x1B7E20;
constexpr uint32_t kSwapFallbackObjectName = 0x1B7E30;
constexpr uint32_t kHeroPackHalf = 1200000;
constexpr uint32_t kHeroListFirst = kHeroStageRecord;  // stage 0, side 0
constexpr uint32_t kHeroListSecond = kHeroStageRecord + 16;  // stage 0, side 1
constexpr int32_t kHeroPackBlocksPerPlayer = 5;
constexpr uint32_t kPlayerSlotBytes = 184;

// Plain substring search. An empty part matches at once, and the scan stops at the end of text
// because its zero byte differs from the part's character there.
bool SwapTextContains(uint32_t text, uint32_t part) {
  for (;; ++text) {
    uint32_t i = 0;
    for (; memory::Load8(part + i) != 0; ++i)
      if (memory::Load8(text + i) != memory::Load8(part + i)) break;
    if (memory::Load8(part + i) == 0) return true;
    if (memory::Load8(text) == 0) return false;
  }
}

// Each hero has a row of six 4-byte name addresses, 24 bytes in all.
uint32_t SwapPackEntry(int32_t hero, int32_t i) { return memory::Load32(kHeroPackNames + 24 * uint32_t(hero) + 4 * uint32_t(i)); }

// Index of the hero's last non-null pack entry; entry 0 counts as present.
int32_t SwapLastPackEntry(int32_t hero) {
  // Stops at the first null, so entries behind a gap are not seen. With entries 1 and 2 set and 3
  // null the result is 2.
  int32_t i = 0;
  while (i + 1 < 6 && SwapPackEntry(hero, i + 1) != 0) ++i;
  return i;
}

// Entry 0 is named from the hero index alone, and a stored name with a marker is turned into its
// variant's name. Unloading and loading both take their names from here, so a pack is found under
// the name it was requested by.
uint32_t SwapPackName(X86Context& c, int32_t hero, int32_t i) {
  if (i == 0) return kSelectHeroAssetName(c, 0, uint32_t(hero), 0, 0);
  const uint32_t stored = SwapPackEntry(hero, i);
  if (SwapTextContains(stored, kVariantOneMarker)) return kSelectHeroAssetName(c, stored, uint32_t(hero), 1, 0);
  if (SwapTextContains(stored, kVariantTwoMarker)) return kSelectHeroAssetName(c, stored, uint32_t(hero), 2, 0);
  return stored;
}

uint32_t SwapPlayerSlot(int32_t player) { return state::kPlayerSlots + kPlayerSlotBytes * uint32_t(player); }

bool SwapRosterHasHero() {
  const int32_t length = HeroRosterLength;
  for (int32_t i = 0; i < length && i < 20; ++i)
    if (memory::Load8(kHeroRoster + uint32_t(i)) != 0xFF) return true;
  return false;
}

int16_t SwapCountdown(int32_t player) { return int16_t(memory::Load16(kHeroSwapCountdowns + 2 * uint32_t(player))); }

uint32_t SwapTop(int32_t p) { return kHeroPackTops + 4 * uint32_t(p); }
uint32_t SwapCount(int32_t p) { return kHeroPackCounts + uint32_t(p); }
uint32_t SwapBlock(int32_t p, int32_t i) { return kHeroPackBlocks + 40 * uint32_t(p) + 8 * uint32_t(i); }

// The half of player p ends at base + 1,200,000 x (p + 1).
bool SwapFits(int32_t p, uint32_t top, uint32_t size) {
  const uint32_t end = HeroPackBase + kHeroPackHalf * uint32_t(p + 1);
  // Comparing the size with the space left, after checking that top is not past the end, keeps a
  // huge size from wrapping around in a sum.
  return top <= end && size <= end - top;
}

// Takes the block at the top of the player's half and moves the top up. A refusal returns 0 and
// leaves top, count and blocks as they were.
uint32_t HeroPackAllocFor(int32_t p, uint32_t size) {
  if (p != 0 && p != 1) {
    log::Print(log::kError, "hero packs: allocation for an unknown player refused");
    return 0;
  }
  const int32_t count = int8_t(memory::Load8(SwapCount(p)));
  const uint32_t top = memory::Load32(SwapTop(p));
  // Sizes go up to a multiple of 16: 100 becomes 112 and 16 stays 16. A size such as 0xFFFFFFF8
  // wraps to 0, which the comparison of rounded with size catches.
  const uint32_t rounded = (size + 15) & ~15u;
  if (count < 0 || count >= kHeroPackBlocksPerPlayer || rounded < size || !SwapFits(p, top, rounded)) {
    log::Print(log::kError, "hero packs: a hero's packs do not fit their half of the buffer; the allocation is refused");
    return 0;
  }
  memory::Store32(SwapTop(p), top + rounded);
  memory::Ref<HeroPackBlock>(SwapBlock(p, count)) = {top, rounded};
  memory::Store8(SwapCount(p), uint8_t(count + 1));
  return top;
}

}  // namespace

// Switches the hooks and the audio byte together: on installs the table and passes 0, off removes
// the table and passes 1.
void EnableHeroPackAllocator(X86Context& c, uint8_t enable) {
  core::kSetPackAllocatorHooks(c, enable != 0 ? kHeroPackTable : 0);
  audio::kSetAudioStateByteA(c, enable == 0 ? 1 : 0);
}
GUEST_ROUTINE(0x3A9C4, EnableHeroPackAllocator, guest::Cdecl);

uint8_t InitHeroPackSlots(X86Context& c, uint32_t levelName) {
  if (core::GuestStrcmp(levelName, kSwapLevelName) != 0) {
    // With a zero base a later ReleaseHeroPackSlots has no buffer to free. The roster is left
    // untouched on this path.
    HeroPackBase = 0;
    return 0;
  }
  const uint32_t block = core::kAllocWithTag(c, 2 * kHeroPackHalf, kHeroPackTag);
  HeroPackBase = block;
  memory::Store32(SwapTop(0), block);
  memory::Store32(SwapTop(1), block + kHeroPackHalf);
  HeroRosterTwoPlayer = ModalPortsToPoll == 2 ? 1 : 0;
  // All 20 bytes are filled, so the positions past the roster's length also read as taken.
  memory::FillGuest(kHeroRoster, 0xFF, 20);
  memory::FillGuest(kHeroPackCounts, 0, 2);
  // The fourth entry of a list is optional and -1 when absent, so each list gives three or four
  // heroes and the roster holds six to eight.
  const int32_t a = int32_t(memory::Load32(kHeroListFirst + 12)) != -1 ? 1 : 0;
  const int32_t b = int32_t(memory::Load32(kHeroListSecond + 12)) != -1 ? 1 : 0;
  const int32_t first = 3 + a;
  HeroRosterFirstLength = int8_t(first);
  HeroRosterLength = int8_t(6 + a + b);
  for (int32_t i = 0; i < first; ++i) memory::Store8(kHeroRoster + uint32_t(i), memory::Load8(kHeroListFirst + 4 * uint32_t(i)));
  for (int32_t i = first; i < 6 + a + b; ++i)
    memory::Store8(kHeroRoster + uint32_t(i), memory::Load8(kHeroListSecond + 4 * uint32_t(i - first)));
  // Marks as taken the two entries from which TakeNextRosterHero starts its search. Lists 1 2 3 4
  // and 5 6 7 8 leave 2 3 4 and 6 7 8 with two players, but 3 4 5 6 7 8 otherwise.
  memory::Store8(kHeroRoster, 0xFF);
  memory::Store8(kHeroRoster + uint32_t(HeroRosterTwoPlayer != 0 ? first : 1), 0xFF);
  HeroRosterExhausted = 0;
  return 1;
}
GUEST_ROUTINE(0x3AA11, InitHeroPackSlots, guest::Cdecl);

uint32_t IsHeroRosterExhausted() { return HeroRosterExhausted; }
GUEST_ROUTINE(0x3AB1C, IsHeroRosterExhausted, guest::Cdecl);

void UnloadPlayerHeroPacks(X86Context& c, int8_t player) {
  // HeroPackAlloc, HeroPackResize and HeroPackFree pick their half from SwapPlayer, so it has to
  // be set before a pack is unloaded.
  SwapPlayer = player;
  core::kSetPackAllocatorHooks(c, kHeroPackTable);
  audio::kSetAudioStateByteA(c, 0);
  audio::kSetAudioStateByteB(c, 1);
  const int32_t hero = int32_t(memory::Load32(SwapPlayerSlot(player)));
  // Last pack first: HeroPackFree pops the newest block whatever address it is given, so blocks
  // must go in the reverse of the loading order.
  for (int32_t i = SwapLastPackEntry(hero); i >= 0; --i)
    core::kUnloadPack(c, core::kFindPack(c, SwapPackName(c, hero, i)));
  audio::kSetAudioStateByteB(c, 0);
  EnableHeroPackAllocator(c, 0);
}
GUEST_ROUTINE(0x3AB22, UnloadPlayerHeroPacks, guest::Cdecl);

// Searches forward from the player's starting entry and wraps around, so a player whose own part
// is used up gets heroes from the other part. With two players, a first length of 4 and a length
// of 8, player 1 tries 5, 6, 7, 0, 1 and so on. Returns -1 when no hero is left.
int32_t TakeNextRosterHero(int8_t player) {
  const int32_t length = HeroRosterLength;
  if (length <= 0) return -1;
  int32_t index = HeroRosterTwoPlayer != 0 ? player * HeroRosterFirstLength : player;
  for (int32_t probe = 0; probe < length; ++probe) {
    index = probe == 0 ? index + 1 : (index + 1) % length;
    if (index < 0 || index >= 20) continue;
    const uint8_t hero = memory::Load8(kHeroRoster + uint32_t(index));
    if (hero != 0xFF) {
      // The entry is marked before it is handed out, so neither player can draw it again.
      memory::Store8(kHeroRoster + uint32_t(index), 0xFF);
      return hero;
    }
  }
  return -1;
}
GUEST_ROUTINE(0x3AC1E, TakeNextRosterHero, guest::Cdecl);

void ReleaseHeroPackSlots(X86Context& c) {
  // The packs are unloaded while the buffer that holds them still exists; the buffer is freed
  // after that.
  if (HeroSwapEnabled != 0)
    for (int32_t p = 0; p < state::PlayerCount; ++p) UnloadPlayerHeroPacks(c, int8_t(p));
  HeroSwapState = 0;
  if (HeroPackBase != 0) {
    core::kMemFreeUncounted(c, HeroPackBase);
    // Clearing the base keeps a second call from freeing the same buffer again.
    HeroPackBase = 0;
  }
}
GUEST_ROUTINE(0x3AC6F, ReleaseHeroPackSlots, guest::Cdecl);

uint32_t HeroPackAlloc(uint32_t size) { return HeroPackAllocFor(SwapPlayer, size); }
GUEST_ROUTINE(0x3ACB3, HeroPackAlloc, guest::Cdecl);

// The same allocation entered past the load of the swap player, which the caller has put in ecx.
void HeroPackAllocForPlayer(X86Context& c) {
  // The size lies just above the return address on the guest stack.
  c.eax = HeroPackAllocFor(int32_t(c.ecx), memory::Load32(c.esp + 4));
  // Pops the return address, as this raw entry must do for itself; the size argument stays for the
  // caller to remove.
  c.esp += 4;
}
GUEST_ROUTINE(0x3ACBA, HeroPackAllocForPlayer, guest::Raw);

// Resizes the newest block and ignores the address. The result is 0 whether or not the size
// changed, so callers cannot tell success from it.
uint32_t HeroPackResize(uint32_t, uint32_t size) {
  const int32_t p = SwapPlayer;
  if (p != 0 && p != 1) return 0;
  const int32_t count = int8_t(memory::Load8(SwapCount(p)));
  if (count <= 0 || count > kHeroPackBlocksPerPlayer) return 0;
  HeroPackBlock& last = memory::Ref<HeroPackBlock>(SwapBlock(p, count - 1));
  const uint32_t rounded = (size + 15) & ~15u;
  if (rounded < size || !SwapFits(p, last.address, rounded)) {
    log::Print(log::kError, "hero packs: a block cannot grow past its half of the buffer; it keeps its size");
    return 0;
  }
  // The top moves by the difference of the rounded sizes: growing a 16-byte block to 40 bytes
  // rounds to 48 and moves it by 32.
  memory::Store32(SwapTop(p), memory::Load32(SwapTop(p)) + rounded - last.size);
  last.size = rounded;
  return 0;
}
GUEST_ROUTINE(0x3ACFE, HeroPackResize, guest::Cdecl);

// Pops the newest block and ignores the address. Returns the rounded size given back, or 0 when
// the player has no block.
uint32_t HeroPackFree(uint32_t) {
  const int32_t p = SwapPlayer;
  if (p != 0 && p != 1) return 0;
  const int32_t count = int8_t(memory::Load8(SwapCount(p)));
  if (count <= 0 || count > kHeroPackBlocksPerPlayer) return 0;
  const uint32_t size = memory::Ref<HeroPackBlock>(SwapBlock(p, count - 1)).size;
  memory::Store32(SwapTop(p), memory::Load32(SwapTop(p)) - size);
  memory::Store8(SwapCount(p), uint8_t(count - 1));
  return size;
}
GUEST_ROUTINE(0x3AD3C, HeroPackFree, guest::Cdecl);

// Does one small piece of a swap per call, such as one unload or one load request, so a whole swap
// is spread over many calls. SwapPlayer and HeroSwapState carry it from call to call.
void UpdateHeroSwap(X86Context& c) {
  const int32_t player = SwapPlayer;
  switch (HeroSwapState) {
    case 0: {
      // The roster counts as exhausted only once both countdowns have run out as well; until then
      // an empty roster just leaves the state at 0.
      if (SwapCountdown(0) <= 0 && SwapCountdown(1) <= 0 && !SwapRosterHasHero()) {
        HeroRosterExhausted = 1;
        return;
      }
      // Player 0 is looked at first. If both are due, player 1 waits until the state is back at 0.
      for (int32_t h = 0; h < 2; ++h) {
        if (SwapCountdown(h) > 60 || !SwapRosterHasHero()) continue;
        SwapPlayer = int8_t(h);
        const uint32_t slot = SwapPlayerSlot(h);
        if (const uint32_t hero = memory::Load32(slot + 0x6C))
          guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, memory::Load32(memory::Load32(hero) + 4 * 20), hero, 1);
        if (const uint32_t session = memory::Load32(slot + 0x70))
          guest::CallAt<Thiscall, void(uint32_t)>(c, memory::Load32(memory::Load32(session) + 4 * 2), session);
        HeroSwapState = 1;
        return;
      }
      return;
    }
    case 1: {
      const int32_t hero = int32_t(memory::Load32(SwapPlayerSlot(player)));
      // The scan starts over on each call, skips packs that are already gone and returns after one
      // unload. The code below the loop is reached only when none of the hero's packs is found any
      // more.
      for (int32_t i = SwapLastPackEntry(hero); i >= 0; --i) {
        const uint32_t pack = core::kFindPack(c, SwapPackName(c, hero, i));
        if (pack == 0) continue;
        audio::kStopSoundsOfPack(c, pack);
        if (SwapTextContains(SwapPackEntry(hero, i), kVariantTwoMarker)) kFrontEndUnloadLevelByIndex(c, uint32_t(player));
        core::kSetPackAllocatorHooks(c, kHeroPackTable);
        audio::kSetAudioStateByteA(c, 0);
        audio::kSetAudioStateByteB(c, 1);
        core::kUnloadPack(c, pack);
        audio::kSetAudioStateByteB(c, 0);
        EnableHeroPackAllocator(c, 0);
        core::kBumpPackGeneration(c);
        return;
      }
      HeroSwapIncoming = TakeNextRosterHero(int8_t(player));
      // The hooks stay installed between calls during the whole of state 2, so that the loads run
      // under them; the step to state 3 removes them.
      core::kSetPackAllocatorHooks(c, kHeroPackTable);
      audio::kSetAudioStateByteA(c, 0);
      HeroSwapState = 2;
      return;
    }
    case 2: {
      // A new request waits until the pack reader is idle.
      if (core::PackReadState != 0) return;
      const int32_t hero = HeroSwapIncoming;
      // Requests the first pack that is not found yet. A hero with three packs takes three
      // requests and then one more call, which finds them all and moves on.
      for (int32_t t = 0; t < 6 && (t == 0 || SwapPackEntry(hero, t) != 0); ++t) {
        const uint32_t name = SwapPackName(c, hero, t);
        if (core::kFindPack(c, name) != 0) continue;
        core::kLoadPackAsync(c, name);
        return;
      }
      EnableHeroPackAllocator(c, 0);
      HeroSwapState = 3;
      return;
    }
    case 3: {
      // The slot keeps the old hero until now because state 1 reads it on each call to know what
      // to unload.
      memory::Store32(SwapPlayerSlot(player), uint32_t(HeroSwapIncoming));
      kFindHeroVariantPack(c, uint32_t(player));
      guest::StackFrame frame(c);
      const uint32_t spot = frame.Alloc(12);
      const uint32_t found = frame.Alloc(4);
      // Cleared so that, without a partner's hero, the test below falls through to the fallback
      // object.
      memory::Store8(found, 0);
      float x = 0, y = 0, z = 0;
      // Without a partner's hero the search starts from the fallback object.
      const uint32_t partner = memory::Load32(SwapPlayerSlot(player ^ 1) + 0x6C);
      if (partner != 0) {
        const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, memory::Load32(memory::Load32(partner) + 4), partner);
        core::kFindFreeSpotNear(c, spot, memory::LoadF32(at), memory::LoadF32(at + 4), memory::LoadF32(at + 8), 60, 20,
                              found, 0);
      }
      if (memory::Load8(found) != 0) {
        x = memory::LoadF32(spot), y = memory::LoadF32(spot + 4), z = memory::LoadF32(spot + 8);
      } else if (const uint32_t object = core::kFindObjectByName(c, kSwapFallbackObjectName)) {
        const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, memory::Load32(memory::Load32(object) + 4), object);
        core::kFindFreeSpotNear(c, spot, memory::LoadF32(at), memory::LoadF32(at + 4), memory::LoadF32(at + 8), 60, 20,
                              found, 0);
        // If no spot near the object is free, the hero appears at the object's own position.
        const uint32_t from = memory::Load8(found) != 0 ? spot : at;
        x = memory::LoadF32(from), y = memory::LoadF32(from + 4), z = memory::LoadF32(from + 8);
      }
      kRespawnHero(c, uint32_t(player), x, y, z, 0, 2, 8);
      HeroSwapState = 0;
      return;
    }
    default:
      return;
  }
}
GUEST_ROUTINE(0x3AD6C, UpdateHeroSwap, guest::Cdecl);

}  // namespace mainloop
