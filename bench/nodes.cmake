# Benchmarks of the scene library's behaviour: one update of 1,000 TimeSensor-driven
# PositionInterpolators (goal: at most 1 ms) and an idle frame of a 100,000-node world (goal: at
# most 20 us). Run: build/bin/nodes_bench (or ctest -L bench).
if(TARGET lumoravrml)
  add_executable(nodes_bench ${CMAKE_CURRENT_LIST_DIR}/nodes/UpdateBench.cpp)
  target_link_libraries(nodes_bench PRIVATE lumoravrml benchmark::benchmark benchmark::benchmark_main)
  add_test(NAME nodes_bench COMMAND nodes_bench --benchmark_min_time=0.05)
  set_tests_properties(nodes_bench PROPERTIES LABELS bench)
endif()
