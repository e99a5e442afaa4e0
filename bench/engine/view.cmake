# Engine views: one frame-loop update beside a bare zero-delay perform on the same run loop, and layer-state
# writes and reassembled reads beside zlib deflating and copying the same pixels.
add_executable(bench_view engine/view_frame_loop.cpp engine/view_layer_states.cpp)
target_link_libraries(bench_view PRIVATE engine_view_host engine_view benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_view PRIVATE zlib)
pelloc_warnings(bench_view)
