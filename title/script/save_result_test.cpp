// The save device's result byte as the script services hand it on: read through the device's own
// request for it (code 23), its low byte answered as it is, 0 while no error is recorded.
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

TEST_F(SaveResultTest, TheByteIsTheAnswerOfTheResultRequest) {
  std::vector<std::tuple<int32_t, int32_t, int32_t>> requests;
  int32_t answer = 0;
  Fake<Cdecl, int32_t(int32_t, int32_t, int32_t)>(0x13FD24, [&](int32_t code, int32_t a, int32_t b) {
    requests.emplace_back(code, a, b);
    return answer;
  });
  const struct {
    int32_t answer;
    uint8_t byte;
  } cases[] = {{0, 0}, {9, 9}, {-9, 0xF7}, {13, 13}};
  for (const auto& k : cases) {
    answer = k.answer;
    c.eax = 0x12345678;
    EXPECT_EQ((Call<Cdecl, uint8_t()>(kSaveGetResultByteAt)), k.byte) << k.answer;
  }
  EXPECT_EQ(requests, (std::vector<std::tuple<int32_t, int32_t, int32_t>>(4, {23, 0, 0})));
}

}  // namespace
}  // namespace script
