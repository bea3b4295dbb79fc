// CNumericScope: the calling thread's locale with LC_NUMERIC "C" for the life
// of the object, so that number texts of the library always use '.' as the
// decimal point whatever locale the host runs in. Only the calling thread is
// switched (uselocale); its previous locale, or the global mode, comes back on
// destruction. Scopes nest.
#pragma once
#include <locale.h>

class CNumericScope {
 public:
  CNumericScope();
  ~CNumericScope();
  CNumericScope(const CNumericScope&) = delete;
  CNumericScope& operator=(const CNumericScope&) = delete;

  // False when the locale could not be made or switched (no memory): the
  // thread then still runs in its own locale, and callers that need '.' must
  // not format.
  [[nodiscard]] bool active() const { return numeric_ != nullptr; }

 private:
  locale_t numeric_ = nullptr;
  locale_t previous_ = nullptr;
};
