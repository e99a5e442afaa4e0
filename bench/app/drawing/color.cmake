# The colour model's conversions beside the same formulas inline (and, with the image colours, its
# extraction beside the placed images' one).
add_executable(bench_color_conversions ${CMAKE_CURRENT_SOURCE_DIR}/kits/services/color_conversions.cpp)
target_link_libraries(bench_color_conversions PRIVATE color_model benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_color_conversions)
add_executable(bench_color_extraction ${CMAKE_CURRENT_SOURCE_DIR}/app/drawing/color_extraction.cpp)
target_link_libraries(bench_color_extraction PRIVATE color_model app_drawing_tintara benchmark::benchmark
                      benchmark::benchmark_main)
pelloc_warnings(bench_color_extraction)
# The explore refresh against the loopback theme server, beside the same GET through the HTTP service alone.
add_executable(bench_color_explore_refresh ${CMAKE_CURRENT_SOURCE_DIR}/kits/services/color_explore_refresh.cpp)
target_link_libraries(bench_color_explore_refresh PRIVATE color_service color_service_testing model_auth_testing
                      benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_color_explore_refresh PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_color_explore_refresh)
# One drag step of the CMYK screen's slider beside a compositor frame of the unchanged screen.
add_executable(bench_color_slider_drag ${CMAKE_CURRENT_SOURCE_DIR}/kits/services/color_slider_drag.cpp)
target_link_libraries(bench_color_slider_drag PRIVATE color_ui platform_ui_testing benchmark::benchmark
                      benchmark::benchmark_main)
target_compile_definitions(bench_color_slider_drag PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_color_slider_drag)
# One marker drag step of the colour panel's wheel beside a compositor frame of the unchanged panel.
add_executable(bench_color_wheel_drag ${CMAKE_CURRENT_SOURCE_DIR}/kits/services/color_wheel_drag.cpp)
target_link_libraries(bench_color_wheel_drag PRIVATE color_ui model_auth_testing platform_ui_testing
                      platform_foundation_testing benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_color_wheel_drag PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_color_wheel_drag)

# One scroll frame of the explore list of 100 themes beside a compositor frame of the unchanged list.
add_executable(bench_color_explore_scroll ${CMAKE_CURRENT_SOURCE_DIR}/kits/services/color_explore_scroll.cpp)
target_link_libraries(bench_color_explore_scroll PRIVATE color_ui model_auth_testing platform_ui_testing
                      platform_foundation_testing benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_color_explore_scroll PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_color_explore_scroll)
# A 100-theme answer read into the first-generation theme list beside the JSON parse of the same bytes alone.
add_executable(bench_color_firstgen_parse ${CMAKE_CURRENT_SOURCE_DIR}/kits/services/color_firstgen_parse.cpp)
target_link_libraries(bench_color_firstgen_parse PRIVATE color_firstgen color_service_testing benchmark::benchmark
                      benchmark::benchmark_main)
pelloc_warnings(bench_color_firstgen_parse)
# One drag frame of the earlier browser's palette of 100 themes beside a compositor frame of the unchanged palette.
add_executable(bench_color_firstgen_reorder ${CMAKE_CURRENT_SOURCE_DIR}/kits/services/color_firstgen_reorder.cpp)
target_link_libraries(bench_color_firstgen_reorder PRIVATE color_firstgen model_auth_testing platform_ui_testing
                      platform_foundation_testing benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_color_firstgen_reorder PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_color_firstgen_reorder)
