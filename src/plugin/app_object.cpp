// CPlugin: the module's application object and its numeric locale.
#include "plugin/app_object.h"

#include "plugin/ui/style_manager.h"

namespace {

// The object that switched this thread. Thread ids are reused once a thread
// ends, thread-local storage is not carried over.
thread_local const CPlugin* tSwitchedBy = nullptr;

}  // namespace

CPlugin::CPlugin() : CWinApp(nullptr) {
  // The manager is a function-local static: touching it first makes it die
  // after this object, whose destructor still releases its fonts.
  (void)StyleManager::instance();

  _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
  // The runtime's name buffer changes with the next locale call: keep a copy.
  numericLocaleName_ = mstring(platformSetlocale(LC_NUMERIC, nullptr), false);
  (void)numericLocaleName_.makeUnique();
  (void)platformSetlocale(LC_NUMERIC, "C");
  tSwitchedBy = this;
  leaveModuleState();
}

CPlugin::~CPlugin() {
  enterModuleState();
  _free_locale(numericLocale_);
  numericLocale_ = nullptr;
  // Only the loading thread was switched. An empty name (none could be kept)
  // would select the environment's locale, so it restores nothing.
  if (tSwitchedBy == this && !numericLocaleName_.isEmpty()) {
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    (void)platformSetlocale(LC_NUMERIC, numericLocaleName_.text());
  }
  if (tSwitchedBy == this) tSwitchedBy = nullptr;
  StyleManager::instance().releaseFontObjects();
}

BOOL CPlugin::InitInstance() { return TRUE; }

char CPlugin::decimalPoint() { return platformDecimalPoint(numericLocale()); }

_locale_t CPlugin::numericLocale() {
  if (numericLocale_ == nullptr && !numericLocaleName_.isEmpty()) {
    numericLocale_ = _create_locale(LC_NUMERIC, numericLocaleName_.text());
  }
  return numericLocale_;
}

void CPlugin::setNumericLocaleName(mstring name) {
  if (name != numericLocaleName_) {
    numericLocaleName_ = name;
    (void)numericLocaleName_.makeUnique();
    _free_locale(numericLocale_);
    numericLocale_ = nullptr;
  }
}

bool CPlugin::useHostNumericLocale() {
  if (numericLocaleName_.isEmpty()) return false;
  _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
  return platformSetlocale(LC_NUMERIC, numericLocaleName_.text()) != nullptr;
}

bool CPlugin::useCNumericLocale() {
  _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
  return platformSetlocale(LC_NUMERIC, "C") != nullptr;
}
