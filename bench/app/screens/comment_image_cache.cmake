# The comment widgets' image cache loading avatars asked twice each, beside the same avatars fetched one after
# another through the platform's synchronous requests.
add_executable(bench_comment_image_cache ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/comment_image_cache.cpp)
target_link_libraries(bench_comment_image_cache PRIVATE publish_comments publish_base_testing platform_ui_testing
                      platform_foundation_testing)
target_compile_definitions(bench_comment_image_cache PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_comment_image_cache)
