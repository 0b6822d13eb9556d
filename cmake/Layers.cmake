# The layers, enforced by the build. cmake/layers.txt says which headers the
# files of each layer may include; here the sources of each layer are given
# those headers and no others, so an include that the table forbids does not
# compile.
#
# A layer's headers reach its sources through a "view": a folder in the build
# tree with, for each header the layer may include, a one-line header of the
# same path ("vcl/Forms.h") that includes the real one by its full path in
# the source tree. The sources include the headers as they always do, and
# the compiler's messages and the debugger name the files in the source tree.
#
# Targets of the tests and the benchmarks see the whole tree (tests/,
# bench/): they get no view. penrelay_apply_layers() is called once every
# target exists.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/LayerTable.cmake)

penrelay_read_layer_table(${PROJECT_SOURCE_DIR})
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/cmake/layers.txt)

set(PENRELAY_VIEWS_DIR ${CMAKE_BINARY_DIR}/layers)

function(penrelay_view_of layer out)
  string(REPLACE "/" "-" name "${layer}")
  set(${out} ${PENRELAY_VIEWS_DIR}/${name} PARENT_SCOPE)
endfunction()

# Writes the view of a layer: only what changed, so that a new configure run
# rebuilds nothing, and nothing the table no longer allows.
function(penrelay_make_view layer)
  penrelay_layer_sees(${layer} headers)
  penrelay_view_of(${layer} view)
  file(MAKE_DIRECTORY ${view})
  # Views of older build trees were links to the headers: go, before a write
  # could follow one into the source tree.
  file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${view} ${view}/*)
  foreach(file IN LISTS present)
    if(IS_SYMLINK ${view}/${file} OR NOT file IN_LIST headers)
      file(REMOVE ${view}/${file})
    endif()
  endforeach()
  foreach(header IN LISTS headers)
    file(CONFIGURE OUTPUT ${view}/${header} CONTENT "#include \"${PROJECT_SOURCE_DIR}/${header}\"\n")
  endforeach()
endfunction()

function(penrelay_targets_in dir out)
  get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    penrelay_targets_in(${sub} more)
    list(APPEND here ${more})
  endforeach()
  set(${out} ${here} PARENT_SCOPE)
endfunction()

# The layer of a source of a target, from the top of the tree; empty for a
# file made in the build tree, which belongs to its target's layer.
function(penrelay_source_layer target_dir source out)
  if(IS_ABSOLUTE "${source}")
    set(path ${source})
  else()
    set(path ${target_dir}/${source})
  endif()
  cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE generated)
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE in_tree)
  if(generated OR NOT in_tree)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
  penrelay_layer_of(${relative} layer)
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

function(penrelay_apply_layers)
  get_property(program GLOBAL PROPERTY penrelay_program_layers)
  foreach(layer IN LISTS program)
    penrelay_make_view(${layer})
  endforeach()

  penrelay_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    penrelay_layer_of(${folder}/ target_layer)
    if(NOT target_layer IN_LIST program)
      continue()  # tests, benchmarks: they see the whole tree
    endif()

    # Most targets hold the sources of one layer; the platform's libraries
    # hold the shared part's and the system's own, each compiled in its view.
    get_target_property(sources ${target} SOURCES)
    set(mixed FALSE)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      penrelay_source_layer(${dir} ${source} layer)
      if(layer AND NOT layer IN_LIST program)
        message(FATAL_ERROR "${target} (${target_layer}/) builds ${source}, a file of ${layer}/")
      endif()
      if(layer AND NOT layer STREQUAL target_layer)
        set(mixed TRUE)
      endif()
    endforeach()
    if(NOT mixed)
      penrelay_view_of(${target_layer} view)
      target_include_directories(${target} PRIVATE ${view})
      continue()
    endif()
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      penrelay_source_layer(${dir} ${source} layer)
      if(NOT layer)
        set(layer ${target_layer})
      endif()
      penrelay_view_of(${layer} view)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
      set_property(SOURCE ${source} DIRECTORY ${dir} APPEND PROPERTY INCLUDE_DIRECTORIES ${view})
    endforeach()
  endforeach()
endfunction()
