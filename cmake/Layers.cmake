# The layers, enforced by the build: each target of the program sees the
# headers of its own folder and, through the targets it links, the public
# headers of the layers below it, and nothing else. An include across a
# layer that the design forbids does not compile.
#
# A layer's headers are offered through a "view": a folder in the build tree
# holding links to them under their usual paths ("vcl/Forms.h"), so the
# sources include them as they always do. The public view of a folder holds
# its own headers; the internal layers (platform/posix, platform/win32,
# vcl/qt, vcl/win32) have views of their own, which only their layer's
# targets (and the tests) get.
#
# penrelay_apply_layers() is called once every target exists.
include_guard(GLOBAL)

set(PENRELAY_VIEWS_DIR ${CMAKE_BINARY_DIR}/layers)

# penrelay_view(NAME folder): the view of the headers directly in folder.
function(penrelay_view name folder)
  set(view ${PENRELAY_VIEWS_DIR}/${name})
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  file(REMOVE_RECURSE ${view})
  foreach(header IN LISTS headers)
    get_filename_component(dir ${view}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${view}/${header} SYMBOLIC)
  endforeach()
  # A folder without headers still has a view, so that nothing fails to find it.
  file(MAKE_DIRECTORY ${view})
endfunction()

penrelay_view(app app)
penrelay_view(dialogs dialogs)
penrelay_view(serial serial)
penrelay_view(vcl vcl)
penrelay_view(vcl-qt vcl/qt)
penrelay_view(vcl-win32 vcl/win32)
penrelay_view(platform platform)
penrelay_view(platform-posix platform/posix)
penrelay_view(platform-win32 platform/win32)
penrelay_view(resources resources)
penrelay_view(tools tools)
penrelay_view(tools-sim tools/sim)

# The views a target's own sources see (its folder's), and those it hands on
# to whoever links it (the public ones).
function(penrelay_layer_of_target target out_own out_public)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  set(own "")
  set(public "")
  if(folder MATCHES "^app")
    set(own app)
    set(public app)
  elseif(folder MATCHES "^dialogs")
    set(own dialogs)
    set(public dialogs)
  elseif(folder MATCHES "^serial")
    set(own serial)
    set(public serial)
  elseif(folder STREQUAL "vcl")
    # penrelay_vcl holds its backend's sources.
    set(own vcl vcl-qt vcl-win32)
    set(public vcl)
  elseif(folder STREQUAL "vcl/qt")
    # Its tests reach the Qt widgets (vcl/qt/QtAccess.h).
    set(own vcl vcl-qt)
    set(public vcl vcl-qt)
  elseif(folder STREQUAL "vcl/win32")
    set(own vcl vcl-win32)
    set(public vcl)
  elseif(folder MATCHES "^platform")
    set(own platform platform-posix platform-win32)
    set(public platform)
  elseif(folder MATCHES "^resources")
    set(own resources)
    set(public resources)
  elseif(folder MATCHES "^tools/sim")
    set(own tools tools-sim)
    set(public tools-sim)
  elseif(folder MATCHES "^tools")
    set(own tools tools-sim)
    set(public tools)
  endif()
  set(${out_own} ${own} PARENT_SCOPE)
  set(${out_public} ${public} PARENT_SCOPE)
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

function(penrelay_apply_layers)
  penrelay_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "LIBRARY|EXECUTABLE")
      continue()
    endif()
    penrelay_layer_of_target(${target} own public)
    if(NOT own AND NOT public)
      continue()  # tests, benchmarks: they see the whole tree
    endif()
    list(TRANSFORM own PREPEND ${PENRELAY_VIEWS_DIR}/)
    list(TRANSFORM public PREPEND ${PENRELAY_VIEWS_DIR}/)
    if(type STREQUAL "INTERFACE_LIBRARY")
      target_include_directories(${target} INTERFACE ${public})
    elseif(type STREQUAL "EXECUTABLE")
      target_include_directories(${target} PRIVATE ${own})
    else()
      target_include_directories(${target} PRIVATE ${own} PUBLIC ${public})
    endif()
  endforeach()
endfunction()
