zelmov_fuzz_target(object_decoder ${PROJECT_SOURCE_DIR}/fuzz/object_decoder.cpp zelmov_vcdcodec)
