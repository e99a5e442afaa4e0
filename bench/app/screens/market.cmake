# One market page of 20 assets from its bytes into records, beside nlohmann-json reading the same keys.
add_executable(bench_market_page_parse ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/market_page_parse.cpp)
target_link_libraries(bench_market_page_parse PRIVATE ui_market benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_market_page_parse PRIVATE nlohmann_json)
pelloc_warnings(bench_market_page_parse)
# The market grid of 1,000 loopback assets scrolled top to bottom with its thumbnails cached; the median frame
# against 16.7 ms.
add_executable(bench_market_grid_scroll ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/market_grid_scroll.cpp)
target_link_libraries(bench_market_grid_scroll PRIVATE ui_market ui_market_testing model_auth_testing
                                                       model_network_testing platform_foundation_testing
                                                       platform_ui_testing benchmark::benchmark
                                                       benchmark::benchmark_main)
target_compile_definitions(bench_market_grid_scroll PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_market_grid_scroll)
# What one answer costs in memory against its bytes: market listings of 15, 55 and 200 MB asked for 20 assets,
# 220,000 photo catalogs, and a page of each other client's with far more records than it asked for, from a loopback
# server in a process of its own (bench/peers/answer_server.py).
add_executable(bench_answer_memory ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/answer_memory.cpp)
target_link_libraries(bench_answer_memory PRIVATE ui_market model_assets_photo model_assets model_storage publish_base
                                                  model_auth_testing model_network_testing platform_foundation_testing)
target_compile_definitions(bench_answer_memory PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_answer_memory)
