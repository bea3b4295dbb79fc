// Wide strings: construction and UTF-8 conversion, capacities, sharing,
// comparison, concatenation, search, substring and replacement.
#include "foundation/cwstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/mstring.h"

namespace {

// Checks cwstring from construction through sharing, comparison, search and replacement, mostly on
// short literals. Many cases compare c_str() pointers as well as text, because whether two strings
// share one buffer or hold separate copies is part of what is tested. The text helper copies the
// units out when only content matters.
std::u16string text(const cwstring& s) { return s.c_str(); }

TEST(Cwstring, CapacityConstructors) {
  EXPECT_TRUE(cwstring(0).isEmpty());
  EXPECT_EQ(cwstring(0).capacity(), 0U);
  // A negative capacity gives a string without a buffer, like zero.
  EXPECT_FALSE(cwstring(-5).isOwning());
  cwstring eight(8);
  ASSERT_TRUE(eight.isOwning());
  EXPECT_EQ(eight.capacity(), 8U);
  EXPECT_EQ(eight.rawText()[0], 0);
  EXPECT_EQ(eight.rawText()[7], 0);
  // size() counts the terminator, so an empty text in a buffer has size 1, while a string with no
  // buffer has size 0.
  EXPECT_EQ(eight.size(), 1U);
  EXPECT_EQ(cwstring().size(), 0U);
}

TEST(Cwstring, FromUtf8) {
  // "a€b": the euro sign is three UTF-8 bytes and one UTF-16 unit.
  cwstring s("a\xE2\x82\xAC" "b");
  EXPECT_EQ(text(s), u"a\u20ACb");
  EXPECT_EQ(s.length(), 3U);
  // Capacity is counted in UTF-16 units, not in the five source bytes.
  EXPECT_EQ(s.capacity(), 3U);
  // A counted form stops at the count, inside no character.
  EXPECT_EQ(text(cwstring("abcdef", 3)), u"abc");
  EXPECT_TRUE(cwstring("abc", 0).isEmpty());
  EXPECT_TRUE(cwstring(static_cast<const char*>(nullptr)).isEmpty());
  EXPECT_TRUE(cwstring("").isEmpty());
  // Back to UTF-8 through the narrow string.
  EXPECT_STREQ(cstring(s.c_str()).c_str(), "a\xE2\x82\xAC" "b");
}

TEST(Cwstring, WrapBorrowAdoptAndCopies) {
  const char16_t borrowed[] = u"xyz";
  cwstring b(borrowed, false);
  EXPECT_TRUE(b.isBorrowing());
  // Borrowing keeps the caller's pointer, so the array must outlive b.
  EXPECT_EQ(b.c_str(), borrowed);
  EXPECT_EQ(b.capacity(), 3U);
  // toOwned copies borrowed text, but on a string that already owns its buffer it returns another
  // share and raises the use count.
  cwstring owned = b.toOwned();
  EXPECT_TRUE(owned.isOwning());
  EXPECT_NE(owned.c_str(), borrowed);
  EXPECT_EQ(owned, b);
  cwstring share = owned.toOwned();
  EXPECT_EQ(share.c_str(), owned.c_str());
  EXPECT_EQ(owned.useCount(), 2);

  // Ownership passes to the string below, so the test must not free this block itself.
  auto* heap = static_cast<char16_t*>(std::malloc(3 * sizeof(char16_t)));
  heap[0] = u'h';
  heap[1] = u'i';
  heap[2] = 0;
  cwstring adopted(heap, true);  // freed by the string (leak checkers watch)
  EXPECT_TRUE(adopted.isOwning());
  EXPECT_EQ(text(adopted), u"hi");

  EXPECT_TRUE(cwstring(static_cast<const char16_t*>(nullptr), false).isEmpty());
}

TEST(Cwstring, WritableBufferCopiesSharedText) {
  cwstring a("abc");
  cwstring b = a;
  char16_t* w = b.writableBuffer();
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w, a.c_str());
  w[0] = u'X';
  EXPECT_EQ(text(a), u"abc");
  EXPECT_EQ(text(b), u"Xbc");
  EXPECT_EQ(b.writableBuffer(), w);  // now the only holder
}

TEST(Cwstring, CompareAndAccess) {
  struct Case {
    const char* left;
    const char* right;
    int expected;
  };
  // An empty side reverses the usual prefix order: "" against "a" gives 1, whereas "ab" against
  // "abc" gives -1.
  const Case cases[] = {
      {"", "", 0}, {"", "a", 1}, {"a", "", -1}, {"abc", "abc", 0}, {"abc", "abd", -1}, {"ab", "abc", -1},
      // U+E000 is above every surrogate-free BMP unit below it: unsigned order.
      {"\xEE\x80\x80", "a", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cwstring(c.left).compare(cwstring(c.right)), c.expected) << c.left << " / " << c.right;
    EXPECT_EQ(cwstring(c.left) == cwstring(c.right), c.expected == 0);
  }
  cwstring s("abc");
  EXPECT_EQ(s.charAt(1), u'b');
  EXPECT_EQ(s.charAt(3), 0);
  // Index 3 is the terminator; indexes beyond it also read as 0, and at(99) still returns a
  // pointer that can be dereferenced.
  EXPECT_EQ(s.charAt(4), 0);
  EXPECT_EQ(*s.at(2), u'c');
  EXPECT_EQ(*s.at(99), 0);
}

TEST(Cwstring, ConcatenationAndAppend) {
  cwstring x("x");
  cwstring empty;
  cwstring joined = empty + x;
  EXPECT_EQ(joined.c_str(), x.c_str());  // a share, no copy
  cwstring both = cwstring("ab") + cwstring("cd");
  EXPECT_EQ(text(both), u"abcd");
  EXPECT_EQ(both.capacity(), 4U);
  cwstring target;
  (void)target.append(x);
  EXPECT_EQ(target.c_str(), x.c_str());
  // The three holders are x, joined and target.
  EXPECT_EQ(x.useCount(), 3);
  (void)target.append(cwstring("yz"));
  EXPECT_EQ(text(target), u"xyz");
  // The buffer was shared, so the append had to leave it alone and give target a different one.
  EXPECT_EQ(text(x), u"x");
}

TEST(Cwstring, SearchSubstringReplace) {
  cwstring s("a/b/c");
  EXPECT_EQ(s.findChar(u'/', 0), 1U);
  EXPECT_EQ(s.findChar(u'/', 2), 3U);
  // A miss returns size(), here 6 for five units plus the terminator, so it can't be confused with
  // a hit.
  EXPECT_EQ(s.findChar(u'#', 0), s.size());
  EXPECT_EQ(s.find(cwstring("b/"), 0), 2U);
  EXPECT_EQ(s.find(cwstring("b/"), 3), s.size());
  EXPECT_EQ(s.find(cwstring("a/b/c/d"), 0), s.size());

  cwstring abc("abc");
  // The second argument is the last index, inclusive: (0, 0) yields "a". An end equal to length()
  // is accepted, but one past it yields an empty string, as does an end before the start.
  EXPECT_EQ(text(abc.substring(1, abc.length())), u"bc");
  EXPECT_TRUE(abc.substring(1, abc.length() + 1).isEmpty());
  EXPECT_EQ(text(abc.substring(0, 0)), u"a");
  EXPECT_TRUE(abc.substring(2, 1).isEmpty());
  EXPECT_EQ(abc.substring(1, 2).capacity(), 2U);

  // The three replacements cover equal, longer and shorter results: 5, 7 and 3 units.
  EXPECT_EQ(text(s.replaceAll(cwstring("/"), cwstring("\\"))), u"a\\b\\c");
  EXPECT_EQ(text(s.replaceAll(cwstring("/"), cwstring("::"))), u"a::b::c");
  EXPECT_EQ(text(s.replaceAll(cwstring("/"), cwstring())), u"abc");
  cwstring same = s.replaceAll(cwstring("#"), cwstring("x"));
  // With no hit the result shares the source buffer.
  EXPECT_EQ(same.c_str(), s.c_str());

  EXPECT_TRUE(abc.match(cwstring("b"), 2));
  // The same "b" in "abc" that passes with 2 fails with 4, so the second argument decides the kind
  // of match.
  EXPECT_FALSE(abc.match(cwstring("b"), 4));
  EXPECT_TRUE(abc.match(cwstring("abc"), 0));
  EXPECT_FALSE(cwstring().match(cwstring(), 2));
}

TEST(Cwstring, Clear) {
  cwstring s(4);
  s.writableBuffer()[0] = u'a';
  EXPECT_TRUE(s.clear());
  EXPECT_TRUE(s.isOwning());
  EXPECT_TRUE(s.isEmpty());
  cwstring none;
  // With no buffer there is nothing to clear, and the call returns false.
  EXPECT_FALSE(none.clear());
}

}  // namespace
