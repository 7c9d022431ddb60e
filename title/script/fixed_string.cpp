#include "title/script/fixed_string.h"

#include <string>

#include "host/runtime/memory.h"
#include "title/script/script_machine.h"

namespace script {

int32_t ScriptGetAddress(uint32_t module, int32_t address, uint32_t outPointer);
int32_t ScriptStrLen(uint32_t cells, uint32_t outLength);
int32_t ScriptGetString(uint32_t dest, uint32_t cells, int32_t wide);

void BuildFixedString256(uint32_t self, uint32_t module, uint32_t value) {
  memory::FillGuest(self, 0, kFixedStringSize);
  if (module == 0) {
    const std::string text = memory::ReadGuestCString(value, kFixedStringMaxLength);
    memory::CopyToGuest(self, text.data(), text.size());
    return;
  }
  // Both outputs live in the buffer's last word, which a resolved text of at most 255
  // characters overwrites with its terminator or leaves zero.
  const uint32_t scratch = self + kFixedStringSize - 4;
  if (ScriptGetAddress(module, int32_t(value), scratch) != kScriptOk) {
    memory::Store32(scratch, 0);
    return;
  }
  const uint32_t cells = memory::Load32(scratch);
  ScriptStrLen(cells, scratch);
  const uint32_t length = memory::Load32(scratch);
  memory::Store32(scratch, 0);
  if (length > kFixedStringMaxLength) return;
  ScriptGetString(self, cells, 0);
}

uint32_t FixedString256Ctor(uint32_t self, uint32_t module, uint32_t value) {
  BuildFixedString256(self, module, value);
  return self;
}
GUEST_ROUTINE(kFixedString256CtorAt, FixedString256Ctor, guest::Thiscall);

uint32_t FixedString256CStr(uint32_t self) { return self; }
GUEST_ROUTINE(kFixedString256CStrAt, FixedString256CStr, guest::Thiscall);

// A text that would not fit leaves the string as it was: no partial append.
void FixedString256Append(uint32_t self, uint32_t text) {
  const std::string current = memory::ReadGuestCString(self, kFixedStringMaxLength);
  const std::string more = memory::ReadGuestCString(text, kFixedStringSize);
  if (current.size() + more.size() > kFixedStringMaxLength) return;
  memory::WriteGuestCString(self + uint32_t(current.size()), more, kFixedStringSize - uint32_t(current.size()));
}
GUEST_ROUTINE(kFixedString256AppendAt, FixedString256Append, guest::Thiscall);

}  // namespace script
