zelmov_fuzz_target(split_config ${PROJECT_SOURCE_DIR}/fuzz/split_config.cpp zelmov_vcaconfig)
