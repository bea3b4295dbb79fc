zelmov_fuzz_target(decode_motion_config ${PROJECT_SOURCE_DIR}/fuzz/decode_motion_config.cpp zelmov_plugin)
