// Per-thread locale mode and setlocale over thread locales: changes stay on
// the calling thread, the process's locale is never touched in that mode,
// and going back to the names a thread started with puts its own locale back.
#include "platform/win_locale.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "support/comma_locale.h"

namespace {

// Per-thread state is per thread: each case runs on a fresh one.
void onFreshThread(const std::function<void()>& body) { std::thread(body).join(); }

std::string processNumericName() { return ::setlocale(LC_NUMERIC, nullptr); }

TEST(WinLocale, PerThreadModeSwitchesAndReportsThePreviousMode) {
  onFreshThread([] {
    EXPECT_EQ(_configthreadlocale(0), _DISABLE_PER_THREAD_LOCALE);
    EXPECT_EQ(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE), _DISABLE_PER_THREAD_LOCALE);
    EXPECT_EQ(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE), _ENABLE_PER_THREAD_LOCALE);
    EXPECT_EQ(_configthreadlocale(7), -1);
    EXPECT_EQ(_configthreadlocale(0), _ENABLE_PER_THREAD_LOCALE);
    EXPECT_EQ(_configthreadlocale(_DISABLE_PER_THREAD_LOCALE), _ENABLE_PER_THREAD_LOCALE);
    EXPECT_EQ(_configthreadlocale(0), _DISABLE_PER_THREAD_LOCALE);
  });
  // The mode of one thread is not another's.
  EXPECT_EQ(_configthreadlocale(0), _DISABLE_PER_THREAD_LOCALE);
}

TEST(WinLocale, NumericChangeStaysOnTheThreadAndTheHostsLocaleComesBack) {
  ZELMOV_REQUIRE_COMMA_LOCALE();
  const std::string processBefore = processNumericName();
  onFreshThread([&] {
    const locale_t comma = comma_locale::object();
    comma_locale::ThreadLocale host(comma);
    ASSERT_EQ(comma_locale::half(), "0,5");
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    EXPECT_STREQ(platformSetlocale(LC_NUMERIC, nullptr), comma_locale::kName);

    EXPECT_STREQ(platformSetlocale(LC_NUMERIC, "C"), "C");
    EXPECT_EQ(comma_locale::half(), "0.5");
    EXPECT_EQ(localeconv()->decimal_point[0], '.');
    // The other categories stay the thread's.
    EXPECT_STREQ(platformSetlocale(LC_CTYPE, nullptr), comma_locale::kName);
    const std::string all = platformSetlocale(LC_ALL, nullptr);
    EXPECT_NE(all.find("LC_NUMERIC=C;"), std::string::npos) << all;
    EXPECT_NE(all.find("LC_CTYPE=de_DE.UTF-8;"), std::string::npos) << all;
    // Another thread keeps the process's locale.
    std::thread([] { EXPECT_EQ(localeconv()->decimal_point[0], '.'); }).join();

    // Back to the names the thread started with: its own locale object again.
    EXPECT_STREQ(platformSetlocale(LC_NUMERIC, comma_locale::kName), comma_locale::kName);
    EXPECT_EQ(uselocale(nullptr), comma);
    EXPECT_EQ(comma_locale::half(), "0,5");
  });
  EXPECT_EQ(processNumericName(), processBefore);
}

TEST(WinLocale, RefusedNamesAndCategoriesChangeNothing) {
  ZELMOV_REQUIRE_COMMA_LOCALE();
  onFreshThread([] {
    comma_locale::ThreadLocale host(comma_locale::object());
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    EXPECT_EQ(platformSetlocale(LC_NUMERIC, "xx_NOWHERE.UTF-8"), nullptr);
    EXPECT_EQ(platformSetlocale(LC_MESSAGES, "C"), nullptr);  // not a category of the runtime
    EXPECT_EQ(platformSetlocale(-5, nullptr), nullptr);
    EXPECT_EQ(uselocale(nullptr), comma_locale::object());
    EXPECT_EQ(comma_locale::half(), "0,5");
  });
}

TEST(WinLocale, LeavingPerThreadModePutsBackTheThreadsLocale) {
  ZELMOV_REQUIRE_COMMA_LOCALE();
  onFreshThread([] {
    comma_locale::ThreadLocale host(comma_locale::object());
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    ASSERT_NE(platformSetlocale(LC_ALL, "C"), nullptr);
    EXPECT_EQ(comma_locale::half(), "0.5");
    _configthreadlocale(_DISABLE_PER_THREAD_LOCALE);
    EXPECT_EQ(uselocale(nullptr), comma_locale::object());
  });
  // A thread that ends in per-thread mode with a locale of this layer in
  // force frees it (the sanitizer build sees a leak or a use after free).
  onFreshThread([] {
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    ASSERT_NE(platformSetlocale(LC_NUMERIC, comma_locale::kName), nullptr);
    EXPECT_EQ(comma_locale::half(), "0,5");
  });
}

TEST(WinLocale, OutsidePerThreadModeQueriesTheProcessLocale) {
  onFreshThread([] { EXPECT_EQ(std::string(platformSetlocale(LC_NUMERIC, nullptr)), processNumericName()); });
}

TEST(WinLocale, LocaleObjectsForOneCategory) {
  EXPECT_EQ(_create_locale(LC_NUMERIC, nullptr), nullptr);
  EXPECT_EQ(_create_locale(LC_NUMERIC, "xx_NOWHERE.UTF-8"), nullptr);
  EXPECT_EQ(_create_locale(12345, "C"), nullptr);
  EXPECT_EQ(platformDecimalPoint(nullptr), '.');
  _free_locale(nullptr);

  const _locale_t c = _create_locale(LC_NUMERIC, "C");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(platformDecimalPoint(c), '.');
  _free_locale(c);
  if (comma_locale::object() == nullptr) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  const _locale_t comma = _create_locale(LC_NUMERIC, comma_locale::kName);
  ASSERT_NE(comma, nullptr);
  EXPECT_EQ(platformDecimalPoint(comma), ',');
  _free_locale(comma);
}

}  // namespace
