// The hero selection screen's state: setup from the level script, picks added and removed
// per side, stages committed into the record the progress save keeps, and the accessors the
// front end's screens read.
#include "title/main/hero_select.h"

#include <cstdint>

#include <cmath>
#include <cstdlib>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/main/guest_strings.h"
#include "title/main/modal_screens.h"
#include "title/main/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/core/missing_items.h"

namespace mainloop {

GUEST_GLOBAL(int32_t, HeroSelectParamA, 0x1DD468);
// Counts the picks of both sides together; half of it is the limit for one side.
GUEST_GLOBAL(int32_t, HeroSelectPickTotal, 0x1DD46C);
// One byte per slot. A slot is 4 * side + position, so 0 to 3 belong to side 0 and 4 to 7 to side
// 1; the other per-slot arrays use the same index.
GUEST_DATA(kHeroSelectCapeDrawn, 0x2ADB58, 8);
GUEST_DATA(kHeroSelectCapes, 0x2ADB60, 32);
// Holds the picture that is drawn on the model in the first attachment array.
GUEST_DATA(kHeroSelectSecondAttachments, 0x2ADB80, 32);
GUEST_DATA(kHeroSelectFirstAttachments, 0x2ADBA0, 32);
GUEST_DATA(kHeroSelectBodies, 0x2ADBE0, 32);
// Eight signed 16-bit turns, added to the facing once per draw; 0 means the model is at rest.
GUEST_DATA(kHeroSelectSteps, 0x2ADC20, 16);
GUEST_DATA(kHeroSelectFacings, 0x2ADC30, 16);
// The hero last placed in each slot, or -1. PlaceModel skips the rebuild when it matches, so it
// must be cleared whenever a slot has to be built afresh.
GUEST_DATA(kHeroSelectShown, 0x2ADC40, 32);
// Holds a 64-bit model part mask per slot, low word first, which Draw passes on with the body.
GUEST_DATA(kHeroSelectBounds, 0x2ADC60, 64);
// Counts from 0 and goes up with each commit, so it reaches 3 once the third stage is committed.
GUEST_GLOBAL(int32_t, HeroSelectStage, 0x2ADCDC);
// With one player, the side whose model the stick turns at the moment.
GUEST_GLOBAL(int32_t, HeroSelectOnePlayerSide, 0x2ADCE0);
GUEST_GLOBAL(int32_t, HeroSelectLastSide, 0x2ADCE4);
GUEST_DATA(kHeroSelectPickCounts, 0x2ADCE8, 8);
// Keeps the address of the caller's text and not a copy, so that text must stay in place until
// Enter uses it.
GUEST_GLOBAL(uint32_t, HeroSelectScreenName, 0x2ADCF0);
GUEST_DATA(kHeroSelectExcluded, 0x2ADCF4, 16);
GUEST_DATA(kHeroSelectStageNames, 0x2ADD04, 48);
// Two sides of four hero indices, -1 where nothing was picked. The layout equals one stage of the
// record, which lets commit and reopen move all 32 bytes at once.
GUEST_DATA(kHeroSelectPicks, 0x2ADD34, 32);
GUEST_GLOBAL(uint8_t, HeroSelectActive, 0x2ADDB9);
GUEST_GLOBAL(uint8_t, HeroSelectUnchosen, 0x2ADDBA);
GUEST_DATA(kHeroSelectArea, 0x2ADDBC, 16);

void HeroSelectSetup(int32_t a, int32_t total, uint32_t area, uint32_t stages, uint32_t excluded, uint32_t screen);
void HeroSelectReset();
uint32_t HeroSelectIsUnchosen();
int32_t HeroSelectGetParamA();
int32_t HeroSelectGetStage();
void HeroSelectCommitStage();
int32_t HeroSelectGetPickTotal();
int32_t HeroSelectGetPickCount(int32_t side);
uint32_t HeroSelectGetStageName();
int32_t HeroSelectGetAreaNumber();
uint8_t HeroSelectIsHeroExcluded(int32_t hero);
void HeroSelectAddPick(int32_t side, int32_t hero);
int32_t HeroSelectRemovePick(int32_t side);
uint32_t HeroSelectSaveStages(uint32_t destination);
uint32_t HeroSelectLoadStages(uint32_t source);
void HeroSelectLeave(X86Context& c);
void HeroSelectFrameCallback(X86Context& c);
void HeroSelectEnter(X86Context& c);
void HeroSelectReopenLastStage(X86Context& c, uint32_t out);
void HeroSelectPlaceModel(X86Context& c, int32_t side, int32_t hero);
void HeroSelectDraw(X86Context& c);

// The spacing each cape had when it was created, kept so that it can be put back before the cape
// is given up.
GUEST_DATA(kHeroSelectRestLengths, 0x2ADC00, 32);
GUEST_GLOBAL(uint8_t, HeroSelectFrontEndOpened, 0x2ADDB8);
// Indexed by hero, 0 to 12, and filled by Enter.
GUEST_DATA(kHeroSelectPacks, 0x2ADCA0, 13 * 4);
// Holds the picture drawn on each body; the animation itself lives in the 40-byte players below.
GUEST_DATA(kHeroSelectAnimations, 0x2ADBC0, 32);
GUEST_DATA(kHeroSelectPlayers, 0x2ADDD0, 8 * 40);

namespace {

constexpr guest::Entry<0x1D78F, guest::Thiscall, void(uint32_t self, float spacing)> kSelectClothSetVerticalSpacing;
constexpr guest::EntryAddress<0x1B2D6, guest::Cdecl, void()> kHeroSelectFrameCallback;
constexpr uint32_t kHeroSelectHeroTable = 0x1DF638;
constexpr uint32_t kHeroSelectSpecialPack = 0x1B4AB8;
constexpr guest::Entry<0x7ED93, guest::Cdecl, uint32_t(int32_t player)> kSelectGetPlayerPort;
constexpr uint32_t kHeroSelectLeaveLevel = 0x1B4A98;
constexpr uint32_t kHeroSelectHeroNames = 0x1E01D0;
constexpr uint32_t kHeroSelectDefaultLevel = 0x1B4A8C;
constexpr int16_t kHeroSelectSideFacing[2] = {-10500, -21000};

// With a single port polled, one player picks for both sides in turn.
bool HeroSelectOnePlayer() { return ModalPortsToPoll == 1; }
// An odd total rounds down: 5 allows 2 picks a side.
int32_t HeroSelectHalf() { return HeroSelectPickTotal >> 1; }
uint32_t SelectPickCountAt(int32_t side) { return kHeroSelectPickCounts + 4 * uint32_t(side & 1); }
int32_t SelectPickCount(int32_t side) { return int32_t(memory::Load32(SelectPickCountAt(side))); }
// Both indices are masked, so the address stays inside the 32 bytes: side 1, position 2 is 16 + 8
// = 24 bytes in.
uint32_t SelectPickAt(int32_t side, int32_t n) { return kHeroSelectPicks + 16 * uint32_t(side & 1) + 4 * uint32_t(n & 3); }
uint32_t SelectFacingAt(int32_t slot) { return kHeroSelectFacings + 2 * uint32_t(slot & 7); }
uint32_t SelectStepAt(int32_t slot) { return kHeroSelectSteps + 2 * uint32_t(slot & 7); }

// The pieces of a comma-separated list, each handed on as its start and length.
template <class F>
void SelectForEachListPiece(uint32_t list, int32_t most, F each) {
  // "ab,c" is handed on as piece 0 with length 2 and piece 1 with length 1. An empty text, or two
  // commas in a row, still yields a piece of length 0, and whatever follows the first `most`
  // pieces is ignored.
  uint32_t start = list;
  for (int32_t n = 0; n < most; ++n) {
    uint32_t end = start;
    while (memory::Load8(end) != 0 && memory::Load8(end) != ',') ++end;
    each(n, start, end - start);
    // The end has to be tested before stepping over the separator, or the next piece would start
    // beyond the terminator.
    if (memory::Load8(end) == 0) return;
    start = end + 1;
  }
}

bool SelectPieceEquals(uint32_t piece, uint32_t length, uint32_t text) {
  // The piece has no terminator of its own. If the text is shorter, its 0 byte differs from the
  // piece and ends the loop; the last test then refuses a text that is longer.
  for (uint32_t i = 0; i < length; ++i)
    if (memory::Load8(text + i) != memory::Load8(piece + i)) return false;
  return memory::Load8(text + length) == 0;
}

int32_t HeroSelectAtoi(uint32_t s) {
  while (memory::Load8(s) == ' ' || (memory::Load8(s) >= 9 && memory::Load8(s) <= 13)) ++s;
  const bool negative = memory::Load8(s) == '-';
  if (memory::Load8(s) == '-' || memory::Load8(s) == '+') ++s;
  // Unsigned, so a number too long for 32 bits wraps. Reading stops at the first character that is
  // no digit, and a text without digits gives 0.
  uint32_t v = 0;
  for (uint8_t ch; (ch = memory::Load8(s)) >= '0' && ch <= '9'; ++s) v = v * 10 + uint32_t(ch - '0');
  return int32_t(negative ? 0u - v : v);
}

}  // namespace

void HeroSelectSetup(int32_t a, int32_t total, uint32_t area, uint32_t stages, uint32_t excluded, uint32_t screen) {
  HeroSelectParamA = a;
  HeroSelectPickTotal = total;
  HeroSelectScreenName = screen;
  memory::FillGuest(kHeroSelectArea, 0, 16);
  // Without an area the level name currently requested stands in. Reset overwrites that name, so
  // the order of the two calls decides which one is kept here.
  GuestTextCopy(kHeroSelectArea, area != 0 ? area : kRequestedLevelName, 16);
  for (uint32_t i = 0; i < 3; ++i) memory::FillGuest(kHeroSelectStageNames + 16 * i, 0, 12);
  // Names and lists longer than the fields are cut to them: 15 characters a name, three
  // stage names, four excluded heroes.
  if (stages != 0)
    SelectForEachListPiece(stages, 3, [](int32_t n, uint32_t piece, uint32_t length) {
      const uint32_t field = kHeroSelectStageNames + 16 * uint32_t(n);
      uint32_t i = 0;
      for (; i < length && i < 15; ++i) memory::Store8(field + i, memory::Load8(piece + i));
      // At most 15 characters were copied, so the terminator lands within the 16-byte field.
      memory::Store8(field + i, 0);
    });
  // An unused entry is -1, so hero -1 counts as excluded while one of the four is unused; that is
  // how PlaceModel turns away an empty pick.
  for (uint32_t i = 0; i < 4; ++i) memory::Store32(kHeroSelectExcluded + 4 * i, 0xFFFFFFFFu);
  if (excluded != 0)
    SelectForEachListPiece(excluded, 4, [](int32_t n, uint32_t piece, uint32_t length) {
      // An entry keeps the position of its piece: a name that matches no hero leaves its entry at
      // -1 and the next piece still goes to the following one. Null names in the table are passed
      // over.
      for (uint32_t hero = 0; hero < 15; ++hero) {
        const uint32_t name = memory::Load32(kHeroSelectHeroNames + 4 * hero);
        if (name != 0 && SelectPieceEquals(piece, length, name)) {
          memory::Store32(kHeroSelectExcluded + 4 * uint32_t(n), hero);
          return;
        }
      }
    });
}
GUEST_ROUTINE(0x1B090, HeroSelectSetup, guest::Cdecl);

void HeroSelectReset() {
  GuestTextCopy(kRequestedLevelName, kHeroSelectDefaultLevel, 9);
  memory::FillGuest(kHeroSelectBodies, 0, 32);
  // The cape addresses are just forgotten here. Leave is the routine that gives the capes up, so
  // it has to run first if capes exist.
  memory::FillGuest(kHeroSelectCapes, 0, 32);
  memory::FillGuest(kHeroSelectFirstAttachments, 0, 32);
  memory::FillGuest(kHeroSelectSecondAttachments, 0, 32);
  memory::FillGuest(kHeroSelectSteps, 0, 16);
  memory::FillGuest(kHeroSelectBounds, 0, 64);
  memory::FillGuest(kHeroSelectCapeDrawn, 0, 8);
  // Bytes of 0xFF make each 32-bit index -1, meaning no hero.
  memory::FillGuest(kHeroSelectPicks, 0xFF, 32);
  memory::FillGuest(kHeroSelectShown, 0xFF, 32);
  for (int32_t v = 0; v < 8; ++v) memory::Store16(SelectFacingAt(v), uint16_t(kHeroSelectSideFacing[v >> 2]));
  // The heroes a stage holds until it is committed, repeated over a side's four places. Stage 1,
  // side 1 starts 32 + 16 = 48 bytes into the record and gets hero 6 four times.
  const uint32_t defaults[3][2] = {{0, 1}, {5, 6}, {10, 11}};
  for (uint32_t stage = 0; stage < 3; ++stage)
    for (uint32_t side = 0; side < 2; ++side)
      for (uint32_t i = 0; i < 4; ++i) memory::Store32(kHeroStageRecord + 32 * stage + 16 * side + 4 * i, defaults[stage][side]);
  memory::Store16(0x2C2FFC, uint16_t(kHeroSelectSideFacing[0]));
  HeroSelectActive = 0;
  HeroSelectUnchosen = 1;
  // This byte, the word at 0x2C44F0 and the byte at 0x1DFFBC are set to the opposite values by
  // Leave.
  memory::Store8(0x1DEFC4, 0);
  memory::Store32(0x2C44F0, 1);
  memory::Store32(0x2C2F70, 0);
  memory::Store8(0x1DFFBC, 0);
  memory::FillGuest(kHeroSelectPickCounts, 0, 8);
  memory::Store32(0x436D44, 0);
  HeroSelectStage = 0;
  HeroSelectOnePlayerSide = 0;
}
GUEST_ROUTINE(0x1B1B1, HeroSelectReset, guest::Cdecl);

uint32_t HeroSelectIsUnchosen() { return HeroSelectUnchosen; }
GUEST_ROUTINE(0x1B3F6, HeroSelectIsUnchosen, guest::Cdecl);
int32_t HeroSelectGetParamA() { return HeroSelectParamA; }
GUEST_ROUTINE(0x1B3FC, HeroSelectGetParamA, guest::Cdecl);
int32_t HeroSelectGetStage() { return HeroSelectStage; }
GUEST_ROUTINE(0x1B402, HeroSelectGetStage, guest::Cdecl);

void HeroSelectCommitStage() {
  // Forgetting what is shown makes the next stage's placements rebuild their models, even for a
  // hero who stood in the same slot.
  memory::FillGuest(kHeroSelectShown, 0xFF, 32);
  // Stages past the record's three are not stored.
  const int32_t stage = HeroSelectStage;
  if (stage >= 0 && stage < 3) memory::MoveInGuest(kHeroStageRecord + 32 * uint32_t(stage), kHeroSelectPicks, 32);
  memory::FillGuest(kHeroSelectPicks, 0xFF, 32);
  // The stage moves on even when nothing was stored.
  HeroSelectStage = stage + 1;
  HeroSelectOnePlayerSide = 0;
  memory::FillGuest(kHeroSelectPickCounts, 0, 8);
  // One port gives side 0, so side 1 stays out of view until side 0 is full; two ports give 1.
  HeroSelectLastSide = ModalPortsToPoll - 1;
}
GUEST_ROUTINE(0x1B408, HeroSelectCommitStage, guest::Cdecl);

int32_t HeroSelectGetPickTotal() { return HeroSelectPickTotal; }
GUEST_ROUTINE(0x1B473, HeroSelectGetPickTotal, guest::Cdecl);
int32_t HeroSelectGetPickCount(int32_t side) { return SelectPickCount(side); }
GUEST_ROUTINE(0x1B479, HeroSelectGetPickCount, guest::Cdecl);
// Returns an address inside the selection state, so the text there changes with the next Setup.
uint32_t HeroSelectGetStageName() { return kHeroSelectStageNames + 16 * uint32_t(HeroSelectStage); }
GUEST_ROUTINE(0x1B485, HeroSelectGetStageName, guest::Cdecl);
// Skips the area's first character and reads the digits after it, so a letter followed by "11"
// gives 11, the value that selects hero 3's special pack.
int32_t HeroSelectGetAreaNumber() { return HeroSelectAtoi(kHeroSelectArea + 1); }
GUEST_ROUTINE(0x1B493, HeroSelectGetAreaNumber, guest::Cdecl);

uint8_t HeroSelectIsHeroExcluded(int32_t hero) {
  for (uint32_t i = 0; i < 4; ++i)
    if (int32_t(memory::Load32(kHeroSelectExcluded + 4 * i)) == hero) return 1;
  return 0;
}
GUEST_ROUTINE(0x1B49F, HeroSelectIsHeroExcluded, guest::Cdecl);

void HeroSelectAddPick(int32_t side, int32_t hero) {
  const int32_t count = SelectPickCount(side);
  // A full side takes no more picks, and the call then changes nothing.
  if (count >= HeroSelectHalf() || count < 0) return;
  memory::Store32(SelectPickAt(side, count), uint32_t(hero));
  memory::Store32(SelectPickCountAt(side), uint32_t(count + 1));
  // When one player fills side 0, the choice passes to side 1 and Draw starts to show it. With a
  // total of 4, this happens on the second pick.
  if (HeroSelectOnePlayer() && side == 0 && count + 1 == HeroSelectHalf()) {
    HeroSelectOnePlayerSide = 1;
    HeroSelectLastSide = 1;
  }
  const int32_t slot = side * 4 + count;
  // The player may have turned the model with the stick, so it is sent back to its side's facing.
  // The slot is the one just filled, taken from the count before it was raised.
  int32_t d = int32_t(kHeroSelectSideFacing[side & 1]) - int32_t(int16_t(memory::Load16(SelectFacingAt(slot))));
  // Brings the difference into the signed 16-bit range so the model turns the short way. On side 0
  // with a facing of 30000, -10500 - 30000 = -40500 becomes 25035, a step of 1669.
  if (d >= 0x8001) d -= 0xFFFF;
  if (d < -0x8000) d += 0xFFFF;
  // The turn is spread over fifteen draws. The division truncates, so a difference under 15 gives
  // step 0 and the model stays as it is.
  memory::Store16(SelectStepAt(slot), uint16_t(int16_t(d / 15)));
  // Side 1's current slot is made ready at the same time, facing its own way with no turn left
  // over, since the player goes there next.
  if (HeroSelectOnePlayer() && side == 0) {
    const int32_t other = 4 + SelectPickCount(1);
    memory::Store16(SelectStepAt(other), 0);
    memory::Store16(SelectFacingAt(other), uint16_t(kHeroSelectSideFacing[1]));
  }
}
GUEST_ROUTINE(0x1B4BC, HeroSelectAddPick, guest::Cdecl);

int32_t HeroSelectRemovePick(int32_t side) {
  const int32_t count = SelectPickCount(side);
  if (count > 0) {
    // Lowering the count is enough; the hero's index stays in the array until another pick or a
    // commit overwrites it.
    memory::Store32(SelectPickCountAt(side), uint32_t(count - 1));
    return int32_t(memory::Load32(SelectPickAt(side, count - 1)));
  }
  // One player who has emptied side 1 steps back to side 0 and loses its last pick. Both side
  // variables return to 0, which undoes what AddPick did when side 0 filled up.
  if (HeroSelectOnePlayer() && HeroSelectOnePlayerSide == 1 && side == 1 && SelectPickCount(0) > 0) {
    HeroSelectOnePlayerSide = 0;
    HeroSelectLastSide = 0;
    const int32_t first = SelectPickCount(0) - 1;
    memory::Store32(SelectPickCountAt(0), uint32_t(first));
    return int32_t(memory::Load32(SelectPickAt(0, first)));
  }
  // -1 tells the caller that there was nothing to take back.
  return -1;
}
GUEST_ROUTINE(0x1B577, HeroSelectRemovePick, guest::Cdecl);

uint32_t HeroSelectSaveStages(uint32_t destination) {
  // 96 bytes are three stages of two sides with four 32-bit picks. The size is returned, as it is
  // by the load.
  memory::MoveInGuest(destination, kHeroStageRecord, 96);
  return 96;
}
GUEST_ROUTINE(0x1B6BD, HeroSelectSaveStages, guest::Cdecl);

// The record comes from the player's save: a pick that names no hero becomes empty.
uint32_t HeroSelectLoadStages(uint32_t source) {
  memory::MoveInGuest(kHeroStageRecord, source, 96);
  // The 24 words are checked after the copy, in place: -1 to 12 stay, while 13 or -2 becomes -1.
  for (uint32_t i = 0; i < 24; ++i) {
    const int32_t hero = int32_t(memory::Load32(kHeroStageRecord + 4 * i));
    if (hero < -1 || hero > 12) memory::Store32(kHeroStageRecord + 4 * i, 0xFFFFFFFFu);
  }
  return 96;
}
GUEST_ROUTINE(0x1B6D4, HeroSelectLoadStages, guest::Cdecl);

void HeroSelectLeave(X86Context& c) {
  memory::Store16(0x2ADDB9, 0);  // the active and unchosen bytes together
  const int32_t stage = HeroSelectStage;
  for (int32_t v = 0; v < 8; ++v) {
    const int32_t pick = int32_t(memory::Load32(SelectPickAt(v >> 2, v & 3)));
    // Whatever the current stage holds goes into the record here, empty picks as -1 too, without a
    // commit.
    if (stage >= 0 && stage < 3) memory::Store32(kHeroStageRecord + 32 * uint32_t(stage) + 4 * uint32_t(v), uint32_t(pick));
    if (pick >= 0 && pick <= 6) kApplyPendingHeroRecordByte(c, pick);
    memory::Store32(kHeroSelectBodies + 4 * uint32_t(v), 0);
    if (const uint32_t cape = memory::Load32(kHeroSelectCapes + 4 * uint32_t(v))) {
      // The spacing that PlaceModel widened is restored and the root matrix enabled before the
      // cape's virtual function is called; after that call the address is dropped.
      kSelectClothSetVerticalSpacing(c, cape, memory::LoadF32(kHeroSelectRestLengths + 4 * uint32_t(v)));
      kEnableRootMatrix(c, cape);
      guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(c, memory::Load32(memory::Load32(cape) + 4), cape, 1);
      memory::Store32(kHeroSelectCapes + 4 * uint32_t(v), 0);
      memory::Store8(kHeroSelectCapeDrawn + uint32_t(v), 0);
    }
  }
  platform::kUnregisterFrameCallback(c, kHeroSelectFrameCallback);
  // Asks for the level named by the area, or the fixed level when the area is empty.
  GuestTextCopy(kRequestedLevelName, memory::Load8(kHeroSelectArea) != 0 ? kHeroSelectArea : kHeroSelectLeaveLevel, 9);
  memory::Store32(0x2C44F0, 0);
  memory::Store8(0x1DEFC4, 1);
  memory::Store8(0x1DFFBC, 1);
}
GUEST_ROUTINE(0x1B5D4, HeroSelectLeave, guest::Cdecl);

namespace {

// The stick of the port turns the model in the side's current slot.
void HeroSelectTurnWithStick(X86Context& c, int32_t side, int32_t port) {
  const int32_t count = SelectPickCount(side);
  // A full side has no current slot left to turn.
  if (count >= HeroSelectHalf()) return;
  const float x = memory::LoadF32(camera::kGetPadState(c, port) + 32);
  // Small stick movements are ignored. Written as a negated test, so a value that is not a number
  // returns here as well.
  if (!(std::fabs(double(x)) > double(memory::LoadF32(0x1B49B8)))) return;
  const int32_t turn = fpu::Truncate(fpu::Round(c, double(x) * double(memory::LoadF32(0x1B4A94))));
  const uint32_t at = SelectFacingAt(side * 4 + count);
  // The sum wraps at 16 bits, so a model can be turned round without end.
  memory::Store16(at, uint16_t(memory::Load16(at) + uint32_t(turn)));
}

}  // namespace

void HeroSelectFrameCallback(X86Context& c) {
  if (HeroSelectActive == 0) return;
  // The front end opens once per visit, and not before the modal screen requested by Enter is no
  // longer pending.
  if (kIsModalScreenPending(c) == 0 && HeroSelectFrontEndOpened == 0) {
    kFrontEndOpen(c, 1);
    HeroSelectFrontEndOpened = 1;
  }
  // One player uses port 0 for whichever side is current; with two, each side's port is looked up
  // below.
  if (HeroSelectOnePlayer()) {
    HeroSelectTurnWithStick(c, HeroSelectOnePlayerSide, 0);
    return;
  }
  for (int32_t side = 0; side < 2; ++side)
    HeroSelectTurnWithStick(c, side, int32_t(uint8_t(kSelectGetPlayerPort(c, side))));
}
GUEST_ROUTINE(0x1B2D6, HeroSelectFrameCallback, guest::Cdecl);

void HeroSelectEnter(X86Context& c) {
  for (int32_t hero = 0; hero <= 12; ++hero) {
    if (hero <= 6) kApplyPendingHeroRecordByte(c, hero);
    // Heroes that are excluded, or whose table record starts with 1, load no pack.
    if (HeroSelectIsHeroExcluded(hero) || memory::Load8(kHeroSelectHeroTable + 120 * uint32_t(hero)) == 1) continue;
    // PlaceModel repeats this choice when it builds entry names, so the two must agree or its
    // lookups would search the wrong pack.
    const uint32_t name = hero == 3 && HeroSelectGetAreaNumber() == 11 ? kHeroSelectSpecialPack
                                                                        : kSelectHeroAssetName(c, 0, uint32_t(hero), 0, 0);
    memory::Store32(kHeroSelectPacks + 4 * uint32_t(hero), core::kLoadPackByName(c, name));
  }
  HeroSelectLastSide = ModalPortsToPoll - 1;
  guest::StackFrame frame(c);
  const uint32_t matrix = frame.Alloc(48);
  const uint32_t eye = frame.Alloc(12);
  memory::FillGuest(eye, 0, 12);
  math::kMatrix43SetIdentity(c, matrix);
  math::kRotateAboutAxis(c, matrix, 0, 0x4000);
  math::kRotateAboutAxis(c, matrix, 2, 0);
  camera::kBuildViewMatrices(c, eye, matrix);
  if (HeroSelectScreenName != 0) script::kRequestModalScreen(c, HeroSelectScreenName, 1, 0, 0x1000);
  core::kRegisterFrameCallback(c, kHeroSelectFrameCallback, 900, 0x1B4AA0, 1);
  memory::Store8(0x2AE0D0, 0);
  // Set after the packs are loaded and the callback is registered; until then the callback and
  // Draw return at once.
  HeroSelectActive = 1;
  memory::Store8(0x1DF4C0, 1);
  // Lets the callback open the front end again for this visit.
  HeroSelectFrontEndOpened = 0;
}
GUEST_ROUTINE(0x1B6EB, HeroSelectEnter, guest::Cdecl);

void HeroSelectReopenLastStage(X86Context& c, uint32_t out) {
  // Commit has already moved on, so the stage to reopen is one less.
  const int32_t stage = HeroSelectStage - 1;
  HeroSelectStage = stage;
  memory::FillGuest(kHeroSelectShown, 0xFF, 32);
  HeroSelectLastSide = ModalPortsToPoll;
  // Only the record's three stages can be reopened; before the first commit the picks stay.
  if (stage >= 0 && stage < 3) memory::MoveInGuest(kHeroSelectPicks, kHeroStageRecord + 32 * uint32_t(stage), 32);
  // The last position of each side: with a total of 6, half is 3 and this is 2.
  const int32_t last = HeroSelectHalf() - 1;
  for (int32_t side = 0; side < 2; ++side) {
    memory::Store16(SelectFacingAt(4 * side + last), uint16_t(kHeroSelectSideFacing[side]));
    // PlaceModel works on the slot that the count points to, so the count is held one short while
    // the last picks are placed and raised to full at the end.
    memory::Store32(SelectPickCountAt(side), uint32_t(last));
  }
  // A single player resumes at the end of side 1, so the next removal takes side 1's last pick.
  HeroSelectOnePlayerSide = 1;
  // The caller receives two words, side 0's last hero and then side 1's.
  memory::Store32(out, memory::Load32(SelectPickAt(0, last)));
  memory::Store32(out + 4, memory::Load32(SelectPickAt(1, last)));
  kHeroSelectPlaceModel(c, 0, int32_t(memory::Load32(out)));
  kHeroSelectPlaceModel(c, 1, int32_t(memory::Load32(out + 4)));
  for (int32_t side = 0; side < 2; ++side) memory::Store32(SelectPickCountAt(side), uint32_t(last + 1));
}
GUEST_ROUTINE(0x1C180, HeroSelectReopenLastStage, guest::Cdecl);

// Shows a hero in the side's current slot: body, animation, attachments and a cape settled
// by thirty model updates before it is first drawn.
void HeroSelectPlaceModel(X86Context& c, int32_t side, int32_t hero) {
  if (HeroSelectIsHeroExcluded(hero)) return;
  side &= 1;
  const int32_t v = 4 * side + (SelectPickCount(side) & 3);
  const uint32_t slot = uint32_t(v);
  // The slot's turn and facing are reset even when the hero is already shown there and the rest is
  // skipped.
  memory::Store16(SelectStepAt(v), 0);
  memory::Store16(SelectFacingAt(v), uint16_t(kHeroSelectSideFacing[side]));
  if (int32_t(memory::Load32(kHeroSelectShown + 4 * slot)) == hero) return;
  const uint32_t asset = hero == 3 && HeroSelectGetAreaNumber() == 11 ? kHeroSelectSpecialPack
                                                                       : kSelectHeroAssetName(c, 0, uint32_t(hero), 0, 0);
  uint32_t length = 0;
  while (memory::Load8(asset + length) != 0) ++length;
  guest::StackFrame frame(c);
  const uint32_t base = frame.Alloc(12);
  const uint32_t name = frame.Alloc(16 + 16);
  float x = memory::LoadF32(side == 0 ? 0x1B4B24 : 0x1B4B1C), y = memory::LoadF32(0x1B4B18);
  const float z = memory::LoadF32(0x1B4B20);
  // This byte selects the wide layout, as in Draw: the two sides move apart by the same distance
  // and y shifts too.
  if (memory::Load8(0x46A3AF) != 0) {
    x = side == 0 ? x - memory::LoadF32(0x1B49F4) : x + memory::LoadF32(0x1B49F4);
    y = y + memory::LoadF32(0x1B4B14);
  }
  memory::StoreF32(base, x);
  memory::StoreF32(base + 4, y);
  memory::StoreF32(base + 8, z);
  // Only the thirteen hero indices have a pack.
  const uint32_t pack = hero >= 0 && hero <= 12 ? memory::Load32(kHeroSelectPacks + 4 * uint32_t(hero)) : 0u;
  // The name without its last three characters, kept to the 16-byte buffer, then the suffix. A
  // texture the pack does not hold is named; the body is a model.
  auto lookup = [&](uint32_t suffix, bool texture) {
    memory::FillGuest(name, 0, 32);
    // A name of 10 characters keeps 7, one of 20 keeps 15, and one of 3 or fewer keeps none.
    const uint32_t keep = length > 3 ? (length - 3 < 15 ? length - 3 : 15) : 0;
    memory::MoveInGuest(name, asset, keep);
    uint32_t n = keep;
    // Stops at 31 characters, so the last zeroed byte remains as the terminator.
    for (uint8_t ch; n < 31 && (ch = memory::Load8(suffix + n - keep)) != 0; ++n) memory::Store8(name + n, ch);
    const uint32_t entry = core::FindExpectedDirectoryEntry(c, "hero select", texture ? "picture" : "model", pack, name, 0);
    return entry != 0 ? memory::Load32(entry + 4) : 0u;
  };
  const uint32_t body = lookup(0x1B4B10, false);
  memory::Store32(kHeroSelectBodies + 4 * slot, body);
  memory::Store32(kHeroSelectAnimations + 4 * slot, lookup(0x1B4B0C, true));
  const uint32_t player = kHeroSelectPlayers + 40 * slot;
  // The slot's player may still run the previous hero's animation, so that is detached before the
  // idle one is pushed.
  animation::kAnimationPlayerDetachFirst(c, player, -1);
  const uint32_t idle = core::FindExpectedDirectoryEntry(c, "hero select", "animation", pack, 0x1B4B00, 0);
  animation::kAnimationPlayerPushBlended(c, player, idle != 0 ? memory::Load32(idle + 4) : 0u, memory::LoadF32(0x1B4A24), 4097);
  // Cleared for each new hero, because just heroes 3 and 6 fill them below and others would
  // inherit the last hero's pieces.
  memory::Store32(kHeroSelectFirstAttachments + 4 * slot, 0);
  memory::Store32(kHeroSelectSecondAttachments + 4 * slot, 0);
  const uint32_t kind = hero == 6 ? 1 : hero == 11 ? 4 : 0;
  const uint64_t bounds = core::kModelPartMask(c, body, kind);
  memory::Store32(kHeroSelectBounds + 8 * slot, uint32_t(bounds));
  memory::Store32(kHeroSelectBounds + 8 * slot + 4, uint32_t(bounds >> 32));
  if (hero == 3 || hero == 6) {
    memory::Store32(kHeroSelectFirstAttachments + 4 * slot, core::FindExpectedModel(c, "hero select", asset, hero == 3 ? 0x1B4AF4 : 0x1B4ADC));
    memory::Store32(kHeroSelectSecondAttachments + 4 * slot,
                    core::FindExpectedPicture(c, "hero select", asset, hero == 3 ? 0x1B4AE8 : 0x1B4AD0));
  }
  // The cape being replaced is given up with the same steps, in the same order, as in Leave.
  if (const uint32_t old = memory::Load32(kHeroSelectCapes + 4 * slot)) {
    kSelectClothSetVerticalSpacing(c, old, memory::LoadF32(kHeroSelectRestLengths + 4 * slot));
    kEnableRootMatrix(c, old);
    guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(c, memory::Load32(memory::Load32(old) + 4), old, 1);
  }
  const uint32_t cape = kCreateHeroModelInstance(c, asset, hero, base, int32_t(int16_t(memory::Load16(SelectFacingAt(v)))));
  memory::Store32(kHeroSelectCapes + 4 * slot, cape);
  if (cape != 0) {
    // Read before the spacing is changed, since this is the value to restore later.
    const float rest = memory::LoadF32(cape + 968);
    memory::StoreF32(kHeroSelectRestLengths + 4 * slot, rest);
    memory::Store8(kHeroSelectCapeDrawn + slot, 0);
    const float more = memory::LoadF32(hero == 2 ? 0x1B4A34 : hero == 12 ? 0x1B4990 : 0x1B4ACC);
    // The cape hangs with the hero's extra amount added to its own spacing.
    kSelectClothSetVerticalSpacing(c, cape, rest + more);
    float wind[3];
    if (hero == 2) {
      wind[0] = wind[1] = wind[2] = memory::LoadF32(0x1B4A04);
    } else if (hero == 12) {
      wind[0] = memory::LoadF32(0x1B49B8), wind[1] = memory::LoadF32(0x1B49C0), wind[2] = memory::LoadF32(0x1B4A04);
    } else {
      wind[0] = wind[1] = wind[2] = memory::LoadF32(hero == 1 ? 0x1B49B8 : 0x1B4A24);
    }
    for (uint32_t i = 0; i < 3; ++i) memory::StoreF32(cape + 928 + 4 * i, wind[i]);
    // Has to come before the thirty updates, which move the cape from its starting shape with the
    // slot's own player and facing.
    kEnableRootMatrix(c, cape);
    for (int32_t i = 0; i < 30; ++i)
      kUpdateHeroModelTransform(c, cape, body, player, 0, base, int32_t(int16_t(memory::Load16(SelectFacingAt(v)))),
                                      memory::LoadF32(0x1B4AC8), 1);
  }
  // Written last, so an earlier return does not mark the hero as shown. A hero without a cape is
  // recorded too.
  memory::Store32(kHeroSelectShown + 4 * slot, uint32_t(hero));
}
GUEST_ROUTINE(0x1B810, HeroSelectPlaceModel, guest::Cdecl);

// The same placement entered with the caller's two arguments still in place.
void HeroSelectPlaceModelEntry(X86Context& c) {
  // The two arguments lie above the return address. Raising esp by 4 then drops that address,
  // while the arguments stay for the caller to remove.
  HeroSelectPlaceModel(c, int32_t(memory::Load32(c.esp + 4)), int32_t(memory::Load32(c.esp + 8)));
  c.esp += 4;
}
GUEST_ROUTINE(0x1C17B, HeroSelectPlaceModelEntry, guest::Raw);

// Draws the picked and the current slot of every side in view, turning each model towards
// its side's facing.
void HeroSelectDraw(X86Context& c) {
  if (HeroSelectActive == 0 || memory::Load8(0x1DF4C0) == 0) return;
  core::kSetRenderStateCached(c, 64, 1);
  core::kSetRenderStateCached(c, 143, 1);
  core::kSetRenderStateCached(c, 147, 0);
  core::kSetShaderStateIfChanged(c, 1);
  core::kSetVertexProgramCached(c, 0);
  const float c1 = memory::LoadF32(0x1B4990);
  core::kPushDrawSettings(c, c1, memory::LoadF32(0x1B4950), c1, 80, 80, 80, 0, 28, 28, 28, 4, 128);
  guest::StackFrame frame(c);
  const uint32_t position = frame.Alloc(12), body = frame.Alloc(48), node = frame.Alloc(48);
  const uint32_t moved = frame.Alloc(12), turned = frame.Alloc(4);
  const float scale = memory::LoadF32(0x1B4AC8);
  const bool wide = memory::Load8(0x46A3AF) != 0;
  // With one player, side 1 is left out until the choice has reached it.
  const int32_t last = ModalPortsToPoll == 1 ? HeroSelectLastSide : 1;
  for (int32_t side = 0; side <= last && side < 2; ++side) {
    float x = memory::LoadF32(wide ? (side == 0 ? 0x1B4B40 : 0x1B4B3C) : (side == 0 ? 0x1B4B24 : 0x1B4B1C));
    float y = memory::LoadF32(wide ? 0x1B4B38 : 0x1B4B18);
    float z = memory::LoadF32(0x1B4B20);
    const int32_t count = SelectPickCount(side);
    // While a side is still open its current slot is drawn in front of the picked ones; a full
    // side starts at its last pick. With a total of 6, one pick draws slots 1 and 0, three picks
    // draw 2, 1 and 0.
    const int32_t first = count < HeroSelectHalf() ? count : HeroSelectHalf() - 1;
    for (int32_t n = first < 3 ? first : 3; n >= 0; --n) {
      const int32_t v = 4 * side + n;
      const uint32_t slot = uint32_t(v);
      const uint32_t model = memory::Load32(kHeroSelectBodies + 4 * slot);
      const uint32_t player = kHeroSelectPlayers + 40 * slot;
      // Read before the turn at the end of the loop, so a step shows on the next draw.
      const int32_t facing = int16_t(memory::Load16(SelectFacingAt(v)));
      memory::StoreF32(position, x);
      memory::StoreF32(position + 4, y);
      memory::StoreF32(position + 8, z);
      if (model != 0) {
        memory::FillGuest(moved, 0, 12);
        memory::Store32(turned, 0);
        animation::kAnimationPlayerUpdateAtNormalSpeed(c, player, position, moved, turned);
        // This matrix is used again below to place the cape.
        math::kSetTransform(c, body, x, y, z, facing, 0, 0, scale);
        core::kDrawModel(c, model, memory::Load32(kHeroSelectAnimations + 4 * slot), x, y, z, 6, body, player,
                         memory::Load32(kHeroSelectBounds + 8 * slot), memory::Load32(kHeroSelectBounds + 8 * slot + 4));
        if (const uint32_t attachment = memory::Load32(kHeroSelectFirstAttachments + 4 * slot)) {
          // Hero 3's attachment hangs on node 17 and gets glows, while the other one uses node 0.
          const bool hero3 = memory::Load32(kHeroSelectShown + 4 * slot) == 3;
          core::kModelNodeMatrixScaled(c, model, x, y, z, facing, player, hero3 ? 17 : 0, node, scale);
          if (hero3)
            kDrawModelNodeGlows(c, attachment,
                                   uint32_t(memory::Load8(0x1E376E)) * 65536 + memory::Load16(0x1E376C) + 0x4000000,
                                   node, scale);
          // The scaling comes after the glows, which take the node matrix as it was.
          math::kMatrix33Scale(c, node, scale);
          core::kDrawModel(c, attachment, memory::Load32(kHeroSelectSecondAttachments + 4 * slot), x, y, z, 6, node, 0,
                           0xFFFFFFFF, 0xFFFFFFFF);
        }
      }
      if (const uint32_t cape = memory::Load32(kHeroSelectCapes + 4 * slot)) {
        memory::FillGuest(node, 0, 48);
        // Node 14 is taken at the origin, unscaled, and then multiplied by the body's matrix,
        // which supplies the position, facing and scale. The result becomes the cape's root.
        core::kModelNodeMatrixScaled(c, model, 0.0f, 0.0f, 0.0f, -0x4000, player, 14, node, 1.0f);
        math::kMatrix43Multiply(c, node, node, body);
        kUpdateHeroModelTransform(c, cape, model, player, 0, position, facing, scale, 1);
        kSetRootMatrix(c, cape, node);
        // The first pass just marks the cape, so it has had one more update and a root matrix
        // before it is drawn on the next pass.
        if (memory::Load8(kHeroSelectCapeDrawn + slot) != 0)
          kClothModelDrawAt(c, cape, position, 6);
        else
          memory::Store8(kHeroSelectCapeDrawn + slot, 1);
      }
      // Smaller selections use a different distance between neighbours. The x offset is mirrored
      // for side 1, while y and z change alike on both sides.
      const bool small = HeroSelectPickTotal < 8;
      const float p = memory::LoadF32(small ? 0x1B4B28 : 0x1B4B30), q = memory::LoadF32(small ? 0x1B4B2C : 0x1B4B34);
      x = side == 0 ? x + q : x - q;
      y = y + p;
      z = z + q;
      const int32_t step = int16_t(memory::Load16(SelectStepAt(v)));
      if (step != 0) {
        const int32_t target = kHeroSelectSideFacing[side];
        // Closer than one step, the facing is set to the target and the turn ends: 60 away with a
        // step of 100 lands exactly and does not overshoot. The remainder lost in AddPick's
        // division is made up here.
        if (std::abs(target - facing) < std::abs(step)) {
          memory::Store16(SelectFacingAt(v), uint16_t(target));
          memory::Store16(SelectStepAt(v), 0);
        } else {
          // Wraps at 16 bits, which lets a turn cross from 32767 to -32768 on the short way round.
          memory::Store16(SelectFacingAt(v), uint16_t(facing + step));
        }
      }
    }
  }
}
GUEST_ROUTINE(0x1BC3F, HeroSelectDraw, guest::Cdecl);

}  // namespace mainloop
