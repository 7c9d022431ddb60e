#include "host/shell/xbe.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/shell/log.h"

namespace boot {
namespace {

// Image header fields (file offsets).
constexpr uint32_t kMagic = 0x48454258;  // "XBEH"
constexpr uint32_t kOffBase = 0x104;
constexpr uint32_t kOffHeadersSize = 0x108;
constexpr uint32_t kOffImageSize = 0x10C;
constexpr uint32_t kOffImageHeaderSize = 0x110;
constexpr uint32_t kOffTimeDate = 0x114;
constexpr uint32_t kOffCertificate = 0x118;
// The signature key within the certificate.
constexpr uint32_t kCertSignatureKey = 0xC0;
constexpr uint32_t kOffSectionCount = 0x11C;
constexpr uint32_t kOffSectionHeaders = 0x120;
constexpr uint32_t kOffInitFlags = 0x124;
constexpr uint32_t kOffEntry = 0x128;
constexpr uint32_t kOffTls = 0x12C;
constexpr uint32_t kOffStackCommit = 0x130;
constexpr uint32_t kOffKernelThunk = 0x158;
constexpr uint32_t kOffLibraryCount = 0x160;
constexpr uint32_t kOffLibraries = 0x164;
constexpr uint32_t kImageHeaderMinimum = 0x178;

constexpr uint32_t kSectionHeaderSize = 0x38;
constexpr uint32_t kLibrarySize = 16;
constexpr uint32_t kTlsSize = 24;
constexpr uint32_t kMaxNameLength = 64;
constexpr uint32_t kMaxTlsSize = 16 * 1024 * 1024;

// Keys of the encoded entry point and thunk table address.
constexpr uint32_t kEntryKeyRetail = 0xA8FC57AB;
constexpr uint32_t kEntryKeyDebug = 0x94859D4B;
constexpr uint32_t kThunkKeyRetail = 0x5B6D40B6;
constexpr uint32_t kThunkKeyDebug = 0xEFB1F152;

constexpr uint32_t kImportByOrdinal = 0x80000000;

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

bool Fail(std::string* error, const char* format, ...) HVN_PRINTF(2, 3);
bool Fail(std::string* error, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (error) *error = text;
  return false;
}

// Guest addresses of the loaded image -> file offsets, for the ranges the file holds.
class AddressMap {
 public:
  AddressMap(const XbeImage& image) : image_(image) {}

  // File offset of [address, address + length) when the file holds all of it.
  std::optional<size_t> Offset(uint32_t address, uint32_t length) const {
    auto inside = [&](uint64_t start, uint64_t size, uint64_t file) -> std::optional<size_t> {
      if (address < start || uint64_t(address) + length > start + size) return std::nullopt;
      return size_t(file + (address - start));
    };
    if (auto o = inside(image_.baseAddress, image_.headersSize, 0)) return o;
    for (const XbeSection& s : image_.sections)
      if (auto o = inside(s.virtualAddress, std::min(s.rawSize, s.virtualSize), s.rawAddress))
        return o;
    return std::nullopt;
  }
  bool InHeaders(uint32_t address, uint64_t length) const {
    return address >= image_.baseAddress &&
           uint64_t(address) + length <= uint64_t(image_.baseAddress) + image_.headersSize;
  }
  // A NUL-terminated string of the headers, at most kMaxNameLength characters.
  std::optional<std::string> HeaderString(uint32_t address) const {
    if (!InHeaders(address, 1)) return std::nullopt;
    size_t at = address - image_.baseAddress;
    std::string text;
    while (at < image_.headersSize && text.size() < kMaxNameLength) {
      char ch = char(image_.bytes[at++]);
      if (ch == 0) return text;
      text.push_back(ch);
    }
    return std::nullopt;
  }

 private:
  const XbeImage& image_;
};

bool ParseSections(XbeImage& x, std::string* error) {
  const std::vector<uint8_t>& b = x.bytes;
  uint32_t count = U32(b, kOffSectionCount);
  uint32_t headers = U32(b, kOffSectionHeaders);
  if (count == 0) return Fail(error, "the image has no sections");
  if (count > kMaxSections)
    return Fail(error, "the image claims %u sections (at most %u)", count, kMaxSections);
  AddressMap map(x);
  if (!map.InHeaders(headers, uint64_t(count) * kSectionHeaderSize))
    return Fail(error, "the %u section headers at %08X lie outside the image headers", count,
                headers);
  size_t at = headers - x.baseAddress;
  for (uint32_t i = 0; i < count; ++i, at += kSectionHeaderSize) {
    XbeSection s;
    s.flags = U32(b, at);
    s.virtualAddress = U32(b, at + 4);
    s.virtualSize = U32(b, at + 8);
    s.rawAddress = U32(b, at + 12);
    s.rawSize = U32(b, at + 16);
    uint32_t nameAddress = U32(b, at + 20);
    auto name = map.HeaderString(nameAddress);
    if (!name) return Fail(error, "section %u has no readable name (at %08X)", i, nameAddress);
    s.name = *name;
    if (uint64_t(s.rawAddress) + s.rawSize > b.size())
      return Fail(error, "section %s runs past the end of the file (%u bytes at %u, file %zu)",
                  s.name.c_str(), s.rawSize, s.rawAddress, b.size());
    uint64_t end = uint64_t(s.virtualAddress) + s.virtualSize;
    if (s.virtualSize != 0 &&
        (s.virtualAddress < uint64_t(x.baseAddress) + x.headersSize || end > kXbeImageLimit))
      return Fail(error, "section %s at %08X..%08llX lies outside the image's address range",
                  s.name.c_str(), s.virtualAddress, (unsigned long long)end);
    x.sections.push_back(std::move(s));
  }
  // No two sections may claim the same guest memory.
  std::vector<const XbeSection*> order;
  for (const XbeSection& s : x.sections)
    if (s.virtualSize != 0) order.push_back(&s);
  std::sort(order.begin(), order.end(), [](const XbeSection* a, const XbeSection* b) {
    return a->virtualAddress < b->virtualAddress;
  });
  for (size_t i = 1; i < order.size(); ++i) {
    const XbeSection& a = *order[i - 1];
    const XbeSection& c = *order[i];
    if (uint64_t(a.virtualAddress) + a.virtualSize > c.virtualAddress)
      return Fail(error, "sections %s and %s overlap at %08X", a.name.c_str(), c.name.c_str(),
                  c.virtualAddress);
  }
  return true;
}

bool InSomeSection(const XbeImage& x, uint32_t address) {
  for (const XbeSection& s : x.sections)
    if (address - s.virtualAddress < s.virtualSize) return true;
  return false;
}

bool ParseLibraries(XbeImage& x, std::string* error) {
  uint32_t count = U32(x.bytes, kOffLibraryCount);
  uint32_t address = U32(x.bytes, kOffLibraries);
  if (count == 0) return true;
  if (count > kMaxLibraries)
    return Fail(error, "the image claims %u library versions (at most %u)", count, kMaxLibraries);
  AddressMap map(x);
  if (!map.InHeaders(address, uint64_t(count) * kLibrarySize))
    return Fail(error, "the library versions at %08X lie outside the image headers", address);
  size_t at = address - x.baseAddress;
  for (uint32_t i = 0; i < count; ++i, at += kLibrarySize) {
    XbeLibrary lib;
    const char* name = reinterpret_cast<const char*>(x.bytes.data() + at);
    lib.name.assign(name, strnlen(name, 8));
    lib.major = U16(x.bytes, at + 8);
    lib.minor = U16(x.bytes, at + 10);
    lib.build = U16(x.bytes, at + 12);
    lib.flags = U16(x.bytes, at + 14);
    x.libraries.push_back(std::move(lib));
  }
  return true;
}

bool ParseKernelImports(XbeImage& x, std::string* error) {
  AddressMap map(x);
  for (uint32_t i = 0;; ++i) {
    if (i > kMaxKernelImports)
      return Fail(error, "the kernel import table at %08X has no end within %u entries",
                  x.kernelThunkAddress, kMaxKernelImports);
    auto at = map.Offset(x.kernelThunkAddress + 4 * i, 4);
    if (!at)
      return Fail(error, "the kernel import table at %08X runs past its section's data",
                  x.kernelThunkAddress);
    uint32_t value = U32(x.bytes, *at);
    if (value == 0) return true;
    if (!(value & kImportByOrdinal))
      return Fail(error, "kernel import %u (%08X) is not an import by ordinal", i, value);
    x.kernelImports.push_back(value & ~kImportByOrdinal);
  }
}

bool ParseTls(XbeImage& x, std::string* error) {
  uint32_t address = U32(x.bytes, kOffTls);
  if (address == 0) return true;
  auto at = AddressMap(x).Offset(address, kTlsSize);
  if (!at) return Fail(error, "the TLS directory at %08X is not in the file", address);
  XbeTls t;
  t.dataStart = U32(x.bytes, *at);
  t.dataEnd = U32(x.bytes, *at + 4);
  t.indexAddress = U32(x.bytes, *at + 8);
  t.callbacksAddress = U32(x.bytes, *at + 12);
  t.zeroFillSize = U32(x.bytes, *at + 16);
  t.characteristics = U32(x.bytes, *at + 20);
  if (t.dataEnd < t.dataStart || uint64_t(t.dataEnd - t.dataStart) + t.zeroFillSize > kMaxTlsSize)
    return Fail(error, "the TLS directory at %08X describes %08X..%08X plus %u bytes", address,
                t.dataStart, t.dataEnd, t.zeroFillSize);
  x.tls = t;
  return true;
}

void ParseCertificate(XbeImage& x) {
  uint32_t address = U32(x.bytes, kOffCertificate);
  AddressMap map(x);
  if (!map.InHeaders(address, 0x0C + 80)) return;
  size_t at = address - x.baseAddress;
  x.titleId = U32(x.bytes, at + 8);
  for (uint32_t i = 0; i < 40; ++i) {
    char16_t ch = char16_t(U16(x.bytes, at + 0x0C + 2 * i));
    if (ch == 0) break;
    x.titleName.push_back(ch);
  }
  if (map.InHeaders(address, kCertSignatureKey + 16)) {
    std::array<uint8_t, 16> key;
    std::memcpy(key.data(), x.bytes.data() + at + kCertSignatureKey, key.size());
    x.signatureKey = key;
  }
}

}  // namespace

const XbeSection* XbeImage::SectionAt(uint32_t address) const {
  const XbeSection* found = nullptr;
  for (const XbeSection& s : sections)
    if (address - s.virtualAddress < s.virtualSize) found = &s;
  return found;
}

std::optional<XbeImage> ParseXbe(std::vector<uint8_t> bytes, std::string* error) {
  XbeImage x;
  x.bytes = std::move(bytes);
  const std::vector<uint8_t>& b = x.bytes;
  if (b.size() < kImageHeaderMinimum) {
    Fail(error, "the file is %zu bytes, too short for an image header", b.size());
    return std::nullopt;
  }
  if (U32(b, 0) != kMagic) {
    Fail(error, "the file does not start with \"XBEH\"");
    return std::nullopt;
  }
  x.baseAddress = U32(b, kOffBase);
  x.headersSize = U32(b, kOffHeadersSize);
  x.imageSize = U32(b, kOffImageSize);
  x.timeDate = U32(b, kOffTimeDate);
  x.initFlags = U32(b, kOffInitFlags);
  x.stackCommit = U32(b, kOffStackCommit);
  uint32_t imageHeaderSize = U32(b, kOffImageHeaderSize);
  if (x.baseAddress != kXbeBaseAddress) {
    Fail(error, "the image's base address is %08X, not %08X", x.baseAddress, kXbeBaseAddress);
    return std::nullopt;
  }
  if (x.headersSize < kImageHeaderMinimum || x.headersSize > b.size()) {
    Fail(error, "the headers are %u bytes, outside %u..%zu", x.headersSize, kImageHeaderMinimum,
         b.size());
    return std::nullopt;
  }
  if (imageHeaderSize > x.headersSize) {
    Fail(error, "the image header (%u bytes) is larger than the headers (%u)", imageHeaderSize,
         x.headersSize);
    return std::nullopt;
  }
  if (uint64_t(x.baseAddress) + x.imageSize > kXbeImageLimit || x.imageSize < x.headersSize) {
    Fail(error, "the image size %08X does not fit the guest address space", x.imageSize);
    return std::nullopt;
  }
  if (!ParseSections(x, error) || !ParseLibraries(x, error)) return std::nullopt;

  uint32_t encodedEntry = U32(b, kOffEntry);
  uint32_t encodedThunk = U32(b, kOffKernelThunk);
  if (InSomeSection(x, encodedEntry ^ kEntryKeyRetail)) {
    x.entryPoint = encodedEntry ^ kEntryKeyRetail;
    x.kernelThunkAddress = encodedThunk ^ kThunkKeyRetail;
  } else if (InSomeSection(x, encodedEntry ^ kEntryKeyDebug)) {
    x.entryPoint = encodedEntry ^ kEntryKeyDebug;
    x.kernelThunkAddress = encodedThunk ^ kThunkKeyDebug;
    x.debugImage = true;
  } else {
    Fail(error, "the entry point (encoded %08X) lies in no section", encodedEntry);
    return std::nullopt;
  }
  if (!ParseKernelImports(x, error) || !ParseTls(x, error)) return std::nullopt;
  ParseCertificate(x);
  return x;
}

}  // namespace boot
