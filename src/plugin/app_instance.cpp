// The module's application object and its start-up: built by the module's
// static initialisers when the host loads the module, then initialised as
// MFC's DLL entry would; destroyed at unload. Linked into the module only.
#include "plugin/app_object.h"

CPlugin theApp;

namespace {

// MFC's DLL entry: runs after the application object is built.
[[maybe_unused]] const BOOL gMfcInitialised = AfxInitModuleApp(AfxGetStaticModuleState());

}  // namespace
