find_package(GTest REQUIRED)
include(GoogleTest)

# One test binary per subsystem: every *.cpp in the folder.
function(zelmov_test_binary name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE ZELMOV_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata"
                                             ZELMOV_BUILD_DIR="${PROJECT_BINARY_DIR}")
  zelmov_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
