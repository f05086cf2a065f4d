# Gateway benchmarks: one tarnview command call through the host, GetCallbackFigure by its full
# name and by an abbreviation (goal: at most 1 us a call). Run: build/bin/gateway_bench (or ctest -L bench).
if(TARGET tarnview)
  add_executable(gateway_bench ${CMAKE_CURRENT_LIST_DIR}/gateway/CommandCallBench.cpp)
  target_link_libraries(gateway_bench PRIVATE qlxhost benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(gateway_bench PRIVATE LUMORA_DEFAULT_MODULE_DIR="${LUMORA_MODULE_DIR}")
  add_dependencies(gateway_bench tarnview)
  add_test(NAME gateway_bench COMMAND gateway_bench)
  set_tests_properties(gateway_bench PROPERTIES LABELS bench
    ENVIRONMENT "LUMORA_MODULE_DIR=${LUMORA_MODULE_DIR}")
endif()
