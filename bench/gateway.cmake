# Gateway benchmarks: one tarnview command call through the host, GetCallbackFigure by its full
# name and by an abbreviation (goal: at most 1 us a call). Run: build/bin/gateway_bench (or ctest -L bench).
if(TARGET tarnview)
  lumora_add_tarnview_bench(gateway_bench ${CMAKE_CURRENT_LIST_DIR}/gateway/CommandCallBench.cpp)
endif()
