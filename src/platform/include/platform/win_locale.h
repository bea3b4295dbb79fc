// The C runtime's locale services the plug-in uses: the per-thread locale
// mode, setlocale acting on the calling thread once that mode is on, and
// locale objects made for one category.
//
// glibc's setlocale is process-wide, so the per-thread side is built on
// newlocale/uselocale: a thread in per-thread mode gets a locale object of
// its own, and platformSetlocale never touches the process's locale there.
// A thread not in per-thread mode gets the runtime's process-wide setlocale,
// as on the original platform. Number formatting (printf, localeconv) of
// the thread follows the thread's locale in both cases.
//
// State is per thread; nothing here takes a lock.
#pragma once
#include <locale.h>

#include "platform/export.h"

constexpr int _ENABLE_PER_THREAD_LOCALE = 0x1;
constexpr int _DISABLE_PER_THREAD_LOCALE = 0x2;

// A locale object of the runtime (null: none).
using _locale_t = locale_t;

extern "C" {
// 0 queries; _ENABLE_PER_THREAD_LOCALE switches the calling thread to
// per-thread locale handling (its current locale is kept and stays in
// force); _DISABLE_PER_THREAD_LOCALE switches it back, putting back the
// locale the thread had when the mode was switched on. Returns the mode
// before the call (_ENABLE_... or _DISABLE_...), or -1 for any other value
// (nothing changes).
ZPLATFORM_API int _configthreadlocale(int type);

// setlocale for LC_ALL, LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_NUMERIC and
// LC_TIME. A null name queries the category's current name. In per-thread
// mode a change applies to the calling thread only; when it brings the
// thread back to exactly the names of the locale it had on entering
// per-thread mode, that very locale is put back. Returns the new (or
// queried) name, valid until the thread's next call, or null for an unknown
// category or name (the locale is then unchanged).
ZPLATFORM_API const char* platformSetlocale(int category, const char* name);

// A new locale object holding `name` for the category (the other
// categories "C"); null for an unknown category or name. The caller owns it
// and frees it with _free_locale.
ZPLATFORM_API _locale_t _create_locale(int category, const char* name);
// Frees a locale object from _create_locale; null is ignored.
ZPLATFORM_API void _free_locale(_locale_t locale);
// The first character of the locale's decimal point; '.' for null.
ZPLATFORM_API char platformDecimalPoint(_locale_t locale);
}
