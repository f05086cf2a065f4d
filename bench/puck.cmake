# pucklink benchmarks, against a serial device emulated on a pseudo-terminal: MLRead when no new
# data has arrived (goal: at most 5 us) and a block step (goal: at most 10 us).
# Run: build/bin/puck_bench (or ctest -L bench).
if(TARGET pucklink AND TARGET puck_testsupport)
  add_executable(puck_bench ${CMAKE_CURRENT_LIST_DIR}/puck/PuckBench.cpp)
  target_link_libraries(puck_bench PRIVATE qlxhost puck_core puck_testsupport benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(puck_bench PRIVATE ${CMAKE_SOURCE_DIR}/block/test ${CMAKE_SOURCE_DIR}/puck/test)
  target_compile_definitions(puck_bench PRIVATE LUMORA_BENCH_MODULE_DIR="${LUMORA_MODULE_DIR}")
  add_dependencies(puck_bench pucklink)
  add_test(NAME puck_bench COMMAND puck_bench)
  set_tests_properties(puck_bench PROPERTIES LABELS bench ENVIRONMENT "LUMORA_MODULE_DIR=${LUMORA_MODULE_DIR}")
endif()
