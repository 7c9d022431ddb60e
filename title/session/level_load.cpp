// The level load and the loading of the heroes' packs.

#include "title/session/level_load.h"

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/core/guest_text.h"
#include "title/core/pack_reader.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/session/level_requests.h"
#include "title/session/model_display.h"
#include "title/session/session_state.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x45603, Cdecl, void(uint32_t word)> kLoadApplyRadarPreset;
constexpr Entry<0x461AB, Cdecl, void()> kLoadLevelPackGroups;
// The level script's start: it reads the level name only.
constexpr Entry<0x4A80F, Cdecl, void()> kLoadMergePaths;
// The level callback word reads the level for itself.

constexpr guest::EntryAddress<0x458C8, guest::Cdecl, uint32_t(uint32_t name, uint32_t data)> kIsHeroAssetInPlayAt;

// Texts, formats and keys of the image.
constexpr uint32_t kLoadHudCloseNameA = 0x1B4A98, kLoadHudCloseNameB = 0x1B8D9C;
// Both formats take the level name, and the finished text must fit kLevelNameBuffer together with
// its zero.
constexpr uint32_t kLoadPreloadFormat = 0x1B8D94, kLoadLevelPackFormat = 0x1B47CC, kLoadSceneExtension = 0x1B8D8C;
constexpr uint32_t kLoadMusicMarker = 0x1B8D84, kLoadSoundTextEntry = 0x1B8D78;
constexpr uint32_t kLoadFullStrengthLevel = 0x1B8D60, kLoadDoubleStrengthLevel = 0x1B8D58;
constexpr uint32_t kLoadVertexPoolColumn = 0x1B8D48;
constexpr uint32_t kLoadDisplayPackName = 0x1B8D3C, kLoadRenderPackName = 0x1B8D2C, kLoadRenderExtension = 0x1B4B0C;
constexpr uint32_t kLoadBlockingCallbackName = 0x1B4E9C;
constexpr uint32_t kLoadNoHeroPacksLevel = 0x1B53C8;
constexpr uint32_t kLoadSwapLevel = 0x1B53C0;
constexpr uint32_t kLoadSwapLevelPacks[] = {0x1B8D20, 0x1B8D10, 0x1B8D04, 0x1B8CF8};
constexpr uint32_t kLoadSecondFixedLevel = 0x1B8CF0, kLoadSecondFixedPack = 0x1B8CE4;
constexpr uint32_t kLoadNoHeroPacksPack = 0x1B53D8;
// Either of these two levels loads both packs below; the two lists are not matched entry by entry.
constexpr uint32_t kLoadPairLevels[] = {0x1B8CDC, 0x1B8CD4};
constexpr uint32_t kLoadPairPacks[] = {0x1B8CC4, 0x1B60B4};
constexpr uint32_t kLoadHeroStartPack = 0x1B8CB4;
constexpr uint32_t kLoadHeroPackMarkerA = 0x1B7E28, kLoadHeroPackMarkerB = 0x1B7E20;
constexpr uint32_t kLoadHeroAssetPrefix = 0x1B8A54;
// Serves both as the number of characters compared and as the offset where the hero number starts,
// so it must agree with the prefix text.
constexpr uint32_t kLoadHeroAssetPrefixLength = 10;

constexpr guest::ImageConstant<float, 0x1B49DC> kLoadStrengthScale;
constexpr uint32_t kLoadStrengthAddends[] = {0x1B8480, 0x1B8D74, 0x1B8D70, 0x1B8D6C};  // settings 2..5

// Globals the load sets.
constexpr uint32_t kLoadHudListPointer = 0x2C4B78;
// An offset inside the object that kLoadHudListPointer points to, not an address.
constexpr uint32_t kLoadHudListCloseFlag = 0x1D;
constexpr uint32_t kLoadHudCloseAllowed = 0x2C4AA8;
constexpr uint32_t kLoadLevelBounds = 0x2C303C;
constexpr uint32_t kLoadSceneEntryBytes = 60;
constexpr uint32_t kLoadDrawVectors = 0x2AFD60;  // three vectors, the last first
constexpr uint32_t kLoadSceneFlags = 0x2AFCDC;
constexpr uint32_t kLoadMusicEntryBytes = 80;
constexpr int32_t kLoadDefaultVertexPool = 30;
constexpr int32_t kLoadCountdownFrames = 60;
constexpr uint8_t kLoadPlayerStartByte = 30;
constexpr uint32_t kTextDatabaseFilterSlot = 3;

// The in-game byte is set while the front end's session runs (its menus and attract camera);
// the front end ends it before the first level of play.
bool InFrontEndSession(X86Context& c) { return camera::kIsInGame(c) != 0; }
// While this holds, the load skips the ripple pool, the radar preset, the choice and loading of
// hero packs, the player slot objects and the autosave.
bool Special(X86Context& c) { return mainloop::kHeroSelectIsUnchosen(c) != 0; }
// One of the two conditions is enough, and the second is asked only when the callback is not
// registered. LoadLevel calls this at two points, so the answers may differ within one load.
bool SaveBusy(X86Context& c) {
  return core::kFindFrameCallbackByName(c, kLoadBlockingCallbackName) || platform::kIsSaveBusy(c) != 0;
}

void Measure(X86Context& c) {
  core::kHeapFreeBytes(c);
  core::kHeapLargestFreeBlock(c);
}

// A stop as for a missing pack: the loading display's read-error screen with the name.
void StopLoad(X86Context& c, uint32_t name, const char* what) {
  // The log reads at most 80 bytes of the name, while the loading display gets the guest address
  // itself, so the buffer must still be alive. This function returns, and the caller has to leave
  // the load on its own.
  log::Print(log::kError, "game: level \"%s\": %s", memory::ReadGuestCString(name, kLevelNameBuffer).c_str(), what);
  core::kLoadingDisplayTick(c, 1, name);
}

// Makes up to three passes, from the strictest match to the loosest, and takes the first hit in
// table order. A miss returns the address of the end record, never 0, and the caller then uses
// that record's fields like any other's.
uint32_t FindRecord(X86Context& c, uint32_t name) {
  const auto recordName = [](uint32_t r) { return memory::Ref<LevelRecord>(r).name; };
  uint32_t r = kLevelRecords;
  for (; recordName(r) != 0; r += sizeof(LevelRecord))
    if (core::GuestStrcmp(recordName(r), name) == 0) return r;
  // Compares as many characters as the given name has, so a short name finds a longer record:
  // "lvl1" matches "lvl1b", but "lvl1bc" does not. An empty name matches the first record of a
  // table that has one.
  const uint32_t length = core::GuestStrlen(name);
  for (r = kLevelRecords; recordName(r) != 0; r += sizeof(LevelRecord))
    if (core::GuestStrncmp(recordName(r), name, length) == 0) return r;
  // The roles turn here: the record's name must lie inside the given name. Table order decides and
  // not length, so with "lv" ahead of "lvl2" the name "xlvl2y" gets "lv".
  for (r = kLevelRecords; recordName(r) != 0; r += sizeof(LevelRecord))
    if (crt::kStrstr(c, name, recordName(r)) != 0) return r;
  return r;
}

void StartMusic(X86Context& c) {
  const uint32_t list = script::kFindMusicBank(c);
  if (list != 0) {
    // The text lies at the start of each 80-byte entry, so an entry whose first byte is 0 ends the
    // list. No bank, an empty bank and a bank without the marker all end at the null entry below.
    for (uint32_t e = list; memory::Load8(e) != 0; e += kLoadMusicEntryBytes) {
      if (crt::kStrstr(c, e, kLoadMusicMarker) != 0) {
        script::kPlayMusicChannel2(c, e, 2);
        return;
      }
    }
  }
  script::kQueueMusicNullEntry(c, 2);
}

// The sound text of the level pack, cut to the buffer: at most 5,119 bytes and the zero. A level
// pack without one gives the sound tables their defaults.
bool LoadSoundText(X86Context& c, uint32_t name, uint32_t packName) {
  // Writes the level pack's name into the caller's buffer again. False means that it did not fit
  // and that no sound text was parsed.
  if (!FormatIntoGuest(packName, kLevelNameBuffer, kLoadLevelPackFormat, {name})) return false;
  const uint32_t pack = core::kLoadPackByName(c, packName);
  const uint32_t entry = pack != 0 ? core::kFindPackDirectoryEntry(c, pack, kLoadSoundTextEntry, 1) : 0;
  if (entry == 0) {
    audio::kParseAmbientMusicSets(c, 0);
    return true;
  }
  // The buffer belongs to this frame, so the address handed to the parser is good only until this
  // function returns.
  guest::StackFrame frame(c);
  const uint32_t text = frame.Alloc(kLevelSoundTextBuffer);
  // The directory entry holds the data address at +4 and the length at +8. The length is compared
  // unsigned: 5,119 stays whole, 5,120 is cut by one byte so that the zero still fits at text +
  // 5,119.
  uint32_t length = memory::Load32(entry + 8);
  if (length > kLevelSoundTextBuffer - 1) {
    log::Print(log::kError, "game: the level's sound text has %u bytes; the first %u are read", length,
               kLevelSoundTextBuffer - 1);
    length = kLevelSoundTextBuffer - 1;
  }
  memory::MoveInGuest(text, memory::Load32(entry + 4), length);
  memory::Store8(text + length, 0);
  audio::kParseAmbientMusicSets(c, text);
  return true;
}

// Settings 2 to 5 give (strength + 2) x scale + addend, the others plain strength + 2. With a
// scale of 0.5 and an addend of 10, strength 3 becomes 12.5 instead of 5. The strength is signed,
// so -2 gives 0 in the plain case.
void SetStrength(X86Context& c, const LevelRecord& record, uint32_t name) {
  const int32_t v = record.strength;
  const int32_t setting = state::GameMode;
  double value;
  if (setting >= 2 && setting <= 5) {
    // The product is rounded before the addend comes in and the sum is rounded again. Folding both
    // steps into one expression could change the last bits of the result.
    const double scaled = fpu::Round(c, double(v + 2) * kLoadStrengthScale());
    value = fpu::Round(c, scaled + memory::LoadF32(kLoadStrengthAddends[setting - 2]));
  } else {
    value = fpu::Round(c, double(v) + math::kTwo());
  }
  // These two level names replace whatever was worked out above, under any setting. The comparison
  // respects letter case.
  if (core::GuestStrcmp(name, kLoadFullStrengthLevel) == 0)
    value = math::kOne();
  else if (core::GuestStrcmp(name, kLoadDoubleStrengthLevel) == 0)
    value = math::kTwo();
  LevelStrength = float(value);
}

// Goes by the current level name in the session state, not by the name passed to LoadLevel. The
// first two levels match in any letter case, the others only exactly. The checks are independent
// of each other, and the pack handles are dropped.
void LoadFixedPacks(X86Context& c) {
  const uint32_t current = state::kCurrentLevelName;
  if (core::GuestStricmp(current, kLoadSwapLevel) == 0)
    for (uint32_t pack : kLoadSwapLevelPacks) core::kLoadPackByName(c, pack);
  if (core::GuestStricmp(current, kLoadSecondFixedLevel) == 0) core::kLoadPackByName(c, kLoadSecondFixedPack);
  if (core::GuestStrcmp(current, kLoadNoHeroPacksLevel) == 0) core::kLoadPackByName(c, kLoadNoHeroPacksPack);
  if (core::GuestStrcmp(current, kLoadPairLevels[0]) == 0 || core::GuestStrcmp(current, kLoadPairLevels[1]) == 0)
    for (uint32_t pack : kLoadPairPacks) core::kLoadPackByName(c, pack);
}

void SetTextDatabaseFilter(X86Context& c, uint32_t filter) {
  const uint32_t db = core::kTextDatabaseInstance(c);
  // A virtual call: the first word of the object is its vtable, and slot 3 lies 12 bytes into it.
  // The filter is the guest address of a routine, or 0.
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(
      c, memory::Load32(memory::Load32(db) + 4 * kTextDatabaseFilterSlot), db, filter);
}

uint32_t HeroAssetName(int32_t hero, uint32_t k) {
  // 24 bytes hold six pointers, so a list has room for five names and its zero. Name 1 of hero 3
  // is read 76 bytes into the table. Nothing bounds k here; callers stop at the first 0.
  return memory::Load32(kHeroAssetLists + kHeroAssetListBytes * uint32_t(hero) + 4 * k);
}

}  // namespace

void LoadLevel(X86Context& c, uint32_t name) {
  LevelLoading = 1;
  memory::Store32(0x2C2F00, 0);
  memory::Store8(0x2C2EFD, 0);
  memory::Store8(0x2C2F66, 0);
  if (platform::kIsUnlockLocked(c, name) != 0) script::kClearTextBuffer4K(c);
  if (const uint32_t hudList = memory::Load32(kLoadHudListPointer); hudList != 0) {
    // The flag is 1 for all but two level names, which match in any letter case. For those the
    // allowed byte decides, brought down to 0 or 1.
    uint8_t close = 1;
    if (core::GuestStricmp(name, kLoadHudCloseNameA) == 0 || core::GuestStricmp(name, kLoadHudCloseNameB) == 0)
      close = memory::Load8(kLoadHudCloseAllowed) != 0 ? 1 : 0;
    memory::Store8(hudList + kLoadHudListCloseFlag, close);
  }
  // The old level goes first, then its packs, then the heap is trimmed, so the measurements after
  // this see the memory they gave back.
  mainloop::kTearDownLevel(c);
  core::kUnloadPacksAtOrBelow(c, 9);
  core::kMemoryTrimAll(c);
  Measure(c);
  kComputeFreeMemoryKB(c, 1);
  memory::Store16(0x2C4894, 0);
  mainloop::kLoadingThreadStart(c);

  guest::StackFrame frame(c);
  const uint32_t level = frame.Alloc(kLevelNameBuffer), packName = frame.Alloc(kLevelNameBuffer);
  // The read stops at 80 bytes, so the length of the caller's own string is tested as well. A name
  // of 80 or more characters stops the load here. Past this point the load works from its copy in
  // level.
  if (!memory::WriteGuestCString(level, memory::ReadGuestCString(name, kLevelNameBuffer), kLevelNameBuffer) ||
      core::GuestStrlen(name) >= kLevelNameBuffer) {
    StopLoad(c, name, "the name is longer than 79 characters");
    return;
  }
  // Copied by value, so later writes to the table do not reach this load. An unknown name carries
  // on with the end record's fields.
  const LevelRecord record = memory::Ref<LevelRecord>(FindRecord(c, level));

  // A name that passed the check above can still fail here, because the format adds text of its
  // own.
  if (!FormatIntoGuest(packName, kLevelNameBuffer, kLoadPreloadFormat, {level})) {
    StopLoad(c, packName, "a pack name does not fit its buffer");
    return;
  }
  core::kLoadPackArchive(c, packName);
  if (!FormatIntoGuest(packName, kLevelNameBuffer, kLoadLevelPackFormat, {level})) {
    StopLoad(c, packName, "a pack name does not fit its buffer");
    return;
  }
  const uint32_t levelPack = core::kLoadPackByName(c, packName);
  const uint32_t sceneEntry = core::kFindPackEntryByExtension(c, levelPack, kLoadSceneExtension, 0);
  // The steps below read the scene for resources, bounds and blockers, so a level without one
  // cannot go on.
  if (sceneEntry == 0) {
    StopLoad(c, packName, "the level pack has no scene");
    return;
  }
  SceneObject = memory::Load32(sceneEntry + 4);
  const uint32_t scene = SceneObject;

  // Comes before the countdowns and the music, so whatever draws on the session's generator from
  // here on starts from the second state.
  state::SessionRandomState = state::SessionSecondRandomState;
  script::kSetFrameCountdownParam(c, kLoadCountdownFrames);
  script::kSetFrameCountdown(c, kLoadCountdownFrames);
  StartMusic(c);
  if (!LoadSoundText(c, level, packName)) {
    StopLoad(c, packName, "a pack name does not fit its buffer");
    return;
  }
  SetStrength(c, record, level);

  if (!InFrontEndSession(c) && !Special(c)) {
    // The default holds only when the level table has no entry. An entry of 0 is a value of its
    // own and means that no pool is allocated.
    int32_t n = kLoadDefaultVertexPool;
    if ((mainloop::kHasEntryByKeys(c, kLevelTableKey, level, kLoadVertexPoolColumn) & 0xFF) != 0)
      n = mainloop::kTextDatabaseGetIntByKeys(c, kLevelTableKey, level, kLoadVertexPoolColumn);
    if (n != 0) kAllocateRipplePool(c, n);
  }
  kLoadLevelResources(c, scene);
  memory::StoreF32(0x1DFFB8, record.float18);
  DisplayPack = core::kFindPack(c, kLoadDisplayPackName);
  const uint32_t renderPack = core::kLoadPackByName(c, kLoadRenderPackName);
  const uint32_t renderEntry = core::kFindPackEntryByExtension(c, renderPack, kLoadRenderExtension, 0);
  // Without a render entry the ripple state is still initialised, with 0 in place of the data.
  kInitRippleState(c, renderEntry != 0 ? memory::Load32(renderEntry + 4) : 0);
  core::kSetModelDrawScale(c, float(record.modelScale));
  memory::Store32(0x1DE554, record.word8);
  memory::StoreF32(0x1DE558, record.floatC);
  memory::Store32(0x1DE55C, record.word10);
  memory::Store16(0x1DE548, record.word28);
  memory::Store16(0x2C2F38, 0);
  memory::Store16(0x2C2F3C, 0);
  memory::Store32(0x2C2F34, 0);
  if (!InFrontEndSession(c) && !Special(c)) kLoadApplyRadarPreset(c, 0);

  // Merging can only widen the box, so it has to be emptied first or the previous level's extent
  // would stay in it.
  math::kSetEmpty(c, kLoadLevelBounds);
  const uint32_t entries = memory::Load32(scene + 0x24);
  // The first word of the scene is the entry count, and each box starts 8 bytes into its 60-byte
  // entry: entries 0 and 1 are merged from offsets 8 and 68. A count of 0 leaves the bounds empty.
  for (uint32_t k = 0; k < memory::Load32(scene); ++k)
    math::kBounds3fMerge(c, entries + kLoadSceneEntryBytes * k + 8, kLoadLevelBounds);
  if (SaveBusy(c)) platform::kApplySaveWithoutLevel(c);

  // Has to be set before LoadHeroAssets runs, which picks its allocator and its filter by this
  // byte.
  LevelModeByte = mainloop::kInitHeroPackSlots(c, level);
  kComputeFreeMemoryKB(c, 1);
  // Cleared up front, so that a path without the hero pack load leaves 0 and the autosave below
  // stays off.
  HeroPacksLoaded = 0;
  if (!InFrontEndSession(c) && core::GuestStrcmp(level, kLoadNoHeroPacksLevel) != 0) {
    // A pending request takes precedence: the hero selection is entered and neither the choice nor
    // the pack load runs here.
    if (state::HeroSelectRequest != 0) {
      mainloop::kHeroSelectEnter(c);
    } else if (!Special(c)) {
      // LoadHeroAssets reads the hero indices from the player slots, so they must be settled
      // before it.
      kChooseHeroIndices(c);
      HeroPacksLoaded = LoadHeroAssets(c);
    }
  }
  kLoadLevelPackGroups(c);
  kComputeFreeMemoryKB(c, 1);
  LoadFixedPacks(c);

  if (!Special(c)) {
    kClearAmbientEffectList(c);
    kReleasePlayerSlotObject(c, 0);
    kReleasePlayerSlotObject(c, 1);
    // Both slot objects are released whatever the mode, but one is made again only in mode 1, for
    // the port of player 1.
    if (PlayerModeWord == 1) kCreatePlayerSlotObject(c, camera::kGetPlayerPort(c, 1));
  }
  // While a save is busy the level scripts are not started; the save is applied in their place.
  if (SaveBusy(c))
    platform::kApplySaveWithLevel(c);
  else
    core::kLoadLevelScripts(c, level);

  kApplyBlockerStartStates(c, scene);
  kLoadMergePaths(c);
  audio::kUpdateAudioFrame(c);
  audio::kUpdateAudioFrame(c);
  script::kSavePendingText(c);

  LevelLoading = 0;
  const uint32_t flags = memory::Load32(kLoadSceneFlags);
  // The first flag wins when both are set.
  const uint32_t drawLevel = (flags & 0x04000000) ? 64 : (flags & 0x20000000) ? 32 : 128;
  const auto f = [](uint32_t a) { return memory::LoadF32(a); };
  const auto w = [](uint32_t a) { return memory::Load32(a); };
  const uint32_t v = kLoadDrawVectors;
  // The last vector in memory goes first, as floats. The other two go as raw words, each followed
  // by a 0, so their bits pass unchanged.
  core::kSetDrawSettings(c, f(v + 24), f(v + 28), f(v + 32), w(v + 12), w(v + 16), w(v + 20), 0, w(v), w(v + 4),
                         w(v + 8), 0, drawLevel);
  core::kArmProgressCountdown(c);
  kRegisterHudCallbacks(c);
  for (int32_t i = 0; i < state::PlayerCount; ++i) SlotOf(i).byte88 = kLoadPlayerStartByte;
  // The save state is asked afresh here and not remembered from before the scripts, which may have
  // started a save.
  const bool arm = !core::kFindFrameCallbackByName(c, kLoadBlockingCallbackName) && platform::kIsSaveBusy(c) == 0 && !InFrontEndSession(c) &&
                   HeroPacksLoaded != 0 && !Special(c);
  // The 0 also ends a countdown left over from the previous level.
  AutosaveCountdown = arm ? kAutosaveFrames : 0;
  components::kObjectSlotRestoreOrder(c);
  kLoadImpactSounds(c);
  platform::kUnlockEntry(c, level);
  core::kHeapCheck(c);
  core::kPackMemoryUsed(c);
  Measure(c);
  kComputeFreeMemoryKB(c, 1);
  kComputeFreeMemoryKB(c, 0);
}
GUEST_ROUTINE(0x4817D, LoadLevel, Cdecl);

uint32_t LoadHeroAssets(X86Context& c) {
  memory::Store32(0x46A3A4, 0);
  if (state::StartupPacksLoaded != 0) {
    // The filter is installed ahead of the start pack, so it is active while that pack and the
    // hero packs load. With the level mode byte set it stays off.
    if (LevelModeByte == 0) SetTextDatabaseFilter(c, kIsHeroAssetInPlayAt);
    core::kLoadPackByName(c, kLoadHeroStartPack);
  }
  // Switched on around the whole player loop and off again after it, so a return from inside the
  // loop would leave it on.
  if (LevelModeByte != 0) mainloop::kEnableHeroPackAllocator(c, 1);
  for (int32_t i = 0; i < state::PlayerCount; ++i) {
    if (LevelModeByte != 0) {
      mainloop::kSetSwapPlayer(c, int8_t(i));
      mainloop::kNoteSwapPlayer(c);
    }
    const int32_t hero = SlotOf(i).heroIndex;
    // The byte is tested for each player and cleared only after the loop, so the pending record
    // reaches every player's hero. Clearing it here would serve the first player alone.
    if (memory::Load8(0x2C3024) != 0) mainloop::kApplyPendingHeroRecordByte(c, hero);
    // No asset name and kind 0 ask for the hero's own base pack, which is loaded ahead of the
    // listed ones.
    core::kLoadPackByName(c, mainloop::kSelectHeroAssetName(c, 0, hero, 0, 0));
    for (uint32_t k = 0; HeroAssetName(hero, k) != 0; ++k) {
      const uint32_t m = HeroAssetName(hero, k);
      // Marker A is tested first, so a name with both markers is selected as kind 1. A name
      // without a marker is loaded as it stands.
      if (crt::kStrstr(c, m, kLoadHeroPackMarkerA) != 0)
        core::kLoadPackByName(c, mainloop::kSelectHeroAssetName(c, m, hero, 1, 0));
      else if (crt::kStrstr(c, m, kLoadHeroPackMarkerB) != 0)
        core::kLoadPackByName(c, mainloop::kSelectHeroAssetName(c, m, hero, 2, 0));
      else
        core::kLoadPackByName(c, m);
    }
    // Runs after this player's packs are in, because it looks for the variant among the packs
    // already loaded.
    mainloop::kFindHeroVariantPack(c, i);
  }
  memory::Store8(0x2C3024, 0);
  memory::Store8(0x413B30, 0);
  if (LevelModeByte != 0) mainloop::kEnableHeroPackAllocator(c, 0);
  // Done on each path, also when no filter was set above.
  SetTextDatabaseFilter(c, 0);
  return 1;
}
GUEST_ROUTINE(0x48015, LoadHeroAssets, Cdecl);

void FindHeroVariantPack(X86Context& c, int32_t player) {
  const int32_t hero = SlotOf(player).heroIndex;
  uint32_t chosen = 0;
  // There is no early exit, so the last name with the marker wins.
  for (uint32_t k = 0; HeroAssetName(hero, k) != 0; ++k)
    if (crt::kStrstr(c, HeroAssetName(hero, k), kLoadHeroPackMarkerB) != 0) chosen = HeroAssetName(hero, k);
  // Stores 0 when the hero has no variant, which keeps a pack of an earlier hero from staying in
  // the player's entry.
  memory::Store32(kHeroVariantPacks + 4 * uint32_t(player), chosen != 0 ? core::kFindPack(c, chosen) : 0);
}
GUEST_ROUTINE(0x45950, FindHeroVariantPack, Cdecl);

uint32_t IsHeroAssetInPlay(X86Context& c, uint32_t name) {
  (void)c;
  // A name without the prefix is answered 1 at once. With the prefix, the answer is 0 if some
  // player has that hero and 1 if none has.
  if (core::GuestStrncmp(name, kLoadHeroAssetPrefix, kLoadHeroAssetPrefixLength) != 0) return 1;
  // Parsing stops at the first character that is not a digit, so a "12x" behind the prefix counts
  // as hero 12.
  const int32_t number = core::GuestAtoi(name + kLoadHeroAssetPrefixLength);
  for (int32_t i = 0; i < state::PlayerCount; ++i)
    if (SlotOf(i).heroIndex == number) return 0;
  return 1;
}
GUEST_ROUTINE(kIsHeroAssetInPlayAt, IsHeroAssetInPlay, Cdecl);

}  // namespace session
