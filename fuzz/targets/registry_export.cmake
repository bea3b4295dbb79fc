zelmov_fuzz_target(registry_export ${PROJECT_SOURCE_DIR}/fuzz/registry_export.cpp zelmov_foundation)
