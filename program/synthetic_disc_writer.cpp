// Writes the synthetic disc that boots to the front end's menu into a folder, and its
// game-data table into a file, for a run of the program as a player starts it:
//   synthetic_disc_writer <disc folder> <game-data file> [seed [level [compiler [target]]]]
// The seed draws the disc's names (the fixed disc's by default); the compiler (clang or gcc, clang
// by default), level (1, 2, s or 3, 2 by default) and target (i686, pentium3 or i686-frame-pointer,
// i686 by default) name the build of its compiled code (program/guest_build.h lists them). Then
// HVN_GAME_DATA=<game-data file> scripts/run.sh, with the disc folder as the program's `assets`.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "program/synthetic_disc.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 7) {
    std::fprintf(stderr,
                 "usage: synthetic_disc_writer <disc folder> <game-data file> [seed [level [compiler [target]]]]\n");
    return 2;
  }
  disc::DiscChoice choice = disc::kFixedDisc;
  const std::string seed = argc > 3 ? argv[3] : "", level = argc > 4 ? argv[4] : "2",
                    compiler = argc > 5 ? argv[5] : "clang", target = argc > 6 ? argv[6] : "i686";
  if (!seed.empty() && (seed.size() > 19 || seed.find_first_not_of("0123456789") != std::string::npos)) {
    std::fprintf(stderr, "synthetic_disc_writer: the seed \"%s\" is not a decimal number\n", seed.c_str());
    return 2;
  }
  if (!disc::ParseBuild(compiler, level, target, &choice.build)) {
    std::fprintf(stderr,
                 "synthetic_disc_writer: no code is compiled by \"%s\" at level \"%s\" for \"%s\" (clang builds %s; gcc "
                 "builds %s)\n",
                 compiler.c_str(), level.c_str(), target.c_str(), disc::BuildsOf(disc::GuestCompiler::kClang).c_str(),
                 disc::BuildsOf(disc::GuestCompiler::kGcc).c_str());
    return 2;
  }
  if (!seed.empty()) choice.seed = std::stoull(seed);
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
