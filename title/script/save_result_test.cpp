// Whether the save worker's last operation succeeded: read through the device's own request for
// its result byte (code 23), non-zero exactly when that byte is 0 (no error recorded).
#include <cstdint>
#include <tuple>
#include <vector>

#include "gtest/gtest.h"
#include "host/testing/guest_test.h"
#include "title/script/entries.h"

namespace script {
namespace {

using guest::Cdecl;

class SaveResultTest : public testing_guest::GuestTest {};

TEST_F(SaveResultTest, SucceededExactlyWhenNoErrorIsRecorded) {
  std::vector<std::tuple<int32_t, int32_t, int32_t>> requests;
  int32_t answer = 0;
  Fake<Cdecl, int32_t(int32_t, int32_t, int32_t)>(0x13FD24, [&](int32_t code, int32_t a, int32_t b) {
    requests.emplace_back(code, a, b);
    return answer;
  });
  // The byte comes back sign-extended; an error code of either sign is a failure.
  const struct {
    int32_t answer;
    bool succeeded;
  } cases[] = {{0, true}, {9, false}, {-9, false}, {1, false}, {-128, false}, {127, false}};
  for (const auto& k : cases) {
    answer = k.answer;
    c.eax = 0x12345678;
    const uint8_t got = Call<Cdecl, uint8_t()>(kSaveGetResultByteAt);
    EXPECT_EQ(got != 0, k.succeeded) << k.answer;
  }
  EXPECT_EQ(requests, (std::vector<std::tuple<int32_t, int32_t, int32_t>>(6, {23, 0, 0})));
}

}  // namespace
}  // namespace script
