// The plug-in's locks: a recursive mutex over a critical section and a scope
// guard. The block editor unlocks one level directly through MutexI while a
// guard further up still holds the lock, so the guard must not assume it is
// the only owner.
#pragma once
#include "platform/win_sync.h"

namespace lock {

class MutexI {
 public:
  virtual void lock() = 0;
  virtual void unlock() = 0;

 protected:
  // Objects are destroyed through their concrete type.
  ~MutexI() = default;
};

class Mutex final : public MutexI {
 public:
  Mutex() { InitializeCriticalSection(&section_); }
  ~Mutex() { DeleteCriticalSection(&section_); }
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() override { EnterCriticalSection(&section_); }
  void unlock() override { LeaveCriticalSection(&section_); }
  // Takes the lock only when no other thread holds it.
  [[nodiscard]] bool tryLock() { return TryEnterCriticalSection(&section_) != FALSE; }

 private:
  CRITICAL_SECTION section_;
};

class ScopedLock {
 public:
  // A null mutex is accepted: the guard reports locked and touches nothing.
  explicit ScopedLock(MutexI* mutex) : locked(true), mutex(mutex) {
    if (mutex != nullptr) mutex->lock();
  }
  ~ScopedLock() {
    if (!locked) return;
    if (mutex != nullptr) mutex->unlock();
    locked = false;
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

  bool locked;
  MutexI* mutex;
};

}  // namespace lock
