// The application object: the loading thread's numeric locale becomes "C"
// and comes back at destruction, the process's locale is never touched, and
// the kept name and its cached locale object follow setNumericLocaleName.
#include "plugin/app_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "support/comma_locale.h"

namespace {

void onFreshThread(const std::function<void()>& body) { std::thread(body).join(); }

std::string processNumericName() { return ::setlocale(LC_NUMERIC, nullptr); }

TEST(AppObject, LoadingThreadFormatsWithPointAndGetsItsLocaleBack) {
  ZELMOV_REQUIRE_COMMA_LOCALE();
  const std::string processBefore = processNumericName();
  onFreshThread([] {
    const locale_t comma = comma_locale::object();
    comma_locale::ThreadLocale host(comma);
    {
      CPlugin app;
      EXPECT_EQ(comma_locale::half(), "0.5");
      EXPECT_STREQ(app.numericLocaleName().text(), comma_locale::kName);
      // Another thread of the host keeps its own locale.
      std::thread([] {
        comma_locale::ThreadLocale other(comma_locale::object());
        EXPECT_EQ(comma_locale::half(), "0,5");
      }).join();
      EXPECT_EQ(app.decimalPoint(), ',');
      EXPECT_EQ(comma_locale::half(), "0.5");  // asking changed nothing
    }
    EXPECT_EQ(comma_locale::half(), "0,5");
    EXPECT_EQ(uselocale(nullptr), comma);
  });
  EXPECT_EQ(processNumericName(), processBefore);
}

TEST(AppObject, RegistersWithTheModuleStateAndInitialisesOnce) {
  onFreshThread([] {
    CPlugin app;
    EXPECT_EQ(AfxGetStaticModuleState()->currentApp, &app);
    EXPECT_EQ(AfxGetModuleState()->currentApp, nullptr);  // the thread's state is left as it was
    EXPECT_TRUE(AfxInitModuleApp(AfxGetStaticModuleState()));
    EXPECT_TRUE(app.m_initialised);
  });
  EXPECT_EQ(AfxGetStaticModuleState()->currentApp, nullptr);
}

TEST(AppObject, DestroyedOnAnotherThreadLeavesThatThreadAlone) {
  ZELMOV_REQUIRE_COMMA_LOCALE();
  const std::string processBefore = processNumericName();
  std::unique_ptr<CPlugin> app;
  onFreshThread([&] {
    comma_locale::ThreadLocale host(comma_locale::object());
    app = std::make_unique<CPlugin>();
  });
  onFreshThread([&] {
    const locale_t before = uselocale(nullptr);
    app.reset();
    EXPECT_EQ(uselocale(nullptr), before);
    EXPECT_EQ(comma_locale::half(), "0.5");
  });
  EXPECT_EQ(processNumericName(), processBefore);
}

TEST(AppObject, NumericLocaleIsCachedUntilTheNameChanges) {
  ZELMOV_REQUIRE_COMMA_LOCALE();
  onFreshThread([] {
    CPlugin app;
    EXPECT_STREQ(app.numericLocaleName().text(), "C");
    const _locale_t first = app.numericLocale();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app.numericLocale(), first);
    EXPECT_EQ(app.decimalPoint(), '.');

    app.setNumericLocaleName(mstring("C", false));
    EXPECT_EQ(app.numericLocale(), first);  // same name: kept

    app.setNumericLocaleName(mstring(comma_locale::kName, false));
    EXPECT_STREQ(app.numericLocaleName().text(), comma_locale::kName);
    ASSERT_NE(app.numericLocale(), nullptr);
    EXPECT_EQ(platformDecimalPoint(app.numericLocale()), ',');
    EXPECT_EQ(app.decimalPoint(), ',');

    // A name the runtime does not know gives no locale object and '.'.
    app.setNumericLocaleName(mstring("xx_NOWHERE.UTF-8", false));
    EXPECT_EQ(app.numericLocale(), nullptr);
    EXPECT_EQ(app.decimalPoint(), '.');
    EXPECT_FALSE(app.useHostNumericLocale());
    EXPECT_EQ(comma_locale::half(), "0.5");
  });
}

TEST(AppObject, KeptNameIsAPrivateCopy) {
  ZELMOV_REQUIRE_COMMA_LOCALE();
  onFreshThread([] {
    comma_locale::ThreadLocale host(comma_locale::object());
    CPlugin app;
    // The runtime's name buffer is rewritten by later calls.
    ASSERT_NE(platformSetlocale(LC_NUMERIC, nullptr), nullptr);
    ASSERT_NE(platformSetlocale(LC_ALL, "C"), nullptr);
    EXPECT_STREQ(app.numericLocaleName().text(), comma_locale::kName);
    char name[32];
    std::snprintf(name, sizeof name, "%s", comma_locale::kName);
    app.setNumericLocaleName(mstring("C", false));
    app.setNumericLocaleName(mstring(name, false));
    name[0] = 'X';
    EXPECT_STREQ(app.numericLocaleName().text(), comma_locale::kName);
  });
}

TEST(AppObject, SwitchingOnAnyThreadNeverTouchesTheProcessLocale) {
  ZELMOV_REQUIRE_COMMA_LOCALE();
  const std::string processBefore = processNumericName();
  std::unique_ptr<CPlugin> app;
  onFreshThread([&] {
    comma_locale::ThreadLocale host(comma_locale::object());
    app = std::make_unique<CPlugin>();
  });
  onFreshThread([&] {
    // A thread the object never switched: per-thread mode comes first.
    EXPECT_TRUE(app->useHostNumericLocale());
    EXPECT_EQ(comma_locale::half(), "0,5");
    EXPECT_EQ(processNumericName(), processBefore);
    EXPECT_TRUE(app->useCNumericLocale());
    EXPECT_EQ(comma_locale::half(), "0.5");
  });
  EXPECT_EQ(processNumericName(), processBefore);
  app.reset();
}

}  // namespace
