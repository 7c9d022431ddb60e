#pragma once
// Test support: the system library's file calls faked over a map of synthetic files, for
// the reader and pack tests. Reads complete at the first wait that comes after them
// (or after a given number of zero time-out polls).

#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/pack_reader.h"

namespace core::testing_disc {

struct CreateCall {
  std::string path;
  uint32_t share, flags;
};
struct ReadCall {
  uint32_t handle, buffer, length, offset, routine;
};

class FakeDisc {
 public:
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<CreateCall> creates;
  std::vector<ReadCall> reads;
  std::vector<uint32_t> closed;
  int pollsBeforeDone = 0;  // zero time-out waits that still see the read running
  uint32_t readResult = 1;
  uint32_t lastError = 0;
  bool pending = false;
  int waits = 0;

  static constexpr uint32_t kEvent = 0x5E5E;
  static constexpr uint32_t kHandleBase = 0x100;

  // Handles count up from kHandleBase, one per successful open.
  std::vector<std::string> opened;
};

// Installs the fakes through the fixture's Fake.
template <class Test>
void InstallDisc(Test& t, FakeDisc& d) {
  using guest::Stdcall;
  t.template Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kCreateFileAt, [&d](uint32_t name, uint32_t, uint32_t share, uint32_t, uint32_t, uint32_t flags, uint32_t) {
        std::string path = memory::ReadGuestCString(name, 256);
        d.creates.push_back({path, share, flags});
        if (!d.files.count(path)) return kInvalidHandle;
        d.opened.push_back(path);
        return FakeDisc::kHandleBase + uint32_t(d.opened.size() - 1);
      });
  t.template Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(kGetFileSizeAt, [&d](uint32_t h, uint32_t) {
    return uint32_t(d.files[d.opened.at(h - FakeDisc::kHandleBase)].size());
  });
  t.template Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kReadFileExAt, [&d](uint32_t h, uint32_t buffer, uint32_t length, uint32_t overlapped, uint32_t routine) {
        uint32_t offset = memory::Load32(overlapped + 8);
        d.reads.push_back({h, buffer, length, offset, routine});
        if (d.readResult == 0) return 0u;
        const std::vector<uint8_t>& f = d.files[d.opened.at(h - FakeDisc::kHandleBase)];
        for (uint32_t i = 0; i < length && offset + i < f.size(); ++i) memory::Store8(buffer + i, f[offset + i]);
        d.pending = true;
        return 1u;
      });
  t.template Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(
      kWaitForSingleObjectExAt, [&d](uint32_t event, uint32_t ms, uint32_t) {
        EXPECT_EQ(event, FakeDisc::kEvent);
        ++d.waits;
        if (!d.pending) return kWaitTimeout;
        if (ms == 0 && d.pollsBeforeDone > 0) {
          --d.pollsBeforeDone;
          return kWaitTimeout;
        }
        d.pending = false;
        return 0u;
      });
  t.template Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kCreateEventAt, [](uint32_t, uint32_t, uint32_t, uint32_t) { return FakeDisc::kEvent; });
  t.template Fake<Stdcall, uint32_t(uint32_t)>(kCloseHandleAt, [&d](uint32_t h) {
    d.closed.push_back(h);
    return 1u;
  });
  t.template Fake<Stdcall, uint32_t()>(kGetLastErrorAt, [&d]() { return d.lastError; });
  t.template Fake<guest::Cdecl, uint32_t()>(0x105137, []() { return 0u; });  // ReturnZero
}

// Thrown by the fake read-error screen, which never returns in the title.
struct ReadErrorScreen {
  uint32_t name;
};

}  // namespace core::testing_disc
