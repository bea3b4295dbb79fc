// The registry stand-in: the export-format file, the Win32 query rules the
// product relies on, and key handle bookkeeping.
#include "platform/win_registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "support/fifo_guard.h"

namespace {

class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = "/tmp/zelmov-registry-" + std::to_string(getpid()) + ".reg";
  }
  void TearDown() override {
    unsetenv("ZELMOV_REGISTRY");
    platformRegistryClear();
    std::remove(path_.c_str());
  }
  void load(const std::string& text) {
    std::ofstream(path_, std::ios::binary) << text;
    setenv("ZELMOV_REGISTRY", path_.c_str(), 1);
    platformRegistryReload();
  }
  std::string path_;
};

// Opens root\subKey, queries one value into a 64-byte buffer, closes.
struct Query {
  LONG status;
  DWORD type;
  DWORD size;
  BYTE data[64];
};
Query query(HKEY root, const char* subKey, const char* name) {
  Query q{};
  q.size = sizeof(q.data);
  HKEY key = nullptr;
  q.status = RegOpenKeyExA(root, subKey, 0, KEY_READ, &key);
  if (q.status != ERROR_SUCCESS) return q;
  q.status = RegQueryValueExA(key, name, nullptr, &q.type, q.data, &q.size);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  return q;
}

TEST_F(RegistryFile, ParsesEveryValueForm) {
  load(
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
      "\r\n"
      "; a comment\r\n"
      "[HKEY_CURRENT_USER\\Software\\Quelt\\VCA]\r\n"
      "\"VcaLogLevel\"=dword:00040008\r\n"
      "\"VcaLogPath\"=\"/tmp/zelmov \\\"logs\\\\\"\r\n"
      "\"Unterminated\"=hex(1):61,62,\\\r\n"
      "  63\r\n"
      "\"Blob\"=hex:01,ff\r\n"
      "\"Broken\"=dword:xyz\r\n"
      "@=\"default\"\r\n"
      "[HKLM\\Software\\Quelt\\Velanode5]\r\n"
      "\"VcaLogLevel\"=dword:1\r\n"
      "[HKEY_CLASSES_ROOT\\Ignored]\r\n"
      "\"X\"=dword:2\r\n");

  Query q = query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "VcaLogLevel");
  ASSERT_EQ(q.status, ERROR_SUCCESS);
  EXPECT_EQ(q.type, REG_DWORD);
  ASSERT_EQ(q.size, 4u);
  DWORD level = 0;
  std::memcpy(&level, q.data, 4);
  EXPECT_EQ(level, 0x40008u);

  // Stored with its terminator; \" and \\ are escapes.
  q = query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "VcaLogPath");
  ASSERT_EQ(q.status, ERROR_SUCCESS);
  EXPECT_EQ(q.type, REG_SZ);
  EXPECT_EQ(q.size, 19u);
  EXPECT_STREQ(reinterpret_cast<char*>(q.data), "/tmp/zelmov \"logs\\");

  // hex(1) gives exactly the bytes: a string without terminator, continued line.
  q = query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "Unterminated");
  ASSERT_EQ(q.status, ERROR_SUCCESS);
  EXPECT_EQ(q.type, REG_SZ);
  EXPECT_EQ(q.size, 3u);
  EXPECT_EQ(std::memcmp(q.data, "abc", 3), 0);

  q = query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "Blob");
  EXPECT_EQ(q.type, REG_BINARY);
  EXPECT_EQ(q.size, 2u);
  EXPECT_EQ(q.data[1], 0xFF);

  EXPECT_EQ(query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "Broken").status, ERROR_FILE_NOT_FOUND);
  q = query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", nullptr);
  EXPECT_EQ(q.status, ERROR_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char*>(q.data), "default");

  // HKLM abbreviation; unknown roots are ignored.
  q = query(HKEY_LOCAL_MACHINE, "Software\\Quelt\\Velanode5", "VcaLogLevel");
  EXPECT_EQ(q.status, ERROR_SUCCESS);
  EXPECT_EQ(q.data[0], 1);
  EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "Ignored", "X").status, ERROR_FILE_NOT_FOUND);
}

// Exports cut long data over as many lines as it takes, each but the last
// ending in '\'.
TEST_F(RegistryFile, ValueContinuesOverSeveralLines) {
  load(
      "[HKEY_CURRENT_USER\\Software\\Quelt\\VCA]\r\n"
      "\"VcaLogPath\"=hex(1):2f,74,\\\r\n"
      "  6d,70,\\\r\n"
      "  2f,78,00\r\n"
      "\"After\"=dword:00000005\r\n");
  Query q = query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "VcaLogPath");
  ASSERT_EQ(q.status, ERROR_SUCCESS);
  EXPECT_EQ(q.type, REG_SZ);
  EXPECT_EQ(q.size, 7u);
  EXPECT_STREQ(reinterpret_cast<char*>(q.data), "/tmp/x");
  q = query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "After");
  ASSERT_EQ(q.status, ERROR_SUCCESS);
  EXPECT_EQ(q.data[0], 5);
}

TEST_F(RegistryFile, KeysAndNamesCompareCaseInsensitively) {
  load("[HKEY_CURRENT_USER\\Software\\Quelt\\VCA]\n\"VcaLogLevel\"=dword:00000007\n");
  const Query q = query(HKEY_CURRENT_USER, "SOFTWARE\\quelt\\vca", "vcaloglevel");
  EXPECT_EQ(q.status, ERROR_SUCCESS);
  EXPECT_EQ(q.data[0], 7);
  // Parent keys exist; siblings do not.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quelt", 0, KEY_READ, &key), ERROR_SUCCESS);
  HKEY child = nullptr;
  EXPECT_EQ(RegOpenKeyExA(key, "Vca", 0, KEY_READ, &child), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Other", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryFile, NoVariableOrMissingFileIsAnEmptyRegistry) {
  unsetenv("ZELMOV_REGISTRY");
  platformRegistryReload();
  EXPECT_EQ(query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "VcaLogLevel").status, ERROR_FILE_NOT_FOUND);
  setenv("ZELMOV_REGISTRY", "/nonexistent/zelmov.reg", 1);
  platformRegistryReload();
  EXPECT_EQ(query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "VcaLogLevel").status, ERROR_FILE_NOT_FOUND);
}

// An export as the registry editor writes it: UTF-16 with a byte-order mark.
std::string utf16Export(const std::u16string& text, bool little) {
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += little ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

TEST_F(RegistryFile, Utf16ExportsReadAsThe8BitForm) {
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_CURRENT_USER\\Software\\Quelt\\VCA]\r\n"
      u"\"VcaLogLevel\"=dword:00040008\r\n"
      u"\"VcaLogPath\"=\"/tmp/zelmov logs\"\r\n"
      u"\"Accented\"=\"caf\u00e9\"\r\n";
  for (bool little : {true, false}) {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    load(utf16Export(text, little));
    Query q = query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "VcaLogLevel");
    ASSERT_EQ(q.status, ERROR_SUCCESS);
    EXPECT_EQ(q.type, REG_DWORD);
    EXPECT_EQ(q.data[2], 0x04);
    q = query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "VcaLogPath");
    ASSERT_EQ(q.status, ERROR_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char*>(q.data), "/tmp/zelmov logs");
    // Text beyond ASCII arrives in UTF-8.
    q = query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "Accented");
    ASSERT_EQ(q.status, ERROR_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char*>(q.data), "caf\xC3\xA9");
  }
}

// Files that are no regular file, or too large, leave the registry empty
// without waiting or reading without end.
TEST_F(RegistryFile, OnlyBoundedRegularFilesAreRead) {
  const std::string line = "[HKEY_CURRENT_USER\\Software\\Quelt\\VCA]\n\"VcaLogLevel\"=dword:00000007\n";
  const auto level = [] { return query(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "VcaLogLevel").status; };
  // The cap is 1 MiB: a file of exactly that size is read, one byte more is not.
  std::string padded = line + std::string((1u << 20) - line.size(), ';');
  load(padded);
  EXPECT_EQ(level(), ERROR_SUCCESS);
  load(padded + ";");
  EXPECT_EQ(level(), ERROR_FILE_NOT_FOUND);

  for (const char* device : {"/dev/zero", "/dev/null", "/tmp"}) {
    setenv("ZELMOV_REGISTRY", device, 1);
    platformRegistryReload();
    EXPECT_EQ(level(), ERROR_FILE_NOT_FOUND) << device;
  }

  const std::string fifo = path_ + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("ZELMOV_REGISTRY", fifo.c_str(), 1);
  EXPECT_TRUE(testsupport::returnsWithoutWaitingOn({fifo}, [] { platformRegistryReload(); }));
  EXPECT_EQ(level(), ERROR_FILE_NOT_FOUND);
  std::remove(fifo.c_str());
}

TEST(Registry, QueryRules) {
  platformRegistryClear();
  platformRegistrySetString(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", "VcaLogPath", "/tmp/x");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quelt\\VCA", 0, KEY_READ, &key), ERROR_SUCCESS);

  // Size query without a buffer.
  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "VcaLogPath", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(type, REG_SZ);

  // Too small: ERROR_MORE_DATA with the needed size, buffer untouched.
  char small[4] = {'z', 'z', 'z', 'z'};
  size = sizeof(small);
  type = 0;
  EXPECT_EQ(RegQueryValueExA(key, "VcaLogPath", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(small[0], 'z');

  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key, "VcaLogPath", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // A closed handle is no longer valid anywhere.
  EXPECT_EQ(RegQueryValueExA(key, "VcaLogPath", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);

  const PlatformRegistryStats stats = platformRegistryStats();
  EXPECT_EQ(stats.opens, 1u);
  EXPECT_EQ(stats.closes, 1u);
  EXPECT_EQ(stats.openNow, 0u);
  platformRegistryClear();
}

}  // namespace
