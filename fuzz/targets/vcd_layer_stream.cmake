zelmov_fuzz_target(vcd_layer_stream ${PROJECT_SOURCE_DIR}/fuzz/vcd_layer_stream.cpp zelmov_vcdcodec)
