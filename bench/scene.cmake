# Scene command benchmarks: LMT3SetField and LMT3GetField of one SFVec3f through the host (goal: at
# most 2 us a call each), and a 1,000-element LMT3SetField against 1,000 single ones.
# Run: build/bin/scene_bench (or ctest -L bench).
if(TARGET tarnview AND TARGET lumoravrml)
  add_executable(scene_bench ${CMAKE_CURRENT_LIST_DIR}/scene/FieldAccessBench.cpp)
  target_link_libraries(scene_bench PRIVATE qlxhost benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(scene_bench PRIVATE LUMORA_DEFAULT_MODULE_DIR="${LUMORA_MODULE_DIR}")
  add_dependencies(scene_bench tarnview)
  add_test(NAME scene_bench COMMAND scene_bench)
  set_tests_properties(scene_bench PROPERTIES LABELS bench
    ENVIRONMENT "LUMORA_MODULE_DIR=${LUMORA_MODULE_DIR}")
endif()

# Opening a 1,000,000-node world and removing it again through the host (goals: at least 1 M nodes/s
# for the open, at most 0.2 s for close plus remove, at most 300 bytes per node).
# Run: build/bin/world_open_bench.
if(TARGET tarnview AND TARGET lumoravrml)
  add_executable(world_open_bench ${CMAKE_CURRENT_LIST_DIR}/scene/WorldOpenBench.cpp)
  target_link_libraries(world_open_bench PRIVATE qlxhost benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(world_open_bench PRIVATE LUMORA_DEFAULT_MODULE_DIR="${LUMORA_MODULE_DIR}")
  add_dependencies(world_open_bench tarnview)
  add_test(NAME world_open_bench COMMAND world_open_bench)
  set_tests_properties(world_open_bench PROPERTIES LABELS bench
    ENVIRONMENT "LUMORA_MODULE_DIR=${LUMORA_MODULE_DIR}")
endif()
