// Tag tables of the 67 known configuration versions and the default tags
// that fill missing required tags. The data is written in a compact text form
// and turned into VCATagRule arrays and tag bytes at compile time; the
// static_asserts at the end hold the counts and the consistency of the whole.
//
// Rule text: rules separated by spaces, each "tag:flags[=size][:Dn]":
//   tag    decimal, or hexadecimal with "0x"
//   flags  four hexadecimal digits (vca_tag_rule flags)
//   =size  the payload size, given exactly when flags hold 0x0100
//   :Dn    the rule's default tag, Dn of kDefaultTexts
// Default payload text: hexadecimal bytes separated by spaces; "FFx107" stands
// for 107 bytes FF.
#include "vcaconfig/checker_tables.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace vca_checker_tables {
namespace {

// ------------------------------------------------------------ default tags

struct DefaultText {
  uint16_t tag;
  uint16_t length;  // declared payload length
  std::string_view payload;
};

constexpr DefaultText kDefaultTexts[] = {
    /* D1 */ {8, 123, "00 B0 00 90 5A 00 05 00 04 21 1A 05 05 05 06 FFx107 C0"},
    /* D2 */ {1, 113, "01 7A 32 02 58 FFx107 C0"},
    /* D3 */ {18, 117, "02 7A 00 32 02 58 32 21 1A FFx107 C0"},
    /* D4 */ {8, 106, "00 B0 00 78 5A 00 4B 00 04 21 16 05x4 FFx90 FC"},
    /* D5 */ {18, 104, "02 7A 00 32 02 58 32 21 16 FFx90 FC 05x4"},
    /* D6 */ {8, 55, "00 B0 00 90 5A 00 05 00 04 14 10 08x4 FFx40"},
    /* D7 */ {18, 49, "02 7A 00 32 02 58 32 14 10 FFx40"},
    /* D8 */ {8, 48, "00 B0 00 78 5A 00 05 00 04 14 0D 08x4 FFx32 F0"},
    /* D9 */ {18, 46, "02 7A 00 32 02 58 32 14 0D FFx32 F0 08x4"},
    /* D10 */ {0, 142, "00 B0 00 90 00 00 C3 50 3F FF FF C0 00x5 64 00 00 03 E8 00 00 03 E8 00 00 21 1A 05 05 05 06 FFx107 C0"},
    /* D11 */ {9, 4, "D0 00 14 00"},
    /* D12 */ {24, 2, "0C 11"},
    /* D13 */ {0, 74, "00 B0 00 90 00 00 C3 50 40 00x8 64 00 00 03 E8 00 00 03 E8 00 00 14 10 08x4 FFx40"},
    /* D14 */ {0, 67, "00 B0 00 78 00 00 C3 50 40 00x8 64 00 00 03 E8 00 00 03 E8 00 00 14 0D 08x4 FFx32 F0"},
    /* D15 */ {18, 146, "02 4A 00 32 02 58 32 26 1C FFx133 08 08 08 80"},
    /* D16 */ {18, 113, "02 7A 00 32 02 58 32 26 15 FFx99 FC 08 08 08 06"},
    /* D17 */ {9, 6, "D0 00 14 00 F0 80"},
    /* D18 */ {26, 54, "00 B0 00 90 00x4 14 10 08x4 FFx40"},
    /* D19 */ {27, 5, "01 80 96 80 20"},
    /* D20 */ {26, 47, "00 B0 00 78 00x4 14 0D 08x4 FFx32 F0"},
};

// ------------------------------------------------------------ tables

// T1 is kTableTexts[0].
constexpr std::string_view kTableTexts[] = {
    /* T1 */ "8:0001:D1 1:0101=113:D2 15:0102=5 13:0102=3 17:0020",
    /* T2 */ "8:0001:D1 18:0101=116:D3 15:0102=5 13:0102=3 17:0020",
    /* T3 */ "8:0001:D1 18:0101=117:D3 15:0102=5 13:0102=3 17:0020",
    /* T4 */ "8:0001:D4 18:0101=104:D5 15:0102=5 13:0102=3 17:0020",
    /* T5 */ "8:0001 18:0001 15:0002 13:0002 17:0020",
    /* T6 */ "8:0001 18:0001 15:0002 13:0002 17:0020 31:0002",
    /* T7 */ "8:0001:D6 18:0001:D7 15:0102=5 13:0102=3 17:0020 31:0002",
    /* T8 */ "8:0001:D8 18:0001:D9 15:0102=5 13:0102=3 17:0020 31:0002",
    /* T9 */ "8:0001 18:0001 15:0102=5 13:0102=3 17:0020",
    /* T10 */ "8:0001 18:0001 15:0102=5 13:0102=3 17:0020",
    /* T11 */ "8:0001:D1 18:0101=117:D3 15:0102=5 13:0102=3 17:0020 31:0002",
    /* T12 */ "8:0001:D4 18:0101=104:D5 15:0102=5 13:0102=3 17:0020 31:0002",
    /* T13 */ "8:0001 18:0001 15:0002 13:0002 17:0020 31:0002",
    /* T14 */ "8:0001 18:0001 15:0002 13:0002 17:0020 31:0002",
    /* T15 */ "8:0001:D6 18:0001:D7 15:0102=5 13:0102=3 39:0002 17:0020 31:0002",
    /* T16 */ "8:0001:D8 18:0001:D9 15:0102=5 13:0102=3 39:0002 17:0020 31:0002",
    /* T17 */ "8:0001 18:0001 15:0002 13:0002 39:0002 17:0020 31:0002",
    /* T18 */ "8:0001 18:0001 15:0002 13:0002 39:0002 31:0002 17:0020",
    /* T19 */ "75:0002 68:0002 67:0002 72:0002 73:0002 15:0002 13:0002 39:0002 31:0002 17:0010",
    /* T20 */ "75:0002 65:0002 66:0002 32:0002 77:0002 67:0002 72:0002 78:0002 15:0002 13:0002 39:0002 31:0002 17:0010 43:0020 84:0002 91:0002",
    /* T21 */ "0:0101=142:D10 14:0102=36 1:0101=113:D2 15:0102=5 2:0002 3:0102=6 4:0102=6 5:0102=6 6:0102=6 0x1000:0002 0x1001:0002",
    /* T22 */ "0:0101=142:D10 14:0102=36 18:0101=116:D3 15:0102=5 2:0002 3:0102=6 4:0102=6 5:0102=6 6:0102=6 0x1000:0002 0x1001:0002",
    /* T23 */ "0:0101=142:D10 14:0102=36 18:0101=117:D3 15:0102=5 2:0002 3:0102=6 4:0102=6 5:0102=6 6:0102=6 0x1000:0002 0x1001:0002",
    /* T24 */ "0:0101=142:D10 14:0102=36 1:0101=113:D2 15:0102=5 2:0002 3:0102=6 4:0102=6 5:0102=6 6:0102=6 0x1000:0002 0x1001:0002 9:0101=3 10:0102=6 11:0102=2 12:0102=2 13:0102=3",
    /* T25 */ "0:0301=142:D10 14:0102=36 18:0101=116:D3 15:0102=5 9:0101=4:D11 13:0102=3 17:0010",
    /* T26 */ "0:0301=142:D10 14:0102=36 18:0101=116:D3 15:0102=5 9:0101=4:D11 13:0102=3 17:0010 23:0300=4",
    /* T27 */ "0:0301=142:D10 14:0102=36 18:0101=117:D3 15:0102=5 9:0101=4:D11 13:0102=3 17:0010 23:0300=4 24:0101=2:D12 32:0002 31:0002",
    /* T28 */ "0:0301=74:D13 14:0102=36 18:0001:D7 15:0102=5 9:0101=4:D11 13:0102=3 17:0010 23:0300=4 24:0101=2:D12 32:0002 31:0002",
    /* T29 */ "0:0301=67:D14 14:0102=36 18:0001:D9 15:0102=5 9:0101=4:D11 13:0102=3 17:0010 23:0300=4 24:0101=2:D12 32:0002 31:0002",
    /* T30 */ "0:0301=74:D13 14:0102=36 18:0001:D7 15:0102=5 9:0101=4:D11 13:0102=3 17:0010 23:0300=4 24:0101=2:D12 32:0002 31:0002 34:0022 35:0002",
    /* T31 */ "0:0301=67:D14 14:0102=36 18:0001:D9 15:0102=5 9:0101=4:D11 13:0102=3 17:0010 23:0300=4 24:0101=2:D12 32:0002 31:0002 34:0022 35:0002",
    /* T32 */ "0:0301=167 14:0102=36 18:0001:D15 15:0102=5 9:0101=4 13:0102=3 17:0010 23:0300=4 24:0101=2 32:0002 31:0002 34:0022 35:0002",
    /* T33 */ "0:0301=134 14:0102=36 18:0001:D16 15:0102=5 9:0101=4 13:0102=3 17:0010 23:0300=4 24:0101=2 32:0002 31:0002 34:0022 35:0002",
    /* T34 */ "36:0201 14:0102=36 18:0001:D7 15:0102=5 9:0101=6:D17 13:0102=3 17:0010 23:0300=4 24:0101=2:D12 32:0002 31:0002 34:0022 35:0002 37:0102=1",
    /* T35 */ "36:0201 14:0102=36 18:0001:D9 15:0102=5 9:0101=6:D17 13:0102=3 17:0010 23:0300=4 24:0101=2:D12 32:0002 31:0002 34:0022 35:0002 37:0102=1",
    /* T36 */ "36:0201 14:0102=36 18:0001:D15 15:0102=5 9:0101=6 13:0102=3 17:0010 23:0300=4 24:0101=2 32:0002 31:0002 34:0022 35:0002 37:0102=1",
    /* T37 */ "36:0201 14:0102=36 18:0001:D16 15:0102=5 9:0101=6 13:0102=3 17:0010 23:0300=4 24:0101=2 32:0002 31:0002 34:0022 35:0002 37:0102=1",
    /* T38 */ "36:0201 14:0102=36 18:0001:D7 15:0102=5 9:0101=6:D17 13:0102=3 17:0010 23:0300=4 24:0101=2:D12 32:0002 31:0002 34:0022 35:0002 37:0102=1 39:0002",
    /* T39 */ "36:0201 14:0102=36 18:0001:D9 15:0102=5 9:0101=6:D17 13:0102=3 17:0010 23:0300=4 24:0101=2:D12 32:0002 31:0002 34:0022 35:0002 37:0102=1 39:0002",
    /* T40 */ "36:0201 14:0102=36 18:0001:D15 15:0102=5 9:0101=6 13:0102=3 17:0010 23:0300=4 24:0101=2 32:0002 31:0002 34:0022 35:0002 37:0102=1 39:0002",
    /* T41 */ "36:0201 14:0102=36 18:0001:D16 15:0102=5 9:0101=6 13:0102=3 17:0010 23:0300=4 24:0101=2 32:0002 31:0002 34:0022 35:0002 37:0102=1 39:0002",
    /* T42 */ "75:0002 74:0002 71:0002 70:0002 69:0002 68:0002 67:0002 66:0002 65:0002 64:0002 14:0102=36 15:0102=5 13:0102=3 17:0010 23:0300=4 32:0002 31:0002 34:0022 35:0002 37:0102=1 39:0002 42:0002 73:0002 70:0002",
    /* T43 */ "75:0002 74:0002 71:0002 70:0002 69:0002 77:0002 67:0002 66:0002 65:0002 64:0002 14:0102=36 15:0102=5 13:0102=3 17:0010 23:0300=4 32:0002 31:0002 34:0022 35:0002 37:0102=1 39:0002 78:0002 70:0002 43:0020 84:0002",
    /* T44 */ "75:0002 74:0002 71:0002 70:0002 69:0002 77:0002 67:0002 66:0002 65:0002 64:0002 14:0102=36 15:0102=5 13:0102=3 17:0010 23:0300=4 32:0002 31:0002 34:0022 35:0002 37:0102=1 39:0002 78:0002 70:0002 43:0020 84:0002 0x8101:0020",
    /* T45 */ "75:0002 74:0002 71:0002 70:0002 69:0002 77:0002 67:0002 66:0002 65:0002 64:0002 14:0102=36 15:0102=5 13:0102=3 17:0010 23:0300=4 32:0002 31:0002 34:0022 35:0002 37:0102=1 39:0002 78:0002 70:0002 43:0020 84:0002 0x8101:0020 90:0002 91:0002 0x0110:0002 0x0111:0002 224:0002",
    /* T46 */ "26:0021:D18 27:0101=5:D19 18:0101=117:D3 15:0102=5 28:0102=5 17:0010",
    /* T47 */ "26:0021:D18 27:0101=5:D19 18:0001:D3 15:0102=5 28:0102=5 17:0010",
    /* T48 */ "26:0021:D20 27:0101=5:D19 18:0001:D3 15:0102=5 28:0102=5 17:0010",
    /* T49 */ "26:0021:D18 27:0101=5:D19 18:0001:D3 15:0102=5 28:0102=5 17:0010 34:0022 31:0002",
    /* T50 */ "26:0021:D20 27:0101=5:D19 18:0001:D3 15:0102=5 28:0102=5 17:0010 34:0022 31:0002",
    /* T51 */ "26:0121=147 27:0101=5 18:0001:D15 15:0102=5 28:0102=5 17:0010 34:0022 31:0002",
    /* T52 */ "26:0121=114 27:0101=5 18:0001:D16 15:0102=5 28:0102=5 17:0010 34:0022 31:0002",
    /* T53 */ "26:0021:D18 27:0101=5:D19 18:0001:D3 15:0102=5 28:0102=5 17:0010 34:0022 31:0002 39:0002",
    /* T54 */ "26:0021:D20 27:0101=5:D19 18:0001:D3 15:0102=5 28:0102=5 17:0010 34:0022 31:0002 39:0002",
    /* T55 */ "26:0121=147 27:0101=5 18:0001:D15 15:0102=5 28:0102=5 17:0010 34:0022 31:0002 39:0002",
    /* T56 */ "26:0121=114 27:0101=5 18:0001:D16 15:0102=5 28:0102=5 17:0010 34:0022 31:0002 39:0002",
    /* T57 */ "75:0002 74:0002 68:0002 67:0002 73:0002 15:0102=5 28:0102=5 17:0010 34:0022 31:0002 39:0002 65:0002 27:0002 42:0002",
    /* T58 */ "75:0002 74:0002 77:0002 67:0002 78:0002 15:0102=5 28:0102=5 17:0010 34:0022 31:0002 39:0002 65:0002 27:0002 42:0002 43:0020 84:0002 91:0002",
    /* T59 */ "77:0002 78:0002 84:0002 89:0002 37:0102=1 17:0020 43:0020 91:0002",
    /* T60 */ "77:0002 78:0002 84:0002 89:0002 0xFF10:0002 0xFF11:0002 65:0002 66:0002 32:0002 37:0102=1 31:0002 17:0020 43:0020 91:0002",
};

struct VersionRow {
  VCAVersionId version;
  uint16_t featureWord;
  uint32_t tableNumber;
};

constexpr VersionRow kVersionRows[] = {
    {0x7A510004, 0x0000, 1},
    {0x7A510005, 0xFB00, 2},
    {0x7A510006, 0xFB00, 3},
    {0x7A510106, 0xFB00, 4},
    {0x7A510206, 0xFB00, 5},
    {0x7A510506, 0xFB00, 6},
    {0x7A510007, 0xFB00, 7},
    {0x7A510107, 0xFB00, 8},
    {0x7A510307, 0xFB00, 9},
    {0x7A510407, 0xFB00, 10},
    {0x7A510008, 0xFB00, 11},
    {0x7A510108, 0xFB00, 12},
    {0x7A510208, 0xFB00, 13},
    {0x7A510508, 0xFB00, 14},
    {0x7A510009, 0xFB00, 15},
    {0x7A510109, 0xFB00, 16},
    {0x7A510409, 0xFB00, 17},
    {0x7A510309, 0xFB40, 18},
    {0x7A510F0A, 0xFB40, 19},
    {0x7A510F0B, 0xFB60, 20},
    {0x00010001, 0x0000, 21},
    {0x00010002, 0xFB00, 22},
    {0x00010003, 0xFB00, 23},
    {0x00020001, 0x0000, 24},
    {0x00030001, 0xFB00, 25},
    {0x00060001, 0xFB00, 26},
    {0x00070001, 0xFB00, 27},
    {0x00070002, 0xFB00, 28},
    {0x00070102, 0xFB00, 29},
    {0x00070003, 0xFB00, 30},
    {0x00070103, 0xFB00, 31},
    {0x00070403, 0xFB00, 32},
    {0x00070303, 0xFB00, 33},
    {0x000A0001, 0xFB00, 34},
    {0x000A0101, 0xFB00, 35},
    {0x000A0401, 0xFB00, 36},
    {0x000A0301, 0xFB00, 37},
    {0x000A0002, 0xFB00, 38},
    {0x000A0102, 0xFB00, 39},
    {0x000A0402, 0xFB00, 40},
    {0x000A0302, 0xFB40, 41},
    {0x000A0F03, 0xFB40, 42},
    {0x000A0F04, 0xFB40, 43},
    {0x000A0F08, 0xFB60, 43},
    {0x000A0F05, 0xFB60, 44},
    {0x000A0F09, 0xFB60, 44},
    {0x000A0F0A, 0xFB70, 45},
    {0x000A0F06, 0xFB70, 45},
    {0x00080001, 0xB300, 46},
    {0x00080002, 0xB300, 47},
    {0x00080102, 0xB300, 48},
    {0x00080003, 0xB300, 49},
    {0x00080004, 0xB300, 49},
    {0x00080103, 0xB300, 50},
    {0x00080104, 0xB300, 50},
    {0x00080403, 0xB300, 51},
    {0x00080404, 0xB300, 51},
    {0x00080303, 0xB300, 52},
    {0x00080304, 0xB300, 52},
    {0x00080005, 0xB300, 53},
    {0x00080105, 0xB300, 54},
    {0x00080405, 0xB340, 55},
    {0x00080305, 0xB300, 56},
    {0x00080F06, 0xB340, 57},
    {0x00080F07, 0xB360, 58},
    {0x000E0F01, 0xFB00, 59},
    {0x000E0F02, 0xFB00, 60},
};

// ------------------------------------------------------------ text readers

constexpr int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The next space-separated token from `pos` on; false at the end of the text.
constexpr bool nextToken(std::string_view text, size_t& pos, std::string_view& token) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos == text.size()) return false;
  const size_t start = pos;
  while (pos < text.size() && text[pos] != ' ') ++pos;
  token = text.substr(start, pos - start);
  return true;
}

// Reads a number of `base` (10 or 16) at `pos`, at least one digit and at most
// `maxDigits`; false when there is none or it has too many digits.
constexpr bool readNumber(std::string_view token, size_t& pos, int base, size_t maxDigits, int32_t& value) {
  value = 0;
  size_t digits = 0;
  while (pos < token.size()) {
    const int digit = hexDigit(token[pos]);
    if (digit < 0 || digit >= base) break;
    value = value * base + digit;
    ++pos;
    ++digits;
  }
  return digits > 0 && digits <= maxDigits;
}

struct ParsedRule {
  int32_t tag = 0;
  int32_t size = 0;
  int32_t flags = 0;
  int32_t defaultNumber = 0;  // 0: none
};

// One rule "tag:flags[=size][:Dn]"; false for any other text.
constexpr bool parseRule(std::string_view token, ParsedRule& rule) {
  size_t pos = 0;
  if (token.starts_with("0x")) {
    pos = 2;
    if (!readNumber(token, pos, 16, 4, rule.tag)) return false;
  } else if (!readNumber(token, pos, 10, 3, rule.tag)) {
    return false;
  }
  if (pos == token.size() || token[pos++] != ':') return false;
  const size_t flagsStart = pos;
  if (!readNumber(token, pos, 16, 4, rule.flags) || pos - flagsStart != 4) return false;
  if (pos < token.size() && token[pos] == '=') {
    ++pos;
    if (!readNumber(token, pos, 10, 4, rule.size)) return false;
  }
  if (pos < token.size()) {
    if (token.substr(pos, 2) != ":D") return false;
    pos += 2;
    if (!readNumber(token, pos, 10, 2, rule.defaultNumber)) return false;
  }
  return pos == token.size();
}

// Rules in a table text; 0 when any of them does not read.
constexpr size_t countRules(std::string_view text) {
  size_t count = 0;
  size_t pos = 0;
  std::string_view token;
  while (nextToken(text, pos, token)) {
    ParsedRule rule;
    if (!parseRule(token, rule)) return 0;
    ++count;
  }
  return count;
}

// One payload token "HH" or "HHxN" (N bytes HH); false for any other text.
constexpr bool parseRun(std::string_view token, uint8_t& value, int32_t& count) {
  if (token.size() < 2 || hexDigit(token[0]) < 0 || hexDigit(token[1]) < 0) return false;
  value = static_cast<uint8_t>(hexDigit(token[0]) * 16 + hexDigit(token[1]));
  count = 1;
  if (token.size() == 2) return true;
  size_t pos = 3;
  return token[2] == 'x' && readNumber(token, pos, 10, 4, count) && pos == token.size();
}

// Payload bytes of a default text; -1 when it does not read.
constexpr int32_t payloadLength(std::string_view text) {
  int32_t length = 0;
  size_t pos = 0;
  std::string_view token;
  while (nextToken(text, pos, token)) {
    uint8_t value = 0;
    int32_t count = 0;
    if (!parseRun(token, value, count)) return -1;
    length += count;
  }
  return length;
}

// ------------------------------------------------------------ built data

template <size_t I>
constexpr auto buildDefaultTag() {
  constexpr DefaultText text = kDefaultTexts[I];
  std::array<uint8_t, 4 + size_t{text.length}> bytes{};
  bytes[0] = static_cast<uint8_t>(text.tag >> 8);
  bytes[1] = static_cast<uint8_t>(text.tag);
  bytes[2] = static_cast<uint8_t>(text.length >> 8);
  bytes[3] = static_cast<uint8_t>(text.length);
  size_t at = 4;
  size_t pos = 0;
  std::string_view token;
  while (nextToken(text.payload, pos, token)) {
    uint8_t value = 0;
    int32_t count = 0;
    if (!parseRun(token, value, count)) break;
    for (int32_t i = 0; i < count; ++i) bytes[at++] = value;  // a long text fails to compile here
  }
  return bytes;
}

template <size_t I>
constexpr auto kDefaultTag = buildDefaultTag<I>();

template <size_t... I>
constexpr std::array<const uint8_t*, sizeof...(I)> defaultPointers(std::index_sequence<I...>) {
  return {kDefaultTag<I>.data()...};
}

constexpr auto kDefaultTags = defaultPointers(std::make_index_sequence<std::size(kDefaultTexts)>());

template <size_t I>
constexpr auto buildTable() {
  constexpr std::string_view text = kTableTexts[I];
  std::array<VCATagRule, countRules(text) + 1> rules{};
  size_t at = 0;
  size_t pos = 0;
  std::string_view token;
  while (nextToken(text, pos, token)) {
    ParsedRule rule;
    if (!parseRule(token, rule)) break;
    const uint8_t* defaultTag = nullptr;
    if (rule.defaultNumber >= 1 && static_cast<size_t>(rule.defaultNumber) <= kDefaultTags.size()) {
      defaultTag = kDefaultTags[static_cast<size_t>(rule.defaultNumber) - 1];
    }
    rules[at++] = VCATagRule{rule.tag, rule.size, rule.flags, 0, defaultTag};
  }
  rules[at] = vca_tag_rule::kEnd;
  return rules;
}

template <size_t I>
constexpr auto kTable = buildTable<I>();

struct TableRef {
  const VCATagRule* rules;
  uint32_t ruleCount;
};

template <size_t... I>
constexpr std::array<TableRef, sizeof...(I)> tableRefs(std::index_sequence<I...>) {
  return {TableRef{kTable<I>.data(), static_cast<uint32_t>(kTable<I>.size() - 1)}...};
}

constexpr auto kTables = tableRefs(std::make_index_sequence<std::size(kTableTexts)>());

template <size_t... I>
constexpr std::array<CheckedVersion, sizeof...(I)> checkedVersionArray(std::index_sequence<I...>) {
  return {CheckedVersion{kVersionRows[I].version, kVersionRows[I].featureWord, kVersionRows[I].tableNumber,
                         kTables[kVersionRows[I].tableNumber - 1].rules,
                         kTables[kVersionRows[I].tableNumber - 1].ruleCount}...};
}

constexpr auto kCheckedVersions = checkedVersionArray(std::make_index_sequence<std::size(kVersionRows)>());

// ------------------------------------------------------------ consistency

constexpr bool defaultsRead() {
  for (const DefaultText& text : kDefaultTexts) {
    if (payloadLength(text.payload) != text.length) return false;
  }
  return true;
}

constexpr size_t defaultPayloadBytes() {
  size_t bytes = 0;
  for (const DefaultText& text : kDefaultTexts) bytes += text.length;
  return bytes;
}

constexpr bool tablesRead() {
  for (std::string_view text : kTableTexts) {
    const size_t count = countRules(text);
    if (count == 0 || count > kMaxRulesPerTable) return false;
  }
  return true;
}

constexpr size_t ruleTotal() {
  size_t total = 0;
  for (const TableRef& table : kTables) total += table.ruleCount;
  return total;
}

// Every rule: known flags only (never 0, which would end the table early), a
// size exactly under kExactSize, and a default that exists and is of the
// rule's own tag id. Checked on the texts: addresses of the built data are not
// constant enough for comparisons in every build.
constexpr bool rulesConsistent() {
  constexpr int32_t kKnownFlags = vca_tag_rule::kAllowedInPart1 | vca_tag_rule::kAllowedInPart2 |
                                  vca_tag_rule::kExactSize;
  for (std::string_view text : kTableTexts) {
    size_t pos = 0;
    std::string_view token;
    while (nextToken(text, pos, token)) {
      ParsedRule rule;
      if (!parseRule(token, rule)) return false;
      if (rule.flags == 0 || (rule.flags & ~kKnownFlags) != 0) return false;
      if (((rule.flags & vca_tag_rule::kExactSize) != 0) != (rule.size != 0)) return false;
      if (rule.defaultNumber < 0 || static_cast<size_t>(rule.defaultNumber) > std::size(kDefaultTexts)) return false;
      if (rule.defaultNumber > 0 && kDefaultTexts[rule.defaultNumber - 1].tag != rule.tag) return false;
    }
  }
  return true;
}

// Every default is used by some rule.
constexpr bool defaultsUsed() {
  bool used[std::size(kDefaultTexts) + 1] = {};
  for (std::string_view text : kTableTexts) {
    size_t pos = 0;
    std::string_view token;
    while (nextToken(text, pos, token)) {
      ParsedRule rule;
      if (parseRule(token, rule) && rule.defaultNumber > 0 &&
          static_cast<size_t>(rule.defaultNumber) <= std::size(kDefaultTexts)) {
        used[rule.defaultNumber] = true;
      }
    }
  }
  for (size_t number = 1; number <= std::size(kDefaultTexts); ++number) {
    if (!used[number]) return false;
  }
  return true;
}

constexpr bool versionsConsistent() {
  for (size_t i = 0; i < std::size(kVersionRows); ++i) {
    if (kVersionRows[i].tableNumber < 1 || kVersionRows[i].tableNumber > std::size(kTableTexts)) return false;
    for (size_t j = 0; j < i; ++j) {
      if (kVersionRows[j].version == kVersionRows[i].version) return false;
    }
  }
  for (uint32_t number = 1; number <= std::size(kTableTexts); ++number) {
    bool used = false;
    for (const VersionRow& row : kVersionRows) used = used || row.tableNumber == number;
    if (!used) return false;
  }
  return true;
}

static_assert(std::size(kDefaultTexts) == kDefaultCount);
static_assert(defaultsRead(), "a default's declared length differs from its payload");
static_assert(defaultPayloadBytes() == kDefaultPayloadBytes);
static_assert(std::size(kTableTexts) == kTableCount);
static_assert(tablesRead(), "a table text does not read");
static_assert(ruleTotal() == kRuleCount);
static_assert(rulesConsistent());
static_assert(defaultsUsed());
static_assert(std::size(kVersionRows) == kVersionCount);
static_assert(versionsConsistent());

}  // namespace

const CheckedVersion* checkedVersions() { return kCheckedVersions.data(); }

const CheckedVersion* findCheckedVersion(VCAVersionId version) {
  for (const CheckedVersion& entry : kCheckedVersions) {
    if (entry.version == version) return &entry;
  }
  return nullptr;
}

const VCATagRule* table(uint32_t number, uint32_t* ruleCount) {
  if (number < 1 || number > kTables.size()) return nullptr;
  if (ruleCount != nullptr) *ruleCount = kTables[number - 1].ruleCount;
  return kTables[number - 1].rules;
}

const uint8_t* defaultTag(uint32_t number) {
  if (number < 1 || number > kDefaultTags.size()) return nullptr;
  return kDefaultTags[number - 1];
}

}  // namespace vca_checker_tables
