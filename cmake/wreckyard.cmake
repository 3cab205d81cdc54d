# Shared build rules: warnings (errors with WY_WERROR), sanitizers, one library per source folder.

set(WY_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(WY_WERROR)
  list(APPEND WY_WARNINGS -Werror)
endif()

if(WY_SANITIZE)
  string(REPLACE "," ";" _wy_san "${WY_SANITIZE}")
  foreach(s IN LISTS _wy_san)
    add_compile_options(-fsanitize=${s})
    add_link_options(-fsanitize=${s})
  endforeach()
  add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()

# wy_library(<name> [DEPS <targets...>]) builds every .cpp in the calling folder into one
# static library. Public headers are included as "folder/File.h" relative to src/. A library may
# name only the libraries of layers added before it (the order of WY_LAYERS in the root
# CMakeLists.txt); the layer check test sees to the includes.
function(wy_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(_dep_folders "")
  foreach(_dep IN LISTS ARG_DEPS)
    if(NOT _dep MATCHES "^wy_")
      continue()
    endif()
    if(NOT TARGET ${_dep})
      message(FATAL_ERROR "${name} (src/${_folder}) depends on ${_dep}, which is not a layer "
                          "below it in WY_LAYERS")
    endif()
    get_property(_dep_folder GLOBAL PROPERTY WY_LIB_${_dep}_FOLDER)
    list(APPEND _dep_folders ${_dep_folder})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY WY_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY WY_LIB_${name}_FOLDER ${_folder})
  set_property(GLOBAL PROPERTY WY_LIB_${name}_DEPS ${_dep_folders})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${WY_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# wy_write_layers(<file>) writes what the layer check reads: the layer order and each
# library's folder and declared layers.
function(wy_write_layers file)
  set(_text "set(WY_LAYERS ${WY_LAYERS})\n")
  get_property(_libs GLOBAL PROPERTY WY_LIBRARIES)
  string(APPEND _text "set(WY_LIBRARIES ${_libs})\n")
  foreach(_lib IN LISTS _libs)
    get_property(_folder GLOBAL PROPERTY WY_LIB_${_lib}_FOLDER)
    get_property(_deps GLOBAL PROPERTY WY_LIB_${_lib}_DEPS)
    string(APPEND _text "set(WY_LIB_${_lib}_FOLDER ${_folder})\nset(WY_LIB_${_lib}_DEPS ${_deps})\n")
  endforeach()
  file(WRITE ${file} "${_text}")
endfunction()

# wy_test(<name> SOURCES <files...> DEPS <targets...> [LABELS <labels...>])
function(wy_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${WY_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} wy_testkit GTest::gtest GTest::gmock
    GTest::gtest_main)
  set(_props ENVIRONMENT "WY_ASSETS=${PROJECT_SOURCE_DIR}/assets")
  if(ARG_LABELS)
    list(APPEND _props LABELS "${ARG_LABELS}")
    if("threads" IN_LIST ARG_LABELS)
      # The thread-sanitizer run builds only these (target threads_tests).
      set_property(GLOBAL APPEND PROPERTY WY_THREAD_TESTS ${name})
    endif()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${_props})
endfunction()

# Fuzz builds instrument every library for coverage and memory errors; the fuzz targets link
# libFuzzer itself (fuzz/CMakeLists.txt). The function-type check is left out: clang 14 cannot
# build it together with coverage for coroutines.
if(WY_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
