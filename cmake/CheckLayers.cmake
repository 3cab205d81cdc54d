# The layer check: cmake -DLAYERS_FILE=<layers.cmake> -DSOURCE_DIR=<dir holding the folders> -P
#
# LAYERS_FILE (written at configure time, see wy_write_layers) sets WY_LAYERS, the folders lowest
# first, and for each library WY_LIB_<name>_FOLDER and WY_LIB_<name>_DEPS (the folders of the
# libraries it declares). It fails, naming file and line, when
#   - a file includes a header of a folder listed after its own (a wrong-way include), or
#   - a library declares a dependency on a folder none of its files includes, or includes
#     headers of a folder it does not declare.
# A file belongs to the longest layer folder that contains it (app/main/ is part of app).

cmake_minimum_required(VERSION 3.25)
include(${LAYERS_FILE})
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)

# Sets <out> to the layer that holds the relative folder <dir>, or "" outside every layer.
function(wy_layer_of dir out)
  set(best "")
  foreach(layer IN LISTS WY_LAYERS)
    string(LENGTH "${layer}" n)
    string(LENGTH "${best}" nb)
    if((dir STREQUAL layer OR dir MATCHES "^${layer}/") AND n GREATER nb)
      set(best "${layer}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(errors "")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(SORT files)
foreach(file IN LISTS files)
  get_filename_component(dir ${file} DIRECTORY)
  wy_layer_of("${dir}" own)
  if(own STREQUAL "")
    continue()
  endif()
  list(FIND WY_LAYERS ${own} ownIndex)
  file(STRINGS ${SOURCE_DIR}/${file} lines)
  set(lineNo 0)
  foreach(line IN LISTS lines)
    math(EXPR lineNo "${lineNo} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(header ${CMAKE_MATCH_1})
    get_filename_component(headerDir ${header} DIRECTORY)
    wy_layer_of("${headerDir}" used)
    if(used STREQUAL "" OR used STREQUAL own)
      continue()
    endif()
    list(FIND WY_LAYERS ${used} usedIndex)
    if(usedIndex GREATER ownIndex)
      string(APPEND errors "  ${file}:${lineNo}: includes \"${header}\", but ${own}/ may not use "
                           "${used}/, which comes after it in the layer order\n")
    endif()
    string(MAKE_C_IDENTIFIER "${own}" ownId)
    list(APPEND used_${ownId} ${used})
  endforeach()
endforeach()

# A library declares exactly the layers its files include, so its link line follows its includes.
foreach(lib IN LISTS WY_LIBRARIES)
  set(folder ${WY_LIB_${lib}_FOLDER})
  string(MAKE_C_IDENTIFIER "${folder}" folderId)
  foreach(dep IN LISTS WY_LIB_${lib}_DEPS)
    if(NOT dep IN_LIST used_${folderId})
      string(APPEND errors "  ${lib} (${folder}/) declares a dependency on ${dep}/, which none "
                           "of its files includes\n")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES used_${folderId})
  foreach(used IN LISTS used_${folderId})
    if(NOT used IN_LIST WY_LIB_${lib}_DEPS)
      string(APPEND errors "  ${lib} (${folder}/) includes headers of ${used}/ without declaring "
                           "it in its DEPS\n")
    endif()
  endforeach()
endforeach()

string(REPLACE ";" " < " order "${WY_LAYERS}")
if(errors)
  message(FATAL_ERROR "Layer check failed:\n${errors}The order (WY_LAYERS in the root "
                      "CMakeLists.txt): ${order}")
endif()
list(LENGTH files count)
message(STATUS "Layer check: ${count} files keep to the order ${order}")
