# A project's 1,000 comments in the comment panel scrolled top to bottom, against a plain collection view given the
# same comment cells and their sizes beforehand.
add_executable(bench_comment_panel_scroll ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/comment_panel_scroll.cpp)
target_link_libraries(bench_comment_panel_scroll PRIVATE publish_comments_panel publish_testing publish_base_testing
                      model_auth_testing platform_ui_testing platform_foundation_testing benchmark::benchmark
                      benchmark::benchmark_main)
target_compile_definitions(bench_comment_panel_scroll PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_comment_panel_scroll)
