#pragma once
// The title's data that no address of the image is known for: where each value comes from at
// start-up, and how the player's own image supplies it.
//
// An unlocated value of the image (globals.h) is either a value fixed by this program (the
// game's own, known here without its address, or one the program's code decides) or a
// stand-in: a working choice of ours in place of the game's own text or number. Once the image
// is mapped, ResolveGameData gives each stand-in the game's value where it can:
//
// - an entry of the game-data table ([game_data] of config/*.toml, or the file HVN_GAME_DATA
//   names) gives its image address or its value;
// - else a locator declared beside it (host/locators/locator.h) finds the reference in the code
//   of the routine that reads it (a pushed address, a float load, ... told from its neighbours by
//   what the code does with it, never by its place among reads a compiler may reorder; the engine of
//   host/locators reads the code) and takes the image's bytes there.
//
// Either way the value is checked first (a text: printable bytes up to a NUL, inside the
// image's read-only data, that fit the stand-in's storage; a number: finite and inside the
// range its locator gives) and written over the stand-in's storage, so every reader sees it.
// A single text (or a list's last) may also take the bytes after its stand-in that no other
// declaration claims, up to 255 characters; a longer one keeps its stand-in.
// What fails keeps its stand-in and logs one line naming it and why. One line then counts the
// values: read from the image at their addresses, found in the code, taken from the table,
// standing in, fixed by this program.
//
//     GUEST_STAND_IN_TEXTS(kFrontEndStartupItems, 30, 0x10100, 32, "frontend", "menu_enter.swf", ...);
//     GUEST_LOCATE(kFrontEndStartupItems, 0, guest::PushedAddress(kFrontEndInitAt, 2));
//     GUEST_LOCATE(kRampScale, 0, guest::FloatRead(0x1427C6, 1).For(guest::kMultiplied).By(guest::kByResult).Of(1).Within(0.0, 10.0));
//
// A value taken from the image or the table is also held to the rules of the title's code
// declared beside it (a level name fits its record, a prefix has the length it is compared over,
// a name begins with a letter its dispatcher routes): one that breaks a rule is named in the log
// with the rule and where it came from.
//
//     GUEST_VALUE_RULE(kSwfCommandPrefix, guest::LengthWithin(3, 3, "the Trace action compares ..."));
//
// A routine's name lookups call NoteStandInNotFound on their failure path: the first time a
// name that still stands in is not found, one line names it, so a run with the real disc shows
// which stand-ins matter; and a start that stops (a trap, the read-error screen) names the
// values the run has read that stand in because their locators found nothing.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/locators/image_view.h"
#include "host/locators/locator.h"
#include "host/locators/reference_finding.h"
#include "host/runtime/globals.h"
#include "host/shell/log.h"

namespace guest {

struct LocatorDeclaration {
  const char* name;  // the declaration's
  uint32_t address;  // the declaration's
  uint32_t element;  // which text of a list (0 for anything else)
  Locator locator;
  const char* file;
  int line;
};
void DeclareLocator(const LocatorDeclaration& locator);
struct LocatorRegistration {
  explicit LocatorRegistration(const LocatorDeclaration& locator) { DeclareLocator(locator); }
};
const std::vector<LocatorDeclaration>& LocatorDeclarations();

// A rule that a value of the game's data keeps for the title's code to work with it: the length
// of a text it copies into a record of a fixed size or compares over a fixed number of
// characters, or the first character by which a dispatcher routes a name. A value the image or
// the table gives that breaks it is named in the log at start-up, with the rule and where the
// value came from; it is taken all the same (the stand-in would not serve the game's disc either).
struct ValueRule {
  enum class Kind : uint8_t { kLength, kFirstCharacter };
  Kind kind = Kind::kLength;
  int32_t low = 0, high = 0;  // characters of the text, or its first byte as a signed character
  const char* what = "";      // the rule in words
};
constexpr ValueRule LengthWithin(int32_t low, int32_t high, const char* what) {
  return ValueRule{ValueRule::Kind::kLength, low, high, what};
}
constexpr ValueRule FirstCharacterWithin(int32_t low, int32_t high, const char* what) {
  return ValueRule{ValueRule::Kind::kFirstCharacter, low, high, what};
}
inline constexpr uint32_t kEveryElement = 0xFFFFFFFF;
struct RuleDeclaration {
  const char* name;  // the declaration's
  uint32_t address;  // the declaration's
  uint32_t element;  // which text of a list, or kEveryElement
  ValueRule rule;
  const char* file;
  int line;
};
void DeclareRule(const RuleDeclaration& rule);
struct RuleRegistration {
  explicit RuleRegistration(const RuleDeclaration& rule) { DeclareRule(rule); }
};
const std::vector<RuleDeclaration>& RuleDeclarations();
// Whether a text keeps a rule; the reason when it does not ("" when it does).
std::string RuleBroken(const ValueRule& rule, const std::string& text);

// A value of the game's data that no locator can find, only the game-data table: `why` says what
// keeps a locator from it (the names list shows it beside the entry), and `affects` what goes
// without the game's value (ResolveGameData names each one the table does not give in the log).
struct TableOnlyDeclaration {
  const char* name;  // the declaration's
  uint32_t address;  // the declaration's
  uint32_t element;  // which text of a list (0 for anything else)
  const char* why;
  const char* affects = nullptr;  // completes "without it, ..."
};
void DeclareTableOnly(const TableOnlyDeclaration& value);
struct TableOnlyRegistration {
  explicit TableOnlyRegistration(const TableOnlyDeclaration& value) { DeclareTableOnly(value); }
};
const std::vector<TableOnlyDeclaration>& TableOnlyDeclarations();
// The reason an element is given by the table only, or null.
const char* TableOnlyReason(const DataDeclaration& d, uint32_t element);

// A value of the game's data that the picture or the start cannot do without: when neither the
// table nor its locator gives it the game's value, ResolveGameData names it in the log with
// `without`, what goes without it (a value found in the player's files names itself when they
// do not give it).
// An element that several declarations cover is named with the one that covers the fewest.
struct NeededDeclaration {
  const char* name;  // the declaration's
  uint32_t address;  // the declaration's
  uint32_t element;  // which text of a list (the first of `count`), or kEveryElement
  const char* without;  // completes "without it, ..."
  uint32_t count = 1;   // the texts from `element` on that are needed
};
void DeclareNeeded(const NeededDeclaration& value);
struct NeededRegistration {
  explicit NeededRegistration(const NeededDeclaration& value) { DeclareNeeded(value); }
};
const std::vector<NeededDeclaration>& NeededDeclarations();
// What goes without an element's value when it is needed, or null.
const char* NeededWithout(const DataDeclaration& d, uint32_t element);

// The shape a record of the game's data keeps for the title's code to work with it (a table of
// register methods, the pixel-shader definitions): a record the image gives, at the address its
// locator finds or a table entry names, is checked before it is taken. One that does not hold keeps
// its stand-in and is named in the log with what is wrong, and for a needed one what goes without it.
// `check` answers "" when the record's bytes hold, else what is wrong ("entry 7, 0x00000010, is no
// register method").
using RecordShape = std::string (*)(const std::vector<uint8_t>& bytes);
struct RecordCheckDeclaration {
  const char* name;  // the declaration's
  uint32_t address;  // the declaration's
  RecordShape check;
  const char* what;  // the shape in words ("a table of 92 register methods")
};
void DeclareRecordCheck(const RecordCheckDeclaration& check);
struct RecordCheckRegistration {
  explicit RecordCheckRegistration(const RecordCheckDeclaration& check) { DeclareRecordCheck(check); }
};
const std::vector<RecordCheckDeclaration>& RecordCheckDeclarations();
// Why a record's bytes do not hold its declared shape ("" when they do, or no shape is declared).
std::string RecordShapeBroken(const DataDeclaration& d, const std::vector<uint8_t>& bytes);

// A value of the game's data that no locator reads in the image's code but the title's own code
// finds in the player's files as it reads them (the command prefix of the texts the front end's
// movies trace): `where` says where (the names list shows it beside the entry). Its finder hands
// what it finds to TakeFoundText; an entry of the table still wins.
struct FoundInFilesDeclaration {
  const char* name;  // the declaration's
  uint32_t address;  // the declaration's
  uint32_t element;  // which text of a list (0 for anything else)
  const char* where;
};
void DeclareFoundInFiles(const FoundInFilesDeclaration& value);
struct FoundInFilesRegistration {
  explicit FoundInFilesRegistration(const FoundInFilesDeclaration& value) { DeclareFoundInFiles(value); }
};
const std::vector<FoundInFilesDeclaration>& FoundInFilesDeclarations();
// Where the title finds an element in the player's files, or null.
const char* FoundInFilesWhere(const DataDeclaration& d, uint32_t element);
// A value of the game's data that stands in because no locator reaches it: `reader` names the
// routine that reads it and `why` what keeps a locator from it (the names list shows both beside
// the entry, and a value the start needs says them in the log). An entry of the table still gives it.
struct UnreachedDeclaration {
  const char* name;  // the declaration's
  uint32_t address;  // the declaration's
  uint32_t element;  // which text of a list, or kEveryElement
  const char* reader;
  const char* why;
};
void DeclareUnreached(const UnreachedDeclaration& value);
struct UnreachedRegistration {
  explicit UnreachedRegistration(const UnreachedDeclaration& value) { DeclareUnreached(value); }
};
const std::vector<UnreachedDeclaration>& UnreachedDeclarations();
// Why no locator reaches an element (declared with GUEST_UNREACHED), or null.
const UnreachedDeclaration* UnreachedOf(const DataDeclaration& d, uint32_t element);

// Gives the text element at `address` (declared with GUEST_FOUND_IN_FILES) the game's text its
// finder found, `how` saying how (for the notes): checked as a text the image gives (printable, fits
// its storage) and held to the rules of the title's code declared for it, which refuse it here
// (the finder's reading, not the game's, would be wrong). An element the table gives keeps the
// table's value. Answers why the text was not taken, or "" when it was: the element then counts
// as read from the player's disc (ElementSource::kLocated).
std::string TakeFoundText(uint32_t address, const std::string& text, const std::string& how);
// Gives an element that TakeFoundText took its stand-in back, for a finder that has since found the
// player's files do not give that text after all, `how` saying why (for the notes). Answers why
// nothing changed, or "" when the stand-in is back (ElementSource::kStandIn): an element the table
// gives keeps the table's value, and one that stands in stays as it is.
std::string WithdrawFoundText(uint32_t address, const std::string& how);
// Counts the starts of the game's data (each ResolveGameData and ForgetResolvedGameData begins
// one), so that a finder's state of an earlier start is not taken for this one's.
uint32_t GameDataStart();

// An entry of the game-data table: "name" (or "name[i]" for the i-th text of a list) = a text, a
// number, or { address = 0x<hex> }, the address of the value in the player's image.
struct GameDataEntry {
  enum class Form : uint8_t { kAddress, kText, kNumber, kBad };
  std::string key;
  Form form = Form::kBad;
  uint32_t address = 0;
  std::string text;
  double number = 0;
  bool whole = false;   // kNumber written as a whole number: `integer` holds it exactly
  int64_t integer = 0;
  std::string problem;  // kBad: why the entry cannot be read
  std::string file;     // where it was written
  int line = 0;         // the line of the file that names it (0: not known)
};

struct GameDataCount {
  size_t atImageAddresses = 0;  // declarations the image gives the address of
  size_t located = 0;           // stand-ins found in their routines' code
  size_t fromTable = 0;         // stand-ins the table supplied
  size_t standIn = 0;           // stand-ins left as they are (unmarked ones included)
  size_t fixed = 0;             // values fixed by this program
  size_t locatorsFailed = 0;    // locators that were asked and found nothing
  size_t tableRefused = 0;      // table entries that were not taken
  size_t rulesBroken = 0;       // values taken that break a rule of the title's code
};

// The refused entries of the table that the log names one by one; one line counts the rest.
inline constexpr size_t kTableRefusalsNamed = 20;

// Gives the stand-ins the image's values (table entries first, then locators), notes each
// value's outcome and logs one line per kind of outcome with its count, and one for each value
// that stands in where the game's is needed or only the table gives it, and for each table entry
// it refuses (up to kTableRefusalsNamed). Runs once the image is mapped and the unlocated data
// written; WriteUnlocatedData puts every stand-in back.
GameDataCount ResolveGameData(const ImageLayout& image, const std::vector<GameDataEntry>& table);

// What the last step of each locator that the last ResolveGameData read chose among (the
// reference_finding.h Found's candidates and how it chose), and whether its value was taken: for the
// tests that show which locators tell a value from its neighbours, and how.
struct LocatorChoice {
  LocatorDeclaration locator;
  std::vector<uint32_t> candidates;
  uint32_t unfollowed = 0;
  Chosen chosen = Chosen::kAlone;
  uint32_t callsByPlace = 0;
  bool taken = false;
};
std::vector<LocatorChoice> LocatorChoices();

// The limits the locators walk a routine's code of the image with (x86_decoder.h): the title's
// code, its other routines' entries, and the image's constants where a jump table may lie. They
// refer to `image`, which must outlive them.
x86::WalkLimits LocatorWalkLimits(const ImageLayout& image);

// Where each element of an unlocated value of the image stands now.
enum class ElementSource : uint8_t { kFixed, kStandIn, kLocated, kTable };
// The declaration and element whose storage holds address, with its source; false when the
// address is in no unlocated value of the image.
struct ElementAt {
  const DataDeclaration* declaration = nullptr;
  uint32_t element = 0;
  ElementSource source = ElementSource::kStandIn;
};
bool FindElement(uint32_t address, ElementAt* out);

// The lines for each value (what was found where, which entry was taken, what stays and why)
// are a maintainer's, not the player's: they go to a file of their own beside the log,
// GameDataNotesPath(), rather than to the log (whose sink, which tests read, sees them too).
// The log holds one line per kind of outcome with its count.
void NoteGameData(const char* format, ...) HVN_PRINTF(1, 2);
// The log file's path with "-game-data.log" in place of its ".log" ("logs/halvern.log" gives
// "logs/halvern-game-data.log"); empty while no log file is open. ResolveGameData starts it anew.
std::string GameDataNotesPath();

// For a start that stops (a trap, the read-error screen): names in the log the values that stand
// in because their locators found nothing, of those the run has read. ResolveGameData watches
// the pages that hold them (memory::WatchPages), so a value counts as read once anything on its
// page was: a neighbour's read names it too. One line for each, with the routine its locator
// read and why it found nothing, once per start; nothing when the run has read none.
void NameStandInsOnTheWay();

// For a name the game builds from texts of its data and goes on to read (a pack's path from the
// path's format): when any of the texts at `parts` (elements of unlocated values) still stands in,
// a stop on `name`, the name the game then names the file by, can say what it was built from.
// `built` is what the game built. The last few such names of a start are kept.
void NoteNameBuilt(const std::string& name, const std::string& built, std::initializer_list<uint32_t> parts);
// For a stop on `name` (the read-error screen's line): "a name it built from the program's
// stand-ins, not from the game's own texts: "d:\x" from kPathFormatDisc "d:\%s"", each built name
// of the notes for it once, or "" when no note of this start names it.
std::string StandInsBehindName(const std::string& name);

// For a lookup's failure path: when name lies in a text that still stands in, logs once (per
// text) that it was not found, with `what` saying where it was looked for (in the log, as it
// names a value the game went looking for, and in the notes).
void NoteStandInNotFound(uint32_t name, const char* what);
// Forgets what ResolveGameData found and which stand-ins were reported, puts back the routines it
// watches and ends its notes file (WriteUnlocatedData).
void ForgetResolvedGameData();

// The list of the game-data table's names, by folder: every element that stands in (unmarked
// ones included), with what it holds, its stand-in and its locator. config/game_data_names.txt
// is this text.
std::string GameDataNames();
// How the names list shows a locator: the reference, the routine or the slot it is read from, its checks.
std::string LocatorText(const Locator& l);
// How many elements of the unlocated values of the image each folder declares, by what they are
// (fixed by this program, stand-in with a locator, stand-in without one).
struct FolderCount {
  std::string folder;
  size_t fixed = 0, located = 0, standIn = 0;
};
std::vector<FolderCount> GameDataByFolder();

// "kName" or "kName[2]" for an element of a declaration with several texts.
std::string ElementName(const DataDeclaration& d, uint32_t element);
// The folder of the title that declares d ("frontend"), from its source file; "" if unknown.
std::string DeclaringFolder(const DataDeclaration& d);

}  // namespace guest

// A rule of the title's code for every element of the unlocated value `name`, or for one.
#define HVN_RULE_NAME2(name, line) name##Rule##line
#define HVN_RULE_NAME(name, line) HVN_RULE_NAME2(name, line)
#define GUEST_VALUE_RULE(name, rule)                                                               \
  inline const ::guest::RuleRegistration HVN_RULE_NAME(name, __LINE__) {                          \
    ::guest::RuleDeclaration { #name, ::guest::AddressOf(name), ::guest::kEveryElement, (rule), __FILE__, __LINE__ } \
  }
#define GUEST_ELEMENT_RULE(name, element, rule)                                                    \
  inline const ::guest::RuleRegistration HVN_RULE_NAME(name, __LINE__) {                          \
    ::guest::RuleDeclaration { #name, ::guest::AddressOf(name), (element), (rule), __FILE__, __LINE__ } \
  }

// Element `element` of the unlocated value `name` declared just before it is given by the
// game-data table only, for the reason `why`; a further text says what goes without it.
#define GUEST_TABLE_ONLY(name, element, ...)                                                    \
  inline const ::guest::TableOnlyRegistration name##TableOnly##element {                        \
    ::guest::TableOnlyDeclaration { #name, ::guest::AddressOf(name), (element), __VA_ARGS__ }    \
  }

// Element `element` (or kEveryElement) of the unlocated value `name` is one the picture or the
// start needs: `without` says what goes without it.
#define GUEST_NEEDED(name, element, without)                                                    \
  inline const ::guest::NeededRegistration HVN_RULE_NAME(name##Needed, __LINE__) {             \
    ::guest::NeededDeclaration { #name, ::guest::AddressOf(name), (element), (without) }        \
  }

// Texts `first` to `first + count - 1` of the unlocated value `name` are needed: `without` says what
// goes without them.
#define GUEST_NEEDED_ELEMENTS(name, first, count, without)                                      \
  inline const ::guest::NeededRegistration HVN_RULE_NAME(name##Needed, __LINE__) {             \
    ::guest::NeededDeclaration { #name, ::guest::AddressOf(name), (first), (without), (count) } \
  }

// The record `name` (an unlocated value of the image) holds the shape `check` tests, `what` naming it.
#define GUEST_RECORD_CHECK(name, check, what)                                                    \
  inline const ::guest::RecordCheckRegistration name##RecordCheck {                             \
    ::guest::RecordCheckDeclaration { #name, ::guest::AddressOf(name), (check), (what) }        \
  }

// Element `element` of the unlocated value `name` is found by the title in the player's files,
// `where` saying where.
#define GUEST_FOUND_IN_FILES(name, element, where)                                              \
  inline const ::guest::FoundInFilesRegistration name##FoundInFiles##element {                  \
    ::guest::FoundInFilesDeclaration { #name, ::guest::AddressOf(name), (element), (where) }    \
  }

// Element `element` (or kEveryElement) of the unlocated value `name` is read by the routine
// `reader`, where no locator reaches it for the reason `why`.
#define GUEST_UNREACHED(name, element, reader, why)                                             \
  inline const ::guest::UnreachedRegistration HVN_RULE_NAME(name##Unreached, __LINE__) {       \
    ::guest::UnreachedDeclaration { #name, ::guest::AddressOf(name), (element), (reader), (why) } \
  }

// A locator for element `element` of the unlocated value `name` declared just before it.
#define GUEST_LOCATE(name, element, locator)                                           \
  inline const ::guest::LocatorRegistration name##Locator##element {                   \
    ::guest::LocatorDeclaration { #name, ::guest::AddressOf(name), (element), (locator), __FILE__, __LINE__ } \
  }
