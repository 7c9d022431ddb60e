// The kernel's symbolic-link exports, through which the system library's process set-up
// names its drives.

#include "host/runtime/bind.h"
#include "host/shell/files.h"

namespace files {
namespace {

// The kernel's counted 8-bit string.
struct ObjectString {
  uint16_t length;         // +0 bytes in use
  uint16_t maximumLength;  // +2
  uint32_t buffer;         // +4
};
static_assert(sizeof(ObjectString) == 8);

std::string ReadObjectString(Ptr<ObjectString> s) {
  if (s == 0) return {};
  const ObjectString copy = *s;
  std::string text(copy.length, '\0');
  if (!memory::CopyFromGuest(text.data(), copy.buffer, copy.length)) return {};
  return text;
}

}  // namespace

uint32_t IoCreateSymbolicLink(Ptr<ObjectString> name, Ptr<ObjectString> target) {
  return CreateSymbolicLink(ReadObjectString(name), ReadObjectString(target));
}
KERNEL_EXPORT(67, IoCreateSymbolicLink, guest::Stdcall);

uint32_t IoDeleteSymbolicLink(Ptr<ObjectString> name) { return DeleteSymbolicLink(ReadObjectString(name)); }
KERNEL_EXPORT(69, IoDeleteSymbolicLink, guest::Stdcall);

}  // namespace files
