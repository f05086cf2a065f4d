# Benchmarks of Script nodes: one TimeSensor driving 1,000 scripts, each setting an SFVec3f eventOut
# routed to a Transform (goal: at most 2 us per script event). Run: build/bin/script_bench (or
# ctest -L bench).
if(TARGET lumoravrml)
  add_executable(script_bench ${CMAKE_CURRENT_LIST_DIR}/script/ScriptEventBench.cpp)
  target_link_libraries(script_bench PRIVATE lumoravrml benchmark::benchmark benchmark::benchmark_main)
  add_test(NAME script_bench COMMAND script_bench --benchmark_min_time=0.05)
  set_tests_properties(script_bench PROPERTIES LABELS bench)
endif()
