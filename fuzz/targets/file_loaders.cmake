zelmov_fuzz_target(file_loaders ${PROJECT_SOURCE_DIR}/fuzz/file_loaders.cpp zelmov_plugin)
