// Every library entry of the table that our layer holds is bound at its address.
#include "title/libs/entries.h"

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"

namespace libs {
namespace {

TEST(LibraryEntries, OurEntriesAreBoundAndNoneTwice) {
  for (const LibraryEntry& entry : kLibraryEntries) {
    if (entry.boundBy != BoundBy::Libs) continue;
    EXPECT_NE(dispatch::FindFunction(entry.address), nullptr) << entry.name;
  }
  for (const UnlocatedLibraryEntry& entry : kUnlocatedEntries)
    EXPECT_NE(dispatch::FindFunction(entry.address), nullptr) << entry.name;
  EXPECT_THAT(dispatch::RegistrationConflicts(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace libs
