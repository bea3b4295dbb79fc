zelmov_fuzz_target(decode_block_config ${PROJECT_SOURCE_DIR}/fuzz/decode_block_config.cpp zelmov_plugin)
