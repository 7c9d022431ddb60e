// The program's one user of toml++ (each file that includes it costs seconds of compile
// time): the settings file and the translation configuration are read and printed here.
#include <toml++/toml.h>

#include <sstream>

#include "host/shell/log.h"
#include "host/shell/settings.h"
#include "host/shell/title_profile.h"

namespace settings {
namespace {

constexpr int32_t kMaxSize = 16384;
constexpr int32_t kMaxRenderPercent = 400;
constexpr int32_t kMaxAnisotropy = 16;

void KeepDefault(const char* key, const char* why, const std::string& kept) {
  log::Print(log::kError, "settings: %s %s; keeping %s", key, why, kept.c_str());
}

// An integer key in [low, high]; anything else keeps the current value.
void ReadInt(const toml::table& t, const char* key, int32_t& field, int64_t low, int64_t high) {
  const toml::node* node = t.get(key);
  if (!node) return;
  auto value = node->value_exact<int64_t>();
  if (!value) return KeepDefault(key, "is not a whole number", std::to_string(field));
  if (*value < low || *value > high) {
    char why[96];
    std::snprintf(why, sizeof why, "is %lld, outside %lld..%lld", (long long)*value,
                  (long long)low, (long long)high);
    return KeepDefault(key, why, std::to_string(field));
  }
  field = int32_t(*value);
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
    t = toml::parse(text);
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
  for (const shell::SettingsKey& key : shell::Profile().settingsKeys)
    ReadInt(t, key.name, s.*key.field, INT32_MIN, INT32_MAX);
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
  for (const shell::SettingsKey& key : shell::Profile().settingsKeys)
    t.insert(key.name, int64_t(s.*key.field));
  std::ostringstream out;
  out << t << "\n";
  return out.str();
}

}  // namespace settings
