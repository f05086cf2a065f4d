# Benchmarks of bandsolve: the inverse-band method against one solve per column, and whole module
# calls, for n from 10^3 to 10^6 and kd = 1, 2. Run: build/bin/bandsolve_bench (or ctest -L bench).
if(TARGET bandsolve_testsupport)
  add_executable(bandsolve_bench ${CMAKE_CURRENT_LIST_DIR}/spline/BandSolveBench.cpp)
  target_link_libraries(bandsolve_bench PRIVATE bandsolve_testsupport benchmark::benchmark)
  target_compile_definitions(bandsolve_bench PRIVATE LUMORA_DEFAULT_MODULE_DIR="${LUMORA_MODULE_DIR}")
  add_dependencies(bandsolve_bench bandsolve)
  add_test(NAME bandsolve_bench COMMAND bandsolve_bench --benchmark_filter=n:1000/)
  set_tests_properties(bandsolve_bench PROPERTIES LABELS bench
    ENVIRONMENT "LUMORA_MODULE_DIR=${LUMORA_MODULE_DIR}")
endif()
