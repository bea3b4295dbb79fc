// The per-thread "C" numeric scope: '.' inside, the thread's own locale back
// afterwards, nested scopes, and other threads untouched.
#include "foundation/numeric_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/comma_locale.h"

namespace {

TEST(NumericScope, PointInsideAndTheThreadsLocaleAfterwards) {
  ZELMOV_REQUIRE_COMMA_LOCALE();
  comma_locale::ThreadLocale host(comma_locale::object());
  ASSERT_EQ(comma_locale::half(), "0,5");
  {
    const CNumericScope scope;
    ASSERT_TRUE(scope.active());
    EXPECT_EQ(comma_locale::half(), "0.5");
    {
      const CNumericScope inner;
      EXPECT_EQ(comma_locale::half(), "0.5");
    }
    EXPECT_EQ(comma_locale::half(), "0.5");
    // Another thread keeps its own locale meanwhile.
    std::string other;
    std::thread([&] {
      comma_locale::ThreadLocale mine(comma_locale::object());
      other = comma_locale::half();
    }).join();
    EXPECT_EQ(other, "0,5");
  }
  EXPECT_EQ(comma_locale::half(), "0,5");
  EXPECT_EQ(uselocale(nullptr), comma_locale::object());
}

}  // namespace
