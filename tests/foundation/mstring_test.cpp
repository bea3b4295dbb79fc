// Narrow strings: capacity and in-place room, wrapped texts, append and
// concatenation sharing, private copies, the static empty text, comparisons,
// text access, and allocation failures that must neither leak nor lose text.
#include "foundation/mstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "string_test_support.h"

namespace {

using string_test::CountingAllocator;

class Mstring : public string_test::NoLeakTest {};

// A heap copy of text from the hooks, for adoption.
char* trackedCopy(const char* text) {
  const size_t n = std::strlen(text) + 1;
  auto* p = static_cast<char*>(trackedAlloc(__FILE__, __LINE__, n, 8, 1, 0));
  std::memcpy(p, text, n);
  return p;
}

TEST_F(Mstring, CapacityConstructorsAndInPlaceRoom) {
  EXPECT_FALSE(mstring(0).isOwning());
  EXPECT_FALSE(mstring(-5).isOwning());
  EXPECT_FALSE(mstring(0u).isOwning());
  EXPECT_EQ(mstring(-5).capacity(), 0u);

  mstring s(16);
  EXPECT_EQ(s.capacity(), 16u);
  EXPECT_TRUE(s.isEmpty());
  EXPECT_EQ(s.size(), 1u);
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(s.appendChar(static_cast<char>('a' + i))) << i;
  EXPECT_FALSE(s.appendChar('z'));
  EXPECT_FALSE(s.appendText("z"));
  EXPECT_FALSE(s.appendBytes("z", 1));
  EXPECT_FALSE(s.appendInPlace(mstring("z", false)));
  EXPECT_STREQ(s.c_str(), "abcdefghijklmno");
  EXPECT_TRUE(s.appendBytes("zz", 0));

  mstring t(8u);
  ASSERT_TRUE(t.appendText("abc"));
  ASSERT_TRUE(t.appendBytes("defgh", 4));  // 3 + 4 + 1 = 8 fits exactly
  EXPECT_STREQ(t.c_str(), "abcdefg");
  EXPECT_FALSE(t.appendBytes("h", 1));
  EXPECT_STREQ(t.c_str(), "abcdefg");
}

TEST_F(Mstring, ByteCopyReadsOnlyItsCount) {
  const std::vector<char> exact = {'a', 'b', 'c'};  // a block of exactly three bytes
  mstring s(exact.data(), 3u);
  EXPECT_STREQ(s.c_str(), "abc");
  EXPECT_EQ(s.capacity(), 3u);
  // A literal and an int count pick the byte copy, not the wrapping form.
  mstring t("abcdef", 3);
  EXPECT_STREQ(t.c_str(), "abc");
  EXPECT_TRUE(t.isOwning());
  EXPECT_FALSE(mstring("abc", 0).isOwning());
}

// A wrapped text has its length as capacity: nothing grows in place, and append
// gives a private buffer of exactly the joined size.
TEST_F(Mstring, WrappedTextHasNoRoomAndAppendGivesAPrivateBuffer) {
  char borrowedText[] = "abc";
  mstring borrowed(borrowedText, false);
  mstring adopted(trackedCopy("abc"), true);
  for (mstring* s : {&borrowed, &adopted}) {
    EXPECT_EQ(s->capacity(), 3u);
    EXPECT_FALSE(s->appendInPlace(mstring("d", false)));
    EXPECT_FALSE(s->appendChar('d'));
    EXPECT_STREQ(s->c_str(), "abc");
    const mstring before = *s;
    s->append(mstring("de", false));
    EXPECT_STREQ(s->c_str(), "abcde");
    EXPECT_EQ(s->capacity(), 6u);
    EXPECT_TRUE(s->isOwning());
    EXPECT_EQ(s->useCount(), 1);
    EXPECT_STREQ(before.text(), "abc");
    // A concatenation result is exactly full: the next append builds again.
    s->append(mstring("f", false));
    EXPECT_STREQ(s->c_str(), "abcdef");
    EXPECT_EQ(s->capacity(), 7u);
  }
  EXPECT_STREQ(borrowedText, "abc");
}

TEST_F(Mstring, InPlaceAppendIsSeenByCopiesUntilMadeUnique) {
  mstring s(32);
  ASSERT_TRUE(s.appendText("ab"));
  mstring copy = s;
  ASSERT_TRUE(s.appendInPlace(mstring("cd", false)));
  EXPECT_STREQ(copy.c_str(), "abcd");
  ASSERT_TRUE(copy.makeUnique());
  EXPECT_EQ(copy.capacity(), 5u);
  ASSERT_TRUE(s.appendChar('e'));
  EXPECT_STREQ(copy.c_str(), "abcd");
  EXPECT_STREQ(s.c_str(), "abcde");
  ASSERT_TRUE(s.makeUnique());  // sole holder now: true at once
  EXPECT_EQ(s.capacity(), 32u);
  // Appending a string to itself reads its text before the terminator moves.
  ASSERT_TRUE(s.appendInPlace(s));
  EXPECT_STREQ(s.c_str(), "abcdeabcde");
}

TEST_F(Mstring, AppendToAnEmptyStringGivesAPrivateCopy) {
  mstring source(8);
  ASSERT_TRUE(source.appendText("xy"));
  mstring empty;
  empty.append(source);
  EXPECT_STREQ(empty.c_str(), "xy");
  EXPECT_NE(empty.rawText(), source.rawText());
  EXPECT_EQ(empty.useCount(), 1);
  mstring s("q", false);
  s.append(mstring());
  s.append(mstring("", false));
  EXPECT_STREQ(s.c_str(), "q");
  EXPECT_TRUE(s.isBorrowing());
  const mstring r = (s += mstring("r", false));
  EXPECT_STREQ(s.c_str(), "qr");
  EXPECT_EQ(r.rawText(), s.rawText());
}

TEST_F(Mstring, ConcatenationSharesAnEmptySide) {
  mstring x(4);
  ASSERT_TRUE(x.appendText("x"));
  EXPECT_EQ((mstring() + x).rawText(), x.rawText());
  EXPECT_EQ((mstring("", false) + x).rawText(), x.rawText());
  EXPECT_EQ((x + mstring()).rawText(), x.rawText());
  const mstring joined = mstring("ab", false) + mstring("cd", false);
  EXPECT_STREQ(joined.text(), "abcd");
  EXPECT_EQ(joined.capacity(), 5u);
  EXPECT_EQ(joined.useCount(), 1);

  const mstring parts = mstring(nullptr, 3, mstring("a", false), mstring(), mstring("bc", false));
  EXPECT_STREQ(parts.text(), "abc");
  EXPECT_EQ(parts.capacity(), 4u);
  const mstring firstTwo = mstring(nullptr, 2, mstring("a", false), mstring("b", false), mstring("c", false));
  EXPECT_STREQ(firstTwo.text(), "ab");
  EXPECT_FALSE(mstring(nullptr, 2, mstring(), mstring("", false)).isOwning());
}

// A null text, the empty text, an empty buffer and the static empty text are
// one value for every comparison.
TEST_F(Mstring, NullAndEmptyAreEqualEverywhere) {
  mstring none;
  mstring literal("", false);
  mstring buffer(8);
  mstring viaCStr;
  (void)viaCStr.c_str();
  const mstring* empties[] = {&none, &literal, &buffer, &viaCStr};
  const mstring a("a", false);
  for (const mstring* l : empties) {
    for (const mstring* r : empties) {
      EXPECT_TRUE(*l == *r);
      EXPECT_FALSE(*l != *r);
      EXPECT_FALSE(*l < *r);
      EXPECT_EQ(l->compare(*r), 0);
    }
    EXPECT_TRUE(l->isEmpty());
    EXPECT_EQ(l->length(), 0u);
    EXPECT_STREQ(l->text(), "");
    EXPECT_TRUE(*l != a);
    EXPECT_TRUE(a < *l);  // the empty text sorts last
    EXPECT_FALSE(*l < a);
    EXPECT_EQ(l->compare(a), 1);
    EXPECT_EQ(a.compare(*l), -1);
    EXPECT_EQ((*l + a).text(), a.text());
  }
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(literal.size(), 1u);
}

TEST_F(Mstring, ComparisonIsByUnsignedBytes) {
  const struct {
    const char* left;
    const char* right;
    int order;
  } cases[] = {{"abc", "abc", 0}, {"ab", "abc", -1}, {"abd", "abc", 1}, {"\x7f", "\x80", -1}, {"\xff", "a", 1}};
  for (const auto& c : cases) {
    const mstring l(c.left, false);
    const mstring r(c.right, false);
    EXPECT_EQ(l.compare(r), c.order) << c.left << " " << c.right;
    EXPECT_EQ(l == r, c.order == 0);
    EXPECT_EQ(l < r, c.order < 0);
  }
}

TEST_F(Mstring, CStrIsNeverNullAndTheStaticEmptyTextIsNeverWritten) {
  mstring s;
  const char* empty = s.c_str();
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  EXPECT_TRUE(s.isBorrowing());
  EXPECT_EQ(s.capacity(), 1u);
  EXPECT_FALSE(s.appendChar('x'));
  EXPECT_FALSE(s.appendText("x"));
  EXPECT_FALSE(s.appendBytes("x", 1));
  EXPECT_FALSE(s.appendInPlace(mstring("x", false)));
  EXPECT_TRUE(s.appendBytes("x", 0));  // a write of nothing touches nothing
  EXPECT_TRUE(s.appendText(""));
  EXPECT_TRUE(s.appendInPlace(mstring()));
  EXPECT_EQ(s.c_str(), empty);
  // clear on the static text releases instead of zeroing it.
  EXPECT_FALSE(s.clear());
  EXPECT_FALSE(s.isBorrowing());
  EXPECT_EQ(s.rawText(), nullptr);
  EXPECT_EQ(s.capacity(), 0u);
  // writableBuffer never hands it out.
  (void)s.c_str();
  EXPECT_EQ(s.writableBuffer(), nullptr);
  EXPECT_EQ(s.rawText(), nullptr);
  mstring other;
  EXPECT_EQ(other.c_str(), empty);
  EXPECT_STREQ(other.c_str(), "");
  const mstring constEmpty;
  EXPECT_STREQ(constEmpty.c_str(), "");
}

TEST_F(Mstring, ClearZeroesTheCapacityOrReleases) {
  mstring s(6);
  ASSERT_TRUE(s.appendText("hello"));
  mstring copy = s;
  ASSERT_TRUE(s.clear());
  EXPECT_TRUE(s.isOwning());
  EXPECT_EQ(copy.rawText(), s.rawText());
  EXPECT_STREQ(copy.c_str(), "");  // holders share the cleared buffer
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(s.rawText()[i], 0);
  mstring none;
  EXPECT_FALSE(none.clear());
}

TEST_F(Mstring, PrivateCopies) {
  char text[] = "borrowed";
  mstring b(text, false);
  ASSERT_TRUE(b.makeUnique());
  EXPECT_TRUE(b.isOwning());
  EXPECT_NE(b.rawText(), text);
  EXPECT_EQ(b.capacity(), 9u);
  EXPECT_FALSE(mstring().makeUnique());
  EXPECT_FALSE(mstring("", false).makeUnique());

  mstring shared = b;
  char* w = shared.writableBuffer();
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w, b.rawText());
  w[0] = 'B';
  EXPECT_STREQ(b.c_str(), "borrowed");
  EXPECT_EQ(shared.writableBuffer(), w);  // now the only holder

  mstring lit("lit", false);
  EXPECT_TRUE(lit.toOwned().isOwning());
  EXPECT_EQ(b.toOwned().rawText(), b.rawText());
  CountingAllocator a;
  const mstring withA = b.copyFor(&a);
  EXPECT_NE(withA.rawText(), b.rawText());
  EXPECT_EQ(withA.allocator(), &a);
  EXPECT_EQ(withA.copyFor(&a).rawText(), withA.rawText());
  EXPECT_EQ(b.deepCopy().capacity(), 9u);
  EXPECT_EQ(mstring().deepCopy().allocator(), nullptr);
  EXPECT_EQ(mstring(mstring(), &a).copyWith(&a).allocator(), nullptr);
}

TEST_F(Mstring, TextAccess) {
  const mstring s("abc", false);
  EXPECT_EQ(s.charAt(0), 'a');
  EXPECT_EQ(s.charAt(3), 0);
  EXPECT_EQ(s.charAt(4), 0);
  EXPECT_EQ(mstring().charAt(0), 0);

  struct Case {
    unsigned outSize;
    bool ok;
    std::string written;  // bytes before the sentinel '#'
  };
  const Case cases[] = {{4, true, std::string("abc\0", 4)}, {3, true, "abc"}, {2, false, std::string("\0", 1)}};
  for (const Case& c : cases) {
    char out[8];
    std::memset(out, '#', sizeof(out));
    EXPECT_EQ(s.copyTo(out, c.outSize), c.ok) << c.outSize;
    EXPECT_EQ(std::string(out, std::find(out, out + sizeof(out), '#')), c.written) << c.outSize;
  }
  char out[2] = {'#', '#'};
  EXPECT_FALSE(s.copyTo(nullptr, 4));
  EXPECT_FALSE(s.copyTo(out, 0));
  EXPECT_EQ(out[0], '#');
  EXPECT_TRUE(mstring().copyTo(out, 1));
  EXPECT_EQ(out[0], 0);
}

TEST_F(Mstring, CountingAllocatorCarriesBuffersAndControlBlocks) {
  CountingAllocator a;
  {
    mstring s(10, &a);
    ASSERT_TRUE(s.appendText("abc"));
    mstring joined = s + mstring("d", false);
    EXPECT_EQ(joined.allocator(), &a);
    EXPECT_EQ(a.allocs.size(), 4u);  // two buffers, two control blocks
  }
  EXPECT_EQ(a.frees.size(), 4u);
  EXPECT_EQ(a.live(), 0);
}

// Allocation failures: a constructed string is empty and holds nothing; an
// operation on an existing text leaves it as it was; nothing stays live.
TEST_F(Mstring, AllocationFailuresNeitherLeakNorLoseText) {
  tracked::failAfter(0);  // no buffer
  mstring noBuffer(16);
  EXPECT_FALSE(noBuffer.isOwning());
  tracked::failAfter(1);  // a buffer, then no control block: the buffer goes back
  mstring capacity(16);
  EXPECT_FALSE(capacity.isOwning());
  EXPECT_EQ(capacity.capacity(), 0u);
  tracked::failAfter(1);
  mstring bytes("abc", 3u);
  EXPECT_FALSE(bytes.isOwning());
  tracked::failAfter(-1);

  char* adoptedText = trackedCopy("adopted");
  tracked::failAfter(0);  // the control block of an adopted text
  mstring adopted(adoptedText, true);
  EXPECT_FALSE(adopted.isOwning());
  EXPECT_EQ(adopted.capacity(), 0u);
  tracked::failAfter(-1);

  mstring keep("keep", false);
  tracked::failAfter(0);
  EXPECT_FALSE(keep.makeUnique());
  EXPECT_EQ(keep.writableBuffer(), nullptr);
  keep.append(mstring("er", false));
  tracked::failAfter(-1);
  EXPECT_STREQ(keep.c_str(), "keep");
  EXPECT_TRUE(keep.isBorrowing());

  tracked::failAfter(1);  // the joined buffer, then no control block
  keep.append(mstring("er", false));
  tracked::failAfter(-1);
  EXPECT_STREQ(keep.c_str(), "keep");

  CountingAllocator a;
  a.failAt(1);
  mstring viaAllocator(8, &a);
  EXPECT_FALSE(viaAllocator.isOwning());
  EXPECT_EQ(a.live(), 0);
}

TEST_F(Mstring, AttachReleasesWhatItHeld) {
  mstring s(8);
  char text[] = "xyz";
  s.attach(text, 3, false);
  EXPECT_EQ(s.rawText(), text);
  s.attach(trackedCopy("owned"), 5, true);
  EXPECT_TRUE(s.isOwning());
  EXPECT_STREQ(s.c_str(), "owned");
  s.attach(nullptr, 4, false);
  EXPECT_EQ(s.rawText(), nullptr);
  EXPECT_EQ(s.capacity(), 0u);
}

TEST(Cstring, SharesTheNarrowStringRules) {
  const int64_t before = tracked::liveBlocks();
  {
    cstring c(12);
    ASSERT_TRUE(c.appendText("abc"));
    cstring copy = c;
    EXPECT_EQ(copy.rawText(), c.rawText());
    const cstring bytes("hello", 4u);
    EXPECT_STREQ(bytes.text(), "hell");
    const cstring view(mstring("v", false));
    EXPECT_TRUE(view.isBorrowing());
    EXPECT_EQ(cstring(0).capacity(), 0u);
  }
  EXPECT_EQ(tracked::liveBlocks(), before);
}

}  // namespace
