# The host developer's kit: `cmake --install` puts the host interface
# (include/zelmov), the platform layer's public headers, the platform library
# and the module under the prefix, with a package configuration, so that a
# host finds them with find_package(zelmov):
#
#   find_package(zelmov REQUIRED)
#   target_link_libraries(host PRIVATE zelmov::platform ${CMAKE_DL_LIBS})
#   target_compile_definitions(host PRIVATE MODULE="$<TARGET_FILE:zelmov::module>")
#
# zelmov::platform carries the include folder; zelmov::module is the module
# a host loads with dlopen (it is never linked).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(zelmov_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zelmov)
set(zelmov_module_dir ${CMAKE_INSTALL_LIBDIR}/zelmov)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/zelmov DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/platform/include/platform DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set_target_properties(zelmov_platform PROPERTIES EXPORT_NAME platform)
# The module finds the platform library one folder up.
set_target_properties(plugin_zelmov PROPERTIES EXPORT_NAME module INSTALL_RPATH "$ORIGIN/..")
install(TARGETS zelmov_platform EXPORT zelmovTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS plugin_zelmov EXPORT zelmovTargets LIBRARY DESTINATION ${zelmov_module_dir})
install(EXPORT zelmovTargets NAMESPACE zelmov:: DESTINATION ${zelmov_config_dir})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zelmovConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/zelmovConfig.cmake INSTALL_DESTINATION ${zelmov_config_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zelmovConfigVersion.cmake VERSION ${PROJECT_VERSION}
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zelmovConfig.cmake ${PROJECT_BINARY_DIR}/zelmovConfigVersion.cmake
        DESTINATION ${zelmov_config_dir})
