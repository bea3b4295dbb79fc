zelmov_fuzz_target(check_config ${PROJECT_SOURCE_DIR}/fuzz/check_config.cpp zelmov_vcaconfig)
