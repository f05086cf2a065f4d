# Benchmarks of the scene library's parser: the numeric and structure worlds, and the memory the
# numeric world keeps (bench/vrml/ParseBench.cpp).
if(TARGET lumoravrml)
  add_executable(vrml_bench ${CMAKE_CURRENT_LIST_DIR}/vrml/ParseBench.cpp)
  target_link_libraries(vrml_bench PRIVATE lumoravrml benchmark::benchmark)
  target_include_directories(vrml_bench PRIVATE ${CMAKE_SOURCE_DIR}/vrml/src)
endif()
