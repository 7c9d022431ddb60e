#pragma once
// The console's executable format (XBE): parsing of default.xbe.
//
// Layout: an image header at file offset 0 whose fields are guest addresses inside the
// image as it is loaded at its base address (0x10000); the headers are loaded as they are
// at the base, every section at its virtual address. The entry point and the address of
// the kernel import thunk table are stored XOR-ed with a key that differs between retail
// and debug images.
//
// The file comes from the player; a malformed one is refused with a clear error, never
// read out of bounds.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace boot {

// Section flags.
inline constexpr uint32_t kSectionWritable = 0x1;
inline constexpr uint32_t kSectionExecutable = 0x4;

struct XbeSection {
  std::string name;
  uint32_t flags = 0;
  uint32_t virtualAddress = 0;
  uint32_t virtualSize = 0;
  uint32_t rawAddress = 0;  // file offset of its data
  uint32_t rawSize = 0;
};

struct XbeLibrary {
  std::string name;  // up to 8 characters
  uint16_t major = 0, minor = 0, build = 0, flags = 0;
};

// The image's thread-local storage template.
struct XbeTls {
  uint32_t dataStart = 0, dataEnd = 0;  // guest range of the initial data
  uint32_t indexAddress = 0;            // where the TLS index is stored
  uint32_t callbacksAddress = 0;
  uint32_t zeroFillSize = 0;
  uint32_t characteristics = 0;
  uint32_t Size() const { return dataEnd - dataStart + zeroFillSize; }
};

// Initialisation flags of the image header.
inline constexpr uint32_t kInitMountUtilityDrive = 0x1;
inline constexpr uint32_t kInitFormatUtilityDrive = 0x2;

struct XbeImage {
  std::vector<uint8_t> bytes;  // the whole file
  uint32_t baseAddress = 0;
  uint32_t headersSize = 0;
  uint32_t imageSize = 0;
  uint32_t timeDate = 0;
  uint32_t initFlags = 0;
  uint32_t entryPoint = 0;  // decoded
  bool debugImage = false;  // the entry point decoded with the debug key
  uint32_t kernelThunkAddress = 0;  // decoded
  uint32_t stackCommit = 0;
  uint32_t titleId = 0;
  std::u16string titleName;
  // The certificate's signature key: the game's own key for its saved-game signatures.
  std::optional<std::array<uint8_t, 16>> signatureKey;
  std::vector<XbeSection> sections;  // in header order
  std::vector<XbeLibrary> libraries;
  std::vector<uint32_t> kernelImports;  // ordinals, in thunk-table order
  std::optional<XbeTls> tls;

  // The section whose virtual range holds the address (the last one in header order when
  // several do), or null.
  const XbeSection* SectionAt(uint32_t address) const;
};

// Limits that keep a hostile header from making the parser loop or allocate for long.
inline constexpr uint32_t kMaxSections = 1024;
inline constexpr uint32_t kMaxLibraries = 256;
inline constexpr uint32_t kMaxKernelImports = 1024;
inline constexpr uint32_t kXbeBaseAddress = 0x10000;
// The image lies below the console's shared memory window.
inline constexpr uint32_t kXbeImageLimit = 0x80000000;

// Parses the file. On failure returns nothing and says why in error.
std::optional<XbeImage> ParseXbe(std::vector<uint8_t> bytes, std::string* error);

}  // namespace boot
