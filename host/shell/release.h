#pragma once
// The release check: is default.xbe the release this program was translated from?
// The release is identified by the SHA-1 of the whole file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace boot {

enum class ReleaseCheck {
  kSame,       // the digest matches
  kDifferent,  // another release (or a changed file): started after a warning
  kUnpinned,   // this build names no release to compare with
};

struct ReleaseResult {
  ReleaseCheck check;
  std::string digest;  // of the file, lower-case hexadecimal
};

// expected: the release's SHA-1 in hexadecimal (either case); empty when none is named.
ReleaseResult CheckRelease(std::span<const uint8_t> xbe, std::string_view expected);

}  // namespace boot
