zelmov_fuzz_target(version_conversion ${PROJECT_SOURCE_DIR}/fuzz/version_conversion.cpp zelmov_vcaconfig)
