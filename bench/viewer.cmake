# Figure benchmarks in a real window (run under xvfb-run; without a display they report an error):
# CaptureFigure of a 1280 x 720 canvas (goal: at least 60 captures/s under llvmpipe),
# GetFigureProperty (goal: at most 3 us a call) and the CPU an idle figure costs (goal: at most 2% of
# one core, the counter cpu_percent). Run: xvfb-run -a -s '-screen 0 1920x1080x24' build/bin/viewer_bench
if(TARGET tarnview)
  lumora_add_tarnview_bench(viewer_bench ${CMAKE_CURRENT_LIST_DIR}/viewer/FigureBench.cpp)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VIEWER_BENCH_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
  target_link_libraries(viewer_bench PRIVATE PkgConfig::VIEWER_BENCH_GLIB)
  target_compile_definitions(viewer_bench PRIVATE LUMORA_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}")
endif()
