# Benchmarks of the Python front end: the cost of one module call and of converting a 1000x3 single
# array each way (a timeit script, no pytest). Run by hand or with ctest -L bench.
if(TARGET _lumora)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME python_bench COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/bench/python/bench_lumora.py)
  set_tests_properties(python_bench PROPERTIES
    LABELS "bench"
    ENVIRONMENT "PYTHONPATH=${CMAKE_BINARY_DIR}/python;LUMORA_TEST_MODULE_DIR=${CMAKE_BINARY_DIR}/python/testmodules")
endif()
