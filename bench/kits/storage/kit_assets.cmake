# Opening a store of 1,000 projects with its cache and without it (the rebuild), and the upload query,
# beside the same work done through SQLite directly on the same file.
add_executable(bench_kit_assets ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/kit_assets.cpp)
target_link_libraries(bench_kit_assets PRIVATE kit_assets benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_kit_assets PRIVATE sqlite3)
target_compile_definitions(bench_kit_assets PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_kit_assets)

# The minute timer's scheduling pass over 1,000 projects with 10 due, beside the cache's upload query alone.
add_executable(bench_kit_assets_sync ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/kit_assets_sync.cpp)
target_link_libraries(bench_kit_assets_sync PRIVATE kit_assets model_storage_testing platform_foundation_testing
                                                    benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_kit_assets_sync PRIVATE sqlite3)
target_compile_definitions(bench_kit_assets_sync PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_kit_assets_sync)
