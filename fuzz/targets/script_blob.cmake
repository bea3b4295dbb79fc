zelmov_fuzz_target(script_blob ${PROJECT_SOURCE_DIR}/fuzz/script_blob.cpp zelmov_vcaconfig)
