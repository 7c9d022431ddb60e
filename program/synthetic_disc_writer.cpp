// Writes the synthetic disc that boots to the front end's menu into a folder, and its
// game-data table into a file, for a run of the program as a player starts it:
//   synthetic_disc_writer <disc folder> <game-data file> [seed [level]]
// The seed draws the disc's names (the fixed disc's by default); the level (1 or 2, 2 by default)
// is the one its compiled code carries. Then HVN_GAME_DATA=<game-data file> scripts/run.sh, with
// the disc folder as the program's `assets`.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "program/synthetic_disc.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: synthetic_disc_writer <disc folder> <game-data file> [seed [level]]\n");
    return 2;
  }
  disc::DiscChoice choice = disc::kFixedDisc;
  const std::string seed = argc > 3 ? argv[3] : "", level = argc > 4 ? argv[4] : "";
  if (!seed.empty() && (seed.size() > 19 || seed.find_first_not_of("0123456789") != std::string::npos)) {
    std::fprintf(stderr, "synthetic_disc_writer: the seed \"%s\" is not a decimal number\n", seed.c_str());
    return 2;
  }
  if (!level.empty() && level != "1" && level != "2") {
    std::fprintf(stderr, "synthetic_disc_writer: the level \"%s\" is not 1 or 2\n", level.c_str());
    return 2;
  }
  if (!seed.empty()) choice.seed = std::stoull(seed);
  if (!level.empty()) choice.level = level[0] - '0';
  try {
    const disc::SyntheticDisc d = disc::FrontEndDisc(choice);
    d.WriteTo(argv[1]);
    d.WriteGameData(argv[2]);
    std::printf("%s\n", disc::DescribeChoice(choice).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "synthetic_disc_writer: %s\n", e.what());
    return 1;
  }
  return 0;
}
