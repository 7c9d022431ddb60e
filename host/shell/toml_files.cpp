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
#include <string_view>
#include <vector>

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

// "name" = "text" | number | { address = 0x<hex> } | { value = number }.
guest::GameDataEntry GameDataEntryOf(const toml::key& key, const toml::node& value, const std::string& fileName) {
  using Form = guest::GameDataEntry::Form;
  guest::GameDataEntry e;
  e.key = std::string(key.str());
  e.file = fileName;
  e.line = int(key.source().begin.line);
  auto bad = [&](const std::string& why) {
    e.form = Form::kBad;
    e.problem = why;
    return e;
  };
  auto number = [&](const toml::node& n) {
    if (const toml::value<int64_t>* whole = n.as_integer()) {
      e.whole = true;
      e.integer = whole->get();
      e.number = double(e.integer);
    } else if (auto real = n.value_exact<double>()) {
      e.number = *real;
    } else {
      return false;
    }
    e.form = Form::kNumber;
    return true;
  };
  if (const toml::value<int64_t>* whole = value.as_integer()) {
    // A whole number in hex, octal or binary is how an image address was once written.
    if (whole->flags() != toml::value_flags::none) {
      char why[200];
      std::snprintf(why, sizeof why,
                    "is a number in hex (%lld); an image address is written { address = 0x%llX }, a number in "
                    "decimal", (long long)whole->get(), (unsigned long long)whole->get());
      return bad(why);
    }
    number(value);
  } else if (auto text = value.value_exact<std::string>()) {
    e.form = Form::kText;
    e.text = *text;
  } else if (value.is_floating_point()) {
    number(value);
  } else if (const toml::table* inline_table = value.as_table()) {
    const toml::node* address = inline_table->get("address");
    const toml::node* v = inline_table->get("value");
    if (inline_table->size() != 1 || (!address && !v))
      return bad("is a table other than { address = 0x<hex> } or { value = number }");
    if (address) {
      // An address in quotes is a text that looks like one: say how it is written.
      if (auto quoted = address->value_exact<std::string>()) {
        const std::string digits = quoted->size() > 2 && (*quoted)[0] == '0' && ((*quoted)[1] == 'x' || (*quoted)[1] == 'X')
                                       ? quoted->substr(2)
                                       : std::string();
        if (!digits.empty() && digits.size() <= 8 && digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
          return bad("has its address in quotes; an address is written without them: { address = " + *quoted + " }");
        return bad("has a text for its address; an address is written as a number: { address = 0x<hex> }");
      }
      auto a = address->value_exact<int64_t>();
      if (!a || *a <= 0 || *a > int64_t(UINT32_MAX)) return bad("has an address that is not a guest address");
      e.form = Form::kAddress;
      e.address = uint32_t(*a);
    } else if (!number(*v)) {
      return bad("has a value that is not a number");
    }
  } else {
    return bad("is not a text, a number or { address = 0x<hex> }");
  }
  return e;
}

// Where a parse error stands and what it means, for a person who wrote the file by hand: the
// file and line, what toml++ says, and for the two slips the table invites (a list's name
// unquoted, a name written twice) how to write it.
std::string ParseErrorText(const std::string& text, const std::string& fileName, const toml::parse_error& e) {
  const size_t lineNumber = e.source().begin.line;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto keyOf = [](const std::string& line) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return std::string();
    size_t a = line.find_first_not_of(" \t"), b = line.find_last_not_of(" \t", eq - 1);
    if (a == std::string::npos || a >= eq || b == std::string::npos) return std::string();
    std::string key = line.substr(a, b - a + 1);
    if (key.size() >= 2 && key.front() == '"' && key.back() == '"') key = key.substr(1, key.size() - 2);
    return key;
  };
  // A table's heading, "[name]", without its brackets; "" for any other line.
  auto headingOf = [](const std::string& line) {
    const size_t a = line.find_first_not_of(" \t"), b = line.find_last_not_of(" \t\r");
    if (a == std::string::npos || line[a] != '[' || line[b] != ']' || b - a < 2) return std::string();
    return line.substr(a + 1, b - a - 1);
  };
  std::ostringstream out;
  out << fileName << " line " << lineNumber << ": ";
  const std::string here = lineNumber >= 1 && lineNumber <= lines.size() ? lines[lineNumber - 1] : "";
  const std::string key = keyOf(here), heading = headingOf(here);
  const std::string_view what = e.description();
  // A name or a heading written twice is said in the program's words: the library's quote the
  // name as it read it, which need not be as the file writes it.
  if (what.find("cannot redefine") != std::string_view::npos && (!key.empty() || !heading.empty())) {
    for (size_t i = 0; i + 1 < lineNumber && i < lines.size(); ++i) {
      if (!key.empty() && keyOf(lines[i]) == key) {
        out << key << " is written twice (first at line " << i + 1 << "); a name takes one value";
        return out.str();
      }
      if (!heading.empty() && headingOf(lines[i]) == heading) {
        out << "[" << heading << "] is written twice (first at line " << i + 1 << "); its entries go under one heading";
        return out.str();
      }
    }
    out << (key.empty() ? "[" + heading + "]" : key) << " is written a second time here; a name takes one value";
    return out.str();
  }
  out << what;
  if (const size_t open = key.find('['); open != std::string::npos && key.front() != '"' && key.back() == ']')
    out << " (a name with an index is written in quotes: \"" << key << "\" = ...)";
  return out.str();
}

}  // namespace

bool ParseConfig(const std::string& text, const std::string& fileName, Config& into,
                 std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = fileName + ": " + why;
    return false;
  };
  toml::table t;
  try {
    t = toml::parse(text, fileName);
  } catch (const toml::parse_error& e) {
    if (error) *error = ParseErrorText(text, fileName, e);
    return false;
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
    for (auto&& [key, value] : *data) c.gameData.push_back(GameDataEntryOf(key, value, fileName));
  }
  into = std::move(c);
  return true;
}

}  // namespace translation
