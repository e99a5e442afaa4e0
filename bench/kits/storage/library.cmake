# Design libraries: a two-field filter over a library's elements, against listing the same elements.
add_executable(bench_library_elements ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/library_elements.cpp)
target_link_libraries(bench_library_elements PRIVATE model_storage_library model_storage_library_testing
                                                     benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_library_elements)

# Design libraries: starting the manager on 100 libraries, against opening their composites alone.
add_executable(bench_library_manager_start ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/library_manager_start.cpp)
target_link_libraries(bench_library_manager_start PRIVATE model_storage_library benchmark::benchmark
                                                          benchmark::benchmark_main)
pelloc_warnings(bench_library_manager_start)

# Design libraries: change detection over 1000 elements, against a plain walk of both branches' stamps.
add_executable(bench_library_change_detection ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/library_change_detection.cpp)
target_link_libraries(bench_library_change_detection PRIVATE model_storage_library benchmark::benchmark
                                                             benchmark::benchmark_main)
pelloc_warnings(bench_library_change_detection)

# Design libraries: a rendition cache hit and library.plist writes, against plain maps and the same bytes.
add_executable(bench_library_rendition_cache ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/library_rendition_cache.cpp)
target_link_libraries(bench_library_rendition_cache PRIVATE model_storage_library model_storage_library_testing
                                                            benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_library_rendition_cache)

# Library browser: the waterfall layout of 1000 items in six sections, against a one-pass row layout.
add_executable(bench_waterfall_layout ${CMAKE_CURRENT_SOURCE_DIR}/platform/waterfall_layout.cpp)
target_link_libraries(bench_waterfall_layout PRIVATE platform_ui benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_waterfall_layout)
