zelmov_fuzz_target(display_drawing ${PROJECT_SOURCE_DIR}/fuzz/display_drawing.cpp zelmov_plugin)
