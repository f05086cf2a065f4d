# Frame rates of the headless renderer on a 1 M-triangle mesh and on 200,000 boxes at 640x480 (goals:
# at least 15.3 and 3.4 frames/s). Run by hand or with ctest -L bench.
if(TARGET lumora-render)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME render_bench COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/bench/render/bench_render.py
           --program $<TARGET_FILE:lumora-render>)
  set_tests_properties(render_bench PROPERTIES LABELS "bench")
endif()
