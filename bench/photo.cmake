# The photo service's listing reader beside nlohmann-json reading the same keys of the same bytes.
add_executable(bench_photo_listing_parse photo_listing_parse.cpp)
target_link_libraries(bench_photo_listing_parse PRIVATE model_assets_photo model_assets_testing benchmark::benchmark
                      benchmark::benchmark_main)
pelloc_link_pkgs(bench_photo_listing_parse PRIVATE nlohmann_json)
pelloc_warnings(bench_photo_listing_parse)
