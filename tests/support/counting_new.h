// Replaces the global operator new and delete of a test binary with ones that
// count every allocation in `countedAllocations`. Defines the replacements,
// so exactly one source file of a binary includes it.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free; GCC cannot see that through the
// inlined standard containers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

std::atomic<long> countedAllocations{0};

namespace counting_new {
inline void* counted(std::size_t size) {
  countedAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace counting_new

void* operator new(std::size_t size) {
  void* p = counting_new::counted(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) {
  void* p = counting_new::counted(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counting_new::counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counting_new::counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
