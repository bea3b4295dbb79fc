// Registry readers over the three settings keys: order, type skipping,
// strings that do not fit, termination, and that every opened key is closed.
#include "foundation/registry_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/foundation_texts.h"

namespace {

using foundation_texts::kKeyVca;
using foundation_texts::kKeyVelanode;
using foundation_texts::kKeyVelanode5;

class RegistrySettings : public ::testing::Test {
 protected:
  void SetUp() override { platformRegistryClear(); }
  void TearDown() override {
    // Whatever was asked, no key stays open.
    const PlatformRegistryStats stats = platformRegistryStats();
    EXPECT_EQ(stats.openNow, 0u);
    EXPECT_EQ(stats.opens, stats.closes);
    platformRegistryClear();
  }
};

void setRawString(HKEY root, const char* key, const char* name, const char* bytes, DWORD size) {
  platformRegistrySetValue(root, key, name, REG_SZ, reinterpret_cast<const BYTE*>(bytes), size);
}

TEST_F(RegistrySettings, KeyTableOrder) {
  ASSERT_EQ(kSettingsKeyCount, 3u);
  EXPECT_EQ(settingsKeys[0].root, HKEY_CURRENT_USER);
  EXPECT_STREQ(settingsKeys[0].subKey, "Software\\Quelt\\VCA");
  EXPECT_EQ(settingsKeys[1].root, HKEY_LOCAL_MACHINE);
  EXPECT_STREQ(settingsKeys[1].subKey, "Software\\Quelt\\Velanode");
  EXPECT_EQ(settingsKeys[2].root, HKEY_LOCAL_MACHINE);
  EXPECT_STREQ(settingsKeys[2].subKey, "Software\\Quelt\\Velanode5");
}

TEST_F(RegistrySettings, DwordSkipsOtherTypesAcrossKeys) {
  EXPECT_EQ(getVcaLogLevel(), 0u);  // empty registry
  platformRegistrySetString(HKEY_CURRENT_USER, kKeyVca, "VcaLogLevel", "262144");
  platformRegistrySetDword(HKEY_LOCAL_MACHINE, kKeyVelanode, "VcaLogLevel", 0x40000);
  platformRegistrySetDword(HKEY_LOCAL_MACHINE, kKeyVelanode5, "VcaLogLevel", 0x8008);
  EXPECT_EQ(getVcaLogLevel(), 0x40000u);

  // A long REG_SZ (does not fit in 4 bytes) and a short one are both passed over.
  platformRegistrySetString(HKEY_LOCAL_MACHINE, kKeyVelanode, "VcaLogLevel", "ab");
  EXPECT_EQ(getVcaLogLevel(), 0x8008u);
  // A REG_DWORD of the wrong size is not a DWORD.
  const BYTE two[2] = {1, 2};
  platformRegistrySetValue(HKEY_LOCAL_MACHINE, kKeyVelanode5, "VcaLogLevel", REG_DWORD, two, 2);
  EXPECT_EQ(getVcaLogLevel(), 0u);
}

TEST_F(RegistrySettings, StringSkipsOtherTypesAndStringsThatDoNotFit) {
  char buffer[kLogPathBufferSize];
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(getVcaLogPath(buffer, sizeof(buffer)), buffer);
  EXPECT_STREQ(buffer, "");

  // A DWORD under the current user; a long string under the second key.
  const std::string longPath = "/var/log/" + std::string(900, 'p');
  platformRegistrySetDword(HKEY_CURRENT_USER, kKeyVca, "VcaLogPath", 7);
  platformRegistrySetString(HKEY_LOCAL_MACHINE, kKeyVelanode, "VcaLogPath", longPath.c_str());
  EXPECT_EQ(std::string(getVcaLogPath(buffer, sizeof(buffer))), longPath);

  // Too long for a small buffer: passed over for the third key.
  platformRegistrySetString(HKEY_LOCAL_MACHINE, kKeyVelanode5, "VcaLogPath", "/short");
  char small[16];
  EXPECT_STREQ(getVcaLogPath(small, sizeof(small)), "/short");
  // Exactly fitting with its terminator is accepted.
  char exact[7];
  EXPECT_STREQ(getVcaLogPath(exact, sizeof(exact)), "/short");
  // One byte less: nothing fits, the empty text.
  char tooSmall[6];
  std::memset(tooSmall, 'x', sizeof(tooSmall));
  EXPECT_STREQ(getVcaLogPath(tooSmall, sizeof(tooSmall)), "");

  EXPECT_STREQ(getVcaPluginPathOverride(buffer, sizeof(buffer)), "");
  platformRegistrySetString(HKEY_LOCAL_MACHINE, kKeyVelanode5, "VcaPluginPathOverride", "/opt/plugins");
  EXPECT_STREQ(getVcaPluginPathOverride(buffer, sizeof(buffer)), "/opt/plugins");
}

TEST_F(RegistrySettings, UnterminatedStringIsTerminatedWithinTheBuffer) {
  setRawString(HKEY_CURRENT_USER, kKeyVca, "VcaLogPath", "/logs", 5);  // no terminator stored
  char buffer[32];
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_STREQ(getVcaLogPath(buffer, sizeof(buffer)), "/logs");

  // Filling the whole buffer leaves no room for the terminator: passed over,
  // and the next key's string is taken.
  platformRegistrySetString(HKEY_LOCAL_MACHINE, kKeyVelanode, "VcaLogPath", "/b");
  char five[5];
  std::memset(five, 'x', sizeof(five));
  EXPECT_STREQ(getVcaLogPath(five, sizeof(five)), "/b");
  // With nothing after it, the empty text, still within the buffer.
  setRawString(HKEY_LOCAL_MACHINE, kKeyVelanode, "VcaLogPath", "/bbbbbb", 7);
  std::memset(five, 'x', sizeof(five));
  EXPECT_STREQ(getVcaLogPath(five, sizeof(five)), "");
  // An empty stored value (no bytes at all) is the empty text.
  setRawString(HKEY_CURRENT_USER, kKeyVca, "VcaLogPath", "", 0);
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_STREQ(getVcaLogPath(buffer, sizeof(buffer)), "");
}

TEST_F(RegistrySettings, DegenerateBuffers) {
  platformRegistrySetString(HKEY_CURRENT_USER, kKeyVca, "VcaLogPath", "/logs");
  EXPECT_EQ(getVcaLogPath(nullptr, 16), nullptr);
  char one = 'x';
  EXPECT_EQ(getVcaLogPath(&one, 0), &one);
  EXPECT_EQ(one, 'x');  // size 0: nothing written
  EXPECT_STREQ(getVcaLogPath(&one, 1), "");
}

TEST_F(RegistrySettings, EveryOpenedKeyIsClosed) {
  for (const SettingsKey& key : settingsKeys) {
    platformRegistrySetString(key.root, key.subKey, "VcaLogLevel", "not a dword");
  }
  EXPECT_EQ(getVcaLogLevel(), 0u);
  char buffer[4];
  EXPECT_STREQ(getVcaLogPath(buffer, sizeof(buffer)), "");
  const PlatformRegistryStats stats = platformRegistryStats();
  EXPECT_EQ(stats.opens, 6u);
  EXPECT_EQ(stats.closes, 6u);
}

}  // namespace
