// The whole program's data declarations: every global word, record and buffer of the title and
// every value of its image that the program names, with its address and size.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "host/runtime/globals.h"

namespace {

using guest::DataKind;

std::string Listing() {
  std::string text;
  char line[160];
  for (const guest::DataDeclaration& d : guest::DataDeclarations()) {
    std::snprintf(line, sizeof line, "%08X %6u %-6s %s%s%s\n", d.address, d.size,
                  d.kind == DataKind::kImage ? "image" : "global", d.name, d.within ? " in " : "",
                  d.within ? d.within : "");
    text += line;
  }
  return text;
}

TEST(ProgramData, NoTwoDeclarationsShareBytes) {
  ASSERT_FALSE(guest::DataDeclarations().empty());
  EXPECT_THAT(guest::DataConflicts(guest::DataDeclarations()), ::testing::IsEmpty()) << Listing();
}

// Records of the image that families not built yet locate: nothing the program declares may
// lie on them until a declaration of their own takes their place.
TEST(ProgramData, NothingLandsOnImageRecordsLocatedElsewhere) {
  const guest::DataDeclaration located[] = {
      {"ScanOrderTable", 0x1CFF68, 16 * 64, DataKind::kImage},
      {"SwfDisplayRecords", 0x468168, 128 * 68, DataKind::kGlobal},
  };
  std::vector<guest::DataDeclaration> list = guest::DataDeclarations();
  for (const guest::DataDeclaration& record : located) {
    bool declared = false;
    for (const guest::DataDeclaration& d : list) declared |= std::string(d.name) == record.name;
    if (!declared) list.push_back(record);
  }
  EXPECT_THAT(guest::DataConflicts(list), ::testing::IsEmpty()) << Listing();
}

}  // namespace
