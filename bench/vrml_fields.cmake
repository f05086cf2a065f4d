# Benchmarks of field values: host conversion and stream form of large point lists.
if(TARGET vrmlfields)
  add_executable(bench_vrml_fields ${CMAKE_SOURCE_DIR}/bench/vrml_fields/FieldValueBench.cpp
    "$<FILTER:$<TARGET_OBJECTS:vrmlfields>,EXCLUDE,VrmlFieldCreate>")
  target_include_directories(bench_vrml_fields PRIVATE
    ${CMAKE_SOURCE_DIR}/vrml/include ${CMAKE_SOURCE_DIR}/vrml/src/fields)
  target_link_libraries(bench_vrml_fields PRIVATE benchmark::benchmark_main)
  add_dependencies(bench_vrml_fields vrmlfields)
endif()
