zelmov_fuzz_target(tag_payloads ${PROJECT_SOURCE_DIR}/fuzz/tag_payloads.cpp zelmov_vcaconfig)
