# Start-up of a deployed application (TALMENv1 with a main that returns at once; goal at most
# 300 ms). Run by hand or with ctest -L bench.
if(TARGET TALMENv1 AND TARGET _lumora)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME deploy_startup_bench COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/bench/deploy/bench_startup.py)
  set_tests_properties(deploy_startup_bench PROPERTIES LABELS "bench" ENVIRONMENT "PYTHONPATH=${CMAKE_BINARY_DIR}/python")
endif()
