// Per-thread locale mode and setlocale over glibc's newlocale/uselocale.
//
// Each thread keeps: whether per-thread mode is on, the locale it had when
// the mode was switched on (not owned: it may be the host's object or the
// global locale) and the locale object this layer made and put in force
// (owned, freed when replaced or when the thread ends).
#include "platform/win_locale.h"

#include <langinfo.h>

#include <iterator>
#include <string>

namespace {

struct Category {
  int category;
  int mask;
};

// The categories of the original runtime, in glibc's composite-name order.
constexpr Category kCategories[] = {
    {LC_CTYPE, LC_CTYPE_MASK},       {LC_NUMERIC, LC_NUMERIC_MASK}, {LC_TIME, LC_TIME_MASK},
    {LC_COLLATE, LC_COLLATE_MASK},   {LC_MONETARY, LC_MONETARY_MASK},
};

// The mask of a category; 0 for one this layer does not know.
int maskOf(int category) {
  if (category == LC_ALL) return LC_ALL_MASK;
  for (const Category& c : kCategories) {
    if (c.category == category) return c.mask;
  }
  return 0;
}

struct ThreadLocaleState {
  bool perThread = false;
  locale_t original = LC_GLOBAL_LOCALE;
  locale_t owned = nullptr;
  std::string name;  // the last name handed out

  ~ThreadLocaleState() {
    if (owned == nullptr) return;
    // The thread must not end on an object freed under it.
    if (uselocale(nullptr) == owned) uselocale(LC_GLOBAL_LOCALE);
    freelocale(owned);
  }

  // Puts `next` in force (null: the original) and frees the object it replaces.
  void install(locale_t next) {
    uselocale(next != nullptr ? next : original);
    if (owned != nullptr) freelocale(owned);
    owned = next;
  }
};

thread_local ThreadLocaleState tState;

// The name of one category of a locale object (or of the global locale).
std::string categoryName(locale_t locale, int category) {
  const char* name = nullptr;
  if (locale == LC_GLOBAL_LOCALE) {
    name = ::setlocale(category, nullptr);
  } else {
    name = nl_langinfo_l(_NL_LOCALE_NAME(category), locale);
  }
  return name != nullptr ? name : "";
}

// The name of a category, LC_ALL included: one name when all agree, else
// glibc's composite "LC_CTYPE=...;LC_NUMERIC=...;..." form (which newlocale
// reads back).
std::string nameOf(locale_t locale, int category) {
  if (category != LC_ALL) return categoryName(locale, category);
  static constexpr const char* kLabels[] = {"LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY"};
  std::string names[std::size(kCategories)];
  bool same = true;
  for (size_t i = 0; i < std::size(kCategories); ++i) {
    names[i] = categoryName(locale, kCategories[i].category);
    same = same && names[i] == names[0];
  }
  if (same) return names[0];
  std::string composite;
  for (size_t i = 0; i < std::size(kCategories); ++i) {
    if (i > 0) composite += ';';
    composite += std::string(kLabels[i]) + "=" + names[i];
  }
  return composite;
}

bool sameNames(locale_t a, locale_t b) {
  for (const Category& c : kCategories) {
    if (categoryName(a, c.category) != categoryName(b, c.category)) return false;
  }
  return true;
}

const char* handOut(std::string name) {
  tState.name = std::move(name);
  return tState.name.c_str();
}

}  // namespace

extern "C" {

int _configthreadlocale(int type) {
  ThreadLocaleState& state = tState;
  const int before = state.perThread ? _ENABLE_PER_THREAD_LOCALE : _DISABLE_PER_THREAD_LOCALE;
  if (type == 0) return before;
  if (type == _ENABLE_PER_THREAD_LOCALE) {
    if (!state.perThread) {
      state.perThread = true;
      state.original = uselocale(nullptr);
    }
    return before;
  }
  if (type == _DISABLE_PER_THREAD_LOCALE) {
    if (state.perThread) {
      state.install(nullptr);
      state.perThread = false;
      state.original = LC_GLOBAL_LOCALE;
    }
    return before;
  }
  return -1;
}

const char* platformSetlocale(int category, const char* name) {
  const int mask = maskOf(category);
  if (mask == 0) return nullptr;
  ThreadLocaleState& state = tState;
  if (!state.perThread) return ::setlocale(category, name);

  const locale_t current = uselocale(nullptr);
  if (name == nullptr) return handOut(nameOf(current, category));

  // newlocale consumes its base on success and leaves it on failure. LC_ALL
  // replaces every category, so it takes no base: for an all-"C" request
  // some runtimes answer with their static "C" object and keep the base.
  locale_t made = nullptr;
  if (mask == LC_ALL_MASK) {
    made = newlocale(mask, name, nullptr);
  } else {
    const locale_t base = duplocale(current);
    if (base == nullptr) return nullptr;
    made = newlocale(mask, name, base);
    if (made == nullptr) freelocale(base);
  }
  if (made == nullptr) return nullptr;
  std::string result = nameOf(made, category);
  if (sameNames(made, state.original)) {
    // Back where the thread started: its own locale again, not a look-alike.
    freelocale(made);
    state.install(nullptr);
  } else {
    state.install(made);
  }
  return handOut(std::move(result));
}

_locale_t _create_locale(int category, const char* name) {
  const int mask = maskOf(category);
  if (mask == 0 || name == nullptr) return nullptr;
  return newlocale(mask, name, nullptr);
}

void _free_locale(_locale_t locale) {
  if (locale != nullptr) freelocale(locale);
}

char platformDecimalPoint(_locale_t locale) {
  if (locale == nullptr) return '.';
  const char* point = nl_langinfo_l(RADIXCHAR, locale);
  return point != nullptr && point[0] != '\0' ? point[0] : '.';
}

}  // extern "C"
