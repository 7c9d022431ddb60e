#pragma once
// Which of the program's unlocated values of the image the title reads while a run goes on: the
// pages that hold them are made inaccessible, and each access of a thread other than the one
// that started the watch is noted (the page opened for that one instruction, then closed again).
// Linux x86-64 only, for the whole-program tests. Its pages take their faults here first, so the
// runtime's own watch of the stand-ins' pages (memory::WatchPages) sees no first access to them
// while it runs: for a run that goes through, as the tests' runs do.

#include <cstdint>
#include <string>
#include <vector>

#include "host/runtime/game_data.h"

namespace path_reads {

// Starts noting reads (the calling thread's own reads are not noted).
void Start();
// Ends the watch; every page is accessible again.
void Stop();

// An element of an unlocated value that was read, and where its value came from.
struct Read {
  const guest::DataDeclaration* declaration;
  uint32_t element;
  guest::ElementSource source;
  std::string name;  // "kName" or "kName[i]"
};
// The elements read since Start, in address order.
std::vector<Read> Reads();

}  // namespace path_reads
