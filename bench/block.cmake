# Block engine benchmarks: one step of sources driving the scene-link block with 10 input fields
# (goal: at most 20 us a step), 10,000 steps of a source into a scope (goal: at most 50 ms) and
# the 640 x 480 video port (the copy to the port: at most 1 ms; whole steps are bound by the render).
# Run: build/bin/block_bench, under xvfb-run for the video steps (or ctest -L bench).
if(TARGET tarnview)
  lumora_add_tarnview_bench(block_bench ${CMAKE_CURRENT_LIST_DIR}/block/BlockStepBench.cpp)
  target_sources(block_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/block/VideoPortBench.cpp
    ${CMAKE_SOURCE_DIR}/block/scenelink/VideoLayout.cpp)
  target_include_directories(block_bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(block_bench PRIVATE
    LUMORA_BENCH_MODULE_DIR="${LUMORA_MODULE_DIR}"
    LUMORA_BENCH_WORLD="${CMAKE_SOURCE_DIR}/block/test/fixtures/ball.wrl")
endif()
