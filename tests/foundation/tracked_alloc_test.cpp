/*
 * Checks that tracked blocks raise and lower the live count, and that the failure hook refuses
 * allocations on demand.
 */
#include "foundation/tracked_alloc.h"

#include <gtest/gtest.h>

namespace {

TEST(TrackedAlloc, AnyAlignmentTagAndFlagsGiveAnOrdinaryBlock) {
  const int64_t before = tracked::liveBlocks();
  void* a = trackedAlloc(__FILE__, __LINE__, 100, 8, 1, 0);
  void* b = trackedAlloc(__FILE__, __LINE__, 100, 32, 4, 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(tracked::liveBlocks(), before + 2);
  trackedFree(__FILE__, __LINE__, a);
  trackedFree(__FILE__, __LINE__, b);
  // Freeing null must leave the count alone, or the final comparison would be one too low.
  trackedFree(__FILE__, __LINE__, nullptr);
  EXPECT_EQ(tracked::liveBlocks(), before);
}

TEST(TrackedAlloc, FailureHookRefusesAfterTheGivenCount) {
  tracked::failAfter(1);
  void* first = trackedAlloc(__FILE__, __LINE__, 16, 8, 1, 0);
  void* second = trackedAlloc(__FILE__, __LINE__, 16, 8, 1, 0);
  // The hook is shared state, so it is switched off before anything else allocates.
  tracked::failAfter(-1);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  trackedFree(__FILE__, __LINE__, first);
}

}  // namespace
