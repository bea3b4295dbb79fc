zelmov_fuzz_target(parse_translations ${PROJECT_SOURCE_DIR}/fuzz/parse_translations.cpp zelmov_plugin)
