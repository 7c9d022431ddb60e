// Delivery of stream callbacks by DoWork and by the "dsound" thread.
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "host/audio/sound_test.h"

namespace dsound {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kPacketCallbackAt = 0x150000;
constexpr uint32_t kThreadStackTop = 0x00D00000;

class CallbackTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    Fake<S, void(U, U, U)>(kPacketCallbackAt, [this](U, U packetContext, U status) {
      std::lock_guard lock(mutex_);
      delivered_.push_back({packetContext, std::this_thread::get_id()});
    });
  }
  void TearDown() override {
    StopThread();
    SoundTest::TearDown();
  }

  // Runs the "dsound" thread's loop on a thread of its own with its own guest stack.
  void StartThread() {
    stop_ = false;
    thread_ = std::thread([this] {
      X86Context own;
      own.esp = kThreadStackTop;
      RunCallbackThread(own, &stop_);
    });
  }
  void StopThread() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::thread::id ThreadId() const { return thread_.get_id(); }

  // A stream with one short packet queued, completed by one mix call.
  uint32_t CompleteOne(uint32_t packetContext) {
    uint32_t s = Stream(0x2000, 4, Pcm16(1, 48000), kPacketCallbackAt, 0);
    Submit(s, Packet(Alloc(4), 4, packetContext));
    MixFrames(4);
    return s;
  }
  size_t Delivered() {
    std::lock_guard lock(mutex_);
    return delivered_.size();
  }
  bool WaitForDeliveries(size_t n, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (Delivered() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  struct Delivery {
    uint32_t packetContext;
    std::thread::id thread;
  };
  std::mutex mutex_;
  std::vector<Delivery> delivered_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(CallbackTest, DoWorkDeliversInCompletionOrderOnTheTitleThread) {
  uint32_t s = Stream(0x2000, 4, Pcm16(1, 48000), kPacketCallbackAt, 0);
  for (uint32_t k = 1; k <= 3; ++k) Submit(s, Packet(Alloc(4), 4, k));
  MixFrames(8);  // three completions in one mix call
  EXPECT_EQ(Delivered(), 0u);
  int64_t before = SteadyMilliseconds();
  EXPECT_EQ((Call<S, U()>(kDoWorkAt)), kOk);
  EXPECT_EQ(c.esp, kStackTop);  // pops only its return address
  EXPECT_GE(LastWorkTime().load(), before);
  ASSERT_EQ(Delivered(), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(delivered_[k].packetContext, k + 1);
    EXPECT_EQ(delivered_[k].thread, std::this_thread::get_id());
  }
  EXPECT_TRUE(PendingCallbacks().empty());
}

TEST_F(CallbackTest, CallbackThreadDeliversUntilTheTitleFirstCallsDoWork) {
  StartThread();
  CompleteOne(7);
  ASSERT_TRUE(WaitForDeliveries(1, 2000ms));
  EXPECT_EQ(delivered_[0].thread, ThreadId());
}

TEST_F(CallbackTest, CallbackThreadLeavesDeliveryToATitleThatKeepsUp) {
  StartThread();
  for (uint32_t frame = 0; frame < 12; ++frame) {  // a title pumping every 16 ms
    Call<S, U()>(kDoWorkAt);
    CompleteOne(frame);
    std::this_thread::sleep_for(16ms);
  }
  Call<S, U()>(kDoWorkAt);
  std::lock_guard lock(mutex_);
  ASSERT_EQ(delivered_.size(), 12u);
  for (uint32_t k = 0; k < 12; ++k) {
    EXPECT_EQ(delivered_[k].packetContext, k);
    EXPECT_EQ(delivered_[k].thread, std::this_thread::get_id());
  }
}

TEST_F(CallbackTest, CallbackThreadTakesOverWhenTheTitleFallsBehind) {
  StartThread();
  LastWorkTime().store(SteadyMilliseconds() - 300);
  auto start = std::chrono::steady_clock::now();
  CompleteOne(2);
  ASSERT_TRUE(WaitForDeliveries(1, 2000ms));
  EXPECT_EQ(delivered_[0].thread, ThreadId());
  // The thread looks every 50 ms; on a machine whose every core is busy a thread under Wine has
  // been seen to wake 0.76 s late, so the bound leaves room for that.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
}

TEST_F(CallbackTest, CallbacksRunWithoutTheSoundMutexAndMayFeedTheirStream) {
  constexpr uint32_t kFeederAt = 0x150100;
  uint32_t s = Stream(0x2000, 4, Pcm16(1, 48000), kFeederAt, 0);
  auto next = Packet(Alloc(64), 64, 0);
  bool lockedElsewhere = false;
  Fake<S, void(X86Context&, U, U, U)>(kFeederAt, [&](X86Context& cc, U, U, U) {
    lockedElsewhere = std::async(std::launch::async, [] {
                        std::unique_lock lock(SoundMutex(), std::try_to_lock);
                        return lock.owns_lock();
                      }).get();
    guest::CallAt<S, U(U, U, U)>(cc, kProcessStreamAt, s, next.record, 0);
  });
  Submit(s, Packet(Alloc(4), 4, 0));
  MixFrames(4);
  Call<S, U()>(kDoWorkAt);
  EXPECT_TRUE(lockedElsewhere);
  EXPECT_EQ(V(s).packets.size(), 1u);
  EXPECT_EQ(memory::Load32(next.status), kPending);
}

}  // namespace
}  // namespace dsound
