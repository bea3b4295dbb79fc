zelmov_fuzz_target(conversion_graph ${PROJECT_SOURCE_DIR}/fuzz/conversion_graph.cpp zelmov_vcaconfig)
