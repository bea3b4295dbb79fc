// Loads the built module with dlopen and resolves its entry points, as a host does.
#pragma once
#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "zelmov/vca_ui_plugin.h"

namespace hosttest {

// The function pointers, and plug-ins made through them, are usable just while this object lives,
// since its destructor closes the library.
class Module {
 public:
  // RTLD_NOW makes an unresolved function symbol fail here rather than at a later call.
  explicit Module(const char* path = ZELMOV_MODULE_PATH) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
    create = resolve<CreateUiPluginFn>("createUiPlugin");
    createV2 = resolve<CreateUiPluginV2Fn>("createUiPluginV2");
    destroy = resolve<DestroyUiPluginFn>("destroyUiPlugin");
    algorithms = resolve<GetSupportedAlgorithmsFn>("getSupportedAlgorithms");
    plugins = resolve<GetSupportedPluginsFn>("getSupportedPlugins");
  }
  ~Module() { dlclose(handle_); }
  // A copy would close the same handle a second time.
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  CreateUiPluginFn create = nullptr;
  CreateUiPluginV2Fn createV2 = nullptr;
  DestroyUiPluginFn destroy = nullptr;
  GetSupportedAlgorithmsFn algorithms = nullptr;
  GetSupportedPluginsFn plugins = nullptr;

  // Gives null for an unknown name, where resolve throws.
  [[nodiscard]] void* symbol(const char* name) const { return dlsym(handle_, name); }

 private:
  // Fn must match the exported function's real signature; dlsym returns an untyped address and the
  // cast checks nothing.
  template <typename Fn>
  Fn resolve(const char* name) {
    void* address = dlsym(handle_, name);
    if (address == nullptr) throw std::runtime_error(std::string("missing entry point ") + name);
    return reinterpret_cast<Fn>(address);
  }

  void* handle_;
};

}  // namespace hosttest
