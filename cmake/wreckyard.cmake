# Shared build rules: warnings as errors, sanitizers, and one library per source folder.

set(WY_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)

if(WY_SANITIZE)
  string(REPLACE "," ";" _wy_san "${WY_SANITIZE}")
  foreach(s IN LISTS _wy_san)
    add_compile_options(-fsanitize=${s})
    add_link_options(-fsanitize=${s})
  endforeach()
  add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()

# wy_library(<name> [DEPS <targets...>]) builds every .cpp in the calling folder into one
# static library. Public headers are included as "folder/File.h" relative to src/.
function(wy_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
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
