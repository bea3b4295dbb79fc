// The per-thread "C" numeric locale scope.
#include "foundation/numeric_locale.h"

CNumericScope::CNumericScope() {
  locale_t base = duplocale(uselocale(nullptr));
  if (base != nullptr) {
    numeric_ = newlocale(LC_NUMERIC_MASK, "C", base);
    if (numeric_ == nullptr) freelocale(base);  // newlocale keeps base only on success
  }
  if (numeric_ == nullptr) return;
  previous_ = uselocale(numeric_);
  if (previous_ == nullptr) {
    freelocale(numeric_);
    numeric_ = nullptr;
  }
}

CNumericScope::~CNumericScope() {
  if (numeric_ == nullptr) return;
  uselocale(previous_);
  freelocale(numeric_);
}
