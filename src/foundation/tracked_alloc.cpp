/*
 * Wraps malloc and free with an atomic count of live blocks and an allowance, -1 meaning
 * unlimited, that makes allocations fail once it is spent.
 */
#include "foundation/tracked_alloc.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gAllowed{-1};
}  // namespace

void* trackedAlloc(const char* /*file*/, int /*line*/, size_t size, uint32_t /*alignment*/, uint32_t /*tag*/,
                   uint32_t /*flags*/) {
  int64_t allowed = gAllowed.load();
  // A failed exchange reloads allowed, so racing threads cannot spend the same permit twice.
  while (allowed >= 0) {
    if (allowed == 0) return nullptr;
    if (gAllowed.compare_exchange_weak(allowed, allowed - 1)) break;
  }
  // malloc(0) may answer null, which would look like exhaustion.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) ++gLive;
  return block;
}

void trackedFree(const char* /*file*/, int /*line*/, void* pointer) {
  if (pointer == nullptr) return;
  --gLive;
  std::free(pointer);
}

namespace tracked {

int64_t liveBlocks() { return gLive.load(); }

void failAfter(int64_t count) { gAllowed.store(count < 0 ? -1 : count); }

}  // namespace tracked
