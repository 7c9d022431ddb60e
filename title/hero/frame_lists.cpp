// Lists of frame numbers written as text, and two comparisons of the targets of two handles.

#include <string>

#include "host/runtime/memory.h"
#include "title/hero/hero_combat.h"

namespace hero {
namespace {

// The scan works on a copy of at most this many characters, as in the title's 128-byte buffer.
constexpr uint32_t kFrameListTextLimit = 127;
constexpr int32_t kFrameListMaxValues = 8;

// The C runtime's atoi: blanks, a sign, then digits (the sum wraps in 32 bits).
int32_t FrameListNumber(const std::string& text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  uint32_t v = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') v = v * 10 + uint32_t(text[at++] - '0');
  return int32_t(negative ? 0u - v : v);
}

uint32_t FrameListsHandleTarget(uint32_t handle) { return memory::Load32(memory::Load32(handle) + 12); }

}  // namespace

// The first character is a tag and not part of the list. An empty text gives no value (the
// scan would otherwise start behind its end).
uint8_t ParseFrameList(uint32_t frames, uint32_t text) {
  const std::string copy = memory::ReadGuestCString(text, kFrameListTextLimit);
  if (copy.empty()) return 0;
  uint8_t count = 0;
  size_t pos = 1;
  for (int32_t i = 0;;) {
    const size_t comma = copy.find(',', pos);
    const std::string token = copy.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    const size_t start = !token.empty() && (token[0] == 'f' || token[0] == ' ') ? 1 : 0;
    ++count;
    memory::Store16(frames + 2 * uint32_t(i), uint16_t(FrameListNumber(token, start)));
    if (comma == std::string::npos) break;
    pos = comma + 1;
    if (++i >= kFrameListMaxValues) break;
  }
  return count;
}
GUEST_ROUTINE(kParseFrameListAt, ParseFrameList, guest::Cdecl);

uint8_t ObjectHandleSameTargetAs(uint32_t self, uint32_t other) {
  if (memory::Load32(self) == 0 || memory::Load32(other) == 0) return 0;
  return FrameListsHandleTarget(self) == FrameListsHandleTarget(other) ? 1 : 0;
}
GUEST_ROUTINE(kSameTargetAsAt, ObjectHandleSameTargetAs, guest::Thiscall);

uint8_t ObjectHandleDiffersFromHandle(uint32_t self, uint32_t other) {
  const bool a = memory::Load32(self) != 0, b = memory::Load32(other) != 0;
  if (!a && !b) return 0;
  if (a != b) return 1;
  return FrameListsHandleTarget(self) != FrameListsHandleTarget(other) ? 1 : 0;
}
GUEST_ROUTINE(kDiffersFromHandleAt, ObjectHandleDiffersFromHandle, guest::Thiscall);

}  // namespace hero
