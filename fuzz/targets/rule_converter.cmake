zelmov_fuzz_target(rule_converter ${PROJECT_SOURCE_DIR}/fuzz/rule_converter.cpp zelmov_vcaconfig)
