zelmov_fuzz_target(tag_list_editing ${PROJECT_SOURCE_DIR}/fuzz/tag_list_editing.cpp zelmov_vcaconfig)
