# A two-file image operation of 200 MB through the image session beside curl --data-binary on one loopback server.
add_executable(bench_image_multipart_upload ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/image_multipart_upload.cpp)
target_link_libraries(bench_image_multipart_upload PRIVATE model_assets_psd model_auth_testing platform_net_testing
                      platform_foundation_testing benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_image_multipart_upload PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_image_multipart_upload)
