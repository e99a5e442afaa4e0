# One desktop-host frame beside a memcpy of its bytes and the engine's full-surface blit (needs a display).
add_executable(bench_host host_frame.cpp)
target_link_libraries(bench_host PRIVATE platform_host engine_renderer benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_host PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_host)
