# Fails on an #include that runs against the layers of the source tree:
#
#   platform < zelmov (the host interface, include/) < foundation < vcaconfig < vcdcodec
#                                                                             < plugin
#
# vcdcodec and plugin sit side by side and never include each other. Inside
# the plug-in, plugin/ui lies below the rest of plugin/ and reaches it only
# through the records both use (plugin/records below). Includes are taken as
# written, "folder/file.h" from the src/ or include/ root. Run as
#   cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.22)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()

# The plug-in's headers that its drawing code may include.
set(plugin_records plugin/block_config_record.h plugin/decoded_frame.h plugin/plugin_texts.h)

# What each layer may include.
set(allowed_platform platform)
set(allowed_zelmov platform zelmov)
set(allowed_foundation platform zelmov foundation)
set(allowed_vcaconfig ${allowed_foundation} vcaconfig)
set(allowed_vcdcodec ${allowed_vcaconfig} vcdcodec)
set(allowed_plugin_records ${allowed_vcaconfig} plugin/records)
set(allowed_plugin_ui ${allowed_plugin_records} plugin/ui)
set(allowed_plugin ${allowed_plugin_ui} plugin)

# The layer of a path relative to src/ or include/ ("plugin/ui/x.h").
function(layer_of path out)
  if(path IN_LIST plugin_records)
    set(${out} plugin/records PARENT_SCOPE)
  elseif(path MATCHES "^plugin/ui/")
    set(${out} plugin/ui PARENT_SCOPE)
  elseif(path MATCHES "^([a-z_]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
     ${SOURCE_DIR}/include/*.h)
set(violations 0)
set(checked 0)
foreach(source ${sources})
  string(REGEX REPLACE "^(src|include)/" "" relative "${source}")
  # The platform layer's headers live under src/platform/include/platform/.
  string(REGEX REPLACE "^platform/include/" "" relative "${relative}")
  layer_of("${relative}" layer)
  if(layer STREQUAL "")
    continue()
  endif()
  string(REPLACE "/" "_" key "${layer}")
  set(allowed ${allowed_${key}})
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
    math(EXPR checked "${checked} + 1")
    layer_of("${included}" target)
    if(target STREQUAL "")
      # A file beside the includer.
      continue()
    endif()
    if(NOT target IN_LIST allowed)
      string(REPLACE ";" ", " listed "${allowed}")
      message("${source}: includes \"${included}\" (${target}); ${layer} may include only ${listed}")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the layers")
endif()
message(STATUS "layers ok: ${checked} includes")
