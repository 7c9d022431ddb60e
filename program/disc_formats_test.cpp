// The disc's item builders, each item handed to the title's own loader.
#include "program/disc_formats.h"
#include "program/disc_items.h"
#include "program/synthetic_disc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/audio/samples.h"
#include "title/core/models.h"
#include "title/math/vector.h"
#include "title/scene/level_geometry.h"
#include "title/scene/test_textures.h"
#include "title/script/script_image_test_support.h"
#include "title/script/script_machine.h"
#include "title/script/script_manager.h"
#include "title/script/test_table_file.h"
#include "title/script/text_database.h"

namespace {

using disc::TableCell;
using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kPreparePackItemAt = 0x52D4E;
using PrepareConv = guest::Conv<0, guest::Reg::Ebx, guest::Reg::Eax>;

// What the pack loader does with an item of a pack: the kind its name's extension selects
// prepares it; the answer is the bytes of it the pack no longer needs.
uint32_t PrepareItem(testing_guest::GuestTest& t, uint32_t data, uint32_t size, const std::string& name,
                     uint32_t* nameAt = nullptr) {
  const uint32_t n = t.AllocString(name);
  if (nameAt) *nameAt = n;
  return t.Call<PrepareConv, uint32_t(uint32_t, uint32_t, uint32_t)>(kPreparePackItemAt, data, size, n);
}

std::u16string WideAt(uint32_t s) {
  std::u16string out;
  for (uint32_t i = 0; s && memory::Load16(s + 2 * i) && i < 256; ++i) out += char16_t(memory::Load16(s + 2 * i));
  return out;
}

// ---- Text tables

class DiscTextTableTest : public script::testing_text::LoadedTextTest {
 protected:
  uint32_t Place(const std::vector<uint8_t>& bytes) {
    const uint32_t at = Alloc(uint32_t(bytes.size()) + 16, 128);
    PlantBytes(at, bytes);
    return at;
  }
  std::string TextAt(uint32_t s) { return s ? memory::ReadGuestCString(s, 64) : "<null>"; }
};

TEST_F(DiscTextTableTest, ThePadByteStandsOnlyBeforeAWideTextAtAnOddOffset) {
  // Cells column by column under one type byte: a UTF-16 text right after the type byte at
  // offset 23 (pad byte first), a number, an 8-bit text, and a UTF-16 text at offset 36.
  const auto item = disc::TextTableItem(
      "t", {{"T", {"c", "d"}, {"a", "b"},
             {TableCell::Wide(u"Hi"), TableCell::Number(1.0f), TableCell::Text("z"), TableCell::Wide(u"Yo")}}});
  const std::vector<uint8_t> expected = {
      't', 0, 1, 0,                                // identifier, one table
      'T', 0, 2, 0, 0, 0, 2, 0, 0, 0,              // name, 2 columns, 2 rows
      'c', 0, 'd', 0, 'a', 0, 'b', 0,              // column and row names
      3 | 1 << 2 | 2 << 4 | 3 << 6,                // the four cells' types, lowest bits first
      0xFF, 'H', 0, 'i', 0, 0, 0,                  // pad byte, u"Hi"
      0x00, 0x00, 0x80, 0x3F,                      // 1.0f
      'z', 0,                                      //
      'Y', 0, 'o', 0, 0, 0};                       // u"Yo", no pad byte
  EXPECT_EQ(item, expected);

  LoadBytes("t.txt", item);
  EXPECT_EQ(WideAt(Get<uint32_t>(script::kDbGetWString, "T", "c", "a")), u"Hi");
  EXPECT_EQ(Get<float>(script::kDbGetFloat, "T", "c", "b"), 1.0f);
  EXPECT_EQ(TextAt(Get<uint32_t>(script::kDbGetString, "T", "d", "a")), "z");
  EXPECT_EQ(WideAt(Get<uint32_t>(script::kDbGetWString, "T", "d", "b")), u"Yo");
}

TEST_F(DiscTextTableTest, APackItemOfTablesAnswersItsCellsByNames) {
  const auto item = disc::TextTableItem(
      "disc_text",
      {{"Stats", {"Power", "Label"}, {"fire", "ice", "wind"},
        {TableCell::Number(2.5f), TableCell::Number(-7.0f), TableCell{}, TableCell::Text("Blaze"),
         TableCell::Wide(u"Frost"), TableCell::Text("Gale")}},
       {"Lines", {"Hello", "Bye"}, {"English"}, {TableCell::Wide(u"Hi"), TableCell::Wide(u"Ciao")}}});
  const uint32_t data = Place(item);
  // Every name is new, so the loader keeps: "disc_text" and the count (12 bytes); "Stats",
  // the counts, "Power", "Label", "fire", "ice", "wind" (40), "Blaze" (6), u"Frost" at the
  // even offset 58 (12), "Gale" (5): 75; "Lines", the counts, "Hello", "Bye", "English" (32),
  // u"Hi" at the odd offset 107 behind a pad byte (7), u"Ciao" (10): 124.
  EXPECT_EQ(PrepareItem(*this, data, uint32_t(item.size()), "lines.txt"), uint32_t(item.size()) - 124);

  EXPECT_EQ(Get<float>(script::kDbGetFloat, "Stats", "Power", "fire"), 2.5f);
  EXPECT_EQ(Get<int32_t>(script::kDbGetInt, "Stats", "Power", "ice"), -7);
  EXPECT_TRUE(Get<uint8_t>(script::kDbHasKey, "Stats", "Power", "wind"));
  EXPECT_FALSE(Get<uint8_t>(script::kDbHasValue, "Stats", "Power", "wind"));
  EXPECT_EQ(TextAt(Get<uint32_t>(script::kDbGetString, "Stats", "Label", "fire")), "Blaze");
  EXPECT_EQ(WideAt(Get<uint32_t>(script::kDbGetWString, "Stats", "Label", "ice")), u"Frost");
  EXPECT_EQ(TextAt(Get<uint32_t>(script::kDbGetString, "Stats", "Label", "wind")), "Gale");
  EXPECT_EQ(WideAt(Get<uint32_t>(script::kDbGetWString, "Lines", "Hello", "English")), u"Hi");
  EXPECT_EQ(WideAt(Get<uint32_t>(script::kDbGetWString, "Lines", "Bye", "English")), u"Ciao");
  EXPECT_EQ(Count(script::kDbColumnCount, "Stats"), 2);
  EXPECT_EQ(Count(script::kDbRowCount, "Stats"), 3);
  EXPECT_EQ(Count(script::kDbColumnCount, "Lines"), 2);
  // The tables' file key is the identifier.
  EXPECT_EQ(memory::ReadGuestCString(memory::Load32(Registered("disc_text")), 16), "disc_text");
}

TEST(DiscTextTable, RefusesCellsThatDoNotFillTheGrid) {
  EXPECT_THROW(disc::TextTableItem("f", {{"T", {"a", "b"}, {"r"}, {TableCell::Number(1.0f)}}}), std::invalid_argument);
  EXPECT_THROW(disc::TextTableItem("f", {{"T", {"a"}, {"r"}, {TableCell::Wide(std::u16string(1, u'\0'))}}}),
               std::invalid_argument);
}

// ---- Scripts

class DiscScriptTest : public testing_guest::GuestTest {
 protected:
  uint32_t Place(const std::vector<uint8_t>& bytes) {
    const uint32_t at = Alloc(uint32_t(bytes.size()), 128);
    PlantBytes(at, bytes);
    return at;
  }
  int32_t Run(uint32_t module, int32_t entry, const std::vector<uint32_t>& args, int32_t* result) {
    const uint32_t array = Alloc(uint32_t(4 * args.size() + 4));
    for (size_t i = 0; i < args.size(); ++i) memory::Store32(array + 4 * uint32_t(i), args[i]);
    const uint32_t out = Alloc(4);
    memory::Store32(out, 0xDEADBEEF);
    const int32_t status = Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t, int32_t, uint32_t)>(
        script::kScriptExecuteAt, module, out, entry, int32_t(args.size()), array);
    *result = int32_t(memory::Load32(out));
    return status;
  }
  int32_t FindPublic(uint32_t module, const std::string& name) {
    const uint32_t index = Alloc(4);
    const int32_t status = Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(script::kScriptFindPublicAt, module,
                                                                             AllocString(name), index);
    return status == script::kScriptOk ? int32_t(memory::Load32(index)) : -1;
  }

  // Public functions given out of name order, one with a branch whose targets the builder
  // moves, one reading the data, one calling the second imported command.
  static disc::Script Sample(int16_t recordSize) {
    using namespace disc;
    Script s;
    s.recordSize = recordSize;
    s.publics = {
        ConstantFunction("answer", 4711),
        {"sum", {kOpProc, kOpLoadSPri, 12, kOpLoadSAlt, 16, kOpAdd, kOpRetn}},
        {"datum", {kOpProc, kOpLoadPri, 4, kOpRetn}},
        CommandFunction("call", 1, {4, 7}),
        {"pick", {kOpProc, kOpLoadSPri, 12, kOpJzer, 32, kOpConstPri, 5, kOpRetn, kOpConstPri, 9, kOpRetn}},
    };
    s.commands = {"cmd_a", "cmd_b"};
    s.data = {0x11, 0x2222};
    s.stackBytes = 512;
    return s;
  }
};

TEST_F(DiscScriptTest, AnImageRelocatesAndItsPublicFunctionsRunByName) {
  const uint32_t handlerA = testing_script::ScriptTestRoutine(0), handlerB = testing_script::ScriptTestRoutine(1);
  std::vector<std::vector<uint32_t>> commandCalls;
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(handlerB, [&](uint32_t module, uint32_t args) {
    std::vector<uint32_t> seen = {module};
    for (uint32_t i = 0; i < 3; ++i) seen.push_back(memory::Load32(args + 4 * i));
    commandCalls.push_back(seen);
    return 99;
  });
  for (int16_t recordSize : {int16_t(8), int16_t(24)}) {
    SCOPED_TRACE(recordSize);
    commandCalls.clear();
    const uint32_t image = Place(disc::ScriptItem(Sample(recordSize)));
    const uint32_t module = Alloc(sizeof(script::ScriptModule));
    EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(script::kScriptModuleInitAt, module, image)), script::kScriptOk);
    const script::ScriptModule& m = memory::Ref<script::ScriptModule>(module);
    ASSERT_EQ(m.flags & script::kModuleRelocated, script::kModuleRelocated);
    // The heap starts after the two data cells; the stack's top is the room given less the sentinel.
    EXPECT_EQ(m.hea, 8);
    EXPECT_EQ(m.hlw, 8);
    EXPECT_EQ(m.stp, 8 + 512 - 4);

    // The imports bind by name, in the order the builder was given them.
    const uint32_t list = Alloc(24);
    memory::Store32(list + 0, AllocString("cmd_b"));
    memory::Store32(list + 4, handlerB);
    memory::Store32(list + 8, AllocString("cmd_a"));
    memory::Store32(list + 12, handlerA);
    EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(script::kScriptRegisterAt, module, list, -1)),
              script::kScriptOk);
    const uint32_t natives = image + memory::Ref<script::ScriptImageHeader>(image).natives;
    EXPECT_EQ(memory::Load32(natives), handlerA);
    EXPECT_EQ(memory::Load32(natives + uint32_t(recordSize)), handlerB);

    struct Case {
      const char* name;
      std::vector<uint32_t> args;
      int32_t result;
    } cases[] = {{"answer", {}, 4711}, {"sum", {5, 37}, 42}, {"pick", {0}, 9}, {"pick", {3}, 5},
                 {"datum", {}, 0x2222}, {"call", {}, 99}};
    for (const Case& k : cases) {
      const int32_t entry = FindPublic(module, k.name);
      ASSERT_GE(entry, 0) << k.name;
      int32_t result = 0;
      EXPECT_EQ(Run(module, entry, k.args, &result), script::kScriptOk) << k.name;
      EXPECT_EQ(result, k.result) << k.name;
    }
    // The command saw the module and its two arguments behind their byte count.
    ASSERT_EQ(commandCalls.size(), 1u);
    EXPECT_EQ(commandCalls[0], (std::vector<uint32_t>{module, 8, 4, 7}));
    EXPECT_EQ(FindPublic(module, "missing"), -1);
    // After relocation the branch of "pick" names the absolute address of its own 9th cell.
    const auto& header = memory::Ref<script::ScriptImageHeader>(image);
    const uint32_t code = image + uint32_t(header.cod);
    const uint32_t pick = memory::Load32(image + uint32_t(header.publics) + uint32_t(recordSize * FindPublic(module, "pick")));
    EXPECT_EQ(memory::Load32(code + pick + 16), code + pick + 32);
  }
}

TEST_F(DiscScriptTest, AScriptOfAPackLoadsIntoASlotAndRunsByName) {
  Fake<Cdecl, int32_t(uint32_t)>(0x162DAF, [](uint32_t) { return 0; });  // atexit
  disc::Script s;
  s.publics = {disc::ConstantFunction("start", 321), disc::CommandFunction("go", 0, {6})};
  s.commands = {"level_cmd"};
  const auto bytes = disc::ScriptItem(s);
  const uint32_t image = Place(bytes);
  // The pack's directory entry for the item: name, data, size.
  const uint32_t entry = Alloc(12);
  memory::Store32(entry + 4, image);
  memory::Store32(entry + 8, uint32_t(bytes.size()));
  std::vector<std::string> asked;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t) {
    asked.push_back(memory::ReadGuestCString(pack, 32) + "/" + memory::ReadGuestCString(item, 32));
    return image;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x52CC1, [](uint32_t) { return 0x100u; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [entry](uint32_t, uint32_t, uint32_t) { return entry; });
  std::vector<uint32_t> commandArgs;
  const uint32_t handler = testing_script::ScriptTestRoutine(2);
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(handler, [&](uint32_t, uint32_t args) {
    commandArgs = {memory::Load32(args), memory::Load32(args + 4)};
    return 17;
  });
  const uint32_t registrar = Alloc(4);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(script::kScriptCommandRegistrarAt, registrar,
                                                         AllocString("level_cmd"), handler);

  const uint32_t manager = Call<Cdecl, uint32_t()>(script::kScriptManagerInstanceAt);
  const uint32_t slot = Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
      script::kScriptManagerLoadAt, manager, AllocString("intro"), AllocString("scripts"));
  EXPECT_EQ(asked, std::vector<std::string>{"scripts/intro"});
  ASSERT_NE(slot, script::kEmptyScript);
  auto slotCall = [&](uint32_t which) { return memory::Load32(memory::Load32(slot) + 4 * which); };
  EXPECT_TRUE((Call<Thiscall, uint8_t(uint32_t)>(slotCall(script::kSlotIsRunnable), slot)));
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(slotCall(script::kSlotRunByName), slot, AllocString("start"))),
            321);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(slotCall(script::kSlotRunByName), slot, AllocString("go"))), 17);
  EXPECT_EQ(commandArgs, (std::vector<uint32_t>{4, 6}));
}

TEST(DiscScript, NamesMustFitTheRecords) {
  disc::Script s;
  s.publics = {disc::ConstantFunction("a_name_of_twenty_ch", 1)};  // 19 characters
  s.recordSize = 24;
  EXPECT_NO_THROW(disc::ScriptItem(s));
  s.publics[0].name += "s";
  EXPECT_THROW(disc::ScriptItem(s), std::invalid_argument);
  s.recordSize = 8;
  EXPECT_NO_THROW(disc::ScriptItem(s));
  s.publics[0].name = std::string(32, 'n');
  EXPECT_THROW(disc::ScriptItem(s), std::invalid_argument);
  // A body whose last instruction lacks its operand.
  s.publics = {{"cut", {disc::kOpProc, disc::kOpConstPri}}};
  EXPECT_THROW(disc::ScriptItem(s), std::invalid_argument);
}

// ---- Sound samples

class DiscSoundSampleTest : public testing_guest::GuestTest {};

TEST_F(DiscSoundSampleTest, ASoundItemRegistersAsAResidentSample) {
  struct Case {
    uint32_t rate;
    uint16_t channels;
    uint32_t blocks;
    uint32_t bytesPerSecond;  // 36 bytes for every 64 samples of a channel
  } cases[] = {{48000, 1, 3, 27000}, {22050, 2, 2, 24806}};
  uint32_t index = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rate);
    const auto item = disc::SoundSampleItem(k.rate, k.channels, k.blocks);
    const uint32_t dataSize = 36 * k.channels * k.blocks;
    ASSERT_EQ(item.size(), 48 + dataSize);
    const uint32_t h = Alloc(uint32_t(item.size()), 128);
    PlantBytes(h, item);
    // The wave file: RIFF, the format chunk of Xbox ADPCM, the data chunk at 40.
    EXPECT_EQ(memory::ReadGuestCString(h, 4), "RIFF");
    EXPECT_EQ(memory::Load32(h + 4), item.size() - 8);
    EXPECT_EQ(memory::ReadGuestCString(h + 8, 8).substr(0, 8), "WAVEfmt ");
    EXPECT_EQ(memory::Load32(h + 16), 20u);
    EXPECT_EQ(memory::Load16(h + 20), 0x0069);
    EXPECT_EQ(memory::Load16(h + 22), k.channels);
    EXPECT_EQ(memory::Load32(h + 24), k.rate);
    EXPECT_EQ(memory::Load32(h + 28), k.bytesPerSecond);
    EXPECT_EQ(memory::Load16(h + 32), 36 * k.channels);
    EXPECT_EQ(memory::Load16(h + 34), 4);
    EXPECT_EQ(memory::Load16(h + 38), 64);
    EXPECT_EQ(memory::ReadGuestCString(h + 40, 4), "data");
    EXPECT_EQ(memory::Load32(h + 44), dataSize);

    uint32_t name = 0;
    EXPECT_EQ(PrepareItem(*this, h, uint32_t(item.size()), "beep" + std::to_string(index) + ".wav", &name), 0u)
        << "the pack keeps the sample's data";
    // Registration rewrote the header and keeps the data where it is.
    EXPECT_EQ(memory::Load32(h + 0), index);
    EXPECT_EQ(memory::LoadF32(h + 4), float(double(dataSize) / double(k.bytesPerSecond)));
    EXPECT_EQ(memory::Load32(h + 12), dataSize);
    EXPECT_EQ(memory::Load32(h + 16), k.rate);
    EXPECT_EQ(memory::Load32(audio::kSampleData + 4 * index), h + 48);
    EXPECT_EQ(audio::SampleCount.Get(), index + 1);
    EXPECT_EQ(memory::Load32(audio::kSoundSamples + 16 * index + 4), h);
    EXPECT_EQ(memory::Load32(audio::kSoundSamples + 16 * index + 8), item.size());
    EXPECT_EQ(memory::Load32(audio::kSoundSamples + 16 * index), name);
    ++index;
  }
}

// ---- Sounds

// The disc's sound and its stepped sample in one pack, as the pack loader takes them: the sample
// is registered, the sound's offsets become addresses and its table is bound to the sample by its
// name and the image's ending, and its event keeps its volume step and category.
TEST_F(DiscSoundSampleTest, ASoundOfAPackIsBoundToItsSampleAndKeepsItsEvent) {
  PlantString(0x1B4970, ".wav");  // the ending the binding adds
  const std::vector<int16_t> levels = {3000, -3100, 3200};
  disc::PackBuilder builder;
  builder.Add("tone.wav", disc::SteppedSampleItem(24000, levels));
  builder.Add("pick.anm", disc::SoundItem({.sample = "tone", .frames = 3, .group = 8, .volume = -5, .category = 21}));
  const std::vector<uint8_t> bytes = builder.Build();
  const uint32_t pack = Alloc(uint32_t(bytes.size()), 128);
  PlantBytes(pack, bytes);
  Call<Cdecl, uint32_t(uint32_t)>(0x52EF0, pack);
  ASSERT_EQ(memory::Load16(pack), 2u);
  ASSERT_EQ(memory::ReadGuestCString(memory::Load32(pack + 4), 16), "pick.anm");
  ASSERT_EQ(memory::ReadGuestCString(memory::Load32(pack + 16), 16), "tone.wav");
  const uint32_t sound = memory::Load32(pack + 8), sample = memory::Load32(pack + 20);

  // The sample: registered as sample 0, 24000 Hz, three blocks each starting at its level with
  // the smallest step.
  EXPECT_EQ(audio::SampleCount.Get(), 1u);
  EXPECT_EQ(memory::Load32(sample), 0u);
  EXPECT_EQ(memory::Load32(sample + 12), 3 * 36u);
  EXPECT_EQ(memory::Load32(sample + 16), 24000u);
  for (uint32_t k = 0; k < levels.size(); ++k) {
    EXPECT_EQ(int16_t(memory::Load16(sample + 48 + 36 * k)), levels[k]) << k;
    EXPECT_EQ(memory::Load16(sample + 48 + 36 * k + 2), 0u) << k;
    for (uint32_t b = 4; b < 36; ++b) EXPECT_EQ(memory::Load8(sample + 48 + 36 * k + b), 0u) << k << " " << b;
  }
  // The sound: 3 frames, sound group 8, its table's one entry the sample, its event at frame 0
  // sound 0 with its volume step and category and no variation, then the end record.
  EXPECT_EQ(memory::Load32(sound + 4), 3u);
  EXPECT_EQ(memory::Load8(sound + 60), 8u);
  const uint32_t table = memory::Load32(sound + 52), events = memory::Load32(sound + 56);
  ASSERT_GT(table, sound);
  ASSERT_GT(events, sound);
  EXPECT_EQ(memory::ReadGuestCString(memory::Load32(table), 16), "tone");
  EXPECT_EQ(memory::Load32(table + 4), sample);
  EXPECT_EQ(memory::Load32(table + 8), 0u) << "the table's end";
  EXPECT_EQ(memory::Load32(events), 0u);
  EXPECT_EQ(int16_t(memory::Load16(events + 4)), 0);
  EXPECT_EQ(memory::Load8(events + 8), 0u) << "an event that always fires";
  const int8_t expected[5] = {0, 0, -5, 0, 0};  // pitch, its spread, volume, its spread, delay
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(int8_t(memory::Load8(events + 10 + i)), expected[i]) << i;
  EXPECT_EQ(memory::Load8(events + 15), 21u);
  EXPECT_EQ(memory::Load32(events + 28), 0x7FFFFFFFu);
  EXPECT_EQ(int16_t(memory::Load16(events + 32)), -1);
}

// ---- Models

// The device's vertex and index buffers as the preparations make them: a buffer is a record whose
// word +4 holds its data; the buffers made and their sizes are recorded.
class DeviceBufferTest : public testing_guest::GuestTest {
 protected:
  void FakeDeviceBuffers() {
    using guest::Stdcall;
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x1566AF, [](uint32_t, uint32_t) { return 0u; });
    Fake<Stdcall, uint32_t(uint32_t)>(0x156579, [](uint32_t) { return 1u; });
    auto buffer = [this](std::vector<uint32_t>& made, std::vector<uint32_t>& sizes, uint32_t bytes) {
      const uint32_t b = Alloc(8);
      memory::Store32(b + 4, Alloc(bytes));
      made.push_back(b);
      sizes.push_back(bytes);
      return b;
    };
    Fake<Stdcall, uint32_t(uint32_t)>(0x17CCA0,
                                      [this, buffer](uint32_t bytes) { return buffer(vertexBuffers, vertexSizes, bytes); });
    Fake<Stdcall, uint32_t(uint32_t)>(0x17CC60,
                                      [this, buffer](uint32_t bytes) { return buffer(indexBuffers, indexSizes, bytes); });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CCF0, [](uint32_t b, uint32_t) { return memory::Load32(b + 4); });
  }
  std::vector<uint32_t> vertexBuffers, indexBuffers, vertexSizes, indexSizes;
};

class DiscModelTest : public DeviceBufferTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    FakeDeviceBuffers();
    Fake<Cdecl, int32_t()>(0x140460, [] { return 1; });  // the platform takes the buffer
  }
};

TEST_F(DiscModelTest, AModelItemsVerticesAndIndicesGoToItsBuffersAndTheIndicesAreReleased) {
  // Vertices whose block ends off a 64-byte boundary, so that the indices behind them have to
  // be moved onto one.
  const std::vector<uint8_t> vertices = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  const std::vector<uint16_t> indices = {3, 1, 4, 1, 5, 9, 2};
  const std::vector<uint8_t> item = disc::ModelItem(vertices, indices);
  const uint32_t m = Alloc(uint32_t(item.size()), 128);
  PlantBytes(m, item);
  const uint32_t released = PrepareItem(*this, m, uint32_t(item.size()), "flag.mdl");

  ASSERT_EQ(vertexSizes, std::vector<uint32_t>{uint32_t(vertices.size())});
  ASSERT_EQ(indexSizes, std::vector<uint32_t>{2 * uint32_t(indices.size())});
  const core::ModelRecord& r = memory::Ref<core::ModelRecord>(m);
  std::vector<uint8_t> gotVertices(vertices.size());
  memory::CopyFromGuest(gotVertices.data(), memory::Load32(r.vertexBlock + 4), uint32_t(gotVertices.size()));
  EXPECT_EQ(gotVertices, vertices);
  for (size_t i = 0; i < indices.size(); ++i)
    EXPECT_EQ(memory::Load16(memory::Load32(r.indexBlock + 4) + 2 * uint32_t(i)), indices[i]) << i;
  EXPECT_EQ(released, 2 * indices.size()) << "only the indices, which sit last, are dropped";
  // One part, drawn whole in the first pass: indices 0 to 7; the second pass spans none.
  EXPECT_EQ(r.partCount, 1);
  EXPECT_EQ(r.HiddenMask(), 0u);
  EXPECT_EQ(r.buffersMade, 1);
  const uint32_t starts[] = {0, 7, 7, 7};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(memory::Load32(m + 240 + 4 * i), starts[i]) << i;
  for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(r.slots1[i], 0xFF) << "slot " << i << " has no bone";
}

// A model drawn with its first bone: slot 0 of the first pass takes bone 0; its vertices carry
// the position, an upward normal, the texture coordinate and the colour where the models'
// program reads them.
TEST_F(DiscModelTest, AModelWithItsFirstBoneAndItsVertices) {
  const std::vector<uint8_t> vertices = disc::ModelVertices(
      {{-6, 12, 2, 0.0f, 0.0f, {1.0f, 0.5f, 0.25f, 1.0f}}, {7, -13, 3, 1.0f, 0.5f, {0.0f, 1.0f, 0.0f, 0.75f}}});
  ASSERT_EQ(vertices.size(), 2 * size_t(disc::kModelVertexBytes));
  const std::vector<uint8_t> item = disc::ModelItem(vertices, {0, 1, 0}, true);
  const uint32_t m = Alloc(uint32_t(item.size()), 128);
  PlantBytes(m, item);
  PrepareItem(*this, m, uint32_t(item.size()), "hero.mdl");
  const core::ModelRecord& r = memory::Ref<core::ModelRecord>(m);
  EXPECT_EQ(r.slots1[0], 0) << "bone 0";
  for (uint32_t i = 1; i < 64; ++i) EXPECT_EQ(r.slots1[i], 0xFF) << i;
  for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(r.slots2[i], 0xFF) << i;
  const uint32_t v = memory::Load32(r.vertexBlock + 4) + disc::kModelVertexBytes;  // the second vertex
  EXPECT_EQ(int16_t(memory::Load16(v)), 7);
  EXPECT_EQ(int16_t(memory::Load16(v + 2)), -13);
  EXPECT_EQ(int16_t(memory::Load16(v + 4)), 3);
  EXPECT_EQ(int16_t(memory::Load16(v + 6)), 0);
  EXPECT_EQ(int16_t(memory::Load16(v + 8)), 0);
  EXPECT_EQ(int16_t(memory::Load16(v + 10)), 32767);
  EXPECT_EQ(int16_t(memory::Load16(v + 12)), 32767);
  EXPECT_EQ(int16_t(memory::Load16(v + 14)), 16383);
  EXPECT_EQ(memory::LoadF32(v + 16), 0.0f);
  EXPECT_EQ(memory::LoadF32(v + 20), 1.0f);
  EXPECT_EQ(memory::LoadF32(v + 24), 0.0f);
  EXPECT_EQ(memory::LoadF32(v + 28), 0.75f);
}

// ---- Level geometry

class DiscLevelTest : public DeviceBufferTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1BBD58, 1.0f / disc::kFloorCellUnits);
    PlantF32(0x1B4A0C, disc::kFloorSamplesPerUnit);
    PlantF32(0x1B99C0, 1.0f / disc::kFloorRotationUnit);
    PlantF32(0x1B3D48, -5.0f);  // what the floor answers where it finds none
    // The item directory lists no items; the grid record is not copied.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x53755, [](uint32_t, uint32_t buffer, uint32_t, uint32_t) {
      memory::Store32(buffer + 4, 0xFFFFFFFF);
    });
    Fake<Cdecl, void(uint32_t)>(0x53B84, [](uint32_t) {});
  }
  uint32_t Load(const std::vector<uint8_t>& item) {
    const uint32_t at = Alloc(uint32_t(item.size()), 128);
    PlantBytes(at, item);
    EXPECT_EQ(PrepareItem(*this, at, uint32_t(item.size()), "floor.wld"), 0u) << "a level without meshes keeps it all";
    return at;
  }
  double HeightAtPoint(uint32_t level, float x, float y) {
    return Call<Cdecl, double(uint32_t, float, float)>(0x753A0, level, x, y);
  }
  double HeightUnderSphere(uint32_t level, float x, float y, float z, float radius) {
    return Call<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, level, x, y, z, radius);
  }
};

// The scene's level: the floor over its square around the origin, the mesh moved into its
// buffers (the vertex and index bytes, last in the block, dropped from it), its record and the
// tree's one leaf, and the item table read from the directory.
class DiscSceneTest : public DiscLevelTest {
 protected:
  void SetUp() override {
    DiscLevelTest::SetUp();
    FakeDeviceBuffers();
    Fake<Cdecl, uint32_t()>(0x14017C, [] { return 0xD0000u; });  // the device
    // The directory is the file the disc writes, as far as a read of it reaches.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x53755, [this](uint32_t, uint32_t buffer, uint32_t size, uint32_t offset) {
          const size_t n = std::min<size_t>(size, directory.size() - std::min<size_t>(offset, directory.size()));
          memory::CopyToGuest(buffer, directory.data() + offset, n);
        });
  }
  // The scenes the tests load: a floor at height 3 over (-64, -64)..(63, 63), a mesh of half
  // extent 40, its texture the cell item 5151, streamed in cells of 500 units.
  static disc::LevelScene Scene() {
    disc::LevelScene scene;
    scene.floorHeight = 3;
    scene.floorHalf = 64.0f;
    scene.meshHalf = 40.0f;
    scene.textureItem = 5151;
    scene.cellEdge = 500.0f;
    return scene;
  }
  // Prepares the scene's level item, its directory holding the cell; answers where it lies.
  uint32_t LoadScene(const disc::LevelScene& scene, const std::vector<uint8_t>& cell) {
    directory = disc::ItemDirectoryFile({{scene.textureItem, cell}});
    const std::vector<uint8_t> item = disc::SceneLevelItem(scene);
    const uint32_t level = Alloc(uint32_t(item.size()), 128);
    PlantBytes(level, item);
    EXPECT_EQ(PrepareItem(*this, level, uint32_t(item.size()), "scene.wld"), 4 * 16 + 4 * 2)
        << "as many bytes as the four vertices and the four indices take";
    return level;
  }
  std::vector<uint8_t> directory;
};

TEST_F(DiscSceneTest, TheSceneLevelsFloorMeshAndItemsAreAsTheLevelReadsThem) {
  const uint32_t level = LoadScene(Scene(), std::vector<uint8_t>(3000, 0x5C));

  // The floor: at its height from (-64, -64) to (63, 63), nowhere past it.
  for (auto [x, y] : {std::pair{-64.0f, -64.0f}, {63.0f, 63.0f}, {0.0f, 0.0f}, {-30.5f, 12.0f}})
    EXPECT_EQ(HeightAtPoint(level, x, y), 3.0) << x << "," << y;
  EXPECT_EQ(HeightAtPoint(level, 64.5f, 0.0f), -5.0);
  EXPECT_EQ(HeightAtPoint(level, 0.0f, -65.0f), -5.0);

  // The mesh: one record, the tree's root the leaf that holds it, its bytes in the buffers.
  const scene::LevelGeometry& g = scene::Level(level);
  ASSERT_EQ(g.meshCount, 1);
  EXPECT_EQ(memory::Load16(g.treeRoot), 1u);
  EXPECT_EQ(memory::Load16(g.treeRoot + 2), 0u);
  const scene::MeshRecord& r = scene::Mesh(scene::MeshAt(level, 0));
  EXPECT_EQ(r.flags, 0u) << "a plain mesh";
  EXPECT_EQ(r.minX, -40.0f);
  EXPECT_EQ(r.maxY, 40.0f);
  EXPECT_EQ(r.minZ, 3.0f);
  EXPECT_EQ(r.maxZ, 3.0f);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.z, int32_t(3 / disc::kFloorSamplesPerUnit)) << "the floor's height in fixed units";
  EXPECT_EQ(r.itemId, 5151);
  EXPECT_EQ(r.word32, 64u) << "the cell's first record";
  EXPECT_EQ(r.texCos, 16384);
  EXPECT_EQ(r.texSin, 0);
  ASSERT_EQ(vertexBuffers.size(), 1u);
  ASSERT_EQ(indexBuffers.size(), 1u);
  EXPECT_EQ(vertexSizes, std::vector<uint32_t>{64});
  EXPECT_EQ(indexSizes, std::vector<uint32_t>{8});
  const scene::MeshBlock& b = memory::Ref<scene::MeshBlock>(r.content);
  EXPECT_EQ(b.vertices, vertexBuffers[0]);
  EXPECT_EQ(b.indices, indexBuffers[0]);
  EXPECT_LT(b.converted, 0);
  EXPECT_EQ(b.indexCount, 4);
  // Far left, far right, near left, near right: positions in fixed units, an upward normal,
  // the texture's corners.
  const int16_t e = int16_t(40 / disc::kFloorSamplesPerUnit);  // the mesh's half extent in fixed units
  const int16_t corners[4][4] = {{int16_t(-e), e, 0, 0}, {e, e, 32767, 0}, {int16_t(-e), int16_t(-e), 0, 32767}, {e, int16_t(-e), 32767, 32767}};
  const uint32_t v = memory::Load32(vertexBuffers[0] + 4);
  for (uint32_t k = 0; k < 4; ++k) {
    const uint32_t at = v + disc::kLevelVertexBytes * k;
    EXPECT_EQ(int16_t(memory::Load16(at)), corners[k][0]) << k;
    EXPECT_EQ(int16_t(memory::Load16(at + 2)), corners[k][1]) << k;
    EXPECT_EQ(int16_t(memory::Load16(at + 4)), 0) << k;
    EXPECT_EQ(int16_t(memory::Load16(at + 10)), 32767) << k;
    EXPECT_EQ(int16_t(memory::Load16(at + 12)), corners[k][2]) << k;
    EXPECT_EQ(int16_t(memory::Load16(at + 14)), corners[k][3]) << k;
    EXPECT_EQ(memory::Load16(memory::Load32(indexBuffers[0] + 4) + 2 * k), k);
  }

  // The items: the cell's, from the directory, at the file's first sector after it; the level
  // streams, with cells of the scene's edge.
  EXPECT_EQ(memory::Load32(level + 88), 5151u);
  EXPECT_EQ(memory::Load32(level + 92), 5151u);
  EXPECT_NE(memory::Load32(level + 96), 0u);
  EXPECT_EQ(memory::LoadF32(level + 104), 500.0f);
  const uint32_t table = memory::Load32(level + 100);
  EXPECT_EQ(memory::Load32(table), 2048u);
  EXPECT_EQ(memory::Load32(table + 4), 3000u);
  ASSERT_EQ(directory.size(), 2048u + 4096u) << "the item read in whole sectors";
  EXPECT_EQ(directory[2048], 0x5C);
  EXPECT_EQ(directory[2048 + 2999], 0x5C);
}

// A scene with a wall round its mesh: the floor's samples past the mesh's edge (every four units
// from the patch's corner, here from 44 on) stand the wall's height above the floor, where the
// floor finds them; a sphere swept at the wall stops where its side meets the first of them, the
// normal pointing back.
TEST_F(DiscSceneTest, TheWallRoundTheMeshStopsASweep) {
  disc::LevelScene scene = Scene();
  scene.wallHeight = 10;
  const uint32_t level = LoadScene(scene, std::vector<uint8_t>(100, 0));
  struct Case {
    float x, y;
    double height;
  };
  for (const Case& k : {Case{0.0f, 0.0f, 3.0}, {40.5f, -39.0f, 3.0}, {-40.0f, 40.0f, 3.0}, {44.0f, 0.0f, 13.0},
                        {-3.0f, -44.5f, 13.0}, {63.0f, 63.0f, 13.0}, {-64.0f, -64.0f, 13.0}})
    EXPECT_EQ(HeightAtPoint(level, k.x, k.y), k.height) << k.x << "," << k.y;

  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1B4994, 2.0f);  // the least step height
  PlantF32(0x1B4790, 0.125f);
  const uint32_t normal = Alloc(12);
  memory::Ref<math::Vec3f>(normal) = {9.0f, 9.0f, 9.0f};
  // From (0, 0) at the floor, 60 units along +x: the sample at (44, 0) stops a sphere of radius 4
  // at x = 40, two thirds of the way.
  const double free = Call<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t,
                                         uint32_t)>(0x79795, level, 0.0f, 0.0f, 3.0f, 60.0f, 0.0f, 0.0f, 4.0f, 0u, normal,
                                                    0u);
  EXPECT_NEAR(free, 2.0 / 3.0, 1e-6);
  EXPECT_FLOAT_EQ(memory::LoadF32(normal), -1.0f);
  EXPECT_FLOAT_EQ(memory::LoadF32(normal + 4), 0.0f);
  EXPECT_FLOAT_EQ(memory::LoadF32(normal + 8), 0.0f);
  // Along the floor inside the wall nothing stops it.
  EXPECT_EQ((Call<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
                0x79795, level, -30.0f, -30.0f, 3.0f, 0.0f, 60.0f, 0.0f, 4.0f, 0u, 0u, 0u)),
            1.0);
}

TEST_F(DiscLevelTest, TheEmptyLevelHasNoFloor) {
  const uint32_t level = Load(disc::EmptyLevelItem());
  EXPECT_EQ(HeightAtPoint(level, 10.0f, 10.0f), -5.0);
  EXPECT_EQ(HeightUnderSphere(level, 10.0f, 10.0f, 10.0f, 2.0f), -1000000.0);
}

// ---- Streamed cells

// A cell of one compressed texture: relocated as the streaming relocates a cell's records, the
// title's decoder gives the picture's texels and palette.
class DiscCellTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    fakes.Install(*this);
  }
  scene::testing_textures::TextureFakes fakes;
};

TEST_F(DiscCellTest, ACompressedCellDecodesToItsPicture) {
  disc::Picture p;
  p.width = 32;
  p.height = 16;
  for (uint32_t i = 0; i < 256; ++i) p.palette[i] = 0xFF000000u | (i * 0x010203u);
  p.texels.resize(32 * 16);
  for (size_t i = 0; i < p.texels.size(); ++i) p.texels[i] = uint8_t((i * 7 + i / 32) & 0xFF);
  const std::vector<uint8_t> item = disc::CompressedTextureCell(p);
  const uint32_t block = Alloc(uint32_t(item.size()), 128);
  PlantBytes(block, item);
  ASSERT_EQ(memory::Load32(block), 1u) << "one record";
  const uint32_t record = block + 64;
  const uint32_t pages = Alloc(64);
  for (uint32_t k = 0; k < 64; ++k) memory::Store8(pages + k, uint8_t(k));
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x72D24, 0u, record, pages, block);
  memory::Store16(record + 4, uint16_t(memory::Load16(record + 4) | 0x4000));  // as the streaming marks it
  Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0x73459, record, 5050u);
  Call<Cdecl, void()>(0x73684);

  ASSERT_NE(memory::Load32(record + 12), 0u) << "decoded";
  ASSERT_EQ(fakes.swizzles.size(), 1u);
  const auto& s = fakes.swizzles[0];
  EXPECT_EQ(s.pitch, 32u);
  EXPECT_EQ(s.rect, (std::array<uint32_t, 4>{0, 0, 32, 16}));
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 32; ++x) ASSERT_EQ(s.source[32 * y + x], p.texels[32 * y + x]) << x << "," << y;
  const uint32_t colours = memory::Load32(memory::Load32(record + 16) + 4);
  for (uint32_t i : {0u, 1u, 77u, 255u}) EXPECT_EQ(memory::Load32(colours + 4 * i), p.palette[i]) << i;
}

TEST(DiscCell, RefusesAPictureOfPartBlocks) {
  disc::Picture p;
  p.width = 24;
  p.height = 16;
  p.texels.resize(24 * 16);
  EXPECT_THROW(disc::CompressedTextureCell(p), std::invalid_argument);
}

}  // namespace
