zelmov_fuzz_target(mstring_match ${PROJECT_SOURCE_DIR}/fuzz/mstring_match.cpp zelmov_foundation)
