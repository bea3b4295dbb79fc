#include "foundation/lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

class CountingMutex : public lock::MutexI {
 public:
  void lock() override { ++locks; }
  void unlock() override { ++unlocks; }
  int locks = 0;
  int unlocks = 0;
};

// True when another thread can take the mutex within `wait` (polling, so a
// lock that is never released fails the test instead of hanging it).
bool otherThreadTakes(lock::Mutex& mutex, std::chrono::milliseconds wait) {
  bool got = false;
  std::thread other([&] {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!got && std::chrono::steady_clock::now() < deadline) {
      if (mutex.tryLock()) {
        got = true;
        mutex.unlock();
      } else {
        std::this_thread::sleep_for(1ms);
      }
    }
  });
  other.join();
  return got;
}

TEST(ScopedLock, NullMutexReportsLockedAndTouchesNothing) {
  lock::ScopedLock guard(nullptr);
  EXPECT_TRUE(guard.locked);
  EXPECT_EQ(guard.mutex, nullptr);
}

TEST(ScopedLock, ClearedFlagSkipsUnlock) {
  CountingMutex mutex;
  {
    lock::ScopedLock guard(&mutex);
    guard.locked = false;
  }
  EXPECT_EQ(mutex.locks, 1);
  EXPECT_EQ(mutex.unlocks, 0);
}

TEST(ScopedLock, NestedGuardsOnOneThreadDoNotBlockAndReleaseFully) {
  lock::Mutex mutex;
  {
    lock::ScopedLock outer(&mutex);
    lock::ScopedLock inner(&mutex);
    EXPECT_TRUE(inner.locked);
  }
  EXPECT_TRUE(otherThreadTakes(mutex, 2s));
}

TEST(ScopedLock, OtherThreadWaitsWhileHeldAndRunsOnceReleased) {
  lock::Mutex mutex;
  std::atomic<bool> entered{false};
  std::thread other;
  {
    lock::ScopedLock guard(&mutex);
    other = std::thread([&] {
      lock::ScopedLock inner(&mutex);
      entered = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(entered);
  }
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!entered && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(entered);
  other.join();
}

TEST(ScopedLock, UnlockingOneLevelInsideAGuardLetsAnotherThreadIn) {
  // The editor's pattern: an outer guard, one explicit unlock for the dialog,
  // then lock again before the guard ends.
  lock::Mutex mutex;
  {
    lock::ScopedLock guard(&mutex);
    lock::MutexI* asInterface = &mutex;
    asInterface->unlock();
    EXPECT_TRUE(otherThreadTakes(mutex, 2s));
    asInterface->lock();
  }
  EXPECT_TRUE(otherThreadTakes(mutex, 2s));
}

}  // namespace
