#pragma once
// Writes small disc images in the console's disc file system, for tests and fuzz seeds:
// folders as balanced entry trees in sector-aligned tables, files after them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace files {

class DiscImageWriter {
 public:
  // Paths use '/' between components ("res/level1.pak"); missing folders are added.
  void AddFile(const std::string& path, std::vector<uint8_t> data);
  void AddFolder(const std::string& path);
  // Lays the bytes of the file at `path` (added before or after) out after every other file's,
  // which otherwise follow in walk order: an image cut where they begin loses that file alone.
  void PlaceLast(const std::string& path);
  // The image, with the game partition starting at partitionOffset (0 for an extracted
  // image, or one of the whole-disc offsets).
  std::vector<uint8_t> Build(uint64_t partitionOffset = 0) const;

 private:
  struct Node {
    bool folder = true;
    std::vector<uint8_t> data;
    std::map<std::string, std::unique_ptr<Node>> children;
  };
  Node& FolderAt(const std::vector<std::string>& parts, size_t count);
  Node root_;
  std::vector<std::string> last_;  // the path's components, or empty
};

}  // namespace files
