#include "host/title/language.h"

#include <system_error>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "host/shell/log.h"
#include "host/shell/settings.h"
#include "host/shell/shell.h"
#include "host/title/controls.h"
#include "host/title/native_menu.h"
#include "host/title/wrap.h"

namespace language {

std::atomic<uint32_t> Setting{0};
std::atomic<uint32_t> FallbackCount{0};
thread_local uint8_t TextLoadFlag = 0;
thread_local uint32_t ForcedLanguage = 0;

namespace {

// The title's own language word (speech, media and saves follow it).
inline constexpr guest::Global<uint32_t, 0x1dd4cc> TitleLanguageWord;
inline constexpr uint32_t kEnglishCode = 9;
inline constexpr uint32_t kLookUpTextByKey = 0x7062e;
// Fallbacks logged per run.
inline constexpr uint32_t kFallbackLogLimit = 12;
// Folders searched: the program's and up to five above it.
inline constexpr int kFolderLevels = 6;
inline constexpr size_t kKeyLimit = 256;

const TextLanguage& Chosen() {
  uint32_t s = Setting.load();
  return kLanguages[s < kLanguageCount ? s : 0];
}
// The language the title is told about: Portuguese text comes from files, so the title
// sees English.
uint32_t TitleCode() { return Setting.load() >= kPortugueseBrazil ? kEnglishCode : Chosen().titleCode; }
uint32_t NameString() { return Setting.load() >= kPortugueseBrazil ? kEnglishNameString : Chosen().nameString; }

std::string Lower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  return s;
}

}  // namespace

void OnTitleStart() {
  controls::AnnounceLayout();
  uint32_t language;
  {
    std::lock_guard lock(shell::UiMutex());
    UserSettings& s = settings::Get();
    title::MenuState().menuLayout = uint32_t(s.button_layout);
    if (s.language < 0 || s.language >= int32_t(kLanguageCount)) s.language = 0;
    language = uint32_t(s.language);
  }
  Setting = language;
  title::MenuState().menuLanguage = language;
  TitleLanguageWord = kEnglishCode;
  log::Print(log::kInfo, "Language: text %s (id %u), media/save language English", Chosen().name,
             Chosen().titleCode);
}

std::filesystem::path RedirectFrom(const std::filesystem::path& start, const std::vector<std::string>& components) {
  if (components.size() != 2 || Lower(components[0]) != "res") return {};
  const std::string name = Lower(components[1]);
  std::filesystem::path relative;
  if (name == "font.lmp" || name == "pause.lmp" || name == "frontend.lmp") {
    relative = name;
  } else if (Setting.load() == kPortugueseBrazil &&
             (name == "gametext.lmp" || name == "chartext.lmp" || name == "stats.lmp")) {
    relative = std::filesystem::path("pt-BR") / name;
  } else {
    return {};
  }
  // Only the fixed names above reach the host: the guest's path picks one, it never
  // becomes part of a host path itself.
  std::filesystem::path folder = start;
  for (int level = 0; level < kFolderLevels; ++level) {
    std::filesystem::path candidate = folder / "ui" / relative;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    std::filesystem::path parent = folder.parent_path();
    if (parent.empty() || parent == folder) break;
    folder = parent;
  }
  return {};
}

std::wstring RedirectDiscPath(const std::vector<std::string>& components) {
  return RedirectFrom(shell::ExeDirectory(), components).wstring();
}

void MarkTextLoad(X86Context& c) {
  const uint8_t saved = TextLoadFlag;
  TextLoadFlag = 1;
  title::RunTranslated(c, 0x44d79);
  TextLoadFlag = saved;
}
GUEST_OVERRIDE(0x44d79, MarkTextLoad, guest::Raw);

void TextLanguageTest(X86Context& c) {
  const uint32_t codePointer = memory::Load32(c.esp + 8);
  title::RunTranslated(c, 0x446e0);
  // While the text loads, the title must not take the chosen text language for the
  // language it runs in (which stays English).
  if (codePointer != 0 && TextLoadFlag && (c.eax & 0xFF) != 0 && memory::Load32(codePointer) == TitleCode())
    c.eax &= 0xFFFFFF00u;
}
GUEST_OVERRIDE(0x446e0, TextLanguageTest, guest::Raw);

void CurrentLanguage(X86Context& c) {
  if (ForcedLanguage == 0) return title::RunTranslated(c, 0x44695);
  c.eax = ForcedLanguage;
  c.esp += 8;  // the return address and the one argument
}
GUEST_OVERRIDE(0x44695, CurrentLanguage, guest::Raw);

void LookUpText(X86Context& c) {
  if (ForcedLanguage != 0) return title::RunTranslated(c, kLookUpTextByKey);  // a lookup inside a lookup
  const uint32_t self = c.ecx;
  const uint32_t key = memory::Load32(c.esp + 4), buffer = memory::Load32(c.esp + 8);
  const uint32_t size = memory::Load32(c.esp + 12), fourth = memory::Load32(c.esp + 16);
  const uint32_t chosen = NameString();
  ForcedLanguage = chosen;
  title::RunTranslated(c, kLookUpTextByKey);
  const uint32_t setting = Setting.load();
  if (buffer != 0 && size >= 4 && setting >= 1 && setting <= 4 && memory::Load16(buffer) == u'N' &&
      memory::Load16(buffer + 2) == u'F' && memory::Load16(buffer + 4) == u':') {
    const X86Context saved = c;
    c.ecx = self;
    ForcedLanguage = kEnglishNameString;
    // Reaches this override again, which runs the translated routine directly because a
    // language is forced.
    dispatch::CallGuest(c, kLookUpTextByKey, {key, buffer, size, fourth});
    c = saved;
    ForcedLanguage = chosen;
    if (FallbackCount.fetch_add(1) < kFallbackLogLimit)
      log::Print(log::kDetail, "Language: English text fallback for %s",
                 key ? memory::ReadGuestCString(key, kKeyLimit).c_str() : "<null>");
  }
  ForcedLanguage = 0;
}
GUEST_OVERRIDE(0x7062e, LookUpText, guest::Raw);

}  // namespace language
