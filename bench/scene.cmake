# Scene command benchmarks through the host. Run: build/bin/<name> (or ctest -L bench).
# - scene_bench: LMT3SetField and LMT3GetField of one SFVec3f (goal: at most 2 us a call each), and
#   a 1,000-element LMT3SetField against 1,000 single ones.
# - world_open_bench: opening a 1,000,000-node world and removing it again (goals: at least 1 M
#   nodes/s for the open, at most 0.2 s for close plus remove, at most 300 bytes per node).
if(TARGET tarnview AND TARGET lumoravrml)
  lumora_add_tarnview_bench(scene_bench ${CMAKE_CURRENT_LIST_DIR}/scene/FieldAccessBench.cpp)
  lumora_add_tarnview_bench(world_open_bench ${CMAKE_CURRENT_LIST_DIR}/scene/WorldOpenBench.cpp)
endif()
