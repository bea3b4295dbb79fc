zelmov_fuzz_target(motion_script ${PROJECT_SOURCE_DIR}/fuzz/motion_script.cpp zelmov_vcaconfig)
