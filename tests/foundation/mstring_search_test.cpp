// Narrow string search, test modes, the pattern matcher, replacement,
// substrings and XML escaping: not-found answers the size, reads stay inside
// the text, in-place forms write the shared buffer, escaping equals the
// entity passes applied one after the other.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/foundation_texts.h"
#include "foundation/mstring.h"
#include "string_test_support.h"

namespace {

// Most tests here build their inputs with lit, which borrows, and use own where the buffer must be
// writable. In-place operations belong on the second kind.
class MstringSearch : public string_test::NoLeakTest {};

std::string textOf(const mstring& s) { return s.text(); }
// The false flag makes the string borrow the characters, so the text passed in must outlive it.
mstring lit(const char* text) { return mstring(text, false); }
// An owned, writable copy.
mstring own(const char* text) { return mstring(text, static_cast<unsigned>(std::strlen(text))); }

// ------------------------------------------------------------------ search

TEST_F(MstringSearch, CharacterSearchIncludesTheTerminatorPosition) {
  // Five characters and the terminator give size 6. The terminator at index 5 can be found like
  // any other character, and 6 means not found.
  const mstring s = lit("abcde");
  EXPECT_EQ(s.findChar('c', 0), 2u);
  EXPECT_EQ(s.findChar('\0', 0), 5u);
  EXPECT_EQ(s.findChar('z', 0), 6u);
  EXPECT_EQ(s.findChar('c', 3), 6u);
  EXPECT_EQ(s.findChar('a', 7), 6u);
  // A string without text has size 0, so the not-found answer is 0 as well. A caller must compare
  // the result with size() and not with a fixed value.
  EXPECT_EQ(mstring().findChar('a', 0), 0u);
  EXPECT_EQ(mstring().findChar('\0', 0), 0u);

  const mstring r = lit("abcabc");
  // A start beyond the text is lowered to its end, and the search then runs towards index 0.
  // Starting at 2 passes over the 'a' at 3 and finds the one at 0.
  EXPECT_EQ(r.rfindChar('a', 100), 3u);
  EXPECT_EQ(r.rfindChar('a', 2), 0u);
  EXPECT_EQ(r.rfindChar('c', 0), 7u);
  EXPECT_EQ(r.rfindChar('\0', 100), 6u);
  EXPECT_EQ(mstring().rfindChar('a', 5), 0u);
}

TEST_F(MstringSearch, SubstringSearchBothWays) {
  const mstring s = lit("hello");
  const struct {
    const char* sub;
    unsigned from;
    unsigned expected;
  } forward[] = {{"", 2, 2},   {"", 5, 5}, {"", 6, 6}, {"toolongtext", 0, 6}, {"l", 0, 2},
                 {"l", 3, 3},  {"lo", 0, 3}, {"x", 0, 6}, {"hello", 0, 0},   {"hello", 1, 6}};
  // An empty needle matches where the search starts, including the terminator at 5. For a start of
  // 6 the answer is also 6, which equals the size and so means not found.
  for (const auto& c : forward) EXPECT_EQ(s.find(lit(c.sub), c.from), c.expected) << c.sub << " " << c.from;
  EXPECT_EQ(s.find(mstring(), 1), 1u);
  EXPECT_EQ(mstring().find(lit("a"), 0), 0u);

  const mstring r = lit("abcabc");
  EXPECT_EQ(r.rfind(lit("bc"), 100), 4u);
  // The start limits where a match may begin, not where it ends. The "bc" at 4 begins after 3, so
  // the one at 1 is the answer.
  EXPECT_EQ(r.rfind(lit("bc"), 3), 1u);
  EXPECT_EQ(r.rfind(lit("bc"), 0), 7u);
  EXPECT_EQ(r.rfind(lit(""), 2), 2u);
  EXPECT_EQ(r.rfind(lit("abcabc"), 100), 0u);
  EXPECT_EQ(r.rfind(lit("abcabcd"), 100), 7u);
  EXPECT_EQ(mstring().rfind(lit("a"), 3), 0u);
}

TEST_F(MstringSearch, SetScansAndBrackets) {
  const mstring s = lit("abc123");
  const mstring digits = lit("0123456789");
  EXPECT_EQ(s.findFirstOf(digits, 0), 3u);
  EXPECT_EQ(s.findFirstOf(digits, 5), 5u);
  // An empty set can match nothing, so the answer is the size, 7.
  EXPECT_EQ(s.findFirstOf(lit(""), 0), 7u);
  EXPECT_EQ(s.findFirstOf(lit("xyz"), 0), 7u);
  EXPECT_EQ(s.findFirstOf(digits, 7), 7u);
  EXPECT_EQ(lit("abcabc").span(lit("abc"), 0), 6u);
  // span returns the index of the first character outside the set, not a count: from 0 over "ab"
  // it stops at 2. With an empty set it stops where it started, and a start beyond the text gives
  // the size.
  EXPECT_EQ(s.span(lit("ab"), 0), 2u);
  EXPECT_EQ(s.span(lit(""), 1), 1u);
  EXPECT_EQ(s.span(lit("a"), 8), 7u);

  // The character at the given index is the opener, and nested pairs are counted. From the one at
  // 1, the second '(' at 3 pairs with the ')' at 5, so the match is at 7.
  const mstring b = lit("a(b(c)d)e");
  EXPECT_EQ(b.findMatching(')', 1), 7u);
  EXPECT_EQ(b.findMatching(')', 3), 5u);
  EXPECT_EQ(lit("a(b(c)d").findMatching(')', 1), 8u);
  // When opener and closer are the same character there is no nesting, and the next occurrence
  // closes.
  EXPECT_EQ(lit("x'ab'c").findMatching('\'', 1), 4u);
  EXPECT_EQ(b.findMatching(')', 9), 10u);  // the terminator as opener finds nothing
  EXPECT_EQ(b.findMatching(')', 50), 10u);
  EXPECT_EQ(lit("ab").findMatching('\0', 0), 3u);  // a zero close byte never matches the terminator

  const mstring c = lit("abcb");
  EXPECT_EQ(c.count('b', 0, c.size()), 2u);
  EXPECT_EQ(c.count('b', 0, 1000), 2u);
  // The end of the range is exclusive: 2 to 3 covers only the 'c', and the 'b' at index 3 is not
  // counted.
  EXPECT_EQ(c.count('b', 2, 3), 0u);
  // The range is cut to the size, which includes the terminator, so a zero byte is counted once.
  EXPECT_EQ(c.count('\0', 0, 1000), 1u);
  EXPECT_EQ(c.count('b', 9, 1000), 0u);
  EXPECT_EQ(mstring().count('a', 0, 10), 0u);
}

// ---------------------------------------------------------------- modes

TEST_F(MstringSearch, MatchModes) {
  // Mode 0 compares for equality, 2 tests the beginning, 3 the end and 4 any position. Mode 5
  // looks for a pattern anywhere, and mode 6 needs the pattern to cover the whole text. Numbers
  // outside the known modes answer false. A string without text equals "" in mode 0 but contains
  // nothing in mode 4, not even "".
  const struct {
    const char* self;  // null: no text
    const char* other;
    unsigned mode;
    bool expected;
  } cases[] = {
      {"abc", "abc", 0, true},     {"abc", "abd", 0, false},   {nullptr, "", 0, true},
      {"abc", "abc", 1, false},    {"abc", "ab", 2, true},     {"abc", "", 2, true},
      {"abc", "bc", 2, false},     {"ab", "abc", 2, false},    {"abc", "bc", 3, true},
      {"abc", "", 3, true},        {"abc", "ab", 3, false},    {"abc", "b", 4, true},
      {nullptr, "", 4, false},     {"", "", 4, true},          {"abc", "x", 4, false},
      {"xab", "ab", 5, true},      {"xab", "^ab", 5, false},   {"abc", "", 5, false},
      {"123", "[0123456789]+", 6, true}, {"12a", "[0123456789]+", 6, false},
      {"a", "[b]*", 6, false},     // consuming nothing does not cover a text
      {"abc", "abc", 8, false},    {"abc", "abc", 99, false},
  };
  for (const auto& c : cases) {
    const mstring self = c.self != nullptr ? lit(c.self) : mstring();
    EXPECT_EQ(self.match(lit(c.other), c.mode), c.expected)
        << (c.self ? c.self : "(none)") << " / " << c.other << " mode " << c.mode;
  }
}

TEST_F(MstringSearch, NumericConditionMode) {
  // The first number inside the value is compared with the condition, so "abc12" is read as 12. A
  // condition is a comparison, a range such as 10-20 or a bare number meaning equality. If either
  // side has no number, the answer is false.
  const struct {
    const char* value;
    const char* condition;
    bool expected;
  } cases[] = {
      {"abc12", ">10", true},  {"abc12", "<10", false}, {"abc12", "10-20", true}, {"abc12", "12", true},
      {"abc12", "=12", true},  {"abc12", "13-20", false}, {"abc", ">1", false},   {"-5", "=5", true},  // sign ignored
      {"x2.5", ">2.4", true},  {"7", "-10-8", true},    // a leading '-' belongs to the low number
      {"7", "", false},        {"", "7", false},        {"1e40", ">1e39", false},  // both beyond float: equal
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lit(c.value).match(lit(c.condition), 7), c.expected) << c.value << " " << c.condition;
  }
}

TEST_F(MstringSearch, IntegerAndNumberTexts) {
  // Only digits are accepted, and at least one is required, so a sign or a blank makes the answer
  // false.
  for (const char* t : {"123", "0", "007"}) EXPECT_TRUE(lit(t).isInteger()) << t;
  for (const char* t : {"12a", "", "-1", "1.5", " 1"}) EXPECT_FALSE(lit(t).isInteger()) << t;
  EXPECT_FALSE(mstring().isInteger());
  // Digits, points and commas are accepted in any arrangement. A true answer therefore does not
  // promise a text that can be parsed: "," and "1.2.3" both pass.
  for (const char* t : {"1,5", "1.5", "12", ",", "1.2.3"}) EXPECT_TRUE(lit(t).isNumber()) << t;
  for (const char* t : {"", "1e5", "-1"}) EXPECT_FALSE(lit(t).isNumber()) << t;
}

// -------------------------------------------------------------- patterns

TEST_F(MstringSearch, PatternLanguage) {
  // The limit is the position where the search ends, and 0 means the whole text. On success
  // foundEnd is the index of the last matched character, inclusive: "[ab]*c" on "ababc" gives 0
  // and 4. A match that consumed nothing reports end 0, as "^" from position 2 does.
  const struct {
    const char* pattern;
    const char* text;
    unsigned start;
    int limit;
    bool found;
    unsigned foundStart;
    int foundEnd;
  } cases[] = {
      {"^ab", "xab", 0, 0, false, 0, 0},
      {"ab", "xab", 0, 0, true, 1, 2},
      {"ab$", "abxab", 0, 0, false, 0, 0},  // '$' at the wrong place ends the search
      {"ab$", "xab", 0, 0, true, 1, 2},
      {"[0-9]", "5a-", 0, 0, true, 2, 2},   // the set is '0', '-', '9'
      {"[0-9]", "5", 0, 0, false, 0, 0},
      {"[^a]", "aab", 0, 0, true, 2, 2},
      {"[^a]", "a^", 0, 0, true, 2, 2},      // '^' is in a negated set: the terminator matches
      {"[]x", "yx", 0, 0, true, 1, 1},       // an empty class is skipped
      {"[ab", "ab", 0, 0, false, 0, 0},      // no ']'
      {".", "", 0, 0, true, 0, 0},           // the terminator position
      {"a.", "a", 0, 0, true, 0, 1},
      {"\\.", "a.b", 0, 0, true, 1, 1},
      {"\\[x", "[x", 0, 0, true, 0, 1},
      {"ab\\", "cab", 0, 0, true, 1, 2},     // a closing backslash ends the pattern
      {"[ab]*c", "ababc", 0, 0, true, 0, 4},
      {"[ab]+", "xxab", 0, 0, true, 2, 3},
      {"[ab]+", "xx", 0, 0, false, 0, 0},
      {"[ab]*", "xy", 0, 0, true, 0, 0},     // consumed nothing
      {"colou?r", "color", 0, 0, true, 0, 4},
      {"colou?r", "colour", 0, 0, true, 0, 5},
      {"x*y", "axxy", 0, 0, true, 1, 3},     // a quantifier repeats the character before it
      {"x+y", "ay", 0, 0, false, 0, 0},
      {"[a]*a", "aaa", 0, 0, false, 0, 0},   // greedy: no position is given back
      {"^", "abc", 2, 0, true, 2, 0},
      {"ab", "abab", 1, 0, true, 2, 3},
      {"c", "abc", 0, 2, false, 0, 0},       // only positions below the limit
      {"b$", "abc", 0, 3, true, 1, 1},       // '$' is right before the limit
      {"$", "", 0, 0, true, 0, 0},
      {"$", "a", 0, 0, false, 0, 0},
      {"a$b", "a$b", 0, 0, true, 0, 2},      // '$' inside is itself
      {"a^", "xa^", 0, 0, true, 1, 2},
  };
  for (const auto& c : cases) {
    const mstring s = lit(c.text);
    // Both variables are input and output of the matcher, so each case starts from fresh copies
    // that can still be compared with the inputs after a failure.
    unsigned start = c.start;
    int end = c.limit;
    ASSERT_EQ(s.matchPattern(c.pattern, start, end), c.found) << c.pattern << " on " << c.text;
    if (c.found) {
      EXPECT_EQ(start, c.foundStart) << c.pattern << " on " << c.text;
      EXPECT_EQ(end, c.foundEnd) << c.pattern << " on " << c.text;
    } else {
      EXPECT_EQ(start, c.start) << "a failed search moved start";
      EXPECT_EQ(end, c.limit) << "a failed search moved end";
    }
  }
}

TEST_F(MstringSearch, PatternImmediateFailures) {
  unsigned start = 4;
  int end = 0;
  EXPECT_FALSE(lit("abc").matchPattern("a", start, end));  // start beyond the length
  // Failed calls leave both variables alone, so this reset serves all the following checks until
  // end is raised to 100.
  start = 0;
  EXPECT_FALSE(mstring().matchPattern("a", start, end));
  EXPECT_FALSE(lit("abc").matchPattern("", start, end));
  EXPECT_FALSE(lit("abc").matchPattern(nullptr, start, end));
  end = 100;  // above the size counts as the size
  EXPECT_TRUE(lit("abc").matchPattern("c$", start, end));
  EXPECT_EQ(end, 2);
}

TEST_F(MstringSearch, PatternWorkIsBounded) {
  // "[a]*b" retried at every start over a run of a's costs about n^2 / 2
  // steps: within the budget the match is found, beyond it the search gives up.
  const auto runThenB = [](size_t n) { return std::string(n, 'a') + "cb"; };
  // The text is 2000 a's, then 'c' at index 2000 and 'b' at 2001. From each start in the run the
  // class takes all remaining a's and then meets 'c' instead of 'b', about 2 million steps in all.
  // The match comes at 2001 with no a's consumed.
  const std::string small = runThenB(2000);
  unsigned start = 0;
  int end = 0;
  EXPECT_TRUE(lit(small.c_str()).matchPattern("[a]*b", start, end));
  EXPECT_EQ(start, 2001u);

  const std::string large = runThenB(20000);
  start = 0;
  end = 0;
  // Twenty thousand a's would need about 200 million steps. A matching 'b' exists at 20001, so
  // false can also mean that the budget ran out, and the caller cannot tell the two apart.
  EXPECT_FALSE(lit(large.c_str()).matchPattern("[a]*b", start, end));
  // Linear searches are far inside the budget.
  start = 0;
  end = 0;
  EXPECT_TRUE(lit(large.c_str()).matchPattern("cb$", start, end));
  EXPECT_EQ(start, 20000u);
}

// ------------------------------------------------------------ replacement

TEST_F(MstringSearch, ReplaceInPlaceOrInANewBuffer) {
  mstring s = own("abcd");
  const mstring share = s;
  // The buffer address is kept to prove that a replacement no longer than the replaced part reuses
  // the same memory.
  const char* const before = s.rawText();
  // Both positions are inclusive, so 1 and 2 name "bc", and the one-character replacement pulls
  // the 'd' forward.
  ASSERT_TRUE(s.replace(1, 2, lit("X")));
  EXPECT_EQ(textOf(s), "aXd");
  EXPECT_EQ(s.rawText(), before);
  EXPECT_EQ(textOf(share), "aXd");  // in place: the sharer sees it

  // Growing from 1 gives 6 characters and a terminator, capacity 7. Growing from 0 reserves size 5
  // + 3 + 1 = 9 for a 5-character result. A last position of 4 is the terminator and is allowed,
  // while 5 is refused, as is a first position after the last.
  const struct {
    unsigned first;
    unsigned last;
    const char* text;
    bool done;
    const char* result;
    uint32_t capacity;  // 0: not checked (in place)
  } cases[] = {
      {1, 1, "XYZ", true, "aXYZcd", 7},  // longer, not at 0: exact
      {0, 1, "XYZ", true, "XYZcd", 9},   // longer at 0: size + n + 1
      {0, 4, "X", true, "X", 0},         // through the end
      {4, 4, "ef", true, "abcdef", 7},   // at the terminator: appends
      {2, 3, "", true, "ab", 0},
      {3, 2, "X", false, "abcd", 0},
      {0, 5, "X", false, "abcd", 0},
  };
  for (const auto& c : cases) {
    // Each case needs its own buffer, because a replacement may write in place and would change
    // the input of the next case.
    mstring t = own("abcd");
    EXPECT_EQ(t.replace(c.first, c.last, lit(c.text)), c.done) << c.first << ".." << c.last;
    EXPECT_EQ(textOf(t), c.result) << c.first << ".." << c.last;
    if (c.capacity != 0) {
      EXPECT_EQ(t.capacity(), c.capacity) << c.first << ".." << c.last;
    }
  }
}

TEST_F(MstringSearch, ReplaceNeverWritesTheStaticEmptyText) {
  mstring a;
  (void)a.c_str();  // borrows the shared static empty text
  mstring b;
  (void)b.c_str();
  EXPECT_TRUE(a.replace(0, 0, lit("")));
  // The new text needs a buffer of its own. Since a and b borrow the same static text, writing in
  // place would make b read "x" as well.
  ASSERT_TRUE(a.replace(0, 0, lit("x")));
  EXPECT_EQ(textOf(a), "x");
  EXPECT_TRUE(a.isOwning());
  EXPECT_EQ(textOf(b), "");
  EXPECT_STREQ(b.c_str(), "");

  mstring none;
  ASSERT_TRUE(none.replace(0, 0, lit("ab")));
  EXPECT_EQ(textOf(none), "ab");

  mstring kept = own("abcd");
  tracked::failAfter(0);
  // Three characters for one do not fit in place, so this call must allocate. The new buffer has
  // to be obtained before the old text is touched for "abcd" to survive.
  EXPECT_FALSE(kept.replace(1, 1, lit("XYZ")));
  tracked::failAfter(-1);
  EXPECT_EQ(textOf(kept), "abcd");
}

TEST_F(MstringSearch, ReplaceAllSearchesBackwards) {
  const mstring path = lit("C:\\Program Files\\a\\b.chm");
  EXPECT_EQ(textOf(path.replaceAll(lit("\\"), lit("/"))), "C:/Program Files/a/b.chm");
  // The replacements are made on a copy, so the source, here a borrowed literal, is not written.
  EXPECT_EQ(textOf(path), "C:\\Program Files\\a\\b.chm");
  EXPECT_EQ(textOf(lit("\\a\\").replaceAll(lit("\\"), lit("//"))), "//a//");
  // Direction matters when matches overlap: from the end, the "aa" at 1 is replaced and gives
  // "ab", while a search from the front would give "ba".
  EXPECT_EQ(textOf(lit("aaa").replaceAll(lit("aa"), lit("b"))), "ab");
  // An empty search text changes nothing, although find would match it at every position.
  EXPECT_EQ(textOf(lit("abc").replaceAll(lit(""), lit("x"))), "abc");
  EXPECT_TRUE(lit("abab").replaceAll(lit("ab"), lit("")).isEmpty());
  EXPECT_TRUE(mstring().replaceAll(lit("a"), lit("b")).isEmpty());
  const mstring copy = lit("xyz").replaceAll(lit("q"), lit("r"));
  EXPECT_TRUE(copy.isOwning());  // a private copy even when nothing changed
  tracked::failAfter(1);  // the copy, then nothing
  // The replacement is longer than the match, so it needs a second allocation. When that fails,
  // the result is empty and not a text with only some matches replaced.
  EXPECT_TRUE(lit("a.b.c").replaceAll(lit("."), lit("::")).isEmpty());
}

TEST_F(MstringSearch, BeforeFirstAfterLastAndSubstrings) {
  const mstring s = lit("a/b/c");
  const mstring before = s.beforeFirst(lit("/"));
  EXPECT_EQ(textOf(before), "a");
  EXPECT_EQ(before.capacity(), 2u);
  const mstring after = s.afterLast(lit("/"));
  EXPECT_EQ(textOf(after), "c");
  EXPECT_EQ(after.capacity(), 2u);
  // After the first byte of the last occurrence, also for longer texts.
  EXPECT_EQ(textOf(s.afterLast(lit("b/"))), "/c");
  const mstring atStart = lit("/x").beforeFirst(lit("/"));
  // A match at the very start gives an owned empty text with capacity 1. No match gives a string
  // that owns nothing, so isOwning() tells the two apart although both are empty.
  EXPECT_TRUE(atStart.isOwning());
  EXPECT_EQ(atStart.capacity(), 1u);
  EXPECT_FALSE(s.beforeFirst(lit("q")).isOwning());
  EXPECT_FALSE(s.afterLast(lit("q")).isOwning());
  EXPECT_FALSE(mstring().beforeFirst(lit("")).isOwning());
  EXPECT_TRUE(lit("ab/").afterLast(lit("/")).isEmpty());

  const mstring abcd = lit("abcd");
  EXPECT_EQ(textOf(abcd.substring(1, 100)), "bcd");
  // The last position is lowered to the terminator at 4, so positions 1 to 4 count as four bytes,
  // and one more is added for the closing zero. A range inside the text, such as 1 to 2, gives 2 +
  // 1 = 3.
  EXPECT_EQ(abcd.substring(1, 100).capacity(), 5u);
  EXPECT_FALSE(abcd.substring(2, 1).isOwning());
  EXPECT_EQ(textOf(abcd.substring(1, 2)), "bc");
  EXPECT_EQ(abcd.substring(1, 2).capacity(), 3u);
  EXPECT_EQ(textOf(abcd.substring(0, 0)), "a");
  EXPECT_FALSE(abcd.substring(9, 100).isOwning());
  EXPECT_FALSE(mstring().substring(0, 5).isOwning());
}

TEST_F(MstringSearch, SubstrWithoutCopyCutsTheSharedBuffer) {
  mstring s = own("abcdef");
  const mstring share = s;
  // Without a copy, the end position is exclusive: a zero is written at index 3 of the shared
  // buffer, and the view borrows it from index 1. That shortens s and share to "abc" too, and the
  // view must not outlive the buffer.
  const mstring view = s.substr(1, 3, false);
  EXPECT_EQ(textOf(view), "bc");
  EXPECT_EQ(view.capacity(), 3u);
  EXPECT_TRUE(view.isBorrowing());
  EXPECT_EQ(textOf(s), "abc");
  EXPECT_EQ(textOf(share), "abc");
  // In the copying form the end position is inclusive, so 0 to 1 gives two characters.
  EXPECT_EQ(textOf(s.substr(0, 1, true)), "ab");
  EXPECT_TRUE(mstring().substr(0, 3, false).isEmpty());
  // A cut at the end writes nothing: a borrowed literal is safe.
  const mstring literal = lit("xyz");
  EXPECT_EQ(textOf(lit("xyz").substr(1, 100, false)), "yz");
  EXPECT_EQ(textOf(literal), "xyz");
}

// -------------------------------------------------------------------- XML

TEST_F(MstringSearch, EscapeAndUnescapeXml) {
  const mstring plain = lit("a<b & \"c\"");
  const mstring escaped = plain.escapeXml();
  EXPECT_EQ(textOf(escaped), "a&lt;b &amp; &quot;c&quot;");
  EXPECT_EQ(textOf(escaped.unescapeXml()), "a<b & \"c\"");
  // The bytes C2 A7 are one UTF-8 character and must be replaced as a pair, giving a single
  // &sect;.
  EXPECT_EQ(textOf(lit("> \xC2\xA7 '").escapeXml()), "&gt; &sect; &apos;");
  // The three control bytes are dropped without a replacement, while the line feed stays. The
  // literal is split because 'a' would otherwise be read as part of the hex escape.
  EXPECT_EQ(textOf(lit("\x0C" "a\x0E\nb\x1B").escapeXml()), "a\nb");
  // The decoded '&' must not join the "lt;" behind it. Decoding the result a second time would
  // turn it into "<" and change what was escaped.
  EXPECT_EQ(textOf(lit("&amp;lt;").unescapeXml()), "&lt;");
  // Unknown names and an entity without its semicolon are left as they are.
  EXPECT_EQ(textOf(lit("&gt;&sect;&apos;&quot;&unknown; &lt").unescapeXml()), ">\xC2\xA7'\"&unknown; &lt");
  EXPECT_TRUE(mstring().escapeXml().isEmpty());
  EXPECT_TRUE(lit("").unescapeXml().isEmpty());
  EXPECT_TRUE(lit("\x1B").escapeXml().isEmpty());
  tracked::failAfter(0);
  EXPECT_TRUE(plain.escapeXml().isEmpty());
}

// The passes one after the other, each over the whole text from its end.
mstring byPasses(mstring s, const foundation_texts::XmlEntity* table, size_t n, bool escape) {
  // The table order matters, because each pass also sees what earlier passes produced. If '<'
  // became "&lt;" before the pass for '&' ran, the result would be "&amp;lt;".
  for (size_t i = 0; i < n; ++i) {
    s = escape ? s.replaceAll(lit(table[i].plain), lit(table[i].entity))
               : s.replaceAll(lit(table[i].entity), lit(table[i].plain));
  }
  if (escape) {
    for (const char* c = foundation_texts::kXmlRemoved; *c != 0; ++c) {
      // replaceAll needs a terminated text, so the character gets a zero behind it. The array may
      // go out of scope afterwards, because the result is a private copy.
      const char one[2] = {*c, 0};
      s = s.replaceAll(lit(one), lit(""));
    }
  }
  return s;
}

TEST_F(MstringSearch, OnePassEscapingEqualsThePasses) {
  // The two bytes of the section sign are separate pieces, so they occur alone as well as joined.
  // Single letters, "&" and ";" can also form entities across piece borders, which is where one
  // pass and several passes could differ.
  const std::vector<std::string> pieces = {"&", "<", ">", "\xC2", "\xA7", "\"", "'", "\x0C", "\x0E", "\x1B",
                                           "a", ";", "l", "t", "&lt;", "&amp;", "&sect;", "&quot;", "&apos;", "&gt;"};
  // The fixed seed gives the same 500 texts on every run, so a reported failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 500; ++round) {
    std::string text;
    // Zero to eleven pieces, so the empty text is among the possible inputs.
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    const mstring s = own(text.c_str());
    EXPECT_EQ(textOf(s.escapeXml()), textOf(byPasses(s, foundation_texts::kXmlEscapes, 6, true))) << text;
    // The raw text is unescaped, not the escaped result, so stray ampersands and broken entities
    // reach the decoder too. The 6 is the number of table rows the passes apply, so it has to
    // follow a change of the table.
    EXPECT_EQ(textOf(s.unescapeXml()), textOf(byPasses(s, foundation_texts::kXmlUnescapes, 6, false))) << text;
  }
}

}  // namespace
