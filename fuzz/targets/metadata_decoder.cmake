zelmov_fuzz_target(metadata_decoder ${PROJECT_SOURCE_DIR}/fuzz/metadata_decoder.cpp zelmov_plugin)
