/*
 * Lower-cases both the computed SHA-1 and the expected text, so the comparison ignores letter
 * case.
 */
#include "host/shell/release.h"

#include <cctype>

#include "host/kernel/crypto.h"

namespace boot {

ReleaseResult CheckRelease(std::span<const uint8_t> xbe, std::string_view expected) {
  ReleaseResult result{ReleaseCheck::kUnpinned, crypto::ToHex(crypto::Sha1Of(xbe))};
  for (char& ch : result.digest) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  // The digest is already filled in here, so an unpinned result still carries it.
  if (expected.empty()) return result;
  std::string wanted(expected);
  for (char& ch : wanted) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  result.check = wanted == result.digest ? ReleaseCheck::kSame : ReleaseCheck::kDifferent;
  return result;
}

}  // namespace boot
