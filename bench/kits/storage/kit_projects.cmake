# Saving a project of 200 pages of 5 components beside an atomic write of the same manifest bytes, and
# merging two 200-page branches beside copying the same files with the file manager.
add_executable(bench_kit_projects ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/kit_projects.cpp)
target_link_libraries(bench_kit_projects PRIVATE kit_assets benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_kit_projects PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_kit_projects)
