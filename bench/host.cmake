# Benchmarks of the host runtime: the cost of one module call.
lumora_add_module(bench_scalar SOURCES ${CMAKE_CURRENT_LIST_DIR}/host/scalar_module.cpp)
add_executable(host_bench ${CMAKE_CURRENT_LIST_DIR}/host/ModuleCallBench.cpp)
target_link_libraries(host_bench PRIVATE qlxhost benchmark::benchmark)
target_compile_definitions(host_bench PRIVATE LUMORA_BENCH_MODULE_DIR="${LUMORA_MODULE_DIR}")
add_dependencies(host_bench bench_scalar)
