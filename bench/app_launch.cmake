# The real program's launch on a store of 50 projects beside one read of the store's files.
add_executable(bench_app_launch ${CMAKE_CURRENT_SOURCE_DIR}/app_launch.cpp)
target_link_libraries(bench_app_launch PRIVATE app_model kit_assets benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_app_launch PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                   PELLOC_PROGRAM="$<TARGET_FILE:pelloc>")
add_dependencies(bench_app_launch pelloc)
pelloc_warnings(bench_app_launch)
