zelmov_fuzz_target(plugin_options ${PROJECT_SOURCE_DIR}/fuzz/plugin_options.cpp zelmov_plugin)
