zelmov_fuzz_target(text_readers ${PROJECT_SOURCE_DIR}/fuzz/text_readers.cpp zelmov_foundation)
