/*
 * Keeps loaded movies in doubly linked lists in guest memory, sorted by level number, and loads,
 * finds, starts and unloads them. A list is one word holding the address of its first record, and
 * 0 means empty. OpenFrontEndMovie picks the list and level name from the file name and hands them
 * to LoadSwfMovie, which builds the movie and links its record in. Each record owns its movie, so
 * unloading frees both.
 */
#include "title/frontend/level_list.h"

#include <cstring>
#include <string>

#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_texts.h"
#include "title/script/entries.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kSwfMovieConstructAt, Thiscall, uint32_t(uint32_t self)> kLevelConstructMovie;
constexpr Entry<kSwfMovieOpenAt, Thiscall, uint8_t(uint32_t self, uint32_t name, uint32_t image)> kLevelOpenMovie;
constexpr Entry<kSwfPrepareCharactersAt, Thiscall, void(uint32_t self)> kLevelPrepareCharacters;
constexpr Entry<kSwfFinishCharactersAt, Thiscall, void(uint32_t self)> kLevelFinishCharacters;
constexpr Entry<kSwfReleaseSpriteCharactersAt, Thiscall, void(uint32_t self)> kLevelReleaseSpriteCharacters;
constexpr Entry<kSwfTimelineResetAt, Thiscall, void(uint32_t self)> kLevelResetTimeline;
constexpr Entry<kSwfCreateTextFieldsAt, Thiscall, void(uint32_t self)> kLevelCreateTextFields;
constexpr Entry<kSwfJumpToFrameAt, Thiscall, void(uint32_t self, uint16_t frame, int32_t stopFlag)> kLevelJumpToFrame;

constexpr uint32_t kLevelNameLimit = 31;  // characters kept of a file or level name

// These give direct access to records in guest memory, so writes through the reference change the
// list itself. The address must not be 0.
SwfLevel& L(uint32_t level) { return memory::Ref<SwfLevel>(level); }
SwfMovie& M(uint32_t movie) { return memory::Ref<SwfMovie>(movie); }
uint32_t Head(uint32_t list) { return memory::Load32(list); }

// Both answers are dropped; the calls are made for their own sake, and the tests expect them
// before and after a load.
void HeapStatistics(X86Context& c) {
  core::kHeapFreeBytes(c);
  core::kHeapLargestFreeBlock(c);
}

void FreeMovie(X86Context& c, uint32_t movie) {
  // The movie's own contents are torn down first, while its block is still allocated.
  kSwfMovieOpsDelete(c, movie);
  core::kMemFreeUncounted(c, movie);
}

// Returns the first match, so of several levels numbered 0 the one loaded earliest is found.
uint32_t FindLevel(uint32_t list, int32_t number) {
  for (uint32_t level = Head(list); level != 0; level = L(level).next) {
    if (L(level).number == number) return level;
  }
  return 0;
}

void CopyName(char (&to)[32], uint32_t from) {
  const std::string text = memory::ReadGuestCString(from, kLevelNameLimit + 1).substr(0, kLevelNameLimit);
  // Clearing the whole field first ends the text with a zero and leaves no stale bytes after a
  // short name.
  std::memset(to, 0, sizeof(to));
  std::memcpy(to, text.data(), text.size());
}

}  // namespace

int32_t SwfLevelNumber(uint32_t levelName) {
  const std::string name = memory::ReadGuestCString(levelName, 64);
  if (name.size() < kSwfLevelPrefixLength) return 0;  // too short to carry a number
  // Parsing stops at the first character that is not a digit: "_level12" gives 12, and "_levelx5"
  // gives 0 because x follows the prefix.
  return std::atoi(name.c_str() + kSwfLevelPrefixLength);
}

uint8_t SwfLevelListOps::Has(uint32_t self, int32_t number) { return FindLevel(self, number) != 0 ? 1 : 0; }
GUEST_ROUTINE(kSwfLevelListHasAt, SwfLevelListOps::Has, guest::Thiscall);

uint32_t SwfLevelListOps::RootOf(uint32_t self, int32_t number) {
  const uint32_t level = FindLevel(self, number);
  return level != 0 ? M(L(level).movie).rootTimeline : 0;
}
GUEST_ROUTINE(kSwfLevelListRootOfAt, SwfLevelListOps::RootOf, guest::Thiscall);

void SwfLevelListOps::Unload(X86Context& c, uint32_t self, int32_t number) {
  const uint32_t level = FindLevel(self, number);
  if (level == 0) return;
  // Both neighbours are read before anything is freed, since the links live in the record being
  // removed.
  const uint32_t next = L(level).next;
  const uint32_t prev = L(level).prev;
  if (next != 0) L(next).prev = prev;
  if (prev != 0) L(prev).next = next;
  // Removing the first record moves the head to its successor, or to 0 when it was the only one.
  if (Head(self) == level) memory::Store32(self, next);
  FreeMovie(c, L(level).movie);
  L(level).movie = 0;
  L(level).next = 0;
  L(level).prev = 0;
  core::kMemFreeUncounted(c, level);
}
GUEST_ROUTINE(kSwfLevelListUnloadAt, SwfLevelListOps::Unload, guest::Thiscall);

uint32_t SwfLevelListOps::FindByName(uint32_t self, uint32_t levelName) {
  const std::string name = memory::ReadGuestCString(levelName, 256);
  for (uint32_t level = Head(self); level != 0; level = L(level).next) {
    const SwfLevel& l = L(level);
    // The comparison is exact, including case, and the length is bounded by the field.
    if (std::string(l.levelName, strnlen(l.levelName, sizeof(l.levelName))) == name) return l.movie;
  }
  return 0;
}
GUEST_ROUTINE(kSwfLevelListFindByNameAt, SwfLevelListOps::FindByName, guest::Thiscall);

void SwfLevelListOps::ReleaseDisplay(X86Context& c, uint32_t self) {
  for (uint32_t level = Head(self); level != 0; level = L(level).next) {
    const uint32_t movie = L(level).movie;
    kLevelReleaseSpriteCharacters(c, movie);
    // The current timeline is passed on as it stands, even when it is 0.
    kSwfInstanceOpsDestroy(c, M(movie).currentTimeline);
    kClearNamedChildren(c, M(movie).rootTimeline);
  }
}
GUEST_ROUTINE(kSwfLevelListReleaseDisplayAt, SwfLevelListOps::ReleaseDisplay, guest::Thiscall);

void SwfLevelListOps::DeleteAll(X86Context& c, uint32_t self) {
  // Display state of all levels is released before the first movie is freed, so this walk still
  // finds every record and movie intact.
  ReleaseDisplay(c, self);
  for (uint32_t level = Head(self); level != 0;) {
    // The link is saved because the record is gone by the time the loop moves on.
    const uint32_t next = L(level).next;
    FreeMovie(c, L(level).movie);
    core::kMemFreeUncounted(c, level);
    level = next;
  }
  memory::Store32(self, 0);
}
GUEST_ROUTINE(kSwfLevelListDeleteAllAt, SwfLevelListOps::DeleteAll, guest::Thiscall);

void SwfLevelListOps::ResetAll(X86Context& c, uint32_t self) {
  for (uint32_t level = Head(self); level != 0; level = L(level).next) {
    const uint32_t timeline = M(L(level).movie).currentTimeline;
    // A movie without a current timeline is passed over.
    if (timeline != 0) kLevelResetTimeline(c, timeline);
  }
}
GUEST_ROUTINE(kSwfLevelListResetAllAt, SwfLevelListOps::ResetAll, guest::Thiscall);

void SwfLevelListOps::StartAll(X86Context& c, uint32_t self, uint16_t frame, int32_t flag) {
  FrontEndIdleFlag = 0;
  for (uint32_t level = Head(self); level != 0; level = L(level).next) {
    const uint32_t root = M(L(level).movie).rootTimeline;
    // Text fields are created on the root timeline before the jump to the requested frame.
    kLevelCreateTextFields(c, root);
    kLevelJumpToFrame(c, root, frame, flag);
  }
}
GUEST_ROUTINE(kSwfLevelListStartAllAt, SwfLevelListOps::StartAll, guest::Thiscall);

uint32_t LoadSwfMovie(X86Context& c, uint32_t list, uint32_t fileName, uint32_t image, uint32_t levelName) {
  const int32_t number = SwfLevelNumber(levelName);
  // A level above 0 is replaced, while level 0 can hold several movies at once. The old movie goes
  // before the new one is allocated, so if the load then fails, the level stays empty.
  if (number > 0 && SwfLevelListOps::Has(list, number)) SwfLevelListOps::Unload(c, list, number);
  HeapStatistics(c);
  const uint32_t movie = core::kAllocWithTagA(c, kSwfMovieBytes);
  if (movie == 0) return 0;
  kLevelConstructMovie(c, movie);
  if (!kLevelOpenMovie(c, movie, fileName, image)) {
    // The movie is not in the list yet, so it has to be freed here.
    FreeMovie(c, movie);
    return 0;
  }
  kLevelPrepareCharacters(c, movie);
  kLevelFinishCharacters(c, movie);
  // The record is allocated only once the movie has opened. If that fails, the finished movie is
  // given back and the list is left alone.
  const uint32_t record = core::kAllocWithTagA(c, sizeof(SwfLevel));
  if (record == 0) {
    FreeMovie(c, movie);
    return 0;
  }
  SwfLevel& r = L(record);
  r.movie = movie;
  CopyName(r.fileName, fileName);
  CopyName(r.levelName, levelName);
  r.number = number;
  // Both links start at 0, so the insertion below needs to set only those that have a neighbour.
  r.next = r.prev = 0;
  const uint32_t head = Head(list);
  if (head == 0) {
    memory::Store32(list, record);
  } else if (number < L(head).number) {
    // The new record becomes the head only for a strictly smaller number; an equal one goes
    // behind.
    L(record).next = head;
    L(head).prev = record;
    memory::Store32(list, record);
  } else {
    // The walk ends at the last record whose number is not above the new one. Adding a second 0 to
    // 0, 1, 2 stops at the first 0 and gives 0, 0, 1, 2.
    uint32_t after = head;
    while (L(after).next != 0 && L(L(after).next).number <= number) after = L(after).next;
    const uint32_t next = L(after).next;
    L(record).prev = after;
    L(record).next = next;
    if (next != 0) L(next).prev = record;
    L(after).next = record;
  }
  // Reached only on success. OpenFrontEndMovie clears the flag before a load, so a failed one
  // leaves it at 0.
  FrontEndLoaded = 1;
  core::kMemoryTrimAll(c);
  HeapStatistics(c);
  // Success is reported as 8 and failure as 0.
  return 8;
}
GUEST_ROUTINE(kLoadSwfMovieAt, LoadSwfMovie, guest::Cdecl);

void UnloadLevelByName(X86Context& c, uint32_t list, uint32_t levelName) {
  SwfLevelListOps::Unload(c, list, SwfLevelNumber(levelName));
}
GUEST_ROUTINE(kUnloadLevelByNameAt, UnloadLevelByName, guest::Cdecl);

void OpenFrontEndMovie(X86Context& c, uint32_t fileName, uint32_t image) {
  if (FrontEndScreenLevels == 0 || FrontEndEnterLevels == 0) return;
  FrontEndRenderDevice = platform::kGetRenderDevice(c);
  FrontEndLoaded = 0;
  int match = -1;
  for (int i = 0; i < 5 && match < 0; ++i) {
    // Case is ignored here, unlike in FindByName. An unknown name leaves -1 and loads nothing,
    // though the loaded flag has already been cleared.
    if (SwfCompareNoCase(fileName, kFrontEndMovieNames + 16 * uint32_t(i)) == 0) match = i;
  }
  switch (match) {
    case 0:
      kLoadSwfMovie(c, FrontEndEnterLevels, fileName, image, kFrontEndSharedLevelName);
      break;
    case 1:
    case 2:
      HeapStatistics(c);
      kLoadSwfMovie(c, FrontEndOpenLevels, fileName, image, kFrontEndSharedLevelName);
      break;
    case 3:
      kLoadSwfMovie(c, FrontEndScreenLevels, fileName, image, kFrontEndSharedLevelName);
      break;
    case 4: {
      const bool wide = state::FrontEndWideScreen != 0;
      // The scale mode is switched around the load on wide screens only, and set back to 0 whether
      // or not the load succeeds.
      if (wide) script::kSetScreenScaleMode(c, 1);
      // The low bit of the toggle picks one of two text pointers, 4 bytes each.
      const uint32_t levelName = memory::Load32(kFrontEndLevelNames + 4 * uint32_t(FrontEndLevelToggle & 1));
      kLoadSwfMovie(c, FrontEndEnterLevels, fileName, image, levelName);
      if (wide) script::kSetScreenScaleMode(c, 0);
      // Flipping the toggle sends the next load of this movie to the other level, so the one just
      // loaded is not replaced by it.
      FrontEndLevelToggle = uint8_t(FrontEndLevelToggle ^ 1);
      break;
    }
    default:
      break;
  }
}
GUEST_ROUTINE(kOpenFrontEndMovieAt, OpenFrontEndMovie, guest::Cdecl);

}  // namespace frontend
