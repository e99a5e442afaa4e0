# One desktop-host frame beside a memcpy of its bytes and the engine's full-surface blit (needs a display).
add_executable(bench_host engine/host_frame.cpp)
target_link_libraries(bench_host PRIVATE platform_host engine_renderer benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_host PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_host)

# The least GL ES program that shows an X window of the same size (EGL on the window system, one picture
# uploaded, drawn and swapped): the floor that bench/app/desktop/desktop_frames.py measures the program's frames against.
add_executable(bench_least_gl_window peers/least_gl_window.c)
pelloc_link_pkgs(bench_least_gl_window PRIVATE egl glesv2 x11)
