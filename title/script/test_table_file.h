#pragma once
// Synthetic table files for the text families' tests: the bytes of the file format, and the
// size of the packed form the loader keeps when every name is new.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/keyed_lookup.h"
#include "title/script/test_text_fakes.h"
#include "title/script/text_database.h"
#include "title/state/game_state.h"
#include "title/state/session.h"

namespace script::testing_text {

// One cell of a synthetic table file.
struct FileCell {
  uint32_t type = 0;
  float number = 0.0f;
  std::string text;
  std::u16string wide;
};
inline FileCell Num(float v) { return FileCell{kCellNumber, v, {}, {}}; }
inline FileCell Str(const std::string& s) { return FileCell{kCellString, 0.0f, s, {}}; }
inline FileCell Wide(const std::u16string& s) { return FileCell{kCellWString, 0.0f, {}, s}; }
inline FileCell Empty() { return FileCell{}; }

// Table file bytes as the format lays them out, placed at an even address; `packed` follows
// the size of the packed form for names that are all new.
struct TableFileBuilder {
  std::vector<uint8_t> bytes;
  uint32_t packed = 0;

  explicit TableFileBuilder(const std::string& identifier, uint16_t tables) {
    Text(identifier);
    bytes.push_back(uint8_t(tables));
    bytes.push_back(uint8_t(tables >> 8));
    packed = uint32_t(bytes.size());
  }
  void Text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  }
  void PackText(const std::string& s) { packed += uint32_t(s.size()) + 1; }
  void Table(const std::string& name, const std::vector<std::string>& columns, const std::vector<std::string>& rows,
             const std::vector<FileCell>& cells, const std::vector<std::string>& keptRows = {}) {
    Text(name);
    U32(uint32_t(columns.size()));
    U32(uint32_t(rows.size()));
    for (const auto& s : columns) Text(s);
    for (const auto& s : rows) Text(s);
    PackText(name);
    packed += 8;
    for (const auto& s : columns) PackText(s);
    const auto& kept = keptRows.empty() ? rows : keptRows;
    for (const auto& s : kept) PackText(s);
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i % 4 == 0) {
        uint8_t types = 0;
        for (size_t k = i; k < std::min(cells.size(), i + 4); ++k) types |= uint8_t(cells[k].type << (2 * (k - i)));
        bytes.push_back(types);
      }
      const FileCell& cell = cells[i];
      const bool keep = std::find(kept.begin(), kept.end(), rows[i % rows.size()]) != kept.end();
      if (cell.type == kCellNumber) {
        uint32_t raw;
        std::memcpy(&raw, &cell.number, 4);
        U32(raw);
      } else if (cell.type == kCellString) {
        Text(cell.text);
        if (keep) PackText(cell.text);
      } else if (cell.type == kCellWString) {
        if (bytes.size() & 1) bytes.push_back(0xEE);
        for (char16_t u : cell.wide) {
          bytes.push_back(uint8_t(u));
          bytes.push_back(uint8_t(u >> 8));
        }
        bytes.push_back(0);
        bytes.push_back(0);
        if (keep) packed += (packed & 1) + 2 * uint32_t(cell.wide.size()) + 2;
      }
    }
  }
};

// The C runtime's sprintf for the directives the lookup's formats use: %d, %s, %.Nf, %%.
inline void TestSprintf(X86Context& c) {
  const uint32_t out = memory::Load32(c.esp + 4);
  const std::string format = memory::ReadGuestCString(memory::Load32(c.esp + 8), 64);
  uint32_t arg = c.esp + 12;
  std::string text;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      text += format[i];
      continue;
    }
    std::string spec = "%";
    while (++i < format.size() && std::string("dsf%").find(format[i]) == std::string::npos) spec += format[i];
    spec += format[i];
    char piece[600];
    if (format[i] == 'd') {
      std::snprintf(piece, sizeof piece, spec.c_str(), int32_t(memory::Load32(arg)));
      arg += 4;
    } else if (format[i] == 's') {
      std::snprintf(piece, sizeof piece, spec.c_str(), memory::ReadGuestCString(memory::Load32(arg), 512).c_str());
      arg += 4;
    } else if (format[i] == 'f') {
      std::snprintf(piece, sizeof piece, spec.c_str(), memory::LoadF64(arg));
      arg += 8;
    } else {
      std::snprintf(piece, sizeof piece, "%%");
    }
    text += piece;
  }
  memory::WriteGuestCString(out, text, 512);
  c.eax = uint32_t(text.size());
  c.esp += 4;
}

// What a database that loads files needs besides the allocator and string fakes: a resizing
// realloc, the UTF-16 length, the named timer (every load takes 0.25 seconds) and the title's
// language names with English as the title language.
struct TableFileFakes {
  std::map<uint32_t, uint32_t> sizes;

  void Install(testing_guest::GuestTest& t) {
    using guest::Cdecl;
    using guest::Thiscall;
    t.Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(kAllocWithTagAt, [this, &t](uint32_t size, uint32_t) {
      const uint32_t a = t.Alloc(size ? size : 4);
      sizes[a] = size;
      return a;
    });
    t.Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x55988, [this, &t](uint32_t old, uint32_t size) {
      const uint32_t fresh = t.Alloc(size ? size : 4);
      if (old) memory::MoveInGuest(fresh, old, std::min(size, sizes[old]));
      sizes[fresh] = size;
      return fresh;
    });
    t.Fake<Cdecl, uint32_t(uint32_t)>(0x3A29E, [](uint32_t s) {
      uint32_t n = 0;
      while (memory::Load16(s + 2 * n)) ++n;
      return n;
    });
    t.Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x64598, [](uint32_t timer, uint32_t, uint32_t) { return timer; });
    t.Fake<Thiscall, double(uint32_t)>(0x645C9, [](uint32_t) { return 0.25; });
    t.Fake<Thiscall, void(uint32_t)>(0x64679, [](uint32_t) {});
    t.PlantString(0x1B85AC, "English");
    t.PlantString(0x1B85A4, "Spanish");
    t.PlantString(0x1B8594, "German");
    t.PlantString(0x1B858C, "French");
    t.PlantString(0x1B859C, "Italian");
    state::LanguageIndex = 9;
  }
};

// A database and its registry over the fakes, with the helpers the text families' tests share.
class LoadedTextTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    fakes.Install(*this);
    files.Install(*this);
    registry = Call<guest::Cdecl, uint32_t()>(kKeyedLookupInstanceAt);
    Call<guest::Cdecl, void()>(kTextDatabaseCreateAt);
    db = state::TextDatabasePointer;
    Fake<guest::Cdecl, uint32_t()>(0x1C90F, [this] { return db; });
  }
  // Loads file bytes placed at an even address; returns the bytes in use.
  uint32_t LoadBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    const uint32_t data = Alloc(uint32_t(bytes.size()) + 16, 16);
    PlantBytes(data, bytes);
    return Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x44D79, db, AllocString(name), data,
                                                                                  uint32_t(bytes.size()));
  }
  // A NameKey as callers build them.
  uint32_t Key(const std::string& text) {
    const uint32_t out = Alloc(8);
    Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kKeyedLookupLookupAt, out, AllocString(text));
    return out;
  }
  uint32_t Slot(uint32_t slot) { return memory::Load32(memory::Load32(db) + 4 * slot); }
  template <class R>
  R Get(uint32_t slot, const std::string& t, const std::string& col, const std::string& r) {
    return Call<guest::Thiscall, R(uint32_t, uint32_t, uint32_t, uint32_t)>(Slot(slot), db, Key(t), Key(col), Key(r));
  }
  int32_t Count(uint32_t slot, const std::string& t) {
    return Call<guest::Thiscall, int32_t(uint32_t, uint32_t)>(Slot(slot), db, Key(t));
  }
  uint32_t Registered(const std::string& name) {
    return Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(KeyedLookupSlotEntry(kSlotFind), registry,
                                                               AllocString(name));
  }
  const TextDatabase& Database() { return memory::Ref<TextDatabase>(db); }

  TextFakes fakes;
  TableFileFakes files;
  uint32_t registry = 0, db = 0;
};

}  // namespace script::testing_text
