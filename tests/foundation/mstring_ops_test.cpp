// Narrow string operations: locale-free number texts, the digit-counting float
// formatter, the appenders' room rule and format checks, parsing, UTF-16
// input, the stream form in a bit stream and case mapping. The comma-decimal
// tests need de_DE.UTF-8; they generate it once when the tools allow and skip
// when it cannot be had.
#include <gtest/gtest.h>
#include <locale.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/bit_stream.h"
#include "foundation/foundation_texts.h"
#include "foundation/mstring.h"
#include "string_test_support.h"

namespace {

using string_test::CountingAllocator;

// Some tests on this fixture end with a tracked::failAfter(0) that their body never lifts, so a
// new check that needs an allocation belongs before that call.
class MstringOps : public string_test::NoLeakTest {};

// Returning std::string makes EXPECT_EQ compare characters, not pointers. The tests also call it
// on strings without a buffer and expect "" there.
std::string textOf(const mstring& s) { return s.text(); }

// de_DE.UTF-8 as a locale object; null when it cannot be had (the caller
// skips). When the system lacks it, it is generated once into a private folder
// (localedef reads only the local locale sources) and loaded from there: a
// process does not see locales added to the system archive after its start.
locale_t commaLocale() {
  // The initializer runs once per process, so later callers get the same object. A failed attempt
  // is remembered as null too, and the command is not tried again.
  static locale_t locale = [] {
    constexpr char kName[] = "de_DE.UTF-8";
    locale_t l = newlocale(LC_ALL_MASK, kName, nullptr);
    if (l != nullptr) return l;
    const std::string folder = "/tmp/zelmov-test-locales";
    const std::string command = "mkdir -p " + folder + " && { test -d " + folder + "/" + kName +
                                " || localedef -i de_DE -f UTF-8 " + folder + "/" + kName + "; } >/dev/null 2>&1";
    // A folder left by an earlier run passes test -d and is reused without calling localedef. At
    // this point l is still null, so returning it tells the caller to skip.
    if (std::system(command.c_str()) != 0) return l;
    const char* previous = std::getenv("LOCPATH");
    // The value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable is changed.
    const std::string kept = previous != nullptr ? previous : "";
    // LOCPATH redirects the locale lookup for the whole process, so it is set only around this one
    // newlocale call and put back right after.
    setenv("LOCPATH", folder.c_str(), 1);
    l = newlocale(LC_ALL_MASK, kName, nullptr);
    // A variable that was unset is removed again instead of being set to "", since unset and empty
    // are different states.
    if (previous != nullptr) {
      setenv("LOCPATH", kept.c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
    return l;
  }();
  return locale;
}

// Puts the calling thread into de_DE.UTF-8 for its lifetime.
class CommaThreadLocale {
 public:
  // uselocale installs l for the calling thread and returns the one it replaces, which the
  // destructor puts back. The object must therefore end on the thread that created it, and l must
  // stay valid until then. It does not free l.
  explicit CommaThreadLocale(locale_t l) : previous_(uselocale(l)) {}
  ~CommaThreadLocale() { uselocale(previous_); }

 private:
  locale_t previous_;
};

// ------------------------------------------------------------ integer texts

TEST_F(MstringOps, FromIntGivesSignAndDigitsInTwelveBytes) {
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "0"}, {-7, "-7"}, {42, "42"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& c : cases) {
    const mstring s = mstring::fromInt(c.value);
    EXPECT_EQ(textOf(s), c.text) << c.value;
    // Twelve bytes hold the longest int text: "-2147483648" has 11 characters and a terminator.
    // The capacity is the same for short values such as "0".
    EXPECT_EQ(s.capacity(), 12u);
    EXPECT_EQ(textOf(cstring::fromInt(c.value)), c.text);
  }
  CountingAllocator a;
  // The result keeps a pointer to its allocator, so the allocator is declared first and is
  // destroyed after the string.
  const mstring carried = mstring::fromInt(5, &a);
  EXPECT_EQ(carried.allocator(), &a);
}

TEST_F(MstringOps, ByteHexUsesTheLowByteWithoutLeadingZero) {
  const struct {
    unsigned value;
    // Only the low eight bits count: 0x1AB gives 0xAB and so "AB", while 0x100 leaves 0 and gives
    // "0". Two digits and a terminator explain the capacity of 3 checked below.
    const char* text;
  } cases[] = {{10, "A"}, {16, "10"}, {255, "FF"}, {5, "5"}, {0, "0"}, {0x1AB, "AB"}, {0x100, "0"}};
  for (const auto& c : cases) {
    const cstring s = cstring::fromByteHex(c.value);
    EXPECT_EQ(textOf(s), c.text) << c.value;
    EXPECT_EQ(s.capacity(), 3u);
  }
  const char digits[] = "0123456789ABCDEF";
  for (unsigned v = 0; v < 16; ++v) EXPECT_EQ(hexDigit(v), digits[v]) << v;
}

// ----------------------------------------------------------- float digits

TEST_F(MstringOps, FloatDigitsRoundsHalfUpAndCutsTrailingZeros) {
  // The digits value limits integer and decimal digits together. With 123.456 and 4 digits, three
  // go to the integer part and one is left, so the text rounds to "123.5"; with 2 digits the
  // integer part is still written whole. For 1.999 and two decimals, 199.9 rounds to 200, giving
  // 2.00, and cutting the zeros leaves "2".
  const struct {
    float value;
    unsigned digits;
    unsigned decimals;
    char separator;
    const char* text;
  } cases[] = {
      {3.14159f, 4, 2, '.', "3.14"},
      {2.5f, 6, 3, '.', "2.5"},      // trailing zeros cut
      {0.004f, 3, 2, '.', "0"},      // no separator without a decimal
      {-0.5f, 3, 1, '.', "-0.5"},
      {1.999f, 3, 2, '.', "2"},      // rounding carries into the integer part
      {123.456f, 4, 3, '.', "123.5"},  // digits leave room for one decimal
      {123.456f, 2, 3, '.', "123"},    // more integer digits than digits
      {0.25f, 3, 2, ',', "0,25"},
      {7.0f, 5, 2, '.', "7"},
      {-12.0f, 3, 0, '.', "-12"},
      {0.0f, 1, 0, '.', "0"},
  };
  for (const auto& c : cases) {
    const mstring s = mstring::fromFloatDigits(c.value, nullptr, c.digits, c.decimals, c.separator);
    EXPECT_EQ(textOf(s), c.text) << c.value << " " << c.digits << " " << c.decimals;
    // size() counts the terminator, so equality means an exact buffer: "3.14" has size 5 and
    // capacity 5.
    EXPECT_EQ(s.capacity(), s.size()) << c.value;
  }
}

TEST_F(MstringOps, FloatDigitsFixedTextsAndLimits) {
  // Infinities and NaN come back as fixed texts that the string only borrows, which is why the
  // capacity is 0.
  for (const float inf : {INFINITY, -INFINITY}) {
    const mstring s = mstring::fromFloatDigits(inf, nullptr, 5, 2, '.');
    EXPECT_EQ(textOf(s), inf > 0 ? foundation_texts::kInfText : foundation_texts::kNegativeInfText);
    EXPECT_TRUE(s.isBorrowing());
    EXPECT_EQ(s.capacity(), 0u);
  }
  const mstring nan = mstring::fromFloatDigits(NAN, nullptr, 5, 2, '.');
  EXPECT_EQ(textOf(nan), foundation_texts::kNanText);
  EXPECT_EQ(nan.capacity(), 0u);

  CountingAllocator a;
  // Zero digits gives a string without text, yet it still carries the allocator. The empty allocs
  // list shows that nothing was requested from it.
  const mstring none = mstring::fromFloatDigits(3.5f, &a, 0, 2, '.');
  EXPECT_FALSE(none.isOwning());
  EXPECT_EQ(none.allocator(), &a);
  EXPECT_TRUE(a.allocs.empty());

  // Decimals above 8 act as 8.
  EXPECT_EQ(textOf(mstring::fromFloatDigits(0.123456789f, nullptr, 20, 12, '.')),
            textOf(mstring::fromFloatDigits(0.123456789f, nullptr, 20, 8, '.')));

  // Beyond the int range: a text of the right number of digits, no overrun.
  const mstring big = mstring::fromFloatDigits(3.0e9f, nullptr, 12, 2, '.');
  // 3.0e9 is above INT_MAX (2147483647), so a conversion through int would not hold it. The check
  // covers the length and the first digit, not the remaining digits.
  EXPECT_EQ(big.length(), 10u);
  EXPECT_EQ(big.charAt(0), '3');
  const mstring huge = mstring::fromFloatDigits(-FLT_MAX, nullptr, 50, 8, '.');
  EXPECT_EQ(huge.length(), 40u);  // '-' and 39 digits
  EXPECT_EQ(huge.charAt(0), '-');

  // The first allocation now fails, and the formatter has to answer with an empty string. Nothing
  // lifts the failure afterwards, so this stays the last step.
  tracked::failAfter(0);
  EXPECT_TRUE(mstring::fromFloatDigits(1.5f, nullptr, 3, 1, '.').isEmpty());
}

// ------------------------------------------------- "C" locale printf texts

TEST_F(MstringOps, FromDoubleAndFromFloatCutAtTheirMaximum) {
  EXPECT_EQ(textOf(mstring::fromDouble(1.5, "%f")), "1.500000");
  EXPECT_EQ(mstring::fromDouble(1.5, "%f").capacity(), 64u);
  EXPECT_EQ(textOf(mstring::fromDouble(0.25, "x=%.2lf%%")), "x=0.25%");
  EXPECT_EQ(textOf(mstring::fromDouble(1.0, "%.60f")).size(), 62u);  // "1." and 60 zeros fit exactly
  // This format yields 72 characters, of which 62 are kept in the 64-byte buffer. Output that is
  // too long is cut, not refused.
  EXPECT_EQ(textOf(mstring::fromDouble(1.0, "%.70f")).size(), 62u);
  EXPECT_EQ(textOf(mstring::fromFloat(2.5f, "%g")), "2.5");
  EXPECT_EQ(mstring::fromFloat(2.5f, "%g").capacity(), 32u);
  // The two classes cut at different lengths although both report a capacity of 32: of the 42
  // characters of "%.40f", mstring keeps 30 and cstring keeps 31.
  EXPECT_EQ(textOf(mstring::fromFloat(1.0f, "%.40f")).size(), 30u);
  EXPECT_EQ(textOf(cstring::fromFloat(1.0f, "%.40f")).size(), 31u);
  EXPECT_EQ(cstring::fromFloat(1.0f, "%.40f").capacity(), 32u);
}

TEST_F(MstringOps, FormatsOtherThanOneFloatingConversionAreRefused) {
  // A format must hold exactly one floating conversion, because printf reads its arguments by the
  // format and a mismatch is undefined behaviour. Star widths, positional arguments, the L
  // modifier and huge widths or precisions are refused too. The "x=%.2lf%%" case above shows that
  // literal text, %% and the l modifier are accepted.
  const char* refused[] = {nullptr, "", "abc", "%s", "%d", "%f %f", "%n", "%*f", "%.*f", "%Lf", "%1$f", "%",
                           "%5000f", "%.5000f", "%hf", "%ls"};
  for (const char* format : refused) {
    const mstring s = mstring::fromDouble(1.5, format);
    EXPECT_TRUE(s.isEmpty()) << (format != nullptr ? format : "(null)");
    // A refusal still returns a string with the usual 64-byte capacity, so callers recognise it by
    // the empty text and not by a missing buffer.
    EXPECT_EQ(s.capacity(), 64u);
  }
  EXPECT_EQ(textOf(mstring::fromDouble(-3.0, "%+08.2f")), "-0003.00");
  // 255 is 1.9921875 times 2 to the 7th, and hexadecimal 1.fe is 1.9921875.
  EXPECT_EQ(textOf(mstring::fromDouble(255.0, "%a")), "0x1.fep+7");
}

TEST_F(MstringOps, NumberTextsUseAPointInACommaLocaleAndLeaveTheLocale) {
  const locale_t comma = commaLocale();
  if (comma == nullptr) GTEST_SKIP() << "de_DE.UTF-8 cannot be had here";
  const CommaThreadLocale scope(comma);
  char probe[16];
  // The probe proves that plain printf writes a comma on this thread. Without it, the checks below
  // would also pass in a locale that uses a point.
  std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5") << "the locale does not use a comma";

  EXPECT_EQ(textOf(mstring::fromDouble(1.5, "%f")), "1.500000");
  EXPECT_EQ(textOf(mstring::fromFloat(0.5f, "%.2f")), "0.50");
  EXPECT_EQ(textOf(cstring::fromFloat(0.5f, "%.1f")), "0.5");
  // uselocale with a null argument only reports the current locale and changes nothing.
  EXPECT_EQ(uselocale(nullptr), comma);  // the thread's locale is back
  std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");

  // The appenders and parsing use the thread's locale.
  mstring s(16);
  // Unlike fromDouble and fromFloat, the appender does not switch to the "C" locale, so the same
  // value comes out with a comma.
  ASSERT_TRUE(s.appendDouble(1.5));
  EXPECT_EQ(textOf(s), "1,500000");
  EXPECT_DOUBLE_EQ(mstring("2,25", false).toDouble(), 2.25);
  const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  ASSERT_NE(c, nullptr);
  // Passing a locale object makes the conversion use it instead of the thread's locale, so the
  // point is read as the decimal separator here.
  EXPECT_DOUBLE_EQ(mstring("2.25", false).toDouble(c), 2.25);
  EXPECT_FLOAT_EQ(mstring("2.25", false).toFloat(c), 2.25f);
  freelocale(c);
}

TEST_F(MstringOps, TheSwitchConcernsOnlyTheCallingThread) {
  const locale_t comma = commaLocale();
  if (comma == nullptr) GTEST_SKIP() << "de_DE.UTF-8 cannot be had here";
  const CommaThreadLocale scope(comma);
  // Stays empty while every probe in the other thread prints a comma. It is read only after join,
  // so the two threads never touch it at the same time.
  std::string other;
  std::thread([&] {
    // A new thread starts in the global locale and does not inherit the one set by its creator, so
    // it needs a scope of its own.
    const CommaThreadLocale inner(comma);
    for (int i = 0; i < 200; ++i) {
      char probe[16];
      std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
      if (std::strcmp(probe, "1,5") != 0) other = probe;
    }
  }).join();
  for (int i = 0; i < 200; ++i) ASSERT_EQ(textOf(mstring::fromDouble(1.5, "%.1f")), "1.5");
  EXPECT_EQ(other, "");
}

TEST_F(MstringOps, FormatIsSizedExactly) {
  const mstring s = mstring::format(nullptr, "%d-%s", 7, "x");
  EXPECT_EQ(textOf(s), "7-x");
  // Three characters and a terminator make 4. An empty result below still gets a one-byte buffer
  // of its own, so isOwning() tells an empty output from a failed one.
  EXPECT_EQ(s.capacity(), 4u);
  const mstring empty = mstring::format(nullptr, "%s", "");
  EXPECT_TRUE(empty.isOwning());
  EXPECT_EQ(empty.capacity(), 1u);
  CountingAllocator a;
  EXPECT_EQ(mstring::format(&a, "%u", 9u).allocator(), &a);
  // A wide character the "C" locale cannot write: the runtime refuses.
  EXPECT_FALSE(mstring::format(nullptr, "%lc", static_cast<wint_t>(0x20AC)).isOwning());
  tracked::failAfter(0);
  EXPECT_FALSE(mstring::format(nullptr, "%d", 1).isOwning());
}

// -------------------------------------------------------------- appenders

TEST_F(MstringOps, AppendersKeepTheRoomRule) {
  // The room is the capacity minus the length and must include the terminator. With capacity 4 and
  // "ab" stored, room is 2: "42" needs 3 bytes and is refused without leaving a partial "4", while
  // "7" needs 2 and fits.
  mstring s(4);
  ASSERT_TRUE(s.appendText("ab"));
  EXPECT_FALSE(s.appendInt(42));  // room 2 takes one character
  EXPECT_EQ(textOf(s), "ab");
  EXPECT_TRUE(s.appendInt(7));
  EXPECT_EQ(textOf(s), "ab7");
  EXPECT_FALSE(s.appendInt(1));  // room 1
  EXPECT_FALSE(s.appendFormat("%s", "x"));

  mstring none;
  mstring staticEmpty;
  (void)staticEmpty.c_str();
  // One target has no buffer and the other borrows the static empty text through c_str().
  // Appending must fail for both, since a write through the second would change a text that other
  // strings share.
  for (mstring* target : {&none, &staticEmpty}) {
    EXPECT_FALSE(target->appendInt(1));
    EXPECT_FALSE(target->appendUInt(1));
    EXPECT_FALSE(target->appendDouble(1));
    EXPECT_FALSE(target->appendNumber(1, "%d"));
    EXPECT_FALSE(target->appendFormat("%d", 1));
    EXPECT_EQ(textOf(*target), "");
  }
  mstring wrapped("abc", false);  // capacity 3 = length: no room
  EXPECT_FALSE(wrapped.appendInt(1));
}

TEST_F(MstringOps, AppendersWriteIntoTheSharedBuffer) {
  mstring s(64);
  // Copying shares the buffer instead of duplicating it, so everything appended through s must be
  // visible through share.
  const mstring share = s;
  ASSERT_TRUE(s.appendInt(-12));
  ASSERT_TRUE(s.appendUInt(4000000000u));
  ASSERT_TRUE(s.appendNumber(5, "[%03d]"));
  ASSERT_TRUE(s.appendNumber(255u, "%X"));
  ASSERT_TRUE(s.appendNumber(0.5, " %.2f"));
  ASSERT_TRUE(s.appendFormat(" %s=%d", "k", 3));
  EXPECT_EQ(textOf(share), "-124000000000[005]FF 0.50 k=3");
  EXPECT_FALSE(s.appendFormat("%s", ""));  // an empty output counts as failure
}

// The argument type selects which conversions are allowed: integers refuse %s and %f, and doubles
// refuse %d. The final comparison shows that no refused call changed the text.
TEST_F(MstringOps, AppendNumberRefusesAFormatOfAnotherKind) {
  mstring s(32);
  ASSERT_TRUE(s.appendText("x"));
  EXPECT_FALSE(s.appendNumber(7, "%s"));
  EXPECT_FALSE(s.appendNumber(7, "%f"));
  EXPECT_FALSE(s.appendNumber(7u, "%d%d"));
  EXPECT_FALSE(s.appendNumber(1.0, "%d"));
  EXPECT_FALSE(s.appendNumber(1.0, "%n"));
  EXPECT_FALSE(s.appendNumber(7, nullptr));
  EXPECT_EQ(textOf(s), "x");
}

// ---------------------------------------------------------------- parsing

TEST_F(MstringOps, ParsingFollowsTheRuntimeConversions) {
  // The first character decides: 't', 'T' or '1' gives true, and "Tx" shows that the rest is not
  // compared. Leading blanks are not skipped, so " 1" is false.
  for (const char* t : {"true", "True", "1", "t", "Tx"}) EXPECT_TRUE(mstring(t, false).toBool()) << t;
  for (const char* t : {"yes", "0", "", " 1"}) EXPECT_FALSE(mstring(t, false).toBool()) << t;
  EXPECT_FALSE(mstring().toBool());

  const struct {
    const char* text;
    // toInt reads base 10 only, so "0x10" stops at the x and gives 0, and "010" gives 10. Values
    // out of range stop at INT_MAX or INT_MIN instead of wrapping.
    int value;
  } ints[] = {{"42", 42}, {" -17x", -17}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"abc", 0},
              {"0x10", 0}, {"010", 10}};
  for (const auto& c : ints) EXPECT_EQ(mstring(c.text, false).toInt(), c.value) << c.text;
  EXPECT_EQ(mstring().toInt(), 0);

  const struct {
    const char* text;
    int base;  // -1: the base-0 form
    // Without a base the prefix decides: "0x1F" is 31 and "017" is octal 15. A minus sign wraps,
    // so "-1" gives 0xFFFFFFFF, while "- 5" has no digit right after its sign and gives 0. Base 1
    // is invalid and gives 0.
    unsigned value;
  } uints[] = {{"0x1F", -1, 31},           {"017", -1, 15},          {"10", -1, 10},
               {"-1", -1, 0xFFFFFFFFu},    {"99999999999", -1, UINT_MAX}, {"- 5", -1, 0},
               {"  +7", -1, 7},            {"ff", 16, 255},          {"101", 2, 5},
               {"0x1F", 16, 31},           {"12", 1, 0},             {"z", 36, 35}};
  for (const auto& c : uints) {
    const mstring s(c.text, false);
    EXPECT_EQ(c.base < 0 ? s.toUInt() : s.toUInt(c.base), c.value) << c.text << " base " << c.base;
  }
  EXPECT_EQ(mstring("-5", false).toInt64(), -5);
  // The 64-bit form honours the 0x prefix, whereas toInt gives 0 for the same text.
  EXPECT_EQ(mstring("0x10", false).toInt64(), 16);
  EXPECT_EQ(mstring("18446744073709551615", false).toUInt64(), UINT64_MAX);
  EXPECT_EQ(mstring().toUInt64(), 0u);
  EXPECT_DOUBLE_EQ(mstring("2.5e1", false).toDouble(), 25.0);
  EXPECT_TRUE(std::isinf(mstring("1e300", false).toFloat()));
  EXPECT_EQ(mstring().toDouble(), 0.0);
}

// ------------------------------------------------------------ UTF-16 input

TEST_F(MstringOps, Utf16ConstructorsConvertToUtf8) {
  const cstring s(u"Gr\u00FC\u00DFe \u20AC");
  // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
  // and the next letter is an e.
  EXPECT_EQ(textOf(s), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
  // The capacity equals the length, 11 bytes here, so a string built this way has no room for
  // appending.
  EXPECT_EQ(s.capacity(), s.length());
  EXPECT_TRUE(s.isOwning());
  // The count is in UTF-16 units of the input, not in bytes of the result.
  EXPECT_EQ(textOf(cstring(u"abcdef", 3)), "abc");
  EXPECT_EQ(cstring(u"abcdef", 3).capacity(), 3u);
  EXPECT_EQ(textOf(cstring(std::u16string(1, u'\xD801').c_str())), "\xEF\xBF\xBD");  // lone surrogate
  EXPECT_FALSE(cstring(static_cast<const WCHAR*>(nullptr)).isOwning());
  EXPECT_FALSE(cstring(u"abc", 0).isOwning());
  EXPECT_FALSE(cstring(u"abc", -2).isOwning());
  tracked::failAfter(0);
  EXPECT_FALSE(cstring(u"abc").isOwning());
}

TEST_F(MstringOps, AppendUtf16NeedsRoomForTheTextAndItsTerminator) {
  cstring exact(5);
  ASSERT_TRUE(exact.appendText("ab"));
  EXPECT_TRUE(exact.appendUtf16(u"\u00E4"));  // 2 + 2 + 1 = 5
  EXPECT_EQ(textOf(exact), "ab\xC3\xA4");

  cstring tight(4);
  ASSERT_TRUE(tight.appendText("ab"));
  // The text needs 2 + 2 + 1 = 5 bytes and the capacity is 4. The refusal must come before any
  // byte is stored, so position 2 still has to hold the terminator.
  EXPECT_FALSE(tight.appendUtf16(u"\u00E4"));
  EXPECT_EQ(textOf(tight), "ab");
  EXPECT_EQ(tight.charAt(2), 0);

  cstring none;
  EXPECT_FALSE(none.appendUtf16(u"a"));
  cstring staticEmpty;
  (void)staticEmpty.c_str();
  EXPECT_FALSE(staticEmpty.appendUtf16(u"a"));
  // The buffer is full, but an empty text adds nothing and succeeds. A null pointer is a failure,
  // not an empty text.
  EXPECT_TRUE(exact.appendUtf16(u""));
  EXPECT_FALSE(exact.appendUtf16(nullptr));
}

// ------------------------------------------------------------ stream form

TEST_F(MstringOps, WriteGivesCountAndBytes) {
  unsigned char out[16] = {};
  C_BitWriter w(out, sizeof(out));
  ASSERT_TRUE(cstring("abc", 3u).write(w));
  const unsigned char expected[] = {
      0x00, 0x00, 0x00, 0x03,  // count, big-endian
      'a',  'b',  'c',         // text, no terminator
  };
  EXPECT_EQ(w.bytePosition(), sizeof(expected));
  EXPECT_EQ(std::memcmp(out, expected, sizeof(expected)), 0);

  C_BitWriter empty(out, sizeof(out));
  ASSERT_TRUE(cstring().write(empty));
  EXPECT_EQ(empty.bytePosition(), 4u);
  // The earlier write left a 3 in out[3], so four zero bytes prove that the empty string wrote its
  // count.
  EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0);

  // Too little room: false, and the writer has not moved.
  for (uint32_t size = 0; size < sizeof(expected); ++size) {
    // Sizes 0 to 6 cover a cut inside the count and a cut inside the text. The total is checked
    // before the count goes out, so the position stays 0.
    C_BitWriter small(out, size);
    EXPECT_FALSE(cstring("abc", 3u).write(small)) << size;
    EXPECT_EQ(small.bytePosition(), 0u) << size;
  }
}

TEST_F(MstringOps, ReadRoundTripsAndTruncationKeepsTheBytesThere) {
  unsigned char stream[32] = {};
  C_BitWriter w(stream, sizeof(stream));
  ASSERT_TRUE(cstring("hello", 5u).write(w));
  const uint32_t total = w.bytePosition();

  cstring back;
  C_BitReader r(stream, total);
  ASSERT_TRUE(back.read(r));
  EXPECT_EQ(textOf(back), "hello");
  EXPECT_EQ(back.capacity(), 6u);
  EXPECT_EQ(r.bytePosition(), total);

  // The stream has 9 bytes, 4 for the count and 5 for the text. A cut at 6 leaves "he", and a cut
  // below 4 leaves an empty string, so "old" is gone either way.
  for (uint32_t cut = 0; cut < total; ++cut) {
    cstring s("old", 3u);
    C_BitReader t(stream, cut);
    EXPECT_FALSE(s.read(t)) << cut;
    // Before the count is whole the string is empty; after it, the bytes there.
    EXPECT_EQ(textOf(s), cut < 4 ? "" : std::string("hello", cut - 4)) << cut;
  }
}

TEST_F(MstringOps, ReadBoundsTheBufferByTheStream) {
  const unsigned char shortText[] = {0x00, 0x00, 0x00, 0x03, 'x', 'y'};
  cstring s;
  C_BitReader r(shortText, sizeof(shortText));
  EXPECT_FALSE(s.read(r));
  EXPECT_EQ(textOf(s), "xy");
  EXPECT_EQ(r.bytePosition(), sizeof(shortText));

  // A hostile count allocates only what the stream holds.
  const unsigned char hostile[] = {0xFF, 0xFF, 0xFF, 0xFF, 'x', 'y'};
  C_BitReader h(hostile, sizeof(hostile));
  EXPECT_FALSE(s.read(h));
  EXPECT_EQ(textOf(s), "xy");
  // The buffer is sized by the two bytes present and a terminator, not by the count. Adding one to
  // 0xFFFFFFFF in 32 bits would wrap to 0.
  EXPECT_EQ(s.capacity(), 3u);

  const unsigned char zero[] = {0x00, 0x00, 0x00, 0x00, 'x'};
  cstring z("old", 3u);
  C_BitReader zr(zero, sizeof(zero));
  EXPECT_TRUE(z.read(zr));
  EXPECT_TRUE(z.isEmpty());
  EXPECT_EQ(zr.bytePosition(), 4u);

  // No buffer: the old text stays.
  const unsigned char one[] = {0x00, 0x00, 0x00, 0x01, 'q'};
  cstring kept("old", 3u);
  C_BitReader kr(one, sizeof(one));
  // A failed allocation is the one case here that keeps the old contents; a stream that ends too
  // early replaces them.
  tracked::failAfter(0);
  EXPECT_FALSE(kept.read(kr));
  tracked::failAfter(-1);
  EXPECT_EQ(textOf(kept), "old");
}

// ------------------------------------------------------------------- case

TEST_F(MstringOps, CaseMappingChangesOnlyAsciiLettersInTheCLocale) {
  EXPECT_FALSE(mstring().toUpper().isOwning());
  EXPECT_FALSE(mstring("", false).toLower().isOwning());
  // The bytes of the two non-ASCII letters lie above 0x7F and must pass through both mappings
  // unchanged, or the UTF-8 text would break.
  const mstring word("Stra\xC3\x9F" "e \xC3\xA4x", false);
  EXPECT_EQ(textOf(word.toUpper()), "STRA\xC3\x9F" "E \xC3\xA4X");
  EXPECT_EQ(textOf(word.toLower()), "stra\xC3\x9F" "e \xC3\xA4x");
  mstring owned("AbC", 3u);
  const mstring lower = owned.toLower();
  EXPECT_EQ(textOf(lower), "abc");
  EXPECT_EQ(textOf(owned), "AbC");  // a private copy
  EXPECT_EQ(lower.useCount(), 1);
}

}  // namespace
