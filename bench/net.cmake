# Benchmarks of the network servers on loopback. Run: build/bin/net_bench (or ctest -L bench).
# - HttpGet/lumora: GET /worlds/1/world.wrl, one connection per request, while the server waits in
#   the GLib main context as the host does at the prompt (goals: median at most 1 ms; 10,000
#   requests with 0 errors); the same client against Python's http.server and nginx serving the
#   same file (goal: at least half of nginx's requests per second).
# - VrpRoundTrip: a field change sent to a registered client until its acknowledgement is back
#   (goal: at most 2 ms).
if(TARGET lumoranet AND TARGET lumorastate AND DEFINED NET_SERVER_SOURCES)
  add_executable(net_bench ${CMAKE_CURRENT_LIST_DIR}/net/NetServeBench.cpp ${NET_SERVER_SOURCES})
  target_link_libraries(net_bench PRIVATE lumoranet lumorastate benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(net_bench PRIVATE LUMORA_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}")
  add_test(NAME net_bench COMMAND net_bench --benchmark_filter=lumora|Vrp)
  set_tests_properties(net_bench PROPERTIES LABELS bench)
endif()
