#pragma once
// The language of the title's text, chosen in the program's settings apart from the language
// the title runs in (always English for speech, other media and saves). Brazilian Portuguese
// text comes from files next to the program; lookups that miss in the chosen language fall
// back to English.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/runtime/context.h"

namespace language {

inline constexpr uint32_t kLanguageCount = 6;
inline constexpr uint32_t kPortugueseBrazil = 5;

struct TextLanguage {
  const char* name;      // log and menu (Latin-1)
  uint32_t titleCode;    // the code of the title's language table
  uint32_t nameString;   // guest address of the title's language name string
};
inline constexpr uint32_t kEnglishNameString = 0x1b85ac;
inline constexpr TextLanguage kLanguages[kLanguageCount] = {
    {"English", 9, 0x1b85ac}, {"Spanish", 10, 0x1b85a4}, {"German", 7, 0x1b8594},
    {"French", 12, 0x1b858c}, {"Italian", 16, 0x1b859c}, {"Portugu\xEA" "s (BR)", 9, 0x1b85ac},
};

// The language setting, fixed for the run (set before the title starts).
extern std::atomic<uint32_t> Setting;
// How many lookups fell back to English.
extern std::atomic<uint32_t> FallbackCount;

// Per thread: set while the title's text loader runs; the language name the title's query
// of the current language answers with (0: none).
extern thread_local uint8_t TextLoadFlag;
extern thread_local uint32_t ForcedLanguage;

// Title profile hooks.
void OnTitleStart();
std::wstring RedirectDiscPath(const std::vector<std::string>& components);
// The redirect, searching from a given folder and up to five folders above it.
std::filesystem::path RedirectFrom(const std::filesystem::path& start, const std::vector<std::string>& components);

// Overrides of the title's text routines.
void MarkTextLoad(X86Context& c);      // LoadTextData, 0x44d79
void TextLanguageTest(X86Context& c);  // FindLanguageCode, 0x446e0
void CurrentLanguage(X86Context& c);   // GetLanguageName, 0x44695
void LookUpText(X86Context& c);        // LookUpTextByKey, 0x7062e

}  // namespace language
