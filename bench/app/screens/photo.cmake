# The photo service's listing reader beside nlohmann-json reading the same keys of the same bytes.
add_executable(bench_photo_listing_parse kits/services/photo_listing_parse.cpp)
target_link_libraries(bench_photo_listing_parse PRIVATE model_assets_photo model_assets_testing benchmark::benchmark
                      benchmark::benchmark_main)
pelloc_link_pkgs(bench_photo_listing_parse PRIVATE nlohmann_json)
pelloc_warnings(bench_photo_listing_parse)

# Photos: 100 cached "thumbnail2x" renditions asked through their photos as the grid asks them, against the shared
# cache's own lookups of the same keys.
add_executable(bench_photo_thumbnail_cache kits/services/photo_thumbnail_cache.cpp)
target_link_libraries(bench_photo_thumbnail_cache PRIVATE model_assets_photo model_network_testing model_auth_testing
                                                          platform_foundation_testing)
target_compile_definitions(bench_photo_thumbnail_cache PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_photo_thumbnail_cache)

# The photo grid of an album of 1,000 loopback photos scrolled top to bottom with its thumbnails cached; the median
# frame against 16.7 ms.
add_executable(bench_photo_grid_scroll app/screens/photo_grid_scroll.cpp)
target_link_libraries(bench_photo_grid_scroll PRIVATE ui_photo model_assets_testing model_auth_testing model_network_testing
                                                      platform_foundation_testing platform_ui_testing
                                                      benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_photo_grid_scroll PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_photo_grid_scroll)
