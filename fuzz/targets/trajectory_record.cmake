zelmov_fuzz_target(trajectory_record ${PROJECT_SOURCE_DIR}/fuzz/trajectory_record.cpp zelmov_vcdcodec)
