qbk_add_benchmark(bench_markup_measure SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_markup_measure.cpp
  LIBS qbk_markup qbk_test_support)
