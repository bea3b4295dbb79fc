/*
 * Drives TextBuffer, a length and capacity laid over memory that the caller supplies, through its
 * constructors, writers, parsers, UTF-16 conversion and bit-cursor transfer. Most tests place a
 * buffer over a local array or a Memory with guard bytes, call a method, then compare the answer,
 * the length and the raw bytes. The recurring rule is that an append either fits whole or returns
 * false and changes nothing. A text may fill its capacity with no terminator, so readers have to
 * stop at the capacity. Reading from a bit cursor is the exception to both habits: it can leave
 * partial bytes behind and does not update the length.
 */
#include "foundation/text_buffer.h"

#include "foundation/bit_stream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Memory with a guard byte pattern after the capacity, so that a write past
// the capacity shows up.
struct Memory {
  // Zeroes the usable part, then copies the initial text without its terminator, cut to the
  // capacity. Memory(4, "ab") holds 'a', 'b', 0, 0 and then eight guard bytes; a four-letter text
  // would leave no zero before the guard.
  explicit Memory(unsigned capacity, const char* initial = "") : bytes(capacity + 8, '\x5A') {
    std::memset(bytes.data(), 0, capacity);
    std::memcpy(bytes.data(), initial, std::min<size_t>(std::strlen(initial), capacity));
    // The parameter hides the member of the same name, so this-> is needed to store it.
    this->capacity = capacity;
  }
  char* data() { return bytes.data(); }
  // Watches the eight bytes behind the capacity; a write that lands further out, or that happens
  // to store the pattern value itself, goes unnoticed.
  bool guardIntact() const {
    for (size_t i = capacity; i < bytes.size(); ++i) {
      if (bytes[i] != '\x5A') return false;
    }
    return true;
  }
  std::vector<char> bytes;
  unsigned capacity;
};

// Built from pointer and length, because a full buffer has no terminator to stop at.
std::string textOf(const TextBuffer& b) { return std::string(b.data(), b.length()); }

TEST(TextBuffer, ConstructorsSetLengthCapacityAndFlag) {
  Memory m(8, "abc");
  // The length is found by looking for the first zero inside the capacity, here at index 3.
  TextBuffer writable(m.data(), 8);
  EXPECT_EQ(writable.length(), 3u);
  EXPECT_EQ(writable.capacity(), 8u);
  EXPECT_FALSE(writable.isReadOnly());

  char full[4] = {'w', 'x', 'y', 'z'};
  // With no zero in the four bytes the whole capacity counts as text.
  TextBuffer noZero(full, 4);
  EXPECT_EQ(noZero.length(), 4u);

  char text[] = "hello";
  // Without a size the capacity is the text plus its terminator: 5 + 1 = 6.
  TextBuffer overText(text);
  EXPECT_EQ(overText.length(), 5u);
  EXPECT_EQ(overText.capacity(), 6u);
  // The terminator's byte is the only room: one byte fits over it.
  EXPECT_TRUE(overText.appendChar('!'));
  EXPECT_FALSE(overText.appendChar('?'));
  EXPECT_EQ(std::string(text, 6), "hello!");

  TextBuffer constant("hi");
  EXPECT_TRUE(constant.isReadOnly());
  EXPECT_EQ(constant.capacity(), 3u);
  const char sized[6] = {'a', 'b', 0, 'c', 'd', 'e'};
  // The length ends at the first zero, so 'c', 'd' and 'e' lie inside the capacity but outside the
  // text.
  TextBuffer view(sized, 6);
  EXPECT_EQ(view.capacity(), 6u);
  EXPECT_EQ(view.length(), 2u);
  EXPECT_FALSE(view.appendChar('x'));
  // The read-only flag refuses even an empty text, which a writable buffer without memory accepts.
  EXPECT_FALSE(view.appendString(""));

  // A null pointer overrides the given size of 10: the capacity becomes 0, and readers still
  // answer with an empty text instead of null.
  TextBuffer none(static_cast<char*>(nullptr), 10);
  EXPECT_EQ(none.capacity(), 0u);
  EXPECT_EQ(none.length(), 0u);
  EXPECT_EQ(none.textLength(), 0u);
  EXPECT_STREQ(reinterpret_cast<const char*>(none.toUtf16()), "");
}

TEST(TextBuffer, FillsTheWholeCapacityWithoutTerminator) {
  Memory m(4);
  TextBuffer b(m.data(), 4);
  EXPECT_TRUE(b.appendString("abcd"));
  EXPECT_EQ(b.length(), 4u);
  EXPECT_FALSE(b.appendChar('e'));
  EXPECT_EQ(textOf(b), "abcd");
  EXPECT_TRUE(m.guardIntact());

  Memory n(4, "ab");
  TextBuffer c(n.data(), 4);
  EXPECT_FALSE(c.appendInt(-5 * 100));  // "-500" needs four bytes, two are free
  EXPECT_EQ(textOf(c), "ab");
  // Neither the sign nor a first digit was stored before the room check failed.
  EXPECT_EQ(n.bytes[2], '\0');
  EXPECT_TRUE(c.appendInt(-5));
  EXPECT_EQ(textOf(c), "ab-5");
  EXPECT_TRUE(n.guardIntact());
}

// Every writer, given one byte less than it needs, fails and leaves the text,
// its length and the bytes after it exactly as they were; given enough room it
// appends exactly the expected text.
struct WriterCase {
  const char* name;
  std::function<bool(TextBuffer&)> write;
  std::string expected;
  // Can exceed the length of the text: "<info>" has 6 characters but asks for 8 free bytes, and
  // hex8 writes 8 but asks for 9.
  unsigned needed;  // free bytes the writer requires
};

TEST(TextBuffer, WritersThatDoNotFitLeaveEverythingUnchanged) {
  int probe = 0;
  // The address differs from run to run, so the expected text is made here: 16 upper-case hex
  // digits padded with zeros, and one byte for the terminator.
  const std::string pointerText = [&] {
    char text[17];
    std::snprintf(text, sizeof(text), "%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&probe)));
    return std::string(text);
  }();
  const WriterCase cases[] = {
      {"char", [](TextBuffer& b) { return b.appendChar('q'); }, "q", 1},
      {"int", [](TextBuffer& b) { return b.appendInt(-123); }, "-123", 4},
      {"int min", [](TextBuffer& b) { return b.appendInt(INT_MIN); }, "-2147483648", 11},
      {"uint max", [](TextBuffer& b) { return b.appendUInt(4294967295u); }, "4294967295", 10},
      {"uint zero", [](TextBuffer& b) { return b.appendUInt(0); }, "0", 1},
      {"string", [](TextBuffer& b) { return b.appendString("xyz"); }, "xyz", 3},
      {"buffer", [](TextBuffer& b) { return b.appendBuffer(TextBuffer("uvw")); }, "uvw", 3},
      {"utf16", [](TextBuffer& b) { return b.appendUtf16(u"\u00E4x"); }, "\xC3\xA4x", 4},
      {"open tag", [](TextBuffer& b) { return b.appendOpenTag("info", ""); }, "<info>", 8},
      {"open tag attributes", [](TextBuffer& b) { return b.appendOpenTag("a", "k='1'"); }, "<a k='1'>", 10},
      {"close tag", [](TextBuffer& b) { return b.appendCloseTag("info"); }, "</info>", 8},
      {"hex8", [](TextBuffer& b) { return b.appendHex8(0x7A51000Au); }, "7a51000a", 9},
      {"pointer", [&](TextBuffer& b) { return b.appendPointer(&probe); }, pointerText, 16},
      {"format", [](TextBuffer& b) { return b.appendFormat("%d.%03d", 10, 5); }, "10.005", 7},
      {"double format", [](TextBuffer& b) { return b.appendDoubleFormat(1.5, "%.2f"); }, "1.50", 4},
      {"double", [](TextBuffer& b) { return b.appendDouble(0.25); }, "0.250000", 8},
      {"unsigned", [](TextBuffer& b) { return b.appendUnsigned(0x7A510008u, "0x%08x"); }, "0x7a510008", 10},
      {"fixed", [](TextBuffer& b) { return b.appendFixed(-2.345, 2); }, "-2.35", 5},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The length of "pre", the text already present before each writer runs.
    const unsigned prefix = 3;
    {
      // One byte short: for "int" the capacity is 3 + 4 - 1 = 6, which leaves three free bytes for
      // "-123".
      Memory m(prefix + c.needed - 1, "pre");
      const std::vector<char> before = m.bytes;
      TextBuffer b(m.data(), m.capacity);
      EXPECT_FALSE(c.write(b));
      EXPECT_EQ(b.length(), prefix);
      // The saved copy includes the guard bytes, so this also catches a write past the capacity.
      EXPECT_EQ(m.bytes, before);
    }
    {
      Memory m(prefix + c.needed, "pre");
      TextBuffer b(m.data(), m.capacity);
      EXPECT_TRUE(c.write(b));
      EXPECT_EQ(textOf(b), "pre" + c.expected);
      EXPECT_TRUE(m.guardIntact());
      // Room left after the text gets a terminator.
      if (b.length() < b.capacity()) {
        EXPECT_EQ(m.bytes[b.length()], '\0');
      }
    }
    {
      // 64 bytes are ample for every case, which leaves the read-only flag as the reason for
      // refusal.
      Memory m(64, "pre");
      const std::vector<char> before = m.bytes;
      TextBuffer b(m.data(), m.capacity);
      // The cast picks the constructor for constant memory, and that one sets the read-only flag.
      TextBuffer readOnly(static_cast<const char*>(m.data()), m.capacity);
      EXPECT_FALSE(c.write(readOnly));
      EXPECT_EQ(m.bytes, before);
    }
  }
}

TEST(TextBuffer, FormattedWritersKeepTheirTerminatorRules) {
  // appendFormat never fills the last byte; the single-value writers may.
  Memory m(6);
  TextBuffer b(m.data(), 6);
  // The six letters would fit the six bytes but leave none for the terminator.
  EXPECT_FALSE(b.appendFormat("%s", "abcdef"));
  EXPECT_EQ(b.length(), 0u);
  EXPECT_FALSE(b.appendFormat("%s", ""));  // an empty result is a failure
  // Five digits go into six bytes; the "7" that follows takes the last one, with no terminator.
  EXPECT_TRUE(b.appendDoubleFormat(12345.0, "%.0f"));
  EXPECT_TRUE(b.appendUnsigned(7, "%u"));
  EXPECT_EQ(textOf(b), "123457");
  EXPECT_TRUE(m.guardIntact());

  Memory small(1);
  TextBuffer one(small.data(), 1);
  EXPECT_FALSE(one.appendFormat("x"));  // needs two free bytes
  EXPECT_TRUE(one.appendUnsigned(9, "%u"));
  EXPECT_EQ(textOf(one), "9");

  // A long text that fills the rest exactly.
  Memory wide(200);
  TextBuffer w(wide.data(), 200);
  // The width 201 gives one character more than the capacity; 200 gives 199 zeros and the 7, an
  // exact fit.
  EXPECT_FALSE(w.appendUnsigned(7, "%0201u"));
  EXPECT_TRUE(w.appendUnsigned(7, "%0200u"));
  EXPECT_EQ(textOf(w), std::string(199, '0') + "7");
  EXPECT_TRUE(wide.guardIntact());
}

TEST(TextBuffer, FixedPointText) {
  struct Case {
    double value;
    unsigned decimals;
    const char* text;
  };
  // The rows cover rounding up at the half (2.5 to 3), a carry into a new digit (9.999 to 10.00),
  // a sign that survives rounding to zero, and the limit on decimals: 12 are asked for, eight are
  // written. The last row is the largest integer part accepted.
  const Case cases[] = {
      {2.345, 2, "2.35"},   {-0.004, 2, "-0.00"},         {9.999, 2, "10.00"},
      {2.5, 0, "3"},        {0.125, 12, "0.12500000"},   {2147483647.0, 0, "2147483647"},
  };
  for (const Case& c : cases) {
    Memory m(32);
    TextBuffer b(m.data(), 32);
    EXPECT_TRUE(b.appendFixed(c.value, c.decimals)) << c.text;
    EXPECT_EQ(textOf(b), c.text);
  }
  Memory m(32);
  TextBuffer b(m.data(), 32);
  // 2147483648 is one past the largest 32-bit signed integer. NaN is refused as well, and neither
  // leaves any text.
  EXPECT_FALSE(b.appendFixed(2147483648.0, 0));
  EXPECT_FALSE(b.appendFixed(std::nan(""), 2));
  EXPECT_EQ(b.length(), 0u);
  // The room check counts integer digits, point, decimals and sign, no terminator.
  Memory exact(5);
  // One digit, the point, two decimals and the sign make exactly 5.
  TextBuffer e(exact.data(), 5);
  EXPECT_TRUE(e.appendFixed(-1.25, 2));
  EXPECT_EQ(textOf(e), "-1.25");
  EXPECT_TRUE(exact.guardIntact());
}

TEST(TextBuffer, LoweringTheCapacityBelowTheLengthLeavesNoRoom) {
  Memory m(16, "0123456789");
  TextBuffer b(m.data(), 16);
  // The capacity can be lowered but not raised past what the buffer was given; a refused call
  // keeps the old value.
  EXPECT_FALSE(b.setCapacity(17));
  EXPECT_EQ(b.capacity(), 16u);
  // The capacity is now 4 while the length stays 10. Free room computed as an unsigned capacity -
  // length would wrap to 4294967290, so a writer has to compare the two before it subtracts. Even
  // empty texts are refused in this state.
  ASSERT_TRUE(b.setCapacity(4));
  EXPECT_EQ(b.length(), 10u);
  const std::vector<char> before = m.bytes;
  EXPECT_FALSE(b.appendChar('x'));
  EXPECT_FALSE(b.appendString(""));
  EXPECT_FALSE(b.appendOpenTag("a", ""));
  EXPECT_FALSE(b.appendCloseTag("a"));
  EXPECT_FALSE(b.appendHex8(1));
  EXPECT_FALSE(b.appendPointer(nullptr));
  EXPECT_FALSE(b.appendFormat("%d", 1));
  EXPECT_FALSE(b.appendUnsigned(1, "%u"));
  EXPECT_FALSE(b.appendUtf16(u""));
  EXPECT_FALSE(b.appendFixed(1.0, 0));
  EXPECT_EQ(m.bytes, before);
  // Readers still see the whole text.
  char out[16];
  // Copying goes by the length, so the lowered capacity does not cut the text.
  EXPECT_EQ(b.copyTo(out, 16), 10u);
  EXPECT_STREQ(out, "0123456789");

  // A lowered capacity binds later writers.
  Memory n(16);
  TextBuffer c(n.data(), 16);
  ASSERT_TRUE(c.setCapacity(3));
  EXPECT_TRUE(c.appendString("abc"));
  EXPECT_FALSE(c.appendChar('d'));
  // The memory really has 16 bytes, but the byte behind the new limit must stay as it was.
  EXPECT_EQ(n.bytes[3], '\0');
}

TEST(TextBuffer, CopyToHonoursTheTargetSize) {
  TextBuffer b("abcd");
  char out[8];
  std::memset(out, 'x', sizeof(out));
  EXPECT_EQ(b.copyTo(out, 8), 4u);
  EXPECT_STREQ(out, "abcd");
  std::memset(out, 'x', sizeof(out));
  // Four characters fill the target exactly, so no terminator is written and the fifth byte keeps
  // its 'x'.
  EXPECT_EQ(b.copyTo(out, 4), 4u);
  EXPECT_EQ(std::string(out, 5), "abcdx");
  std::memset(out, 'x', sizeof(out));
  // A text that does not fit is not cut: the target becomes an empty string, the answer is 0 and
  // the bytes after the first stay.
  EXPECT_EQ(b.copyTo(out, 3), 0u);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(out[1], 'x');
  EXPECT_EQ(b.copyTo(out, 0), 0u);
  EXPECT_EQ(b.copyTo(nullptr, 8), 0u);
}

// Buffers and texts without memory take part as empty texts; nothing is ever
// copied from or into a null pointer (checked by the sanitizer build).
TEST(TextBuffer, EmptyPiecesAndBuffersWithoutMemory) {
  Memory m(8, "ab");
  TextBuffer b(m.data(), m.capacity);
  // The cast is needed to choose a constructor, as a bare null could mean either pointer type.
  const TextBuffer noMemory(static_cast<const char*>(nullptr));
  EXPECT_TRUE(b.appendString(nullptr));
  EXPECT_TRUE(b.appendBuffer(noMemory));
  // A null name and null attributes still give the brackets. "ab" and "<>" leave four bytes free,
  // and "</>" takes three of them.
  EXPECT_TRUE(b.appendOpenTag(nullptr, nullptr));
  EXPECT_TRUE(b.appendCloseTag(nullptr));
  EXPECT_EQ(textOf(b), "ab<></>");

  TextBuffer none(static_cast<char*>(nullptr), 10);
  // Appending nothing succeeds at capacity 0 because the length, also 0, does not exceed it.
  EXPECT_TRUE(none.appendString(""));
  EXPECT_TRUE(none.appendBuffer(noMemory));
  EXPECT_FALSE(none.appendChar('x'));
  EXPECT_EQ(none.length(), 0u);
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(noMemory.copyTo(out, sizeof(out)), 0u);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(out[1], 'x');
}

TEST(TextBuffer, ReadersStopAtTheCapacityOfAFullText) {
  // Memory with no terminator inside the capacity, followed by hex digits and
  // text that the readers must not take.
  char memory[16] = {' ', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 0};
  TextBuffer hex(memory, 8);
  EXPECT_EQ(hex.length(), 8u);
  // The leading space uses one of the eight bytes, so seven digits remain and the '8' right behind
  // the capacity must not join them.
  EXPECT_EQ(hex.parseHex8(), 0x1234567u);
  TextBuffer full(memory + 1, 8);
  EXPECT_EQ(full.parseHex8(), 0x12345678u);
  EXPECT_EQ(full.parsePointer(), reinterpret_cast<void*>(0x12345678));
  int value = 0;
  // Starts at offset 4 and sees "5678"; a scan that ran on past the capacity would read 56789.
  EXPECT_EQ(full.scan(&value, 4, "%d"), 1);
  EXPECT_EQ(value, 5678);
  EXPECT_EQ(full.scan(&value, 8, "%d"), -1);  // nothing left to scan
  EXPECT_EQ(full.textLength(), 8u);
  // The memory holds '9' at this index, but a position at the end of the text reads as zero.
  EXPECT_EQ(full.charAt(8), '\0');

  TextBuffer same("12345678");
  EXPECT_TRUE(full.equals(same));
  EXPECT_FALSE(full.notEquals(same));
  // The shorter text is a prefix of the longer one, so comparing just the common part would
  // wrongly call them equal.
  EXPECT_FALSE(full.equals(TextBuffer("123456789")));
  // An empty text and a buffer without memory count as equal.
  EXPECT_TRUE(TextBuffer("").equals(TextBuffer(static_cast<const char*>(nullptr))));

  const WCHAR* wide = full.toUtf16();
  EXPECT_EQ(std::u16string(wide), u"12345678");
}

TEST(TextBuffer, NumberParsers) {
  EXPECT_EQ(TextBuffer("ffffff7").parseHex8(), 0u);  // seven bytes: too short
  EXPECT_EQ(TextBuffer("FF00FF00").parseHex8(), 0xFF00FF00u);
  EXPECT_EQ(TextBuffer("12345678").parseHex8(), 0x12345678u);
  // Parsing stops at the first byte that is no hex digit, so the two spaces fill up the required
  // eight bytes without adding value.
  EXPECT_EQ(TextBuffer("00FF00  ").parseHex8(), 0xFF00u);
  // No digits also gives 0, so a caller cannot tell a bad text from a real zero.
  EXPECT_EQ(TextBuffer("zzzzzzzz").parseHex8(), 0u);
  EXPECT_EQ(TextBuffer("1234567").parsePointer(), nullptr);

  int value = -1;
  EXPECT_EQ(TextBuffer("  42x").scan(&value, 0, "%d"), 1);
  EXPECT_EQ(value, 42);
  // 0 means that nothing matched, while -1 below means that the offset lies past the text.
  EXPECT_EQ(TextBuffer("abc").scan(&value, 0, "%d"), 0);
  EXPECT_EQ(TextBuffer("abc").scan(&value, 99, "%d"), -1);
}

TEST(TextBuffer, PointerRoundTrip) {
  int probe = 0;
  char memory[32] = {};
  TextBuffer b(memory, sizeof(memory));
  ASSERT_TRUE(b.appendPointer(&probe));
  // A written pointer has 16 digits, and the parser must take them all here although it also
  // accepts eight, as shown above.
  EXPECT_EQ(b.length(), 16u);
  EXPECT_EQ(b.parsePointer(), &probe);
}

TEST(TextBuffer, Utf16BothWays) {
  char memory[32] = {};
  TextBuffer b(memory, sizeof(memory));
  ASSERT_TRUE(b.appendUtf16(u"Gr\u00FC\u00DFe \u20AC\U0001F600"));
  // The literal is split before "e" because that letter is a hex digit and would be read as part
  // of the \x9F escape.
  EXPECT_EQ(textOf(b), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\xF0\x9F\x98\x80");
  const WCHAR* first = b.toUtf16();
  EXPECT_EQ(std::u16string(first), u"Gr\u00FC\u00DFe \u20AC\U0001F600");
  EXPECT_TRUE(b.appendChar('!'));
  // The text is converted again after the append, and the earlier result in first is no longer
  // used.
  EXPECT_EQ(std::u16string(b.toUtf16()), u"Gr\u00FC\u00DFe \u20AC\U0001F600!");
  // An unpaired surrogate is written as U+FFFD.
  b.clear();
  EXPECT_EQ(memory[0], '\0');
  ASSERT_TRUE(b.appendUtf16(std::u16string(1, u'\xD801').c_str()));
  EXPECT_EQ(textOf(b), "\xEF\xBF\xBD");
  // Null is an error here, unlike in appendString, which takes it as empty.
  EXPECT_FALSE(b.appendUtf16(nullptr));
  // Invalid UTF-8 reads as replacement characters.
  TextBuffer bad("a\xFF");
  EXPECT_EQ(std::u16string(bad.toUtf16()), u"a\uFFFD");
}

TEST(TextBuffer, CopiesShareMemoryButNotTheUtf16Copy) {
  char memory[16] = {};
  TextBuffer a(memory, sizeof(memory));
  ASSERT_TRUE(a.appendString("ab"));
  const WCHAR* wide = a.toUtf16();
  TextBuffer copy = a;
  EXPECT_EQ(copy.data(), a.data());
  EXPECT_EQ(copy.length(), 2u);
  // The copy points at the same bytes but makes a UTF-16 text of its own.
  EXPECT_NE(copy.toUtf16(), wide);
  TextBuffer joined = (a += TextBuffer("cd"));
  EXPECT_EQ(textOf(a), "abcd");
  EXPECT_EQ(joined.length(), 4u);
  // Source and target are the same memory, and the first byte copied overwrites the terminator.
  // The source length must therefore be fixed beforehand, or the copy would follow its own output.
  EXPECT_TRUE(a.appendBuffer(a));  // appending itself
  EXPECT_EQ(textOf(a), "abcdabcd");
  TextBuffer readOnly("ro");
  // Clearing a read-only buffer is ignored.
  readOnly.clear();
  EXPECT_EQ(readOnly.length(), 2u);
}

}  // namespace

namespace {

TEST(TextBuffer, ReadsAndWritesThroughBitCursors) {
  const unsigned char stream[] = {'a', 'b', 0, 'c'};
  char memory[8];
  std::memset(memory, 'x', sizeof(memory));
  TextBuffer b(memory, sizeof(memory));  // length 8: no zero byte yet
  C_BitReader reader(stream, sizeof(stream));
  // Bytes are taken up to and including the first zero, so 'c' stays in the reader.
  EXPECT_TRUE(b.readFrom(reader));
  EXPECT_EQ(reader.bytePosition(), 3u);  // stopped after the zero byte
  // textLength looks for the zero in memory and finds it at 2, while length() returns the stored
  // field. After a read, ask textLength for the size of the new text.
  EXPECT_EQ(b.textLength(), 2u);
  EXPECT_EQ(b.length(), 8u);  // the length field is not touched

  // The capacity bounds the read; a reader that runs out answers false.
  char two[2];
  TextBuffer small(two, 2);
  C_BitReader again(stream, sizeof(stream));
  // Two bytes fill the capacity before any zero arrives, and that still counts as success.
  EXPECT_TRUE(small.readFrom(again));
  EXPECT_EQ(again.bytePosition(), 2u);
  C_BitReader shortReader(stream, 1);
  char four[4] = {};
  TextBuffer cut(four, 4);
  // The stream ends after 'a'. The byte already stored stays, unlike after a failed append.
  EXPECT_FALSE(cut.readFrom(shortReader));
  EXPECT_EQ(four[0], 'a');
  TextBuffer readOnly("abc");
  C_BitReader r3(stream, sizeof(stream));
  EXPECT_FALSE(readOnly.readFrom(r3));

  unsigned char out[8] = {};
  C_BitWriter writer(out, sizeof(out));
  EXPECT_TRUE(TextBuffer("hey").writeTo(writer));
  EXPECT_EQ(writer.bytesUsed(), 4u);  // text and terminator
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), "hey");
  char full[3] = {'x', 'y', 'z'};
  C_BitWriter writer2(out, sizeof(out));
  EXPECT_TRUE(TextBuffer(full, 3).writeTo(writer2));
  EXPECT_EQ(writer2.bytesUsed(), 3u);  // no terminator in a full buffer
  C_BitWriter tiny(out, 2);
  // "hey" and its terminator need four bytes and the writer has two.
  EXPECT_FALSE(TextBuffer("hey").writeTo(tiny));
  char none[1];
  C_BitWriter writer3(out, sizeof(out));
  // With capacity 0 there is not even a terminator to write, and the answer is false.
  EXPECT_FALSE(TextBuffer(none, 0).writeTo(writer3));
}

}  // namespace
