// The five exported entry points of the module.
#include <new>

#include "plugin/plugin.h"
#include "plugin/plugin_tables.h"
#include "plugin/plugin_texts.h"
#include "plugin/ui/translations.h"
#include "zelmov/vca_ui_plugin.h"

extern "C" {

VcaUiPluginBase* createUiPluginV2(const char* folder, const char* language, RepaintCallback repaint, void* context,
                                  SG::Factory* factory) {
  // A plug-in with a display shows translated texts; a search plug-in none.
  if (repaint != nullptr) loadTranslations(folder, plugin_texts::kModuleName, language);
  return new (std::nothrow) ZelmovPlus::Plugin(folder, language, repaint, context, factory);
}

VcaUiPluginBase* createUiPlugin(const char* folder, const char* language, RepaintCallback repaint, void* context) {
  return createUiPluginV2(folder, language, repaint, context, nullptr);
}

void destroyUiPlugin(VcaUiPluginBase* plugin) {
  delete plugin;
  // The next plug-in with a display loads its translation file again.
  resetTranslationLanguage();
}

const uint32_t* getSupportedAlgorithms() { return ZelmovPlus::supportedAlgorithms(); }

const PluginTableEntry* getSupportedPlugins(uint32_t id) { return ZelmovPlus::fillPluginTable(id); }

}  // extern "C"
