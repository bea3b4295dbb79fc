zelmov_fuzz_target(huffman_text ${PROJECT_SOURCE_DIR}/fuzz/huffman_text.cpp zelmov_vcaconfig)
