// A host whose thread uses a comma-decimal locale: loading the module
// switches only that thread's numbers to '.', other host threads and the
// process's locale stay as they are, and unloading puts the thread's own
// locale back.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "host/module.h"
#include "support/comma_locale.h"

namespace {

bool moduleLoaded() {
  void* handle = dlopen(ZELMOV_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

TEST(HostLocale, CommaThreadKeepsItsLocaleAcrossLoadAndUnload) {
  ZELMOV_REQUIRE_COMMA_LOCALE();
  if (moduleLoaded()) GTEST_SKIP() << "the module is already loaded in this process";
  const std::string processBefore = ::setlocale(LC_ALL, nullptr);
  std::thread([&] {
    const locale_t comma = comma_locale::object();
    comma_locale::ThreadLocale host(comma);
    ASSERT_EQ(comma_locale::half(), "0,5");
    {
      hosttest::Module module;
      // The loading thread now formats with '.', the module's way.
      EXPECT_EQ(comma_locale::half(), "0.5");
      EXPECT_EQ(localeconv()->decimal_point[0], '.');
      VcaUiPluginBase* plugin = module.create(nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(plugin, nullptr);
      module.destroy(plugin);
      // Another host thread keeps its own locale.
      std::thread([] {
        comma_locale::ThreadLocale other(comma_locale::object());
        EXPECT_EQ(comma_locale::half(), "0,5");
      }).join();
      EXPECT_EQ(std::string(::setlocale(LC_ALL, nullptr)), processBefore);
    }
    ASSERT_FALSE(moduleLoaded()) << "dlclose kept the module";
    EXPECT_EQ(comma_locale::half(), "0,5");
    EXPECT_EQ(uselocale(nullptr), comma);  // the host's own locale object, not a look-alike
  }).join();
  EXPECT_EQ(std::string(::setlocale(LC_ALL, nullptr)), processBefore);
}

}  // namespace
