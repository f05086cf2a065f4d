# Block engine benchmarks: one step of sources driving the scene-link block with 10 input fields
# (goal: at most 20 us a step) and 10,000 steps of a source into a scope (goal: at most 50 ms).
# Run: build/bin/block_bench (or ctest -L bench).
if(TARGET tarnview)
  lumora_add_tarnview_bench(block_bench ${CMAKE_CURRENT_LIST_DIR}/block/BlockStepBench.cpp)
  target_compile_definitions(block_bench PRIVATE
    LUMORA_BENCH_MODULE_DIR="${LUMORA_MODULE_DIR}"
    LUMORA_BENCH_WORLD="${CMAKE_SOURCE_DIR}/block/test/fixtures/ball.wrl")
endif()
