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

# lumora_add_fuzzer(<name> SOURCES ... [LINK ...])
# A libFuzzer target: <name>.cpp defines LLVMFuzzerTestOneInput. Next to it live <name>.dict (the
# dictionary) and <name>_corpus/ (inputs worth keeping, crashers among them).
#  - With LUMORA_FUZZ (a clang-14 build) it is a real libFuzzer binary that tools/fuzz.sh runs.
#  - In every other build the same source is linked with a replay driver and registered as a test
#    that feeds it every file of the corpus folder, so inputs that once crashed stay fixed.
option(LUMORA_FUZZ "Build libFuzzer targets (needs clang-14)" OFF)
function(lumora_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${name}_corpus)
  if(LUMORA_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
    set_property(GLOBAL APPEND PROPERTY LUMORA_FUZZERS "${name}|${CMAKE_CURRENT_SOURCE_DIR}/${name}.dict|${corpus}")
  else()
    add_executable(${name}_replay ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_LINK})
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${corpus})
    set_tests_properties(${name}_replay PROPERTIES LABELS "cpp;fuzzreplay")
  endif()
endfunction()

# lumora_add_tarnview_bench(<name> <source>): a Google Benchmark program that loads tarnview.qlx
# through the host runtime, run by `ctest -L bench`.
function(lumora_add_tarnview_bench name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE qlxhost benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE LUMORA_DEFAULT_MODULE_DIR="${LUMORA_MODULE_DIR}")
  add_dependencies(${name} tarnview)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS bench ENVIRONMENT "LUMORA_MODULE_DIR=${LUMORA_MODULE_DIR}")
endfunction()
