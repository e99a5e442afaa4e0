# One market page of 20 assets from its bytes into records, beside nlohmann-json reading the same keys.
add_executable(bench_market_page_parse ${CMAKE_CURRENT_SOURCE_DIR}/market_page_parse.cpp)
target_link_libraries(bench_market_page_parse PRIVATE ui_market benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_market_page_parse PRIVATE nlohmann_json)
pelloc_warnings(bench_market_page_parse)
