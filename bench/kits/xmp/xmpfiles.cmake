# The packet scanner over a 1 GB file beside a plain 64 KiB read loop of the same file.
add_executable(bench_xmpfiles_scan kits/xmp/xmpfiles_scan.cpp)
target_link_libraries(bench_xmpfiles_scan PRIVATE model_xmp_xmp_sdk_xmpfiles benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_xmpfiles_scan)

# The composite metadata's save on commit beside the toolkit's serialisation and an atomic write.
add_executable(bench_dcx_metadata_save kits/storage/dcx_metadata_save.cpp)
target_link_libraries(bench_dcx_metadata_save PRIVATE model_storage_dcx benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_dcx_metadata_save)

# The TIFF file writer's one-tag update of a 200 MB TIFF and the PNG handler's rewrite, each beside a copy.
add_executable(bench_xmpfiles_formats kits/xmp/xmpfiles_formats.cpp)
target_link_libraries(bench_xmpfiles_formats PRIVATE model_xmp_xmp_sdk_xmpfiles benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_xmpfiles_formats)

# The two sync controllers' scans of 500 composites beside opening the same composites alone.
add_executable(bench_dcx_controller_scan kits/storage/dcx_controller_scan.cpp)
target_link_libraries(bench_dcx_controller_scan PRIVATE model_storage_dcx benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_dcx_controller_scan)

# The JPEG and PSD handlers' rewrites of 50 MB files beside a copy, and what opening them for reading reads.
add_executable(bench_xmpfiles_photo kits/xmp/xmpfiles_photo.cpp)
target_link_libraries(bench_xmpfiles_photo PRIVATE model_xmp_xmp_sdk_xmpfiles benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_xmpfiles_photo)

# The WAVE handler growing the packet of a 1 GB WAVE beside a plain 64 KiB read loop of the file.
add_executable(bench_xmpfiles_audio kits/xmp/xmpfiles_audio.cpp)
target_link_libraries(bench_xmpfiles_audio PRIVATE model_xmp_xmp_sdk_xmpfiles benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_xmpfiles_audio)

# Opening one clip of a 1,000-clip XDCAM EX card, and of a P2 CLIP folder of 1,000 clip XMLs, and listing its
# resources beside an expat parse of every XML file.
add_executable(bench_xmpfiles_cards kits/xmp/xmpfiles_cards.cpp)
target_link_libraries(bench_xmpfiles_cards PRIVATE model_xmp_xmp_sdk_xmpfiles benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_xmpfiles_cards PRIVATE expat)
pelloc_warnings(bench_xmpfiles_cards)

# The zip-package handler finding the end record behind a 65,535-byte comment beside one read of the tail.
add_executable(bench_xmpfiles_zip kits/xmp/xmpfiles_zip.cpp)
target_link_libraries(bench_xmpfiles_zip PRIVATE model_xmp_xmp_sdk_xmpfiles benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_xmpfiles_zip)

# The ASF handler's whole-file rewrite of a 500 MB Windows Media file whose title outgrew its padding, beside a copy.
add_executable(bench_xmpfiles_asf kits/xmp/xmpfiles_asf.cpp)
target_link_libraries(bench_xmpfiles_asf PRIVATE model_xmp_xmp_sdk_xmpfiles benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_xmpfiles_asf)

# The movie handler's layout optimisation of a 500 MB moov-last movie beside a copy of the file.
add_executable(bench_xmpfiles_movie kits/xmp/xmpfiles_movie.cpp)
target_link_libraries(bench_xmpfiles_movie PRIVATE model_xmp_xmp_sdk_xmpfiles benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_xmpfiles_movie)

# The SWF handler's update of a 50 MB compressed SWF beside python3's zlib inflating and deflating its body.
add_executable(bench_xmpfiles_swf kits/xmp/xmpfiles_swf.cpp)
target_link_libraries(bench_xmpfiles_swf PRIVATE model_xmp_xmp_sdk_xmpfiles benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_xmpfiles_swf)
