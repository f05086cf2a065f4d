# lumora_add_module(<name> SOURCES ... [LINK ...])
# Builds build/modules/<name>.qlx: a shared object exporting qlxFunction, linked against the one
# shared host runtime. Modules that link wxWidgets/GTK are never really unloaded (-z nodelete):
# unloading GTK from a live process is not survivable.
function(lumora_add_module name)
  cmake_parse_arguments(ARG "NODELETE" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".qlx"
    LIBRARY_OUTPUT_DIRECTORY ${LUMORA_MODULE_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE qlxhost ${ARG_LINK})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  if(ARG_NODELETE)
    target_link_options(${name} PRIVATE -Wl,-z,nodelete)
  endif()
endfunction()

# lumora_add_gtest(<name> SOURCES ... [LINK ...] [LABELS ...])
# One GoogleTest executable registered with CTest (label "cpp" so the sanitizer run can pick it).
function(lumora_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LINK})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "cpp;${ARG_LABELS}"
    ENVIRONMENT "LUMORA_MODULE_DIR=${LUMORA_MODULE_DIR};LUMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
