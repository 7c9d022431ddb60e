// Writes the fuzz target's starting corpus into the folder given: small images, cut to
// start at the volume descriptor as the target reads them.

#include <cstdio>
#include <fstream>
#include <string>

#include "host/shell/disc_image.h"
#include "host/shell/disc_image_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: disc_image_seeds <folder>\n");
    return 2;
  }
  auto write = [&](const char* name, const files::DiscImageWriter& w) {
    std::vector<uint8_t> image = w.Build();
    const size_t front = size_t(files::kVolumeDescriptorSector) * files::kDiscSectorSize;
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data() + front), std::streamsize(image.size() - front));
  };
  files::DiscImageWriter small;
  small.AddFile("default.xbe", std::vector<uint8_t>(300, 0xE5));
  small.AddFile("res/level1.pak", std::vector<uint8_t>(100, 1));
  small.AddFolder("res/empty");
  write("small.img", small);
  files::DiscImageWriter wide;
  for (int i = 0; i < 40; ++i) wide.AddFile("f/" + std::to_string(i) + ".bin", {uint8_t(i)});
  write("wide.img", wide);
  files::DiscImageWriter deep;
  deep.AddFile("a/b/c/d/e/f/g.txt", {'x'});
  write("deep.img", deep);
  return 0;
}
