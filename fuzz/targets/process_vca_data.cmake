zelmov_fuzz_target(process_vca_data ${PROJECT_SOURCE_DIR}/fuzz/process_vca_data.cpp zelmov_plugin)
