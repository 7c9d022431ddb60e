// libFuzzer target for the XBE parser. Each input is tried twice: as a whole file, and as
// a list of (offset, word) patches over a small valid image, which reaches the deeper
// checks (sections, imports, TLS) far sooner than random files do.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/shell/xbe.h"
#include "host/shell/xbe_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  boot::ParseXbe(std::vector<uint8_t>(data, data + size), &error);

  static const std::vector<uint8_t> valid = [] {
    boot_test::XbeBuilder b = boot_test::XbeBuilder::Minimal();
    b.withTls = true;
    b.tlsDataStart = 0x13800;
    b.tlsDataEnd = 0x13810;
    return b.Build();
  }();
  std::vector<uint8_t> patched = valid;
  for (size_t at = 0; at + 6 <= size; at += 6) {
    uint16_t offset;
    uint32_t word;
    std::memcpy(&offset, data + at, 2);
    std::memcpy(&word, data + at + 2, 4);
    size_t where = offset % (patched.size() - 3);
    std::memcpy(patched.data() + where, &word, 4);
  }
  if (size % 6 == 1) patched.resize(data[0] * patched.size() / 256);  // and truncated
  auto image = boot::ParseXbe(std::move(patched), &error);
  if (image) {
    // What a parsed image promises: every section's data lies in the file.
    for (const boot::XbeSection& s : image->sections)
      if (uint64_t(s.rawAddress) + s.rawSize > image->bytes.size()) __builtin_trap();
  }
  return 0;
}
