// The module's application object: CPlugin, the one CWinApp of the module.
//
// Built when the module loads (app_instance.cpp), it switches the loading
// thread to per-thread locale handling with the "C" numeric locale, so that
// the numbers the module formats and parses on that thread use '.' whatever
// the host's locale, and keeps the host's numeric locale name to put back at
// unload. Other threads keep their own locales. The numeric locale
// operations are part of the module's interface; nothing in the module calls
// them.
#pragma once
#include "foundation/lock.h"
#include "foundation/mstring.h"
#include "platform/mfc.h"
#include "platform/win_locale.h"

// Keeps the module's own MFC state current around the whole construction and
// destruction of the application object, CWinApp's part included, so that
// the application registers with (and leaves) this module's state.
class AppModuleStateScope {
 protected:
  AppModuleStateScope() : previous_(AfxSetModuleState(AfxGetStaticModuleState())) {}
  ~AppModuleStateScope() { AfxSetModuleState(previous_); }
  AppModuleStateScope(const AppModuleStateScope&) = delete;
  AppModuleStateScope& operator=(const AppModuleStateScope&) = delete;
  void leaveModuleState() { AfxSetModuleState(previous_); }
  void enterModuleState() { previous_ = AfxSetModuleState(AfxGetStaticModuleState()); }

 private:
  AFX_MODULE_STATE* previous_;
};

class CPlugin : private AppModuleStateScope, public CWinApp {
 public:
  // Puts the calling (loading) thread into per-thread locale mode, keeps its
  // numeric locale name and sets the "C" numeric locale on it. Builds the
  // style manager first, so that it outlives this object.
  CPlugin();
  // Frees the cached locale, puts the kept numeric locale back when it runs
  // on the loading thread (another thread's locale was never changed and is
  // left alone), and releases the style's font objects.
  ~CPlugin() override;

  // Nothing to set up: TRUE.
  BOOL InitInstance() override;

  // The first character of the decimal point of the kept numeric locale; '.'
  // when no locale object can be made for the name. Changes no thread's
  // locale.
  [[nodiscard]] char decimalPoint();
  // The locale object for LC_NUMERIC and the kept name, made on first request
  // and owned by this object (valid until the name changes or the object is
  // destroyed); null when the name is unknown to the runtime.
  [[nodiscard]] _locale_t numericLocale();
  // Keeps `name` (a private copy) when it differs from the kept name (null
  // and "" are the same); the cached locale is then freed and made again on
  // the next request.
  void setNumericLocaleName(mstring name);
  // Sets the kept numeric locale / "C" on the calling thread, switching that
  // thread to per-thread mode first so that the process's locale is never
  // touched. False when the runtime refuses the name (nothing changes).
  [[nodiscard]] bool useHostNumericLocale();
  [[nodiscard]] bool useCNumericLocale();

  [[nodiscard]] const mstring& numericLocaleName() const { return numericLocaleName_; }

 private:
  mstring numericLocaleName_;
  _locale_t numericLocale_ = nullptr;
  lock::Mutex lock_;  // created and destroyed with the object; unused by it
};
