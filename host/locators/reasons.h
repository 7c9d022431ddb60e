#pragma once
// The reasons the engine gives for what a locator does not find (and the resolution of the game's
// data for what it does not take), in words.

#include <cstdio>
#include <string>

namespace guest::locators {

// A reason, however long the texts it quotes.
template <class... A>
std::string Why(const char* format, A... args) {
  const int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return "";
  std::string text(size_t(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.resize(size_t(n));
  return text;
}

}  // namespace guest::locators
