# Settings row heights beside a direct Pango layout of the same texts at the same width.
add_executable(bench_sharedui_text_size ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/sharedui_text_size.cpp)
target_link_libraries(bench_sharedui_text_size PRIVATE sharedui benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_sharedui_text_size PRIVATE pangocairo)
target_compile_definitions(bench_sharedui_text_size PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_sharedui_text_size)

# A scroll step of the first-run tour beside an unchanged compositor frame of the same tree.
add_executable(bench_sharedui_tour_scroll ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/sharedui_tour_scroll.cpp)
target_link_libraries(bench_sharedui_tour_scroll PRIVATE sharedui sharedui_testing platform_ui_testing benchmark::benchmark
                      benchmark::benchmark_main)
target_compile_definitions(bench_sharedui_tour_scroll PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_sharedui_tour_scroll)

# A scroll step of the tutorial viewer beside an unchanged compositor frame of the same tree.
add_executable(bench_sharedui_tutorial_scroll ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/sharedui_tutorial_scroll.cpp)
target_link_libraries(bench_sharedui_tutorial_scroll PRIVATE sharedui sharedui_testing platform_ui_testing benchmark::benchmark
                      benchmark::benchmark_main)
target_compile_definitions(bench_sharedui_tutorial_scroll PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_sharedui_tutorial_scroll)

# The storage and backup settings rows with the spinner turning beside an unchanged compositor frame of them.
add_executable(bench_sharedui_settings_rows ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/sharedui_settings_rows.cpp)
target_link_libraries(bench_sharedui_settings_rows PRIVATE sharedui sharedui_testing platform_ui_testing benchmark::benchmark
                      benchmark::benchmark_main)
target_compile_definitions(bench_sharedui_settings_rows PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_sharedui_settings_rows)

# Building the settings open on a pad with its first frame beside a frame of the same tree once built.
add_executable(bench_sharedui_settings_open ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/sharedui_settings_open.cpp)
target_link_libraries(bench_sharedui_settings_open PRIVATE sharedui sharedui_testing platform_ui_testing benchmark::benchmark
                      benchmark::benchmark_main)
target_compile_definitions(bench_sharedui_settings_open PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_sharedui_settings_open)
