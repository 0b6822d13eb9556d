# penrelay_vm_test(NAME SOURCES file... [MODULES module...] [DEVICE] [LINK target...]):
# one table of cases, vm.NAME, run inside one test guest (penrelay-vm):
# the cases are a GoogleTest program built here and run in the guest as
# root, on the guest's kernel with the modules named loaded. DEVICE gives
# the guest a UART whose far end the cases play from the host.
include_guard(GLOBAL)

function(penrelay_vm_test name)
  cmake_parse_arguments(VM "DEVICE" "" "SOURCES;MODULES;LINK" ${ARGN})
  add_executable(vm_${name}_cases ${VM_SOURCES})
  target_link_libraries(vm_${name}_cases PRIVATE penrelay_test_vm_guest GTest::gtest_main ${VM_LINK})
  target_compile_definitions(vm_${name}_cases PRIVATE PENRELAY_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(vm_${name}_cases penrelay penrelay-trace)
  set(options)
  if(VM_DEVICE)
    list(APPEND options --device)
  endif()
  if(VM_MODULES)
    list(JOIN VM_MODULES "," modules)
    list(APPEND options --modules ${modules})
  endif()
  # The guest is stopped well before ctest would stop penrelay-vm, so that
  # a hung guest still shows its console.
  penrelay_add_test(NAME vm.${name} LABEL vm TIMEOUT 180
    COMMAND penrelay-vm ${options} --limit 160 -- $<TARGET_FILE:vm_${name}_cases> --gtest_color=no)
endfunction()
