# Build helpers shared by every library of the project.
#
#   pelloc_library([DEPS target...] [PKGS pkg-config-module...] [LIBS plain-lib...] [TEST_DEPS target...]
#                  [TEST_PKGS module...] [EXCLUDE file...] [FOLDERS folder...])
#
# Makes the static library of the current folder, named after its path (engine/base -> engine_base),
# from the folder's own *.cpp/*.c files (not its subfolders), and those of the FOLDERS named: a library's rooms
# by role, which are no libraries of their own. With a tests/ folder it also makes one GoogleTest executable
# <name>_tests whose tests carry the label <name>.

function(pelloc_target_name out)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" name "${rel}")
    string(REPLACE "-" "_" name "${name}")
    set(${out} ${name} PARENT_SCOPE)
endfunction()

function(pelloc_link_pkgs target scope)
    foreach(pkg IN LISTS ARGN)
        string(MAKE_C_IDENTIFIER "${pkg}" id)
        if(NOT TARGET PkgConfig::PELLOC_${id})
            pkg_check_modules(PELLOC_${id} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
        endif()
        target_link_libraries(${target} ${scope} PkgConfig::PELLOC_${id})
    endforeach()
endfunction()

# The suite's configuration (tools/build.sh) makes our own warnings errors, so a new one fails the first command's
# build, and CI's, where it lands. Only with the compilers tools/setup.sh installs and the tree is kept clean for:
# GCC 12 for the product and the testing/ libraries, clang 14 for the test and build-only benchmark units (another
# version warns of other things, and a fresh machine with one still builds, its warnings shown); not in the
# sanitizer and fuzz builds, whose instrumentation and compiler warn differently. A precompiled header the compiler
# cannot use stays a warning: it reads the headers themselves instead.
option(PELLOC_WARNINGS_AS_ERRORS "Our own warnings fail the build, with the compilers tools/setup.sh installs" OFF)
set(PELLOC_WARNINGS_FAIL OFF)
if(PELLOC_WARNINGS_AS_ERRORS)
    set(_keep_warnings "")
    foreach(language CXX C)
        if(NOT (CMAKE_${language}_COMPILER_ID STREQUAL "GNU" AND CMAKE_${language}_COMPILER_VERSION MATCHES "^12\\."))
            string(CONCAT _keep_warnings "the ${language} compiler is ${CMAKE_${language}_COMPILER_ID} "
                                         "${CMAKE_${language}_COMPILER_VERSION}, not GCC 12")
        endif()
    endforeach()
    if(PELLOC_ASAN OR PELLOC_TSAN OR PELLOC_FUZZ)
        set(_keep_warnings "a sanitizer or fuzz build")
    elseif(NOT _keep_warnings AND NOT PELLOC_CHECK_LAUNCHER)
        set(_keep_warnings "GCC compiles the test units, not clang 14")
    elseif(NOT _keep_warnings)
        execute_process(COMMAND ${PELLOC_CHECK_COMPILER} -dumpversion OUTPUT_VARIABLE _check_version
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(NOT _check_version MATCHES "^14\\.")
            set(_keep_warnings "the test units' compiler ${PELLOC_CHECK_COMPILER} is ${_check_version}, not clang 14")
        endif()
    endif()
    if(_keep_warnings)
        message(STATUS "PELLOC_WARNINGS_AS_ERRORS: warnings stay warnings: ${_keep_warnings}")
    else()
        set(PELLOC_WARNINGS_FAIL ON)
    endif()
endif()

function(pelloc_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(PELLOC_WARNINGS_FAIL)
        target_compile_options(${target} PRIVATE -Werror -Wno-error=invalid-pch)
    endif()
endfunction()

# The headers every test unit and every library unit takes first. gmock stays out: the few tests that use it
# include it, and in the shared header every test batch paid about 0.15 s for its instantiations.
set(PELLOC_TEST_PREFIX_HEADERS
    <gtest/gtest.h>
    <algorithm> <atomic> <chrono> <cmath> <cstdlib> <cstring> <filesystem> <fstream> <functional> <map>
    <memory> <mutex> <optional> <random> <set> <sstream> <string> <thread> <vector>)
set(PELLOC_LIBRARY_PREFIX_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstring> <filesystem>
    <functional> <limits> <map> <memory> <mutex> <optional> <set> <stdexcept> <string> <string_view>
    <utility> <vector>)

# The sanitizer build includes the same headers first in every unit, but not precompiled: GCC writes a different
# precompiled header each time it builds one, so a touched header in it recompiles every unit that uses it past the
# compiler cache, hours in that build; included plainly, a touched header costs cache hits.
function(pelloc_prefix_header target name)
    set(prefix ${PROJECT_BINARY_DIR}/${name}/prefix.h)
    set(content "")
    foreach(header IN LISTS ARGN)
        string(APPEND content "#include ${header}\n")
    endforeach()
    # Written only when its text changes, so a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${prefix} CONTENT "${content}")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-include ${prefix}>)
endfunction()

# Test units are over half of a cold build, and most of a test unit's time is code generation, not parsing: built
# unoptimised they cost a sixth less than at -O1 (a third less than at -O2) for a few per cent more test time.
# The code under test, with the references in testing/ libraries, keeps the product's level. The sanitizer builds
# keep -O1: unoptimised, their instrumented tests would run several times slower still.
if(PELLOC_ASAN OR PELLOC_TSAN)
    set(PELLOC_TEST_OPTIMIZATION -O1)
else()
    set(PELLOC_TEST_OPTIMIZATION -O0)
endif()

# The test support libraries (a folder's testing/: fakes, loopback servers, the CPU references pixel tests compare
# with) build at -O1, a quarter less work than at the product's -O2 (the 32 of them cold: 260 -> 191 s of CPU time).
# In ISO mode with no -march neither level contracts into fused multiply-adds or reassociates, and the PNGs of the
# test programs that link them came out the same bytes at both, but for those that differ between two runs of the
# same code. -O1 defines the same macros as -O2, so they share the libraries' precompiled header.
set(PELLOC_TESTING_OPTIMIZATION -O1)

# Gives the target's units PELLOC_CHECK_COMPILER (top CMakeLists.txt), when the build has one.
function(pelloc_check_units target)
    if(PELLOC_CHECK_LAUNCHER)
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${PELLOC_CHECK_LAUNCHER}"
                                                   PELLOC_CHECK_UNITS ON)
    endif()
endfunction()

# A precompiled header built by the check compiler records no header's time, so a copy ccache restores is taken.
function(pelloc_check_pch_host target)
    pelloc_check_units(${target})
    if(PELLOC_CHECK_LAUNCHER)
        target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
    endif()
endfunction()

# One precompiled header for every test executable: the test framework and the standard headers most test
# units include, parsed once instead of in each of several hundred units. It is built by a small program with
# the test units' own options (an executable's position-independent code, their optimisation level), so the
# compiler accepts it.
function(pelloc_test_pch target)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    if(PELLOC_ASAN)
        target_compile_options(${target} PRIVATE -pthread)
        pelloc_prefix_header(${target} test-prefix ${PELLOC_TEST_PREFIX_HEADERS})
        return()
    endif()
    if(NOT TARGET pelloc_test_pch)
        set(host ${PROJECT_BINARY_DIR}/test-pch/host.cpp)
        file(WRITE ${host} "int main() { return 0; }\n")
        add_executable(pelloc_test_pch ${host})
        target_link_libraries(pelloc_test_pch PRIVATE GTest::gmock GTest::gtest Threads::Threads)
        pelloc_warnings(pelloc_test_pch)
        target_compile_options(pelloc_test_pch PRIVATE $<$<CONFIG:Release>:${PELLOC_TEST_OPTIMIZATION}> -pthread)
        pelloc_check_pch_host(pelloc_test_pch)
        target_precompile_headers(pelloc_test_pch PRIVATE ${PELLOC_TEST_PREFIX_HEADERS})
    endif()
    # Most test units get -pthread from their packages; every one takes it, so all of them match the header.
    target_compile_options(${target} PRIVATE -pthread)
    target_precompile_headers(${target} REUSE_FROM pelloc_test_pch)
endfunction()

# One precompiled header of the standard headers most product units include, for every library: built by a
# small library with the libraries' own options, so the compiler accepts it. GCC only: clang refuses a header
# built with other options (the fuzz targets' own flags) instead of passing it by.
function(pelloc_library_pch target)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    if(PELLOC_ASAN)
        target_compile_options(${target} PRIVATE -pthread)
        pelloc_prefix_header(${target} library-prefix ${PELLOC_LIBRARY_PREFIX_HEADERS})
        return()
    endif()
    if(NOT TARGET pelloc_library_pch)
        set(host ${PROJECT_BINARY_DIR}/library-pch/host.cpp)
        file(WRITE ${host} "namespace pelloc_library_pch {}\n")
        add_library(pelloc_library_pch STATIC ${host})
        pelloc_warnings(pelloc_library_pch)
        target_compile_options(pelloc_library_pch PRIVATE -pthread)
        target_precompile_headers(pelloc_library_pch PRIVATE ${PELLOC_LIBRARY_PREFIX_HEADERS})
    endif()
    target_compile_options(${target} PRIVATE -pthread)
    target_precompile_headers(${target} REUSE_FROM pelloc_library_pch)
endfunction()

# The benchmark programs' optimisation in a Release build: empty keeps the product's level, which is what a
# measurement needs. A build that only compiles them (CI's) may pass -O0, which costs less even though their units
# spend most of their time parsing.
set(PELLOC_BENCH_OPTIMIZATION "" CACHE STRING "Optimisation of the benchmark programs in a Release build (empty: the product's)")

function(pelloc_bench_optimization target)
    if(PELLOC_BENCH_OPTIMIZATION)
        target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:${PELLOC_BENCH_OPTIMIZATION}>)
        pelloc_check_units(${target})
    endif()
endfunction()

# One precompiled header for every benchmark program: the benchmark library and the standard headers, built
# by a small program with the programs' own options (their level, an executable's code). It holds the standard
# headers most benchmarks reach through the product's (<variant>, <unordered_map>, <deque>...) but no product
# header: GCC's header keeps what was parsed, not the instantiations its headers ask for, which every unit then
# makes again, so with the product's headers too it cost more than with the standard ones alone.
function(pelloc_bench_pch target)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    if(NOT TARGET pelloc_bench_pch)
        set(host ${PROJECT_BINARY_DIR}/bench-pch/host.cpp)
        file(WRITE ${host} "int main() { return 0; }\n")
        add_executable(pelloc_bench_pch ${host})
        target_link_libraries(pelloc_bench_pch PRIVATE benchmark::benchmark Threads::Threads)
        pelloc_warnings(pelloc_bench_pch)
        target_compile_options(pelloc_bench_pch PRIVATE -pthread)
        pelloc_bench_optimization(pelloc_bench_pch)
        if(PELLOC_BENCH_OPTIMIZATION)
            pelloc_check_pch_host(pelloc_bench_pch)
        endif()
        target_precompile_headers(pelloc_bench_pch PRIVATE
            <benchmark/benchmark.h>
            <algorithm> <atomic> <chrono> <cmath> <cstdlib> <cstring> <filesystem> <fstream> <functional> <map>
            <memory> <mutex> <optional> <random> <set> <sstream> <string> <thread> <vector>
            <any> <array> <condition_variable> <deque> <iomanip> <limits> <list> <span> <stdexcept> <stop_token>
            <string_view> <system_error> <tuple> <unordered_map> <unordered_set> <variant> <iostream>)
    endif()
    target_compile_options(${target} PRIVATE -pthread)
    target_precompile_headers(${target} REUSE_FROM pelloc_bench_pch)
endfunction()

# Compiles the target's units in batches of PELLOC_UNITY_BATCH, in the order of its sources. tools/unity-alone.txt
# names the units a batch would clash over, each compiled on its own; tools/unity-together.txt those that clash with
# the batches but not with each other, compiled as one batch more of their program or library (a unit alone costs
# three or four times its share of a batch). A batch names its units from the source root, which every target has on
# its include path, where CMake's own batches name them by their absolute paths: so a batch reads the same in every
# checkout, and the compiler cache that one checkout filled serves a clone or a worktree elsewhere. The batch files
# keep the names CMake's would have (CMakeFiles/<target>.dir/Unity/unity_<n>_cxx.cxx), which the checks in tools/
# read, and are written only when their text changes.
function(pelloc_unity_batches target)
    set(batch 0)
    set(units 0)
    set(groups)
    set(batched)
    foreach(source IN LISTS ARGN)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
        if(NOT source MATCHES "\\.cpp$" OR relative IN_LIST PELLOC_UNITY_ALONE)
            # A unit with no group is compiled on its own.
            continue()
        elseif(relative IN_LIST PELLOC_UNITY_TOGETHER)
            set(group together)
        else()
            set(group ${batch})
            math(EXPR units "${units} + 1")
            if(units EQUAL PELLOC_UNITY_BATCH)
                math(EXPR batch "${batch} + 1")
                set(units 0)
            endif()
        endif()
        if(NOT group IN_LIST groups)
            list(APPEND groups ${group})
            set(members_${group})
        endif()
        list(APPEND members_${group} ${relative})
        list(APPEND batched ${source})
    endforeach()
    get_target_property(binary_dir ${target} BINARY_DIR)
    foreach(group IN LISTS groups)
        set(content "/* generated by cmake/Pelloc.cmake */\n")
        foreach(member IN LISTS members_${group})
            string(APPEND content "#include \"${member}\"\n")
        endforeach()
        set(file ${binary_dir}/CMakeFiles/${target}.dir/Unity/unity_${group}_cxx.cxx)
        file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
        target_sources(${target} PRIVATE ${file})
    endforeach()
    # The units stay the target's sources, compiled only through their batch.
    set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

function(pelloc_library)
    cmake_parse_arguments(P "" "" "DEPS;PKGS;LIBS;TEST_DEPS;TEST_PKGS;EXCLUDE;FOLDERS" ${ARGN})
    pelloc_target_name(name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    if(P_FOLDERS)
        # In the order of their names alone, as one folder's would be: the batches stay those the library had
        # before it took rooms.
        set(keyed)
        foreach(folder IN LISTS P_FOLDERS)
            file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
                 ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.c)
            list(APPEND sources ${found})
        endforeach()
        foreach(source IN LISTS sources)
            get_filename_component(base ${source} NAME)
            list(APPEND keyed "${base}|${source}")
        endforeach()
        list(SORT keyed)
        list(TRANSFORM keyed REPLACE "^[^|]*\\|" "")
        set(sources ${keyed})
    endif()
    foreach(ex IN LISTS P_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${P_DEPS} ${P_LIBS} Threads::Threads)
        pelloc_link_pkgs(${name} PUBLIC ${P_PKGS})
        pelloc_warnings(${name})
        pelloc_library_pch(${name})
        if(name MATCHES "_testing$")
            target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:${PELLOC_TESTING_OPTIMIZATION}>)
        endif()
        if(PELLOC_UNITY_LIBRARIES)
            # As the tests' batches below: a cold build on two cores parses each library's headers once a batch
            # (PELLOC_UNITY_BATCH units), not once a unit.
            pelloc_unity_batches(${name} ${sources})
        endif()
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${P_DEPS} ${P_LIBS} Threads::Threads)
        pelloc_link_pkgs(${name} INTERFACE ${P_PKGS})
    endif()

    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(tests)
        add_executable(${name}_tests ${tests})
        target_link_libraries(${name}_tests PRIVATE ${name} ${P_TEST_DEPS} GTest::gmock GTest::gtest_main)
        pelloc_link_pkgs(${name}_tests PRIVATE ${P_TEST_PKGS})
        target_compile_definitions(${name}_tests PRIVATE
            PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
            PELLOC_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
        pelloc_warnings(${name}_tests)
        target_compile_options(${name}_tests PRIVATE $<$<CONFIG:Release>:${PELLOC_TEST_OPTIMIZATION}>)
        pelloc_check_units(${name}_tests)
        pelloc_test_pch(${name}_tests)
        if(PELLOC_UNITY_TESTS)
            # Test units share most of their headers: parsed once a batch (PELLOC_UNITY_BATCH units) instead of once a
            # unit.
            pelloc_unity_batches(${name}_tests ${tests})
        endif()
        # Discovery at test time keeps the build from running test binaries.
        # The sanitizers run everything several times slower (ThreadSanitizer most); the kill and launch tests
        # need the time. A liveness bound only: on two cores beside the suite's compile checks the atomic writers'
        # kill tests ran past 300 s.
        set(timeout 900)
        if(PELLOC_TSAN)
            set(timeout 1800)
        elseif(PELLOC_ASAN)
            set(timeout 1200)
        endif()
        gtest_discover_tests(${name}_tests
            DISCOVERY_MODE PRE_TEST
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            PROPERTIES LABELS ${name} TIMEOUT ${timeout})
        pelloc_skip_gl_leak_check(${name}_tests)
    endif()
    set(PELLOC_LIBRARY ${name} PARENT_SCOPE)
endfunction()

# Tests of the program named in tools/asan-gl-leaks.txt ("<program> <test>  # why") run without the leak
# check in the address-sanitizer build: their only leak is Mesa's, whose libraries are gone by the time the
# check runs at exit, so no suppression can name them. Applied once the tests are found at test time.
function(pelloc_skip_gl_leak_check program)
    set(tests "")
    foreach(line IN LISTS PELLOC_ASAN_GL_LEAKS)
        if(line MATCHES "^${program}[ \t]+([^ \t#]+)")
            list(APPEND tests "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(NOT tests)
        return()
    endif()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${program}_gl_leaks.cmake)
    file(WRITE ${file} "cmake_policy(SET CMP0057 NEW)
foreach(test IN ITEMS ${tests})
    if(test IN_LIST ${program}_TESTS)
        set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
    else()
        message(WARNING \"tools/asan-gl-leaks.txt names \${test}, which ${program} does not hold\")
    endif()
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# Gives the cases of a test program whose names match `pattern` a cost: a tree without test times starts the
# costliest tests first, so the suite does not end on one long case while the other cores wait. Applied once the
# cases are found at test time.
function(pelloc_test_cost program cost pattern)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${program}_cost_${cost}.cmake)
    file(WRITE ${file} "foreach(test IN LISTS ${program}_TESTS)
    if(test MATCHES [==[${pattern}]==])
        set_tests_properties(\"\${test}\" PROPERTIES COST ${cost})
    endif()
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# Links the given library into every program defined under dir.
function(pelloc_link_to_programs dir library)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_link_libraries(${t} PRIVATE ${library})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        pelloc_link_to_programs(${sub} ${library})
    endforeach()
endfunction()

# Adds every folder under the given areas that holds a CMakeLists.txt, outermost first.
function(pelloc_add_areas)
    foreach(area IN LISTS ARGN)
        if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${area})
            continue()
        endif()
        file(GLOB_RECURSE lists CONFIGURE_DEPENDS LIST_DIRECTORIES false
             ${PROJECT_SOURCE_DIR}/${area}/CMakeLists.txt)
        list(REMOVE_DUPLICATES lists)
        list(SORT lists)
        foreach(f IN LISTS lists)
            get_filename_component(dir ${f} DIRECTORY)
            if(dir MATCHES "/tests(/|$)")
                continue()
            endif()
            add_subdirectory(${dir})
        endforeach()
    endforeach()
endfunction()

# The graph of the project's libraries (direct links between them), one line a library, for the layering check.
function(pelloc_collect_libraries dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    set(found "")
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "INTERFACE_LIBRARY")
            list(APPEND found ${t})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        pelloc_collect_libraries(${sub} more)
        list(APPEND found ${more})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

function(pelloc_write_library_graph file)
    pelloc_collect_libraries(${PROJECT_SOURCE_DIR} libraries)
    set(text "")
    foreach(t IN LISTS libraries)
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
        else()
            get_target_property(links ${t} LINK_LIBRARIES)
        endif()
        set(deps "")
        foreach(l IN LISTS links)
            if(l IN_LIST libraries)
                string(APPEND deps " ${l}")
            endif()
        endforeach()
        string(APPEND text "${t}:${deps}\n")
    endforeach()
    file(WRITE ${file} "${text}")
endfunction()
