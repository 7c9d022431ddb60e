/*
 * Exercises the boot from parsing and mapping an image, through import resolution and the files
 * carried over a relaunch, to the title's main, and then the quoting of a relaunch command line.
 * Images are built in memory with XbeBuilder, mapped into guest memory and checked by reading
 * fixed guest addresses back. Guest memory, the export table, the title profile and the
 * HVN_GAME_DATA variable outlive a single step, so tests reset the allocators or put a changed
 * value back before going on. The full boot also involves a running clock and a title that reports
 * its progress through an atomic.
 */
#include "host/shell/boot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/kernel/allocators.h"
#include "host/kernel/clock.h"
#include "host/kernel/data_exports.h"
#include "host/kernel/firmware.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/shell/boot_kernel.h"
#include "host/shell/path_text.h"
#include "host/shell/test_files.h"
#include "host/shell/title_profile.h"
#include "host/shell/title_startup.h"
#include "host/shell/translation_config.h"
#include "host/shell/xbe_builder.h"
#include "host/testing/guest_test.h"

namespace {

using boot_test::XbeBuilder;

class BootTest : public testing_guest::GuestTest {
 protected:
  void TearDown() override {
    kernel::StopClockForTests();  // it writes guest memory, which the next test resets
    GuestTest::TearDown();
  }
  // A parse failure is recorded and an empty image returned, because gtest's ASSERT macros cannot
  // leave a function that returns a value. The calling test carries on with that empty image.
  boot::XbeImage Parse(const XbeBuilder& b) {
    std::string error;
    auto x = boot::ParseXbe(b.Build(), &error);
    EXPECT_TRUE(x) << error;
    return x ? *x : boot::XbeImage{};
  }
  shell_test::ScratchFolder folder;
};

TEST_F(BootTest, MapImageCopiesHeadersAndSectionsAndZeroFillsTheRest) {
  XbeBuilder b = XbeBuilder::Minimal();
  // Multiplying by 7 gives neighbouring bytes different values, so a copy shifted by a few bytes
  // would show. The values wrap at 256: offset 0x7FF gives 0x37F9, stored as 0xF9.
  for (size_t i = 0; i < b.sections[0].data.size(); ++i) b.sections[0].data[i] = uint8_t(i * 7);
  // Stale bytes where the zero-filled part of .data will lie.
  memory::FillGuest(0x13100, 0xAB, 0x100);
  boot::XbeImage x = Parse(b);
  ASSERT_TRUE(boot::MapImage(x));
  EXPECT_EQ(memory::ReadGuestCString(0x10000, 4), "XBEH");
  EXPECT_EQ(memory::Load32(0x10104), 0x10000u);
  EXPECT_EQ(memory::Load8(0x11000), 0);
  EXPECT_EQ(memory::Load8(0x11001), 7);
  EXPECT_EQ(memory::Load8(0x117FF), uint8_t(0x7FF * 7));
  EXPECT_EQ(memory::Load8(0x11800), 0) << "past the raw data: zero";
  // Mapping leaves the import entry as an ordinal with the top bit set, here ordinal 1. Only
  // ResolveKernelImports replaces it with an address.
  EXPECT_EQ(memory::Load32(0x13000), 0x80000001u) << "import table as the file holds it";
  for (uint32_t a = 0x13100; a < 0x13200; a += 4) ASSERT_EQ(memory::Load32(a), 0u) << std::hex << a;
}

TEST_F(BootTest, EntryPointCheck) {
  // A pinned value of 0 accepts an entry point anywhere in the translated code; any other value
  // must match exactly, so 0x11000 against 0x11004 fails although it is inside the range. 0x10FFF
  // tests the byte just below the first accepted address.
  struct Case {
    uint32_t entry, pinned;
    const char* reason;  // null: accepted
  } cases[] = {
      {0x11000, 0, nullptr},
      {0x11000, 0x11000, nullptr},
      {0x11000, 0x11004, "translated for 00011004"},
      {0x1B3B30, 0, "outside the translated code"},
      {0x10FFF, 0, "outside the translated code"},
  };
  for (const Case& k : cases) {
    boot::XbeImage x;
    x.entryPoint = k.entry;
    std::string error;
    EXPECT_EQ(boot::CheckEntryPoint(x, k.pinned, &error), k.reason == nullptr) << std::hex << k.entry;
    if (k.reason) {
      EXPECT_THAT(error, testing::HasSubstr(k.reason));
    }
  }
}

// Registered only so that ordinal 49 counts as a function. The test never calls it, so the value
// in eax is not checked.
void SomeExport(X86Context& c) { c.eax = 0x600D; }

TEST_F(BootTest, KernelImportsResolveByOrdinalAndMissingOnesTrapWhenCalled) {
  // A data export is registered with a null function and a guest address, a function export with a
  // function and no address. Ordinal 300 is left unregistered to stand for one the kernel lacks.
  exports::Register(2, "DataExport", nullptr, 0x80010000);
  exports::Register(49, "FunctionExport", &SomeExport);
  XbeBuilder b = XbeBuilder::Minimal();
  b.imports = {2, 49, 300};
  boot::XbeImage x = Parse(b);
  ASSERT_TRUE(boot::MapImage(x));
  boot::ImportReport report;
  std::string error;
  ASSERT_TRUE(boot::ResolveKernelImports(x, &report, &error)) << error;
  // Both ordinals are cleared once resolution is done, so that later tests do not find these
  // made-up exports.
  exports::Register(2, nullptr, nullptr, 0);
  exports::Register(49, nullptr, nullptr, 0);

  EXPECT_EQ(memory::Load32(0x13000), 0x80010000u);
  // A function import becomes 0xFE000000 plus four times its ordinal: 49 gives 0xFE0000C4 and 300
  // gives 0xFE0004B0. The missing export gets such an address too, which is how the later call can
  // trap with its ordinal.
  EXPECT_EQ(memory::Load32(0x13004), 0xFE000000u + 4 * 49);
  EXPECT_EQ(memory::Load32(0x13008), 0xFE000000u + 4 * 300);
  // The entry after the last import stays zero and ends the table.
  EXPECT_EQ(memory::Load32(0x1300C), 0u);
  EXPECT_EQ(report.data, 1u);
  EXPECT_EQ(report.functions, 1u);
  EXPECT_EQ(report.missing, std::vector<uint32_t>{300});
  EXPECT_GUEST_TRAP(dispatch::CallIndirect(c, memory::Load32(0x13008)), "unimplemented kernel export 300");
}

TEST_F(BootTest, ImportOfADataExportTheKernelLacksStopsTheBootNamingIt) {
  memory::ResetAllocatorsForTests();
  kernel::InitializeDataExports();
  XbeBuilder b = XbeBuilder::Minimal();
  // Ordinals 156 and 322 are the two data exports, KeTickCount and XboxHardwareInfo, which is why
  // the report counts two.
  b.imports = {49, 156, 322};
  boot::XbeImage x = Parse(b);
  ASSERT_TRUE(boot::MapImage(x));
  boot::ImportReport report;
  std::string error;
  ASSERT_TRUE(boot::ResolveKernelImports(x, &report, &error)) << error;
  EXPECT_EQ(report.data, 2u);
  EXPECT_EQ(memory::Load32(0x13004), kernel::DataExportAddress(kernel::kKeTickCount));
  EXPECT_EQ(memory::Load32(0x13008), kernel::DataExportAddress(kernel::kXboxHardwareInfo));

  // Address 0 makes the export known but without storage. Unlike a missing function, which gets an
  // address that traps when called, this has to fail the resolution itself, since guest code reads
  // data without a call. The old address goes back before the message is checked.
  const uint32_t saved = exports::Find(322)->dataAddress;
  exports::SetDataAddress(322, 0);
  // The first resolution has already overwritten the guest's import table with addresses, yet the
  // second must still name ordinal 322. The null report shows that a caller may leave it out.
  EXPECT_FALSE(boot::ResolveKernelImports(x, nullptr, &error));
  exports::SetDataAddress(322, saved);
  EXPECT_THAT(error, testing::HasSubstr("kernel import 2 names data export 322 (XboxHardwareInfo)"));
}

TEST_F(BootTest, ImportBeyondTheExportTableIsRefused) {
  XbeBuilder b = XbeBuilder::Minimal();
  // The number in the message is the zero-based position in the import list, so ordinal 400 is
  // import 1.
  b.imports = {1, 400};
  boot::XbeImage x = Parse(b);
  ASSERT_TRUE(boot::MapImage(x));
  std::string error;
  EXPECT_FALSE(boot::ResolveKernelImports(x, nullptr, &error));
  EXPECT_THAT(error, testing::HasSubstr("kernel import 1 names ordinal 400"));
}

TEST_F(BootTest, LaunchAndDisplayFilesAreReadOnceAndDeleted) {
  std::vector<uint8_t> page(4096);
  for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(i);
  folder.Write("launch.bin", page);
  // Four bytes of marker and 60 of filler make the 64 bytes expected below.
  folder.Write("display.bin", std::string("DPSP") + std::string(60, 'x'));
  boot::CarriedOver first = boot::TakeCarriedOver(folder.path());
  EXPECT_EQ(first.launchData, page);
  EXPECT_EQ(first.display.size(), 64u);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "launch.bin"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "display.bin"));
  boot::CarriedOver second = boot::TakeCarriedOver(folder.path());
  EXPECT_TRUE(second.launchData.empty());
  EXPECT_TRUE(second.display.empty());

  // Four bytes that do not begin with the accepted marker make this file count as no displayed
  // image.
  folder.Write("display.bin", std::string("BMP!"));
  folder.Write("launch.bin", std::vector<uint8_t>(5000, 1));  // larger than a page: refused
  boot::CarriedOver bad = boot::TakeCarriedOver(folder.path());
  EXPECT_TRUE(bad.display.empty());
  EXPECT_TRUE(bad.launchData.empty());
  EXPECT_TRUE(LogContains("display.bin is not a displayed image; ignored"));
  EXPECT_TRUE(LogContains("cannot read"));
  // Refused files are deleted as well, so a bad one is not met again at the next start.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "display.bin"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "launch.bin"));
}

// The relaunching instance writes its launch data page; the new one reads and deletes it.
TEST_F(BootTest, LaunchDataPageSurvivesARelaunchThroughLaunchBin) {
  // 3072 bytes are what a 4096-byte page has left after 1024 bytes of header. The second case
  // shows that a page with a path and no data is still carried over.
  struct Case {
    const char* what;
    uint32_t dataBytes;  // of launch data behind the header
  } cases[] = {{"a full page of data", 3072}, {"no data", 0}};
  const std::filesystem::path hdd = folder.path() / "hdd1";
  for (const Case& k : cases) {
    memory::ResetAllocatorsForTests();
    kernel::InitializeDataExports();
    // Having no launch data page counts as success: nothing is written and the result is still
    // true.
    EXPECT_TRUE(boot::WriteLaunchData(hdd)) << k.what;
    EXPECT_FALSE(std::filesystem::exists(hdd / "launch.bin")) << "no page, no file: " << k.what;

    uint32_t page = kernel::EnsureLaunchDataPage();
    ASSERT_NE(page, 0u);
    memory::WriteGuestCString(page + kernel::kLaunchPathOffset, "\\Device\\CdRom0\\default.xbe",
                              kernel::kLaunchPathSize);
    // The pattern starts at 1, 14, 27, so the first data bytes differ from zeroed memory and from
    // each other.
    for (uint32_t i = 0; i < k.dataBytes; ++i) memory::Store8(page + kernel::kLaunchDataOffset + i, uint8_t(i * 13 + 1));
    // The whole page is saved before it is written out, so the comparison at the end covers the
    // header and path as well as the data.
    std::vector<uint8_t> sent(kernel::kLaunchPageSize);
    memory::CopyFromGuest(sent.data(), page, sent.size());
    ASSERT_TRUE(boot::WriteLaunchData(hdd)) << k.what;
    EXPECT_EQ(std::filesystem::file_size(hdd / "launch.bin"), 4096u) << k.what;

    // The new instance: fresh kernel data, then boot's read of the folder.
    memory::FillGuest(page, 0xEE, kernel::kLaunchPageSize);
    // The old page now holds 0xEE throughout. Should the new page land at the same guest address
    // after the reset, matching bytes can still only have come from launch.bin.
    memory::ResetAllocatorsForTests();
    kernel::InitializeDataExports();
    EXPECT_EQ(kernel::LaunchDataPage(), 0u);
    boot::CarriedOver carried = boot::TakeCarriedOver(hdd);
    EXPECT_FALSE(std::filesystem::exists(hdd / "launch.bin")) << k.what;
    kernel::SetLaunchData(carried.launchData);
    const uint32_t received = kernel::LaunchDataPage();
    ASSERT_NE(received, 0u) << k.what;
    std::vector<uint8_t> got(kernel::kLaunchPageSize);
    memory::CopyFromGuest(got.data(), received, got.size());
    EXPECT_EQ(got, sent) << k.what;
    EXPECT_EQ(memory::ReadGuestCString(received + kernel::kLaunchPathOffset, kernel::kLaunchPathSize),
              "\\Device\\CdRom0\\default.xbe");
  }
  // An empty file left behind makes no page.
  memory::ResetAllocatorsForTests();
  kernel::InitializeDataExports();
  folder.Write("hdd1/launch.bin", std::vector<uint8_t>{});
  // The empty file yields an empty vector, on which SetLaunchData returns before it asks for a
  // page. The file itself is still deleted.
  kernel::SetLaunchData(boot::TakeCarriedOver(hdd).launchData);
  EXPECT_EQ(kernel::LaunchDataPage(), 0u);
  EXPECT_FALSE(std::filesystem::exists(hdd / "launch.bin"));
}

TEST_F(BootTest, FindRecompiledImage) {
  // The profile is shared by the whole program, so the title's own image list is put back at the
  // end.
  auto saved = shell::Profile().images;
  shell::Profile().images = {{"Halvern", "default.xbe"}};
  // Only the last part of the path counts, after a backslash or a semicolon, and case is ignored.
  // It must match in full: notdefault.xbe ends in default.xbe and is still not found.
  struct Case {
    const char* path;
    bool found;
  } cases[] = {
      {"\\Device\\CdRom0\\default.xbe", true},
      {"D:\\DEFAULT.XBE", true},
      {"default.xbe", true},
      {"\\Device\\CdRom0;default.xbe", true},
      {"\\Device\\CdRom0\\notdefault.xbe", false},
      {"\\Device\\CdRom0\\dashboard.xbe", false},
      {"", false},
  };
  for (const Case& k : cases) {
    auto name = boot::FindRecompiledImage(k.path);
    EXPECT_EQ(name.has_value(), k.found) << k.path;
    if (name) {
      EXPECT_EQ(*name, "Halvern");
    }
  }
  shell::Profile().images = saved;
}

// Stand-ins the boot gives the image's values: one from the code of a routine of the image,
// one from the game-data file that HVN_GAME_DATA names.
constexpr uint32_t kBootTestBlock = guest::kUnlocatedBlockCount - 1;
constexpr uint32_t kBootTestRoutine = 0x11100, kBootTestText = 0x16000;
GUEST_STAND_IN_TEXT(kBootTestPack, kBootTestBlock, 0x3000, "standin_12");
GUEST_LOCATE(kBootTestPack, 0, guest::PushedAddress(kBootTestRoutine, 1));
// This one has no locator, so its text has to come from the game-data file.
GUEST_STAND_IN_TEXT(kBootTestItem, kBootTestBlock, 0x3010, "standin_12");

// A null path removes the variable. On Windows, giving _putenv_s an empty value does the same.
void SetGameDataFile(const char* path) {
#ifdef _WIN32
  _putenv_s("HVN_GAME_DATA", path ? path : "");
#else
  if (path)
    setenv("HVN_GAME_DATA", path, 1);
  else
    unsetenv("HVN_GAME_DATA");
#endif
}

TEST_F(BootTest, BootsASyntheticImageToItsTitleMain) {
  // Atomic because the test polls it while the title runs. The main's fake stores its arguments
  // before setting stage to 1, so once the test sees 2 it can read mainArgs.
  std::atomic<int> stage{0};
  std::vector<uint32_t> mainArgs;
  Fake<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(
      boot::kTitleMain, [&](uint32_t a, uint32_t b, uint32_t c) {
        mainArgs = {a, b, c};
        stage = 1;
      });
  // The fake main simply returns, and the boot is then expected to leave to the dashboard, which
  // sets stage to 2.
  Fake<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(boot::kLeaveToDashboard,
                                                          [&](uint32_t, uint32_t, uint32_t) { stage = 2; });
  bool beforeStart = false;
  // 0x48454258 is "XBEH" read as a little-endian word, so the hook records whether the headers
  // were already mapped when it ran.
  shell::Profile().beforeTitleStart = [&] { beforeStart = memory::Load32(0x10000) == 0x48454258; };

  XbeBuilder b = XbeBuilder::Minimal();
  // A routine of the image that pushes the address of a text in its read-only data.
  const std::vector<uint8_t> code = {0x68, 0x00, 0x60, 0x01, 0x00, 0xC3};  // push 0x16000; ret
  // The routine's guest address less the section's start gives its offset in the raw data: 0x11100
  // - 0x11000 = 0x100.
  std::copy(code.begin(), code.end(), b.sections[0].data.begin() + (kBootTestRoutine - 0x11000));
  const std::string pack = "bootpack";
  XbeBuilder::Section rdata{".rdata", kBootTestText, 0x1000, std::vector<uint8_t>(pack.begin(), pack.end()), 0x2};
  // The terminating zero, without which the text would have no end of its own in the section's
  // data.
  rdata.data.push_back(0);
  b.sections.push_back(rdata);
  const std::filesystem::path gameData =
      folder.Write("game-data.toml", std::string("[game_data]\nkBootTestItem = \"fromfile\"\n"));
  SetGameDataFile(shell::PathText(gameData).c_str());
  GameLocation game{folder.path(), false, b.Build()};
  folder.Write("hdd/launch.bin", std::vector<uint8_t>(16, 9));
  bool booted = boot::Boot(game, {folder.path() / "hdd", true});
  // The variable and the hook are undone before the first ASSERT, which could leave the test
  // early. The hook also refers to a local variable that must not be used after this function.
  SetGameDataFile(nullptr);
  shell::Profile().beforeTitleStart = nullptr;
  ASSERT_TRUE(booted);
  // Waits at most 500 times 10 ms, about five seconds, and stops as soon as the title has left.
  for (int i = 0; i < 500 && stage != 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(kernel::ClockRunning());
  const uint32_t tickCount = memory::Load32(0x13000 + 4 * 3);  // the image imports KeTickCount fourth
  ASSERT_EQ(tickCount, kernel::DataExportAddress(kernel::kKeTickCount));
  // A loaded machine may hold the clock thread back for a while; a stopped clock never moves.
  const uint32_t ticks = memory::Load32(tickCount);
  for (int i = 0; i < 200 && memory::Load32(tickCount) == ticks; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(memory::Load32(tickCount), ticks) << "the clock keeps the tick count current";
  kernel::StopClockForTests();
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(mainArgs, (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_TRUE(beforeStart);
  ASSERT_TRUE(boot::HasImage());
  EXPECT_EQ(boot::Image().entryPoint, 0x11000u);
  EXPECT_EQ(boot::CarriedOverFromPreviousRun().launchData.size(), 16u);
  // Ordinal 95 is the third import, so its entry lies 8 bytes into the table and holds 0xFE00017C.
  EXPECT_EQ(memory::Load32(0x13000 + 4 * 2), 0xFE000000u + 4 * 95) << "imports resolved";
  EXPECT_TRUE(LogContains("boot: entry point 00011000"));
  EXPECT_TRUE(LogContains("boot: 4 kernel imports resolved"));
  // The stand-ins took the image's text and the game-data file's.
  EXPECT_EQ(memory::ReadGuestCString(kBootTestPack, 16), "bootpack");
  EXPECT_EQ(memory::ReadGuestCString(kBootTestItem, 16), "fromfile");
  EXPECT_TRUE(LogContains("1 found by their locators in the routines' code"));
  EXPECT_TRUE(LogContains("1 from the game-data table"));
}

TEST_F(BootTest, AGameDataFileThatCannotBeReadIsNamedAndLeftOut) {
  SetGameDataFile(shell::PathText(folder.path() / "missing.toml").c_str());
  const std::vector<guest::GameDataEntry> table = translation::GameDataTable();
  SetGameDataFile(nullptr);
  EXPECT_TRUE(LogContains("missing.toml, which cannot be read; its game data is left out"));
  // With the file left out, the table is just the one from the translation configuration.
  EXPECT_EQ(table.size(), translation::Get().gameData.size());
  // Up to 4 MiB of it is read; a larger one is said to be too large.
  constexpr size_t kLimit = 4 * 1024 * 1024;
  for (const size_t size : {kLimit, kLimit + 1}) {
    SCOPED_TRACE(size);
    // The trailing # opens a TOML comment, so the x characters that pad the file mean nothing to
    // the parser. Cutting to size - 1 and adding a newline gives exactly the wanted size.
    std::string text = "[game_data]\nkBootTestItem = \"upto4mib\"\n#";
    text.resize(size - 1, 'x');
    text += '\n';
    const std::filesystem::path large = folder.Write("large.toml", text);
    SetGameDataFile(shell::PathText(large).c_str());
    const std::vector<guest::GameDataEntry> taken = translation::GameDataTable();
    SetGameDataFile(nullptr);
    const std::string tooLarge = "boot: HVN_GAME_DATA names " + shell::PathText(large) +
                                 ", which is too large (4194305 bytes; a game-data table holds at most 4 MiB); its "
                                 "game data is left out";
    if (size == kLimit) {
      // The file's entry comes after the configured ones, hence one more entry, found at the back.
      ASSERT_EQ(taken.size(), translation::Get().gameData.size() + 1);
      EXPECT_EQ(taken.back().key, "kBootTestItem");
      EXPECT_EQ(taken.back().text, "upto4mib");
      // This holds only because the limit itself is tried first; the larger size then logs a line
      // containing this very text.
      EXPECT_FALSE(LogContains("large.toml, which"));
    } else {
      EXPECT_EQ(taken.size(), translation::Get().gameData.size());
      EXPECT_TRUE(LogContains(tooLarge));
    }
  }
  const std::filesystem::path file = folder.Write("bad.toml", std::string("[game_data\n"));
  SetGameDataFile(shell::PathText(file).c_str());
  EXPECT_EQ(translation::GameDataTable().size(), translation::Get().gameData.size());
  SetGameDataFile(nullptr);
  EXPECT_TRUE(LogContains("bad.toml line 1: "));
  EXPECT_TRUE(LogContains("; nothing of the file was taken"));
}

TEST_F(BootTest, TheImageLayoutTellsCodeReadOnlyAndWritableSectionsApart) {
  XbeBuilder b = XbeBuilder::Minimal();
  // Bit 0x1 makes a section writable; the sections added below carry only 0x2 and are read-only.
  b.sections[1].flags = 0x3;  // writable
  b.sections.push_back({".rdata", 0x16000, 0x1000, {}, 0x2});
  b.sections.push_back({".empty", 0x17000, 0, {}, 0x2});
  const boot::XbeImage x = Parse(b);
  const guest::ImageLayout l = boot::ImageLayoutOf(x);
  // Four sections go in and three come out: the one with a virtual size of 0 is dropped.
  ASSERT_EQ(l.sections.size(), 3u);
  EXPECT_EQ(l.sections[0].begin, 0x11000u);
  EXPECT_EQ(l.sections[0].end, 0x13000u);
  EXPECT_TRUE(l.sections[0].executable);
  EXPECT_FALSE(l.sections[0].writable);
  EXPECT_TRUE(l.sections[1].writable);
  EXPECT_FALSE(l.sections[1].executable);
  EXPECT_EQ(l.sections[2].begin, 0x16000u);
  EXPECT_FALSE(l.sections[2].writable || l.sections[2].executable);
  // The code range comes from the dispatcher's constants, not from the bounds of the image's
  // executable section.
  EXPECT_EQ(l.codeBegin, dispatch::kCodeBegin);
  EXPECT_EQ(l.codeEnd, dispatch::kCodeEnd);
}

TEST_F(BootTest, BadImageFailsTheBootWithItsReason) {
  XbeBuilder b = XbeBuilder::Minimal();
  // .text runs from 0x11000 to 0x13000, so moving .data to 0x12000 puts it inside.
  b.sections[1].virtualAddress = 0x12000;
  GameLocation game{folder.path(), false, b.Build()};
  EXPECT_FALSE(boot::Boot(game, {folder.path() / "hdd", false}));
  EXPECT_TRUE(LogContains("error: boot: default.xbe cannot be loaded: sections .text and .data overlap"));
}

}  // namespace

namespace {

TEST(RelaunchTest, ArgumentsAreQuotedAgainAndMarkedRelaunched) {
  struct Case {
    const char* argument;
    const char* quoted;
  } cases[] = {
      {"plain", "\"plain\""},
      {"two words", "\"two words\""},
      {"a\"b", "\"a\\\"b\""},
      {"end\\", "\"end\\\\\""},
      {"a\\b", "\"a\\b\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"", "\"\""},
  };
  for (const Case& k : cases) EXPECT_EQ(boot::QuoteArgument(k.argument), k.quoted) << k.argument;
  EXPECT_EQ(boot::RelaunchCommandLine("C:\\x\\Halvern.exe", {"--instance", "2"}),
            "\"C:\\x\\Halvern.exe\" \"--instance\" \"2\" --relaunched");
  // A mark already among the arguments is not added again, so repeated relaunches do not pile them
  // up.
  EXPECT_EQ(boot::RelaunchCommandLine("h.exe", {"--relaunched"}), "\"h.exe\" \"--relaunched\"");
}

}  // namespace
