# The HTTP service on a loopback server beside curl --parallel and libcurl's multi interface driven directly.
add_executable(bench_network_http ${CMAKE_CURRENT_SOURCE_DIR}/kits/services/network_http.cpp)
target_link_libraries(bench_network_http PRIVATE model_network platform_net_testing benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_network_http PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_link_pkgs(bench_network_http PRIVATE libcurl)
pelloc_warnings(bench_network_http)
