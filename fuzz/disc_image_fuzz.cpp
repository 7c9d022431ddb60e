// Fuzz target of the disc image reader: the input is an image from its volume descriptor
// on (the 32 sectors in front of it read as zeros), so that short inputs reach the
// directory tables. Every entry found is looked up again by name and read at its edges.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/shell/disc_image.h"

namespace {

class FuzzSource : public files::ByteSource {
 public:
  FuzzSource(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
  uint64_t Size() const override { return kFront + bytes_.size(); }
  size_t ReadAt(uint64_t offset, void* out, size_t size) override {
    if (offset >= Size()) return 0;
    size = size_t(std::min<uint64_t>(size, Size() - offset));
    auto* dst = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < size; ++i) {
      const uint64_t at = offset + i;
      dst[i] = at < kFront ? 0 : bytes_[size_t(at - kFront)];
    }
    return size;
  }

 private:
  static constexpr uint64_t kFront = uint64_t(files::kVolumeDescriptorSector) * files::kDiscSectorSize;
  std::vector<uint8_t> bytes_;
};

void Walk(files::DiscImage& image, const files::DiscEntry& folder, std::vector<std::string>& path, int& budget) {
  if (path.size() > 12) return;
  for (const files::DiscEntry& e : image.List(folder)) {
    if (--budget < 0) return;
    path.push_back(e.name);
    std::vector<std::string> upper = path;
    for (char& ch : upper.back())
      if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    (void)image.Lookup(upper);
    uint8_t buffer[64];
    (void)image.Read(e, 0, buffer, sizeof buffer);
    if (e.size) (void)image.Read(e, e.size - 1, buffer, sizeof buffer);
    (void)image.Read(e, 0xFFFFFFF0u, buffer, sizeof buffer);
    if (e.IsDirectory()) Walk(image, e, path, budget);
    path.pop_back();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)files::ParseDirectoryTable({data, size});
  std::string error;
  auto image = files::DiscImage::Open(std::make_unique<FuzzSource>(data, size), &error);
  if (!image) return 0;
  std::vector<std::string> path;
  int budget = 4096;
  Walk(*image, image->root(), path, budget);
  (void)image->EntriesPastTheEnd();
  return 0;
}
