zelmov_fuzz_target(parse_style ${PROJECT_SOURCE_DIR}/fuzz/parse_style.cpp zelmov_plugin)
