// Allocation hooks of the library code. Every caller names its source file and
// line so that a replacement of the hooks can attribute each block; this one
// counts live blocks so tests can assert that nothing leaked.
#pragma once
#include <cstddef>
#include <cstdint>

[[nodiscard]] void* trackedAlloc(const char* file, int line, size_t size, uint32_t alignment, uint32_t tag,
                                 uint32_t flags);
void trackedFree(const char* file, int line, void* pointer);

// Allocator object a character buffer may carry instead of the hooks.
class smartm_allocator {
 public:
  virtual void* alloc(uint32_t size) = 0;
  virtual void free(void* pointer) = 0;

 protected:
  ~smartm_allocator() = default;
};

namespace tracked {

// Blocks handed out by trackedAlloc and not yet returned.
[[nodiscard]] int64_t liveBlocks();
// Test hook: the next `count` allocations succeed, every one after them fails,
// until the hook is cleared with a negative count.
void failAfter(int64_t count);

}  // namespace tracked
