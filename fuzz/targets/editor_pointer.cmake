zelmov_fuzz_target(editor_pointer ${PROJECT_SOURCE_DIR}/fuzz/editor_pointer.cpp zelmov_plugin)
