// Writes the synthetic disc that boots to the front end's menu into a folder, and its
// game-data table into a file, for a run of the program as a player starts it:
//   synthetic_disc_writer <disc folder> <game-data file>
// Then HVN_GAME_DATA=<game-data file> scripts/run.sh, with the disc folder as the program's
// `assets`.

#include <cstdio>
#include <exception>
#include <filesystem>

#include "program/synthetic_disc.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: synthetic_disc_writer <disc folder> <game-data file>\n");
    return 2;
  }
  try {
    const disc::SyntheticDisc d = disc::FrontEndDisc();
    d.WriteTo(argv[1]);
    d.WriteGameData(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "synthetic_disc_writer: %s\n", e.what());
    return 1;
  }
  return 0;
}
