zelmov_fuzz_target(apply_settings ${PROJECT_SOURCE_DIR}/fuzz/apply_settings.cpp zelmov_plugin)
