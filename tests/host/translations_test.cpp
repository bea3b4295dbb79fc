// The translated display name reaches a host through the plug-in table.
#include <gtest/gtest.h>

#include <string>

#include "host/module.h"

namespace {

hosttest::Module& module() {
  static hosttest::Module m;
  return m;
}

void noRepaint(void*, const Gdiplus::Rect*) {}

std::u16string firstName() {
  const PluginTableEntry* table = module().plugins(0);
  return table != nullptr && table[0].name != nullptr ? std::u16string(table[0].name) : u"(none)";
}

TEST(HostTranslations, PluginTableCarriesTheGermanName) {
  // A search plug-in loads no translations.
  VcaUiPluginBase* search = module().create(ZELMOV_TESTDATA_DIR, "de", nullptr, nullptr);
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(firstName(), u"ZELMOV+");

  VcaUiPluginBase* german = module().create(ZELMOV_TESTDATA_DIR, "de", noRepaint, nullptr);
  ASSERT_NE(german, nullptr);
  const PluginTableEntry* table = module().plugins(0);
  ASSERT_NE(table, nullptr);
  const WCHAR* handedOut = table[0].name;
  EXPECT_EQ(firstName(), u"ZELMOV+ (Deutsch)");

  // Another language clears the German entries; the name the host already
  // holds stays readable.
  VcaUiPluginBase* english = module().createV2(ZELMOV_TESTDATA_DIR, "en", noRepaint, nullptr, nullptr);
  ASSERT_NE(english, nullptr);
  EXPECT_EQ(firstName(), u"ZELMOV+");
  EXPECT_EQ(std::u16string(handedOut), u"ZELMOV+ (Deutsch)");
  module().destroy(english);
  module().destroy(german);
  module().destroy(search);
}

}  // namespace
