#pragma once
// The object mover (`GameObject::MoveWithCollision`) faked for the tests of its callers: every
// call is kept with each of its six arguments, and the displacement's three floats as they were
// when the caller called (callers often hand a vector of their own frame, gone once they
// return). A test compares the calls with what its routine hands: the mover, the step, the
// object to ignore, the narrow flag, the contact word and the quiet flag.

#include <cstdint>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/core/entries.h"
#include "title/math/vector.h"

namespace testing_core {

struct MoveCall {
  uint32_t mover = 0;
  math::Vec3f step{};  // the displacement's floats at the call
  uint32_t ignore = 0, narrow = 0, contactOut = 0, quiet = 0;

  bool operator==(const MoveCall& o) const {
    return mover == o.mover && step.x == o.step.x && step.y == o.step.y && step.z == o.step.z &&
           ignore == o.ignore && narrow == o.narrow && contactOut == o.contactOut && quiet == o.quiet;
  }
};

inline std::ostream& operator<<(std::ostream& s, const MoveCall& m) {
  return s << std::hex << "{mover 0x" << m.mover << std::dec << ", step (" << m.step.x << ", " << m.step.y << ", "
           << m.step.z << ")" << std::hex << ", ignore 0x" << m.ignore << ", narrow " << m.narrow << ", contact 0x"
           << m.contactOut << ", quiet " << m.quiet << std::dec << "}";
}

// What the fake has been handed: the calls in order, and the displacement's address of each.
struct MoveLog {
  std::vector<MoveCall> calls;
  std::vector<uint32_t> vectors;

  void Clear() { calls.clear(), vectors.clear(); }
};

// For a test whose steps another test checks: every call moved `mover` and handed the other
// four words given, and there was at least one.
inline void ExpectMovesOf(const MoveLog& log, uint32_t mover, uint32_t ignore = 0, uint32_t narrow = 0,
                          uint32_t contactOut = 0, uint32_t quiet = 0) {
  EXPECT_FALSE(log.calls.empty());
  for (const MoveCall& m : log.calls) {
    EXPECT_EQ(m.mover, mover) << m;
    EXPECT_EQ((std::vector<uint32_t>{m.ignore, m.narrow, m.contactOut, m.quiet}),
              (std::vector<uint32_t>{ignore, narrow, contactOut, quiet}))
        << m;
  }
}

// The fake's answer to a call, given the call and the displacement's address; without one the
// mover reports nothing done (0).
using MoveAnswer = std::function<uint32_t(const MoveCall&, uint32_t displacement)>;

// Puts the fake in at the mover's entry for this test, recording into `log`.
inline void FakeObjectMover(testing_guest::GuestTest& test, MoveLog& log, MoveAnswer answer = {}) {
  test.Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      core::kMoveWithCollision.kAddress,
      [&log, answer = std::move(answer)](uint32_t m, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t out,
                                         uint32_t quiet) {
        log.calls.push_back({m, memory::Ref<math::Vec3f>(d), ignore, narrow, out, quiet});
        log.vectors.push_back(d);
        return answer ? answer(log.calls.back(), d) : 0u;
      });
}

}  // namespace testing_core
