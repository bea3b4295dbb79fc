// The exported base class: trivial special members and the behaviour of the
// slots a plug-in may leave alone.
#include "zelmov/vca_ui_plugin.h"

VcaUiPluginBase::VcaUiPluginBase() = default;
VcaUiPluginBase::VcaUiPluginBase(const VcaUiPluginBase&) = default;
VcaUiPluginBase& VcaUiPluginBase::operator=(const VcaUiPluginBase&) = default;
VcaUiPluginBase::~VcaUiPluginBase() = default;

void VcaUiPluginBase::processVcaData(Time64, const uint8_t*, int, const uint8_t*) {}

int VcaUiPluginBase::getOption(const char*, char* out, int) {
  if (out != nullptr) out[0] = '\0';
  return 0;
}

int VcaUiPluginBase::setOption(const char*, const char*) { return -1; }

void VcaUiPluginBase::setBackground(Gdiplus::Image*, const Gdiplus::Rect*) {}

unsigned int VcaUiPluginBase::getConfigurationSize() { return 6152; }
