#include "program/disc_formats.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>

namespace disc {
namespace {

// Little-endian bytes appended one field after another.
struct ItemBytes {
  std::vector<uint8_t> b;

  size_t Size() const { return b.size(); }
  void U8(uint8_t v) { b.push_back(v); }
  void U16(uint16_t v) { U8(uint8_t(v)), U8(uint8_t(v >> 8)); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(uint8_t(v >> (8 * i)));
  }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void Tag(const char (&four)[5]) { b.insert(b.end(), four, four + 4); }
  void Text(const std::string& s) {
    if (s.find('\0') != std::string::npos) throw std::invalid_argument("a text with a zero byte in it");
    b.insert(b.end(), s.begin(), s.end());
    U8(0);
  }
  void WideText(const std::u16string& s) {
    if (s.find(u'\0') != std::u16string::npos) throw std::invalid_argument("a UTF-16 text with a zero unit in it");
    for (char16_t u : s) U16(uint16_t(u));
    U16(0);
  }
  void PutU32(size_t at, uint32_t v) {
    if (at + 4 > b.size()) b.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  }
};

}  // namespace

TableCell TableCell::Number(float v) {
  TableCell c;
  c.type = kNumber;
  c.number = v;
  return c;
}
TableCell TableCell::Text(std::string s) {
  TableCell c;
  c.type = kText;
  c.text = std::move(s);
  return c;
}
TableCell TableCell::Wide(std::u16string s) {
  TableCell c;
  c.type = kWideText;
  c.wide = std::move(s);
  return c;
}

std::vector<uint8_t> TextTableItem(const std::string& identifier, const std::vector<TextTable>& tables) {
  if (tables.size() > 0xFFFF) throw std::invalid_argument("more tables than a table file counts");
  ItemBytes f;
  f.Text(identifier);
  f.U16(uint16_t(tables.size()));
  for (const TextTable& t : tables) {
    if (t.cells.size() != t.columns.size() * t.rows.size())
      throw std::invalid_argument("table " + t.name + ": cells are not columns x rows");
    f.Text(t.name);
    f.U32(uint32_t(t.columns.size()));
    f.U32(uint32_t(t.rows.size()));
    for (const std::string& s : t.columns) f.Text(s);
    for (const std::string& s : t.rows) f.Text(s);
    for (size_t i = 0; i < t.cells.size(); ++i) {
      if (i % 4 == 0) {
        uint8_t types = 0;
        for (size_t k = i; k < std::min(t.cells.size(), i + 4); ++k) types |= uint8_t(t.cells[k].type << (2 * (k - i)));
        f.U8(types);
      }
      const TableCell& cell = t.cells[i];
      switch (cell.type) {
        case TableCell::kEmpty:
          break;
        case TableCell::kNumber:
          f.F32(cell.number);
          break;
        case TableCell::kText:
          f.Text(cell.text);
          break;
        case TableCell::kWideText:
          if (f.Size() & 1) f.U8(0xFF);  // the loader steps over it unread
          f.WideText(cell.wide);
          break;
        default:
          throw std::invalid_argument("table " + t.name + ": a cell of no type a file holds");
      }
    }
  }
  return f.b;
}

namespace {

constexpr uint32_t kScriptHeaderSize = 56;
constexpr uint32_t kLastOpcode = 136;
constexpr uint32_t kOpFile = 124, kOpLine = 125, kOpSymbol = 126, kOpSrange = 127, kOpSwitch = 129, kOpCasetbl = 130;

// The instructions with no operand; every other one has one plain operand unless it is a
// jump, a call or one of the records below.
bool HasNoOperand(uint32_t op) {
  static const std::set<uint32_t> kNone = {9,   23,  25,  27,  33,  34,  35,  36,  37,  42,  43,  46,  47,  48,
                                           50,  65,  66,  67,  89,  90,  107, 108, 111, 112, 113, 116, 122, 128,
                                           131, 132, 134};
  return kNone.count(op) || (op >= 72 && op <= 86) || (op >= 93 && op <= 104);
}
bool TakesCodeAddress(uint32_t op) { return op == kOpCall || op == kOpJump || (op >= 53 && op <= 64) || op == kOpSwitch; }

// Moves the code-address operands of a body placed at code offset `base` to that place,
// walking it as the loader's relocation pass does.
void PlaceBody(const std::string& name, std::vector<uint32_t>& cells, uint32_t base) {
  auto fail = [&](const char* why) { throw std::invalid_argument("script function " + name + ": " + why); };
  size_t i = 0;
  auto need = [&](size_t n) {
    if (i + n > cells.size()) fail("an instruction runs past the end of the body");
  };
  while (i < cells.size()) {
    const uint32_t op = cells[i];
    if (op == 0 || op > kLastOpcode) fail("a cell that is no instruction");
    if (HasNoOperand(op)) {
      i += 1;
    } else if (TakesCodeAddress(op)) {
      need(2);
      cells[i + 1] += base;
      i += 2;
    } else if (op == kOpFile || op == kOpSymbol) {
      need(2);
      if (cells[i + 1] % 4) fail("a record whose size is not whole cells");
      const size_t skip = 2 + cells[i + 1] / 4;
      need(skip);
      i += skip;
    } else if (op == kOpLine || op == kOpSrange) {
      need(3);
      i += 3;
    } else if (op == kOpCasetbl) {
      need(3);
      const size_t n = cells[i + 1];
      need(3 + 2 * n);
      cells[i + 2] += base;
      for (size_t k = 0; k < n; ++k) cells[i + 4 + 2 * k] += base;
      i += 3 + 2 * n;
    } else {
      need(2);
      i += 2;
    }
  }
}

}  // namespace

std::vector<uint8_t> ScriptItem(const Script& s) {
  const uint32_t record = uint32_t(s.recordSize);
  if (record != 8 && record != 24) throw std::invalid_argument("script records are 8 or 24 bytes");
  std::vector<ScriptFunction> publics = s.publics;
  std::sort(publics.begin(), publics.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (size_t i = 1; i < publics.size(); ++i)
    if (publics[i].name == publics[i - 1].name) throw std::invalid_argument("script function " + publics[i].name + " twice");
  size_t longest = 0;
  for (const auto& p : publics) longest = std::max(longest, p.name.size());
  for (const auto& n : s.commands) longest = std::max(longest, n.size());
  if (record == 24 && longest > 19) throw std::invalid_argument("a 24-byte script record holds names of 19 characters");
  if (record == 8 && longest >= 32) throw std::invalid_argument("script names are shorter than 32 characters");

  // Code: HALT 0, then the bodies in the order given.
  std::vector<uint32_t> code = {kOpHalt, 0};
  std::vector<uint32_t> entry(s.publics.size());
  for (size_t i = 0; i < s.publics.size(); ++i) {
    std::vector<uint32_t> body = s.publics[i].code;
    entry[i] = uint32_t(4 * code.size());
    PlaceBody(s.publics[i].name, body, entry[i]);
    code.insert(code.end(), body.begin(), body.end());
  }
  auto entryOf = [&](const std::string& name) {
    for (size_t i = 0; i < s.publics.size(); ++i)
      if (s.publics[i].name == name) return entry[i];
    return 0u;
  };

  const uint32_t publicsAt = kScriptHeaderSize;
  const uint32_t nativesAt = publicsAt + record * uint32_t(publics.size());
  const uint32_t tablesEnd = nativesAt + record * uint32_t(s.commands.size());  // libraries, variables, tags: none
  ItemBytes f;
  f.b.resize(tablesEnd, 0);
  // The name table: the longest name's length, then the names.
  uint32_t nameTable = tablesEnd;
  std::vector<uint32_t> nameAt;
  if (record == 8) {
    f.U16(uint16_t(longest));
    for (const auto& p : publics) nameAt.push_back(uint32_t(f.Size())), f.Text(p.name);
    for (const auto& n : s.commands) nameAt.push_back(uint32_t(f.Size())), f.Text(n);
  }
  f.b.resize((f.Size() + 3) & ~size_t(3), 0);
  const uint32_t cod = uint32_t(f.Size());
  if (record == 24) nameTable = cod;
  auto putRecord = [&](uint32_t at, uint32_t word, size_t index, const std::string& name) {
    f.PutU32(at, word);
    if (record == 8) {
      f.PutU32(at + 4, nameAt[index]);
    } else {
      std::memcpy(f.b.data() + at + 4, name.data(), name.size());  // zero-filled behind it
    }
  };
  for (size_t i = 0; i < publics.size(); ++i) putRecord(publicsAt + record * uint32_t(i), entryOf(publics[i].name), i, publics[i].name);
  for (size_t i = 0; i < s.commands.size(); ++i)
    putRecord(nativesAt + record * uint32_t(i), 0, publics.size() + i, s.commands[i]);  // bound at load

  for (uint32_t cell : code) f.U32(cell);
  const uint32_t dat = uint32_t(f.Size());
  for (uint32_t cell : s.data) f.U32(cell);
  const uint32_t hea = uint32_t(f.Size());
  const uint32_t stp = hea + ((s.stackBytes + 3) & ~3u);
  f.b.resize(stp, 0);

  f.PutU32(0, stp);  // the item holds the whole memory the image needs
  f.b[4] = 0xE0, f.b[5] = 0xF1;
  f.b[6] = 7;  // file version
  f.b[7] = 7;  // machine version
  f.b[8] = 0, f.b[9] = 0;  // no compact encoding
  f.b[10] = uint8_t(record), f.b[11] = 0;
  f.PutU32(12, cod);
  f.PutU32(16, dat);
  f.PutU32(20, hea);
  f.PutU32(24, stp);
  f.PutU32(28, 0xFFFFFFFF);  // no main entry
  f.PutU32(32, publicsAt);
  f.PutU32(36, nativesAt);
  f.PutU32(40, tablesEnd);
  f.PutU32(44, tablesEnd);
  f.PutU32(48, tablesEnd);
  f.PutU32(52, nameTable);
  return f.b;
}

ScriptFunction ConstantFunction(const std::string& name, int32_t value) {
  return {name, {kOpProc, kOpConstPri, uint32_t(value), kOpRetn}};
}

ScriptFunction CommandFunction(const std::string& name, uint32_t command, const std::vector<int32_t>& args) {
  ScriptFunction f{name, {kOpProc}};
  // The arguments go on the stack last first, then their byte count, which the command's
  // handler reads first; the call's stack is dropped after it.
  for (auto it = args.rbegin(); it != args.rend(); ++it) f.code.insert(f.code.end(), {kOpPushC, uint32_t(*it)});
  const uint32_t bytes = 4 * uint32_t(args.size());
  f.code.insert(f.code.end(), {kOpPushC, bytes, kOpSysreqC, command, kOpStack, bytes + 4, kOpRetn});
  return f;
}

namespace {

// The wave file of `blocks` Xbox ADPCM blocks of `channels` channels; the caller writes the blocks'
// bytes after it. An Xbox ADPCM block holds 64 samples of a channel in 36 bytes: a 4-byte header
// (the starting sample and the step index) and 32 bytes of 4-bit codes.
constexpr uint32_t kBlockBytes = 36, kSamplesPerBlock = 64;

ItemBytes SampleHeader(uint32_t rate, uint16_t channels, uint32_t blocks) {
  constexpr uint16_t kXboxAdpcm = 0x0069;
  if (channels == 0 || rate == 0 || blocks == 0) throw std::invalid_argument("a sound sample needs samples");
  const uint32_t blockAlign = kBlockBytes * channels;
  const uint32_t dataSize = blockAlign * blocks;
  ItemBytes f;
  f.Tag("RIFF");
  f.U32(4 + (8 + 20) + (8 + dataSize));
  f.Tag("WAVE");
  f.Tag("fmt ");
  f.U32(20);
  f.U16(kXboxAdpcm);
  f.U16(channels);
  f.U32(rate);
  f.U32(uint32_t(uint64_t(rate) * blockAlign / kSamplesPerBlock));  // bytes per second
  f.U16(uint16_t(blockAlign));
  f.U16(4);  // bits per sample
  f.U16(2);  // extra format bytes: the samples per block
  f.U16(uint16_t(kSamplesPerBlock));
  f.Tag("data");
  f.U32(dataSize);
  return f;
}

}  // namespace

std::vector<uint8_t> SoundSampleItem(uint32_t rate, uint16_t channels, uint32_t blocks) {
  // Headers of sample 0 and step index 0, and zero codes: every sample stays at 0.
  ItemBytes f = SampleHeader(rate, channels, blocks);
  f.b.resize(f.Size() + kBlockBytes * channels * blocks, 0);
  return f.b;
}

std::vector<uint8_t> SteppedSampleItem(uint32_t rate, const std::vector<int16_t>& blockSamples) {
  // A zero code at the smallest step (7) adds 7 >> 3 = 0 and keeps the index at the smallest: a
  // block stays at its header's sample.
  ItemBytes f = SampleHeader(rate, 1, uint32_t(blockSamples.size()));
  for (const int16_t sample : blockSamples) {
    f.U16(uint16_t(sample));
    f.U16(0);  // step index 0, and the reserved byte
    f.b.resize(f.Size() + kBlockBytes - 4, 0);
  }
  return f.b;
}

std::vector<uint8_t> SoundItem(const SoundRecord& r) {
  // The clip's header: no bones, the frame count, the decoder's three offsets (none), four free
  // marker slots, the sound table's and the events' offsets, the sound group, the format version
  // and the end frame the binding fills. Then the table, the events and the sample's name.
  constexpr uint32_t kSoundTable = 80, kEvents = kSoundTable + 16, kEventBytes = 28, kName = kEvents + 2 * kEventBytes;
  constexpr uint8_t kVersion = 2;  // the events' variations are kept and their ids taken as they are
  if (r.frames < 1) throw std::invalid_argument("a sound needs a frame for its event to fall in");
  ItemBytes f;
  f.b.resize(kName, 0);
  f.PutU32(4, uint32_t(r.frames));
  f.PutU32(52, kSoundTable);
  f.PutU32(56, kEvents);
  f.b[60] = r.group;
  f.b[61] = kVersion;
  // Entry 0 names the sample (its sample word is the binding's); entry 1, all zero, ends the table.
  f.PutU32(kSoundTable, kName);
  // Event 0, at frame 0: sound 0, of the type that always fires, at the sample's own pitch, with
  // the record's volume step and category and no variation. Then the end record (id -1).
  f.b[kEvents + 12] = uint8_t(r.volume);
  f.b[kEvents + 15] = r.category;
  f.PutU32(kEvents + kEventBytes, 0x7FFFFFFF);
  f.b[kEvents + kEventBytes + 4] = f.b[kEvents + kEventBytes + 5] = 0xFF;
  f.Text(r.sample);
  return f.b;
}

}  // namespace disc
