#pragma once
// Pack items of four more kinds, in the layouts the title's loaders read:
// - A text-database table file: a zero-ended file identifier and a 16-bit table count, then
//   each table as its name, 32-bit column and row counts, the column and row names, and its
//   cells column by column in groups of four behind a type byte (two bits a cell, lowest
//   first: empty, 32-bit float, zero-ended 8-bit text, zero-ended UTF-16 text). A UTF-16 text
//   starts at an even offset, behind one pad byte where the offset is odd; the item is taken
//   to start at an even address, as packs place their items on 128-byte boundaries.
// - A compiled script image of the Small abstract machine (file version 7): a 56-byte header,
//   tables of public functions and imported commands (8-byte records with a name table, or
//   24-byte records with the names in them), code, data, and room for the heap and the
//   stack, all in the item. Code offset 0 holds HALT 0, where a public function's RETN lands.
// - A sound sample: an Xbox ADPCM wave file whose format chunk puts the sample data at byte
//   48, which registration rewrites into the sample's header.
// - A sound: an animation clip with no bones, a sound table and timed events (28 bytes each,
//   ended by one at frame 0x7FFFFFFF), which the sound voices play.

#include <cstdint>
#include <string>
#include <vector>

namespace disc {

// One cell of a text table.
struct TableCell {
  enum Type : uint8_t { kEmpty = 0, kNumber = 1, kText = 2, kWideText = 3 };
  Type type = kEmpty;
  float number = 0.0f;
  std::string text;
  std::u16string wide;

  static TableCell Number(float v);
  static TableCell Text(std::string s);
  static TableCell Wide(std::u16string s);
};

struct TextTable {
  std::string name;
  std::vector<std::string> columns, rows;
  std::vector<TableCell> cells;  // column by column: every row of column 0, then of column 1, ...
};

// A table file holding the tables, in order; `identifier` is the name every table's file
// key is registered under.
std::vector<uint8_t> TextTableItem(const std::string& identifier, const std::vector<TextTable>& tables);

// Opcode numbers of the script machine's instruction set that the disc's scripts use.
enum ScriptOp : uint32_t {
  kOpLoadPri = 1,
  kOpLoadSPri = 3,
  kOpLoadSAlt = 4,
  kOpConstPri = 11,
  kOpConstAlt = 12,
  kOpStorPri = 15,
  kOpPushPri = 36,
  kOpPushC = 39,
  kOpPopPri = 42,
  kOpStack = 44,
  kOpProc = 46,
  kOpRet = 47,
  kOpRetn = 48,
  kOpCall = 49,
  kOpJump = 51,
  kOpJzer = 53,
  kOpJnz = 54,
  kOpSmul = 72,
  kOpAdd = 78,
  kOpSub = 79,
  kOpEq = 95,
  kOpHalt = 120,
  kOpSysreqC = 123,
  kOpNop = 134,
};

// A public function: its instruction cells. The target of a jump, a call, a switch or a
// case table counts bytes from the function's first cell; the builder moves it to the
// function's place in the code.
struct ScriptFunction {
  std::string name;
  std::vector<uint32_t> code;
};

struct Script {
  std::vector<ScriptFunction> publics;  // any order: the image keeps them sorted by name
  std::vector<std::string> commands;    // imported commands, by the index SYSREQ.C names
  std::vector<uint32_t> data;           // initialised data cells
  uint32_t stackBytes = 1024;           // heap and stack room after the data
  int16_t recordSize = 8;               // 8 (with a name table) or 24
};

// The script image; throws std::invalid_argument for names the record size cannot hold,
// a name given twice or a code body that does not end on an instruction.
std::vector<uint8_t> ScriptItem(const Script& s);

// A public function that answers `value`.
ScriptFunction ConstantFunction(const std::string& name, int32_t value);
// A public function that calls imported command `command` with the arguments and answers
// what the command answers.
ScriptFunction CommandFunction(const std::string& name, uint32_t command, const std::vector<int32_t>& args);

// A sound sample of silence: `blocks` Xbox ADPCM blocks of 64 samples for each channel.
std::vector<uint8_t> SoundSampleItem(uint32_t rate, uint16_t channels, uint32_t blocks);
// A mono sound sample whose block k holds blockSamples[k] in each of its 64 samples.
std::vector<uint8_t> SteppedSampleItem(uint32_t rate, const std::vector<int16_t>& blockSamples);

// A sound, the record a sound voice plays: a clip of the animation kind whose one event, at frame
// 0, starts its one sample (the sound table names it, but for the ending a registered sample's
// name takes, which the title adds). The event gives the volume step and the category of the
// sample's gain, the record the sound group the voices count it in.
struct SoundRecord {
  std::string sample;
  int32_t frames = 1;
  uint8_t group = 0;
  int8_t volume = 0;
  uint8_t category = 0;
};
std::vector<uint8_t> SoundItem(const SoundRecord& r);

}  // namespace disc
