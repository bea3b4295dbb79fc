// A locale whose decimal point is ',' (de_DE.UTF-8) for tests of numeric
// locale handling. When the system lacks it, it is generated once into a
// private folder with localedef (which reads only the local locale sources)
// and LOCPATH points there for the rest of the process, so that code under
// test can load it by name too. Tests skip when it cannot be had.
#pragma once
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace comma_locale {

inline constexpr char kName[] = "de_DE.UTF-8";

// A locale object with every category of kName (owned by this helper, never
// freed), or null when it cannot be had.
inline locale_t object() {
  static locale_t locale = [] {
    locale_t l = newlocale(LC_ALL_MASK, kName, nullptr);
    if (l != nullptr) return l;
    const std::string folder = "/tmp/zelmov-test-locales";
    const std::string command = "mkdir -p " + folder + " && { test -d " + folder + "/" + kName +
                                " || localedef -i de_DE -f UTF-8 " + folder + "/" + kName + "; } >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return l;
    setenv("LOCPATH", folder.c_str(), 1);
    return newlocale(LC_ALL_MASK, kName, nullptr);
  }();
  return locale;
}

// 0.5 as the calling thread's printf writes it.
inline std::string half() {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 0.5);
  return text;
}

// Puts the calling thread into a locale for a scope.
class ThreadLocale {
 public:
  explicit ThreadLocale(locale_t l) : previous_(uselocale(l)) {}
  ~ThreadLocale() { uselocale(previous_); }
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;

 private:
  locale_t previous_;
};

}  // namespace comma_locale

#define ZELMOV_REQUIRE_COMMA_LOCALE()                                           \
  do {                                                                          \
    if (comma_locale::object() == nullptr) GTEST_SKIP() << "no de_DE.UTF-8 locale"; \
  } while (0)
