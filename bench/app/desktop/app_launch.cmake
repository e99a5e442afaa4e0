# The real program's launch on a store of 50 projects beside the least GL ES program that starts the same GL
# (its programs recorded from a launch by a preloaded recorder) and one read of the store's files.
add_library(bench_launch_gl_recorder SHARED ${CMAKE_CURRENT_SOURCE_DIR}/platform/launch_gl_recorder.cpp)
pelloc_link_pkgs(bench_launch_gl_recorder PRIVATE glesv2)
target_link_libraries(bench_launch_gl_recorder PRIVATE ${CMAKE_DL_LIBS})
pelloc_warnings(bench_launch_gl_recorder)
add_executable(bench_launch_gl_peer ${CMAKE_CURRENT_SOURCE_DIR}/platform/launch_gl_peer.cpp)
pelloc_link_pkgs(bench_launch_gl_peer PRIVATE egl glesv2 x11)
pelloc_warnings(bench_launch_gl_peer)

add_executable(bench_app_launch ${CMAKE_CURRENT_SOURCE_DIR}/app/desktop/app_launch.cpp)
target_link_libraries(bench_app_launch PRIVATE app_model kit_assets benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_app_launch PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                   PELLOC_PROGRAM="$<TARGET_FILE:pelloc>"
                                                   PELLOC_GL_PEER="$<TARGET_FILE:bench_launch_gl_peer>"
                                                   PELLOC_GL_RECORDER="$<TARGET_FILE:bench_launch_gl_recorder>")
add_dependencies(bench_app_launch pelloc bench_launch_gl_peer bench_launch_gl_recorder)
pelloc_warnings(bench_app_launch)
