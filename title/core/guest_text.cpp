#include "title/core/guest_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace core {
namespace {

// Word cursor over the varargs of a format call.
struct Words {
  std::span<const uint32_t> words;
  size_t at = 0;
  uint32_t Next() { return at < words.size() ? words[at++] : 0; }
  double NextDouble() {
    uint64_t lo = Next(), hi = Next();
    uint64_t bits = lo | (hi << 32);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
};

}  // namespace

uint32_t GuestStrlen(uint32_t text) {
  uint32_t n = 0;
  while (memory::Load8(text + n) != 0) ++n;
  return n;
}

int GuestStrcmp(uint32_t a, uint32_t b) {
  for (uint32_t i = 0;; ++i) {
    uint8_t x = memory::Load8(a + i), y = memory::Load8(b + i);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

int GuestStrncmp(uint32_t a, uint32_t b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t x = memory::Load8(a + i), y = memory::Load8(b + i);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

int GuestStricmp(uint32_t a, uint32_t b) {
  for (uint32_t i = 0;; ++i) {
    uint8_t x = ToLower(memory::Load8(a + i)), y = ToLower(memory::Load8(b + i));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

int GuestStrcmpHost(uint32_t a, const std::string& b) {
  for (uint32_t i = 0;; ++i) {
    uint8_t x = memory::Load8(a + i);
    uint8_t y = i < b.size() ? uint8_t(b[i]) : 0;
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

int32_t GuestAtoi(uint32_t text) {
  std::string s = GuestText(text);
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint32_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + uint32_t(s[i++] - '0');
  return int32_t(negative ? 0u - v : v);
}

double GuestAtof(uint32_t text) {
  std::string s = GuestText(text);
  return std::strtod(s.c_str(), nullptr);
}

std::string FormatText(const std::string& format, std::span<const uint32_t> words) {
  Words args{words};
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    char ch = format[i];
    if (ch != '%') {
      out += ch;
      continue;
    }
    // A conversion: flags, width, precision, length, type.
    std::string conversion = "%";
    size_t j = i + 1;
    while (j < format.size() && std::strchr("-+ #0", format[j])) conversion += format[j++];
    if (j < format.size() && format[j] == '*') {
      conversion += std::to_string(int32_t(args.Next()));
      ++j;
    }
    while (j < format.size() && std::isdigit(uint8_t(format[j]))) conversion += format[j++];
    if (j < format.size() && format[j] == '.') {
      conversion += format[j++];
      if (j < format.size() && format[j] == '*') {
        conversion += std::to_string(int32_t(args.Next()));
        ++j;
      }
      while (j < format.size() && std::isdigit(uint8_t(format[j]))) conversion += format[j++];
    }
    bool wide64 = false;
    while (j < format.size() && std::strchr("hlLIwq", format[j])) {
      if (format[j] == 'I' && format.compare(j, 3, "I64") == 0) {
        wide64 = true;
        j += 3;
        continue;
      }
      if (format[j] == 'l' && j + 1 < format.size() && format[j + 1] == 'l') {
        wide64 = true;
        j += 2;
        continue;
      }
      ++j;
    }
    if (j >= format.size()) break;
    char type = format[j];
    i = j;
    char buffer[512];
    switch (type) {
      case 'd':
      case 'i':
        if (wide64) {
          int64_t v = int64_t(uint64_t(args.Next()) | (uint64_t(args.Next()) << 32));
          std::snprintf(buffer, sizeof buffer, (conversion + "lld").c_str(), (long long)v);
        } else {
          std::snprintf(buffer, sizeof buffer, (conversion + "d").c_str(), int32_t(args.Next()));
        }
        out += buffer;
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        if (wide64) {
          uint64_t v = uint64_t(args.Next()) | (uint64_t(args.Next()) << 32);
          std::snprintf(buffer, sizeof buffer, (conversion + "ll" + type).c_str(), (unsigned long long)v);
        } else {
          std::snprintf(buffer, sizeof buffer, (conversion + type).c_str(), unsigned(args.Next()));
        }
        out += buffer;
        break;
      case 'p':
        std::snprintf(buffer, sizeof buffer, "%08X", unsigned(args.Next()));
        out += buffer;
        break;
      case 'c':
        std::snprintf(buffer, sizeof buffer, (conversion + "c").c_str(), int(uint8_t(args.Next())));
        out += buffer;
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        std::snprintf(buffer, sizeof buffer, (conversion + type).c_str(), args.NextDouble());
        out += buffer;
        break;
      case 's': {
        uint32_t text = args.Next();
        std::string s = text ? GuestText(text) : std::string("(null)");
        std::vector<char> wide(s.size() + 512);
        std::snprintf(wide.data(), wide.size(), (conversion + "s").c_str(), s.c_str());
        out += wide.data();
        break;
      }
      case '%':
        out += '%';
        break;
      default:
        out += conversion;
        out += type;
        break;
    }
  }
  return out;
}

std::string FormatGuest(uint32_t format, std::span<const uint32_t> words) {
  return FormatText(GuestText(format), words);
}

std::string FormatGuest(uint32_t format, std::initializer_list<uint32_t> words) {
  return FormatGuest(format, std::span<const uint32_t>(words.begin(), words.size()));
}

int ScanGuest(uint32_t textAddress, uint32_t formatAddress, std::initializer_list<uint32_t> destinations) {
  const std::string text = GuestText(textAddress), format = GuestText(formatAddress);
  const uint32_t* dest = destinations.begin();
  const uint32_t* destEnd = destinations.end();
  size_t t = 0;
  int stored = 0;
  auto skipSpace = [&] {
    while (t < text.size() && std::isspace(uint8_t(text[t]))) ++t;
  };
  for (size_t f = 0; f < format.size(); ++f) {
    char ch = format[f];
    if (std::isspace(uint8_t(ch))) {
      skipSpace();
      continue;
    }
    if (ch != '%') {
      if (t >= text.size() || text[t] != ch) return stored;
      ++t;
      continue;
    }
    ++f;
    while (f < format.size() && (std::isdigit(uint8_t(format[f])) || format[f] == 'l' || format[f] == 'h')) ++f;
    if (f >= format.size()) break;
    char type = format[f];
    if (type == '%') {
      skipSpace();
      if (t >= text.size() || text[t] != '%') return stored;
      ++t;
      continue;
    }
    skipSpace();
    if (t >= text.size()) return stored == 0 ? -1 : stored;
    const char* begin = text.c_str() + t;
    char* end = nullptr;
    if (std::strchr("feEgG", type)) {
      float v = std::strtof(begin, &end);
      if (end == begin) return stored;
      if (dest < destEnd) memory::StoreF32(*dest++, v);
    } else if (type == 'd' || type == 'i') {
      long v = std::strtol(begin, &end, type == 'i' ? 0 : 10);
      if (end == begin) return stored;
      if (dest < destEnd) memory::Store32(*dest++, uint32_t(int32_t(v)));
    } else if (type == 'u' || type == 'x' || type == 'X') {
      unsigned long v = std::strtoul(begin, &end, type == 'u' ? 10 : 16);
      if (end == begin) return stored;
      if (dest < destEnd) memory::Store32(*dest++, uint32_t(v));
    } else {
      return stored;
    }
    t += size_t(end - begin);
    ++stored;
  }
  return stored;
}

}  // namespace core
