/*
 * Checks the language overrides by planting small bodies at the guest addresses they cover and
 * calling those addresses through the guest entry, so that the override runs first and the body
 * plays the title's translated routine. InstallLookUp supplies the pair of bodies the lookup tests
 * share; other tests plant their own. Results are read from registers, guest memory, the log and
 * the module's globals such as Setting and FallbackCount.
 */
#include "host/title/language.h"

#include <filesystem>
#include <fstream>

#include "host/title/adaptation_test.h"

namespace language {
namespace {

namespace fs = std::filesystem;

class LanguageTest : public title_test::AdaptationTest {
 protected:
  // The title's text lookup: asks the current language (through its guest entry) and
  // writes that language's text, or "NF:" and the key when the key is missing in it.
  void InstallLookUp() {
    Body(0x7062e, [this](X86Context& c) {
      const uint32_t key = memory::Load32(c.esp + 4), buffer = memory::Load32(c.esp + 8);
      const uint32_t self = c.ecx;
      // Asking through the guest entry lets CurrentLanguage answer with the language that
      // LookUpText has forced.
      uint32_t name = guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(c, 0x44695, self, 0u);
      std::string k = memory::ReadGuestCString(key, 64);
      // Only French reports a missing key. An unforced lookup would get Spanish from the body
      // below and write "?".
      std::u16string text = name == 0x1b858c ? (k == "missing" ? u"NF:missing" : u"Bonjour")
                            : name == 0x1b85ac ? u"Hello" : u"?";
      memory::CopyToGuest(buffer, text.c_str(), 2 * (text.size() + 1));
      // Counts every run, the English fallback included; eax carries the count, so a test can tell
      // which run's result came back.
      ++lookups;
      c.eax = 0x1000 + lookups;
      c.ecx = 0xDEAD;
      // The callee clears the return address and four stack arguments, 5 * 4 bytes; the object
      // travels in ecx.
      c.esp += 20;
    });
    Body(0x44695, [](X86Context& c) {
      c.eax = 0x1b85a4;  // the title's own language (Spanish here)
      c.esp += 8;
    });
  }
  // The size told to the guest is separate from the 128 bytes allocated, so a test can claim a
  // tiny buffer while the body still writes its whole text.
  uint32_t LookUp(const std::string& key, uint32_t size = 64) {
    buffer = Alloc(2 * 64);
    c.ecx = 0x5000;
    return Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x7062e, 0x5000u, AllocString(key), buffer, size, 7u);
  }
  std::u16string Text() {
    std::u16string s;
    for (uint32_t at = buffer; memory::Load16(at) != 0; at += 2) s.push_back(char16_t(memory::Load16(at)));
    return s;
  }
  int lookups = 0;
  uint32_t buffer = 0;
};

TEST_F(LanguageTest, TitleStartSetsLanguagesAndLayout) {
  // Nine is past the six languages, so the start falls back to 0 and writes that into the
  // settings.
  settings::Get().language = 9;
  settings::Get().button_layout = 2;
  PlantU32(0x1dd4cc, 10);
  OnTitleStart();
  EXPECT_EQ(settings::Get().language, 0);
  EXPECT_EQ(Setting.load(), 0u);
  EXPECT_EQ(memory::Load32(0x1dd4cc), 9u);
  EXPECT_EQ(title::MenuState().menuLanguage, 0u);
  // The stored 2 has become 3 by the time the menu copies it, because OnTitleStart calls
  // AnnounceLayout first.
  EXPECT_EQ(title::MenuState().menuLayout, 3u);
  EXPECT_EQ(controls::LayoutOverride.load(), 3u);
  EXPECT_TRUE(LogContains("Language: text English (id 9), media/save language English"));
  settings::Get().language = 3;
  OnTitleStart();
  EXPECT_TRUE(LogContains("Language: text French (id 12), media/save language English"));
}

TEST_F(LanguageTest, RedirectsFixedNamesToTheUiFolder) {
  fs::path root = fs::temp_directory_path() / ("hvn-lang-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(root);
  fs::path exe = root / "1" / "2" / "3" / "4" / "5" / "6";
  fs::create_directories(exe);
  fs::path ui = root / "1" / "2" / "3" / "4" / "ui";  // two levels above the program
  fs::create_directories(ui / "pt-BR");
  // Some names that must be refused exist as files too, such as frontend.swf and the gametext.lmp
  // outside pt-BR, so their empty result comes from the name check and not from a missing file.
  for (const char* f : {"font.lmp", "pause.lmp", "frontend.lmp", "frontend.swf", "pt-BR/gametext.lmp",
                        "pt-BR/stats.lmp", "pt-BR/chartext.lmp", "gametext.lmp"})
    std::ofstream(ui / f) << "x";
  fs::create_directories(ui / "sub");
  std::ofstream(ui / "sub" / "font.lmp") << "x";
  struct Case {
    uint32_t language;
    std::vector<std::string> path;
    fs::path expected;
  } cases[] = {
      {2, {"RES", "FONT.LMP"}, ui / "font.lmp"},
      {5, {"res", "Pause.lmp"}, ui / "pause.lmp"},
      {0, {"Res", "frontend.lmp"}, ui / "frontend.lmp"},
      {5, {"res", "GameText.lmp"}, ui / "pt-BR" / "gametext.lmp"},
      {5, {"res", "stats.lmp"}, ui / "pt-BR" / "stats.lmp"},
      {2, {"res", "gametext.lmp"}, {}},
      {5, {"res", "sub", "font.lmp"}, {}},
      {5, {"res", "frontend.swf"}, {}},
      {5, {"data", "font.lmp"}, {}},
      {5, {"font.lmp"}, {}},
      {5, {"res", "..\\..\\font.lmp"}, {}},
  };
  for (const Case& k : cases) {
    Setting = k.language;
    EXPECT_EQ(RedirectFrom(exe, k.path), k.expected) << k.path.back();
  }
  Setting = 0;
  fs::remove_all(ui);
  fs::create_directories(root / "ui");
  std::ofstream(root / "ui" / "font.lmp") << "x";
  EXPECT_EQ(RedirectFrom(exe, {"res", "font.lmp"}), fs::path());  // six levels above: not searched
  EXPECT_EQ(RedirectFrom(root / "1", {"res", "font.lmp"}), root / "ui" / "font.lmp");
  fs::create_directories(root / "1" / "ui" / "font.lmp");  // a folder is not a file
  EXPECT_EQ(RedirectFrom(root / "1", {"res", "font.lmp"}), root / "ui" / "font.lmp");
  fs::remove_all(root);
}

TEST_F(LanguageTest, TextLoadMarksTheThreadAroundTheLoader) {
  int seen = -1;
  Body(0x44d79, [&](X86Context& c) {
    seen = TextLoadFlag;
    c.esp += 4;
  });
  Call<guest::Cdecl, void()>(0x44d79);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(TextLoadFlag, 0);
}

// A load inside a load gives back the flag it found: the outer load is still marked after it.
TEST_F(LanguageTest, ANestedTextLoadLeavesTheOuterLoadMarked) {
  int depth = 0, afterInner = -1;
  Body(0x44d79, [&](X86Context& c) {
    if (depth++ == 0) {
      // Goes through the override again; if the inner load cleared the flag instead of putting
      // back what it found, afterInner would be 0.
      guest::CallAt<guest::Cdecl, void()>(c, 0x44d79);
      afterInner = TextLoadFlag;
    }
    c.esp += 4;
  });
  Call<guest::Cdecl, void()>(0x44d79);
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(afterInner, 1);
  EXPECT_EQ(TextLoadFlag, 0);
}

TEST_F(LanguageTest, LanguageTestHidesTheChosenLanguageWhileTextLoads) {
  Body(0x446e0, [](X86Context& c) {
    if (uint32_t out = memory::Load32(c.esp + 8)) memory::Store32(out, 12);  // French found
    // The high bits show that the override clears the low byte alone and leaves the rest of eax.
    c.eax = 0xABCD0001;
    c.esp += 12;
  });
  uint32_t code = Alloc(4);
  auto test = [&] {
    return Call<guest::Stdcall, uint32_t(uint32_t, uint32_t)>(0x446e0, AllocString("french"), code);
  };
  Setting = 3;
  EXPECT_EQ(test(), 0xABCD0001u);  // not loading text
  TextLoadFlag = 1;
  EXPECT_EQ(test(), 0xABCD0000u);
  EXPECT_EQ(memory::Load32(code), 12u);  // the code stays written
  // Spanish has code 10, which differs from the 12 found, so the answer stands even while text
  // loads.
  Setting = 1;
  EXPECT_EQ(test(), 0xABCD0001u);
  code = 0;
  Setting = 3;
  EXPECT_EQ(test(), 0xABCD0001u);  // no pointer
}

TEST_F(LanguageTest, CurrentLanguageAnswersWithTheForcedOne) {
  InstallLookUp();
  const uint32_t esp = c.esp;
  auto current = [&] { return Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(0x44695, 0x5000u, 0u); };
  EXPECT_EQ(current(), 0x1b85a4u);
  ForcedLanguage = 0x1b859c;
  EXPECT_EQ(current(), 0x1b859cu);
  EXPECT_EQ(c.esp, esp);
}

TEST_F(LanguageTest, LookupsUseTheChosenLanguageAndFallBackToEnglish) {
  InstallLookUp();
  Setting = 3;
  const uint32_t esp = c.esp;
  EXPECT_EQ(LookUp("hello"), 0x1001u);
  EXPECT_EQ(Text(), u"Bonjour");
  EXPECT_EQ(lookups, 1);
  // The miss makes the body run twice, as runs 2 and 3, but LookUpText puts back the context left
  // by run 2.
  EXPECT_EQ(LookUp("missing"), 0x1002u);  // the first call's result
  EXPECT_EQ(Text(), u"Hello");
  EXPECT_EQ(lookups, 3);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(c.ecx, 0xDEADu);
  EXPECT_EQ(ForcedLanguage, 0u);
  EXPECT_EQ(FallbackCount.load(), 1u);
  EXPECT_TRUE(LogContains("Language: English text fallback for missing"));
  LookUp("missing", 3);  // too small a buffer for the mark
  EXPECT_EQ(FallbackCount.load(), 1u);
}

TEST_F(LanguageTest, NoFallbackForEnglishOrPortuguese) {
  InstallLookUp();
  // Both settings force the English name string, and LookUpText tries a second time for settings 1
  // to 4 only.
  for (uint32_t language : {0u, 5u}) {
    Setting = language;
    lookups = 0;
    LookUp("missing");
    EXPECT_EQ(Text(), u"Hello") << language;  // both ask in English
    EXPECT_EQ(lookups, 1) << language;
  }
}

TEST_F(LanguageTest, FallbackLinesStopAfterTwelve) {
  InstallLookUp();
  Setting = 3;
  // The counter's old values run from 0 to 13; those below 12 log a line, while the count goes on
  // to 14.
  for (int i = 0; i < 14; ++i) LookUp("missing");
  int lines = 0;
  for (const std::string& l : LogLines()) lines += l.find("English text fallback") != std::string::npos;
  EXPECT_EQ(lines, 12);
  EXPECT_EQ(FallbackCount.load(), 14u);
}

}  // namespace
}  // namespace language
