// Reference-counted buffers: sharing, release order and count, self-assignment,
// borrowed texts, and buffers that lose their control block.
#include "foundation/smartm_ptr.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/mstring.h"
#include "string_test_support.h"

namespace {

using string_test::CountingAllocator;

// Opens the protected filling steps for the tests.
template <typename T>
class TestPtr final : public smartm_ptr<T> {
 public:
  using smartm_ptr<T>::smartm_ptr;
  using smartm_ptr<T>::own;
  using smartm_ptr<T>::borrow;
};

class SmartmPtr : public string_test::NoLeakTest {};

// The size counts the terminator, so "shared" takes 7 bytes. The copy needs a block to write to,
// so a test that plans a failure with failAt calls this first.
char* makeBuffer(CountingAllocator& a, const char* text) {
  char* buffer = static_cast<char*>(a.alloc(static_cast<uint32_t>(std::strlen(text) + 1)));
  std::strcpy(buffer, text);
  return buffer;
}

TEST_F(SmartmPtr, CopyOutlivesTheOriginalAndTheLastReleaseFreesBufferThenControlOnce) {
  CountingAllocator a;
  char* buffer = makeBuffer(a, "shared");
  auto* original = new TestPtr<char>(&a);
  ASSERT_TRUE(original->own(buffer, 7));
  ASSERT_EQ(a.allocs.size(), 2u);  // buffer, control block
  void* control = a.allocs[1];

  TestPtr<char> copy(*original);
  // Original and copy count as one share each. Copying added no allocation, so the two blocks
  // recorded above serve both objects.
  EXPECT_EQ(original->useCount(), 2);
  delete original;  // only lowers the count
  EXPECT_TRUE(a.frees.empty());
  EXPECT_EQ(copy.useCount(), 1);
  EXPECT_STREQ(copy.rawText(), "shared");
  EXPECT_EQ(copy.capacity(), 7u);
  EXPECT_EQ(copy.allocator(), &a);

  copy.release();
  ASSERT_EQ(a.frees.size(), 2u);
  EXPECT_EQ(a.frees[0], buffer);
  EXPECT_EQ(a.frees[1], control);
  EXPECT_EQ(copy.rawText(), nullptr);
  EXPECT_EQ(copy.capacity(), 0u);
  EXPECT_EQ(copy.allocator(), &a);  // kept by release
  copy.release();                   // releasing an empty object only clears it
  EXPECT_EQ(a.frees.size(), 2u);
}

TEST_F(SmartmPtr, SelfAssignmentChangesNothing) {
  CountingAllocator a;
  TestPtr<char> p(&a);
  ASSERT_TRUE(p.own(makeBuffer(a, "x"), 2));
  TestPtr<char>& alias = p;
  p = alias;
  EXPECT_EQ(p.useCount(), 1);
  EXPECT_STREQ(p.rawText(), "x");
  EXPECT_TRUE(a.frees.empty());
}

TEST_F(SmartmPtr, AssignmentReleasesTheOldShareAndTakesTheNew) {
  CountingAllocator a;
  TestPtr<char> first(&a);
  ASSERT_TRUE(first.own(makeBuffer(a, "one"), 4));
  TestPtr<char> second(&a);
  ASSERT_TRUE(second.own(makeBuffer(a, "two"), 4));
  // A third object holds "two", so the count is 3 once first joins second and keep.
  TestPtr<char> keep(second);
  first = second;  // "one" goes: its last share
  // Two frees for one text: the buffer "one" and its control block.
  EXPECT_EQ(a.frees.size(), 2u);
  EXPECT_EQ(second.useCount(), 3);
  // Old and new share are the same here. The count may dip on the way but must end at 3 again.
  second = keep;  // the same buffer: nothing freed
  EXPECT_EQ(a.frees.size(), 2u);
  EXPECT_EQ(keep.useCount(), 3);
  first.release();
  second.release();
  keep.release();
  EXPECT_EQ(a.frees.size(), 4u);
  EXPECT_EQ(a.live(), 0);
}

TEST_F(SmartmPtr, BorrowedTextsAreNeverFreed) {
  CountingAllocator a;
  char text[] = "borrowed";
  {
    TestPtr<char> p(&a);
    p.borrow(text, 8);
    TestPtr<char> copy(p);
    // Starts without an allocator or a text, so the borrowing state must arrive through the
    // assignment.
    TestPtr<char> assigned;
    assigned = copy;
    EXPECT_EQ(assigned.rawText(), text);
    EXPECT_TRUE(assigned.isBorrowing());
    // A borrowed text has no control block, hence count 0; the empty allocation list below
    // confirms that none was made.
    EXPECT_EQ(assigned.useCount(), 0);
  }
  EXPECT_TRUE(a.allocs.empty());
  EXPECT_TRUE(a.frees.empty());
  EXPECT_STREQ(text, "borrowed");
}

TEST_F(SmartmPtr, BufferWithoutControlBlockIsFreedAndTheObjectEmpty) {
  CountingAllocator a;
  char* buffer = makeBuffer(a, "lost?");
  // makeBuffer took allocation 0, so index 1 is the one that own makes.
  a.failAt(1);  // the control block
  TestPtr<char> p(&a);
  EXPECT_FALSE(p.own(buffer, 6));
  EXPECT_EQ(p.rawText(), nullptr);
  EXPECT_EQ(p.capacity(), 0u);
  ASSERT_EQ(a.frees.size(), 1u);
  EXPECT_EQ(a.frees[0], buffer);
  // The refused allocation is recorded as null and live() skips it: one real block minus one free
  // gives 0.
  EXPECT_EQ(a.live(), 0);
}

TEST_F(SmartmPtr, HooksPathFreesThroughTrackedFree) {
  const int64_t before = tracked::liveBlocks();
  {
    // Without an allocator object the control block comes from the tracked heap too, so the live
    // count rises by two below: buffer and control block.
    TestPtr<char16_t> wide;
    auto* buffer = static_cast<char16_t*>(trackedAlloc(__FILE__, __LINE__, 4 * sizeof(char16_t), 8, 1, 0));
    std::memcpy(buffer, u"abc", 4 * sizeof(char16_t));
    ASSERT_TRUE(wide.own(buffer, 3));
    EXPECT_EQ(tracked::liveBlocks(), before + 2);
    TestPtr<char16_t> copy = wide;
    EXPECT_EQ(copy.useCount(), 2);
    EXPECT_EQ(copy.rawText()[2], u'c');
  }
  // Both objects have gone out of scope; the second to go gave back both blocks.
  EXPECT_EQ(tracked::liveBlocks(), before);
}

}  // namespace
