// Options and settings packets through the host interface: the built module
// loaded with dlopen, asked for its options and sent settings lists, answering
// through the settings callback.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/module.h"
#include "support/test_host.h"

namespace {

using Bytes = std::vector<uint8_t>;

hosttest::Module& module() {
  static hosttest::Module m;
  return m;
}

void noRepaint(void*, const Gdiplus::Rect*) {}

class HostOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin = module().create(nullptr, nullptr, noRepaint, nullptr);
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override { module().destroy(plugin); }

  // The answer as a host reads it: size first, then the text.
  std::string option(const char* key) {
    const int size = plugin->getOption(key, nullptr, 0);
    std::string buffer(static_cast<size_t>(size) + 1, '#');
    const int length = plugin->getOption(key, buffer.data(), size);
    EXPECT_LT(length, size) << key;
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(buffer.c_str())) << key;
    return buffer.c_str();
  }

  VcaUiPluginBase* plugin = nullptr;
};

TEST_F(HostOptions, AnswersOfAFreshPlugin) {
  EXPECT_EQ(plugin->getOption("alarmStateInfo", nullptr, 0), 121);
  EXPECT_EQ(option("alarmStateInfo"),
            "<alarm><start>0.000</start><end>0.000</end><info>ZELMOV+</info><id>-1</id><text>ZELMOV+</text></alarm>");
  EXPECT_EQ(option("searchlayer"), "10");
  EXPECT_EQ(option("info"), "<info><search layer='10' pre='20' post='20'/><config motion='1'/></info>");
  // The versions that convert to 0x7A510008, in the graph's node order, and
  // the size for one more.
  EXPECT_EQ(plugin->getOption("canConvertFrom", nullptr, 0), 55);
  EXPECT_EQ(option("canConvertFrom"), "0x7a510004|0x7a510005|0x7a510006|0x7a510008");
  EXPECT_EQ(plugin->getOption("unknown", nullptr, 0), 0);
  char out[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(plugin->getOption("unknown", out, 4), 0);
  EXPECT_EQ(out[0], '\0');
}

TEST_F(HostOptions, SetOptionResults) {
  EXPECT_EQ(plugin->setOption("searchlayer", "3"), 0);
  EXPECT_EQ(option("searchlayer"), "3");
  EXPECT_EQ(plugin->setOption("searchlayer", "three"), -1);
  EXPECT_EQ(option("searchlayer"), "3");
  EXPECT_EQ(plugin->setOption("configMode", "True"), 0);
  EXPECT_EQ(plugin->setOption("propertyPanel", "123456"), -1);
  EXPECT_EQ(plugin->setOption("propertyPanel", nullptr), -1);
  EXPECT_EQ(plugin->setOption("other", "1"), -1);
}

TEST_F(HostOptions, SettingsListsGoBackThroughTheCallback) {
  hosttest::TestHost host;
  plugin->setSettingsCallback(hosttest::TestHost::onSettings, &host);
  ASSERT_EQ(host.settings.size(), 1u);
  // Tag 7, length 6: payload 0, 1, option 90, sensitivity 255, minimum 4; end mark.
  EXPECT_EQ(host.settings[0], (Bytes{0x00, 0x07, 0x00, 0x06, 0x00, 0x01, 90, 255, 0x00, 0x04, 0, 0, 0, 0}));

  const Bytes list = {
      0x00, 0x07, 0x00, 0x05, 0x00, 0x01, 1, 2, 3,            // tag 7 of length 5: skipped
      0x00, 0x07, 0x00, 0x06, 0x00, 0x01, 3, 200, 0x01, 0x02,  // tag 7: option 3, sensitivity 200, minimum 258
      0x00, 0x00, 0x00, 0x00,                                  // end mark
  };
  plugin->applySettings(list.data());
  EXPECT_EQ(host.settings.size(), 1u);  // applySettings reports nothing
  plugin->setSettingsCallback(hosttest::TestHost::onSettings, &host);
  ASSERT_EQ(host.settings.size(), 2u);
  EXPECT_EQ(host.settings[1], (Bytes{0x00, 0x07, 0x00, 0x06, 0x00, 0x01, 3, 200, 0x01, 0x02, 0, 0, 0, 0}));
}

TEST_F(HostOptions, TagOneThenTagSevenApplyBoth) {
  const Bytes list = {
      0x00, 0x01, 0x00, 0x05, 0x01, 0x49, 33, 0x00, 0x07,      // tag 1: f1, f4, f5; value 33; word 7
      0x00, 0x07, 0x00, 0x06, 0x00, 0x01, 90, 250, 0x00, 0x06,  // tag 7: option 90, sensitivity 250, minimum 6
      0x00, 0x00, 0x00, 0x00,                                  // end mark
  };
  plugin->applySettings(list.data());
  hosttest::TestHost host;
  plugin->setMode(3, 0xFF01, 0);
  plugin->setSettingsCallback(hosttest::TestHost::onSettings, &host);
  plugin->setMode(1, 0xFF01, 0);
  plugin->setSettingsCallback(hosttest::TestHost::onSettings, &host);
  ASSERT_EQ(host.settings.size(), 2u);
  EXPECT_EQ(host.settings[0], (Bytes{0x00, 0x01, 0x00, 0x05, 0x01, 0x49, 33, 0x00, 0x07, 0, 0, 0, 0}));
  EXPECT_EQ(host.settings[1], (Bytes{0x00, 0x07, 0x00, 0x06, 0x00, 0x01, 90, 250, 0x00, 0x06, 0, 0, 0, 0}));
}

TEST_F(HostOptions, AlgorithmDependentAnswers) {
  ASSERT_EQ(plugin->setConfiguration(0x7A510004, nullptr, 0), 0);
  EXPECT_EQ(option("searchlayer"), "1");
  ASSERT_EQ(plugin->setConfiguration(0x7A510005, nullptr, 0), 0);
  EXPECT_EQ(option("info"), "<info><search layer='1' pre='0' post='0'/><config motion='1'/></info>");
  EXPECT_EQ(option("canConvertFrom"), "0x7a510004|0x7a510005");
  // Ids without a node in the graph list only themselves, whatever an
  // earlier answer marked.
  for (const uint32_t id : {0x7A510003u, 2u, 0x7A510F08u, 0x7A510F09u}) {
    ASSERT_EQ(plugin->setConfiguration(id, nullptr, 0), 0);
    char expected[16];
    std::snprintf(expected, sizeof expected, "0x%08x", id);
    EXPECT_EQ(plugin->getOption("canConvertFrom", nullptr, 0), 11);
    EXPECT_EQ(option("canConvertFrom"), expected);
  }
  ASSERT_EQ(plugin->setConfiguration(0x7A510F0B, nullptr, 0), 0);
  EXPECT_EQ(plugin->getOption("canConvertFrom", nullptr, 0), 11 * 16);
}

}  // namespace
