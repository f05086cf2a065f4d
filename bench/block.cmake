# Benchmarks of the block engine: one step of a source driving the scene-link block, and a long run
# of a source into a scope.
add_executable(block_bench ${CMAKE_CURRENT_LIST_DIR}/block/BlockStepBench.cpp)
target_link_libraries(block_bench PRIVATE qlxhost benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(block_bench PRIVATE
  LUMORA_BENCH_MODULE_DIR="${LUMORA_MODULE_DIR}"
  LUMORA_BENCH_WORLD="${CMAKE_SOURCE_DIR}/block/test/fixtures/ball.wrl")
add_dependencies(block_bench tarnview)
