// The program's one user of toml++ (each file that includes it costs seconds of compile
// time): the settings file and the translation configuration are read and printed here.
#include <toml++/toml.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <sstream>

#include "host/shell/log.h"
#include "host/shell/settings.h"
#include "host/shell/title_profile.h"
#include "host/shell/translation_config.h"

namespace settings {
namespace {

constexpr int32_t kMaxSize = 16384;
constexpr int32_t kMaxRenderPercent = 400;
constexpr int32_t kMaxAnisotropy = 16;

void KeepDefault(const char* key, const char* why, const std::string& kept) {
  log::Print(log::kError, "settings: %s %s; keeping %s", key, why, kept.c_str());
}

// A whole number too large for the file's 64-bit numbers stands in the text as an infinite
// float (ParseKeepingTooLargeNumbers): the key keeps its value and says so, like any other
// number out of its range.
bool IsTooLarge(const toml::node& node) {
  auto value = node.value_exact<double>();
  return value && std::isinf(*value);
}

// An integer key in [low, high]; anything else keeps the current value.
void ReadInt(const toml::table& t, const char* key, int32_t& field, int64_t low, int64_t high) {
  const toml::node* node = t.get(key);
  if (!node) return;
  auto value = node->value_exact<int64_t>();
  char range[64];
  std::snprintf(range, sizeof range, "%lld..%lld", (long long)low, (long long)high);
  if (!value && IsTooLarge(*node)) {
    const std::string why = std::string("is a number too large to read, outside ") + range;
    return KeepDefault(key, why.c_str(), std::to_string(field));
  }
  if (!value) return KeepDefault(key, "is not a whole number", std::to_string(field));
  if (*value < low || *value > high) {
    char why[128];
    std::snprintf(why, sizeof why, "is %lld, outside %s", (long long)*value, range);
    return KeepDefault(key, why, std::to_string(field));
  }
  field = int32_t(*value);
}

// toml++ refuses a whole file for one whole number it cannot hold in 64 bits. Each such
// number is turned into an infinite float where the parser stopped, and the text parsed
// again, so that every other key still reads; any other error stands.
toml::table ParseKeepingTooLargeNumbers(std::string text) {
  for (size_t tries = 0;; ++tries) {
    try {
      return toml::parse(text);
    } catch (const toml::parse_error& e) {
      if (tries == text.size() ||
          e.description().find("is not representable in 64 bits") == std::string_view::npos)
        throw;
      // The parser stops just after the number; columns count characters, not bytes.
      size_t at = 0;
      for (size_t line = 1; line < e.source().begin.line && at < text.size(); ++at)
        if (text[at] == '\n') ++line;
      for (size_t column = 1; column < e.source().begin.column && at < text.size(); ++column) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
      }
      const size_t end = at;
      auto inNumber = [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '+' || ch == '-';
      };
      while (at > 0 && inNumber(text[at - 1])) --at;
      const size_t digit = at < end && (text[at] == '-' || text[at] == '+') ? at + 1 : at;
      if (digit >= end || !std::isdigit(static_cast<unsigned char>(text[digit]))) throw;
      text.replace(at, end - at, text[at] == '-' ? "-inf" : "inf");
    }
  }
}

// The title's keys that mean one of a few choices (text languages, button layouts 0..5);
// any other key of the title takes any whole number.
std::pair<int32_t, int32_t> TitleKeyRange(int32_t UserSettings::*field) {
  if (field == &UserSettings::language || field == &UserSettings::button_layout) return {0, 5};
  return {INT32_MIN, INT32_MAX};
}

void ReadDisplayMode(const toml::table& t, int32_t& field) {
  const toml::node* node = t.get("display_mode");
  if (!node) return;
  if (auto text = node->value_exact<std::string>()) {
    for (int32_t mode = 0; mode <= UserSettings::kWindowed; ++mode)
      if (*text == DisplayModeName(mode)) {
        field = mode;
        return;
      }
  } else if (auto number = node->value_exact<int64_t>()) {
    if (*number >= 0 && *number <= UserSettings::kWindowed) {
      field = int32_t(*number);
      return;
    }
  }
  KeepDefault("display_mode", "is not \"fullscreen\", \"borderless\" or \"windowed\"",
              DisplayModeName(field));
}

}  // namespace

bool Parse(const std::string& text, UserSettings& into, std::string* error) {
  toml::table t;
  try {
    t = ParseKeepingTooLargeNumbers(text);
  } catch (const toml::parse_error& e) {
    if (error) {
      std::ostringstream out;
      out << e.description() << " at line " << e.source().begin.line << ", column "
          << e.source().begin.column;
      *error = out.str();
    }
    return false;
  }
  UserSettings s = into;
  ReadDisplayMode(t, s.display_mode);
  ReadInt(t, "width", s.width, 0, kMaxSize);
  ReadInt(t, "height", s.height, 0, kMaxSize);
  ReadInt(t, "render_percent", s.render_percent, 1, kMaxRenderPercent);
  ReadInt(t, "fps_cap", s.fps_cap, 0, 1000);
  if (const toml::node* node = t.get("vsync")) {
    if (auto v = node->value_exact<bool>())
      s.vsync = *v;
    else
      KeepDefault("vsync", "is not true or false", s.vsync ? "true" : "false");
  }
  ReadInt(t, "anisotropic_filtering", s.anisotropic_filtering, 0, kMaxAnisotropy);
  if (const toml::node* node = t.get("join_ip")) {
    if (auto v = node->value_exact<std::string>())
      s.join_ip = *v;
    else
      KeepDefault("join_ip", "is not a string", "\"" + s.join_ip + "\"");
  }
  if (const toml::node* node = t.get("save_signature_key")) {
    auto v = node->value_exact<std::string>();
    if (v && settings::ParseHexKey(*v))
      s.save_signature_key = *v;
    else
      KeepDefault("save_signature_key", "is not a key in hex (up to 64 bytes)",
                  "\"" + s.save_signature_key + "\"");
  }
  for (const shell::SettingsKey& key : shell::Profile().settingsKeys) {
    const std::pair<int32_t, int32_t> range = TitleKeyRange(key.field);
    ReadInt(t, key.name, s.*key.field, range.first, range.second);
  }
  into = s;
  return true;
}

std::string Print(const UserSettings& s) {
  toml::table t;
  t.insert("display_mode", DisplayModeName(s.display_mode));
  t.insert("width", int64_t(s.width));
  t.insert("height", int64_t(s.height));
  t.insert("render_percent", int64_t(s.render_percent));
  t.insert("fps_cap", int64_t(s.fps_cap));
  t.insert("vsync", s.vsync);
  t.insert("anisotropic_filtering", int64_t(s.anisotropic_filtering));
  t.insert("join_ip", s.join_ip);
  t.insert("save_signature_key", s.save_signature_key);
  for (const shell::SettingsKey& key : shell::Profile().settingsKeys)
    t.insert(key.name, int64_t(s.*key.field));
  std::ostringstream out;
  out << t << "\n";
  return out.str();
}

}  // namespace settings

namespace translation {
namespace {

// name = image address | "text" | float | { value = number }.
guest::GameDataEntry GameDataEntryOf(const std::string& key, const toml::node& value, const std::string& fileName) {
  using Form = guest::GameDataEntry::Form;
  guest::GameDataEntry e;
  e.key = key;
  e.file = fileName;
  auto bad = [&](const char* why) {
    e.form = Form::kBad;
    e.problem = why;
    return e;
  };
  if (auto address = value.value_exact<int64_t>()) {
    if (*address <= 0 || *address > int64_t(UINT32_MAX)) return bad("is not a guest address");
    e.form = Form::kAddress;
    e.address = uint32_t(*address);
  } else if (auto text = value.value_exact<std::string>()) {
    e.form = Form::kText;
    e.text = *text;
  } else if (auto number = value.value_exact<double>()) {
    e.form = Form::kNumber;
    e.number = *number;
  } else if (const toml::table* inline_table = value.as_table()) {
    const toml::node* v = inline_table->get("value");
    if (!v || inline_table->size() != 1) return bad("is a table other than { value = number }");
    if (auto whole = v->value_exact<int64_t>()) e.number = double(*whole);
    else if (auto real = v->value_exact<double>()) e.number = *real;
    else return bad("has a value that is not a number");
    e.form = Form::kNumber;
  } else {
    return bad("is not an image address, a text, a number or { value = number }");
  }
  return e;
}

}  // namespace

bool ParseConfig(const std::string& text, const std::string& fileName, Config& into,
                 std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  toml::table t;
  try {
    t = toml::parse(text, fileName);
  } catch (const toml::parse_error& e) {
    std::ostringstream out;
    out << e.description() << " at line " << e.source().begin.line;
    return fail(out.str());
  }
  Config c = into;
  if (const toml::table* image = t["image"].as_table()) {
    if (const toml::node* sha1 = image->get("sha1")) {
      auto v = sha1->value_exact<std::string>();
      if (!v || !(v->empty() || v->size() == 40) ||
          v->find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return fail("[image] sha1 must be 40 hexadecimal digits or empty");
      c.releaseSha1 = *v;
    }
    if (const toml::node* entry = image->get("entry")) {
      auto v = entry->value_exact<int64_t>();
      if (!v || *v < 0 || *v > int64_t(UINT32_MAX)) return fail("[image] entry must be a guest address");
      c.entryPoint = uint32_t(*v);
    }
  }
  if (const toml::table* functions = t["functions"].as_table()) {
    for (auto&& [key, value] : *functions) {
      std::string address(key.str());
      char* end = nullptr;
      unsigned long parsed = 0;
      if (address.size() > 2 && address[0] == '0' && (address[1] == 'x' || address[1] == 'X'))
        parsed = std::strtoul(address.c_str() + 2, &end, 16);
      if (!end || *end != '\0' || address.size() > 10)
        return fail("[functions] key " + address + " is not a hexadecimal guest address");
      auto name = value.value_exact<std::string>();
      if (!name || name->empty()) return fail("[functions] " + address + " needs a name");
      c.functions[uint32_t(parsed)] = Function{*name, fileName};
    }
  }
  if (const toml::table* data = t["game_data"].as_table()) {
    for (auto&& [key, value] : *data) c.gameData.push_back(GameDataEntryOf(std::string(key.str()), value, fileName));
  }
  into = std::move(c);
  return true;
}

}  // namespace translation
