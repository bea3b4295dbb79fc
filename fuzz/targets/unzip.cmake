zelmov_fuzz_target(unzip ${PROJECT_SOURCE_DIR}/fuzz/unzip.cpp zelmov_foundation)
