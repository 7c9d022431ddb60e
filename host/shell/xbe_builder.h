#pragma once
// Builds small synthetic XBE files for tests: the image header, a certificate, section
// headers with names, library versions, a kernel import table placed inside a section and
// an optional TLS directory. Every field of the result can be changed afterwards with Poke.

#include <array>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace boot_test {

class XbeBuilder {
 public:
  // Where the builder lays out the headers (file offsets = guest offsets from 0x10000).
  static constexpr uint32_t kBase = 0x10000;
  static constexpr uint32_t kHeadersSize = 0x1000;
  static constexpr uint32_t kCertificate = 0x180;
  static constexpr uint32_t kSectionHeaders = 0x400;
  static constexpr uint32_t kSectionHeaderSize = 0x38;
  static constexpr uint32_t kNames = 0x800;
  static constexpr uint32_t kLibraries = 0x900;
  static constexpr uint32_t kTlsDirectory = 0xA00;
  static constexpr uint32_t kEntryKeyRetail = 0xA8FC57AB;
  static constexpr uint32_t kThunkKeyRetail = 0x5B6D40B6;
  static constexpr uint32_t kEntryKeyDebug = 0x94859D4B;
  static constexpr uint32_t kThunkKeyDebug = 0xEFB1F152;

  struct Section {
    std::string name;
    uint32_t virtualAddress;
    uint32_t virtualSize;
    std::vector<uint8_t> data;  // raw data (may be shorter than the virtual size)
    uint32_t flags = 0x6;       // preload, executable
  };
  struct Library {
    std::string name;
    uint16_t major, minor, build;
  };

  std::vector<Section> sections;
  std::vector<Library> libraries;
  uint32_t entryPoint = 0;
  uint32_t thunkAddress = 0;  // inside a section's raw data; 0: none
  std::vector<uint32_t> imports;
  uint32_t initFlags = 0;
  bool debugKeys = false;
  bool withTls = false;
  uint32_t tlsDataStart = 0, tlsDataEnd = 0, tlsIndex = 0, tlsZeroFill = 0;
  std::u16string titleName = u"Synthetic";
  uint32_t titleId = 0x12345678;
  std::array<uint8_t, 16> signatureKey{};

  // A minimal valid image: code at 0x11000 with the entry point, data with the imports.
  static XbeBuilder Minimal() {
    XbeBuilder b;
    b.sections.push_back({".text", 0x11000, 0x2000, std::vector<uint8_t>(0x1800, 0xCC)});
    b.sections.push_back({".data", 0x13000, 0x3000, std::vector<uint8_t>(0x100, 0)});
    b.libraries.push_back({"XAPILIB", 1, 0, 5849});
    b.entryPoint = 0x11000;
    b.thunkAddress = 0x13000;
    b.imports = {1, 49, 95, 156};
    return b;
  }

  std::vector<uint8_t> Build() const {
    // Place the import table into the section that holds it.
    std::vector<Section> placed = sections;
    if (thunkAddress)
      for (Section& s : placed)
        if (thunkAddress - s.virtualAddress < s.virtualSize) {
          size_t at = thunkAddress - s.virtualAddress;
          size_t need = at + 4 * (imports.size() + 1);
          if (s.data.size() < need) s.data.resize(need);
          for (size_t i = 0; i <= imports.size(); ++i)
            Put32(s.data, at + 4 * i, i < imports.size() ? (imports[i] | 0x80000000u) : 0);
        }

    std::vector<uint8_t> f(kHeadersSize, 0);
    uint32_t raw = kHeadersSize;
    std::vector<uint32_t> rawAt;
    for (const Section& s : placed) {
      rawAt.push_back(raw);
      raw += uint32_t((s.data.size() + 0xFFF) & ~size_t(0xFFF));
    }
    f.resize(raw, 0);

    std::memcpy(f.data(), "XBEH", 4);
    uint32_t imageEnd = kBase + kHeadersSize;
    for (const Section& s : placed) imageEnd = std::max(imageEnd, s.virtualAddress + s.virtualSize);
    Put32(f, 0x104, kBase);
    Put32(f, 0x108, kHeadersSize);
    Put32(f, 0x10C, imageEnd - kBase);
    Put32(f, 0x110, 0x178);
    Put32(f, 0x114, 0x3C000000);
    Put32(f, 0x118, kBase + kCertificate);
    Put32(f, 0x11C, uint32_t(placed.size()));
    Put32(f, 0x120, kBase + kSectionHeaders);
    Put32(f, 0x124, initFlags);
    Put32(f, 0x128, entryPoint ^ (debugKeys ? kEntryKeyDebug : kEntryKeyRetail));
    Put32(f, 0x12C, withTls ? kBase + kTlsDirectory : 0);
    Put32(f, 0x130, 0x10000);
    Put32(f, 0x158, thunkAddress ^ (debugKeys ? kThunkKeyDebug : kThunkKeyRetail));
    Put32(f, 0x160, uint32_t(libraries.size()));
    Put32(f, 0x164, kBase + kLibraries);

    Put32(f, kCertificate, 0x1D0);
    Put32(f, kCertificate + 8, titleId);
    for (size_t i = 0; i < titleName.size() && i < 40; ++i)
      Put16(f, kCertificate + 0x0C + 2 * i, uint16_t(titleName[i]));
    for (size_t i = 0; i < signatureKey.size(); ++i) f[kCertificate + 0xC0 + i] = signatureKey[i];

    uint32_t name = kNames;
    for (size_t i = 0; i < placed.size(); ++i) {
      const Section& s = placed[i];
      uint32_t h = kSectionHeaders + uint32_t(i) * kSectionHeaderSize;
      Put32(f, h + 0, s.flags);
      Put32(f, h + 4, s.virtualAddress);
      Put32(f, h + 8, s.virtualSize);
      Put32(f, h + 12, rawAt[i]);
      Put32(f, h + 16, uint32_t(s.data.size()));
      Put32(f, h + 20, kBase + name);
      std::memcpy(f.data() + name, s.name.c_str(), s.name.size() + 1);
      name += uint32_t(s.name.size() + 1);
      if (!s.data.empty()) std::memcpy(f.data() + rawAt[i], s.data.data(), s.data.size());
    }
    for (size_t i = 0; i < libraries.size(); ++i) {
      uint32_t at = kLibraries + 16 * uint32_t(i);
      std::memcpy(f.data() + at, libraries[i].name.c_str(), std::min<size_t>(8, libraries[i].name.size()));
      Put16(f, at + 8, libraries[i].major);
      Put16(f, at + 10, libraries[i].minor);
      Put16(f, at + 12, libraries[i].build);
    }
    if (withTls) {
      Put32(f, kTlsDirectory, tlsDataStart);
      Put32(f, kTlsDirectory + 4, tlsDataEnd);
      Put32(f, kTlsDirectory + 8, tlsIndex);
      Put32(f, kTlsDirectory + 16, tlsZeroFill);
    }
    return f;
  }

  static uint32_t SectionHeader(uint32_t index) { return kSectionHeaders + index * kSectionHeaderSize; }
  static void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); }
  static void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v) { std::memcpy(f.data() + at, &v, 2); }
};

}  // namespace boot_test
