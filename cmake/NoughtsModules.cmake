# The module rules of the tree: each folder is one target, game targets link platform targets only,
# third-party include paths stay private to the platform target (or backend) that adapts them.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# -Wconversion: a conversion that may change a value is written out (static_cast), so that a
# narrowing is a decision someone made. gcc leaves sign changes out of it for C++; clang is told to
# do the same, so that both compilers hold the tree to one rule.
set(NOUGHTS_COMMON_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Wconversion)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND NOUGHTS_COMMON_FLAGS -Wno-sign-conversion)
endif()
if(NOUGHTS_WARNINGS_AS_ERRORS)
    list(APPEND NOUGHTS_COMMON_FLAGS -Werror)
endif()
if(NOUGHTS_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(NOUGHTS_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

if(NOUGHTS_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "NOUGHTS_BUILD_FUZZ needs clang (libFuzzer); use the fuzz or asan preset")
    endif()
    # Everything is instrumented for coverage; only the fuzz programs link the fuzzer's main.
    if(NOUGHTS_SANITIZE)
        # Beside the sanitizer suite (the asan preset), so that the tree is compiled once for both:
        # edge coverage only. The fuzzer's comparison tracing would call out at every comparison
        # of every test (the suite ran half as slow again); the fuzz preset keeps it for long runs.
        add_compile_options(-fsanitize-coverage=inline-8bit-counters,pc-table)
    else()
        add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
        add_link_options(-fsanitize=address,undefined)
    endif()
endif()
# clang 14's indirect-call type check emits prologue data that its own assembler cannot place for
# functions in COMDAT sections ("Cannot represent a difference across sections"); gcc has no such
# check, so leaving it out loses nothing that the gcc build would have caught.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (NOUGHTS_SANITIZE OR NOUGHTS_BUILD_FUZZ))
    add_compile_options(-fno-sanitize=function)
endif()

add_library(noughts_options INTERFACE)
target_compile_options(noughts_options INTERFACE ${NOUGHTS_COMMON_FLAGS})
target_include_directories(noughts_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(noughts_options INTERFACE
    NOUGHTS_RESOURCE_DIR="${PROJECT_SOURCE_DIR}/resources")
target_link_libraries(noughts_options INTERFACE Threads::Threads)

set_property(GLOBAL PROPERTY NOUGHTS_PROGRAMS "")

# The team's shared folder (test vectors made by independent implementations) sits beside the main
# checkout, or one level further up from a worktree. A clone elsewhere falls back to the copy of the
# vectors kept in tests/fixtures/shared, so that the suite still runs every case.
set(shared_default ${PROJECT_SOURCE_DIR}/tests/fixtures/shared)
foreach(candidate ${PROJECT_SOURCE_DIR}/../shared ${PROJECT_SOURCE_DIR}/../../shared)
    if(EXISTS ${candidate}/vectors)
        set(shared_default ${candidate})
        break()
    endif()
endforeach()
set(NOUGHTS_SHARED_DIR ${shared_default} CACHE PATH "Shared folder with the test vectors")

# noughts_platform_module(<target> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A platform module. PUBLIC_DEPS may name other platform targets only; third-party libraries go
# to PRIVATE_DEPS so that their include paths never reach the game.
function(noughts_platform_module target)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    foreach(dep IN LISTS ARG_PUBLIC_DEPS)
        if(NOT dep MATCHES "^platform_")
            message(FATAL_ERROR "${target}: public dependency '${dep}' is not a platform module; "
                                "link third-party libraries privately")
        endif()
    endforeach()
    add_library(${target} STATIC ${ARG_SOURCES})
    target_link_libraries(${target} PUBLIC noughts_options ${ARG_PUBLIC_DEPS}
                                    PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# noughts_game_module(<target> SOURCES ... [DEPS ...])
# A game module: it may link platform and game targets, nothing else.
function(noughts_game_module target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    foreach(dep IN LISTS ARG_DEPS)
        if(NOT dep MATCHES "^(platform|game)_")
            message(FATAL_ERROR "${target}: game modules may link platform and game targets only, "
                                "not '${dep}'")
        endif()
    endforeach()
    add_library(${target} STATIC ${ARG_SOURCES})
    target_link_libraries(${target} PUBLIC noughts_options ${ARG_DEPS})
endfunction()

# noughts_program(<target> SOURCES ... DEPS ...)
# A program of app/ or tools/. It is also copied to build/bin/ by whichever preset built last.
function(noughts_program target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE noughts_options ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY NOUGHTS_PROGRAMS ${target})
endfunction()

# noughts_test(<target> LABEL <module.label> SOURCES ... DEPS ...)
# One GoogleTest program per module; each of its tests carries the module's CTest label.
# GoogleTest's headers are most of the compile time of a test file, so every test program shares
# one precompiled copy of them (built by noughts_test_pch with the same flags).
function(noughts_test_defaults target)
    target_link_libraries(${target} PRIVATE noughts_options GTest::gtest GTest::gmock)
    target_compile_definitions(${target} PRIVATE
        NOUGHTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        NOUGHTS_VERSION="${PROJECT_VERSION}"
        NOUGHTS_SHARED_DIR="${NOUGHTS_SHARED_DIR}"
        NOUGHTS_BIN_DIR="${PROJECT_BINARY_DIR}/bin")
endfunction()

function(noughts_test target)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
    # One test program per folder, named after it: tests/platform/core holds platform_core_test
    # (a "-" in a folder name reads as "_").
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "[/-]" "_" expected "${folder}_test")
    if(NOT target STREQUAL expected)
        message(FATAL_ERROR "the test program of tests/${folder} is named ${expected}, not ${target}")
    endif()
    if(NOT TARGET noughts_test_pch)
        add_library(noughts_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/support/pch_anchor.cpp)
        noughts_test_defaults(noughts_test_pch)
        target_precompile_headers(noughts_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    add_executable(${target} ${ARG_SOURCES})
    noughts_test_defaults(${target})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest_main)
    target_precompile_headers(${target} REUSE_FROM noughts_test_pch)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                         PROPERTIES LABELS ${ARG_LABEL})
endfunction()

# noughts_bench(<target> SOURCES ... DEPS ...)
# Name it bench_<module>; scripts/bench runs every one.
function(noughts_bench target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE noughts_options ${ARG_DEPS} benchmark::benchmark
                                            benchmark::benchmark_main)
    target_compile_definitions(${target} PRIVATE NOUGHTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt, so that a new module
# needs no edit of its parent.
function(noughts_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# The targets of <dir> and of every folder below it that the build reads, into <targets>, and
# those folders (from the root) into <folders>.
function(noughts_collect_targets dir targets folders)
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    file(RELATIVE_PATH seen ${PROJECT_SOURCE_DIR} ${dir})
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        noughts_collect_targets(${child} found_below seen_below)
        list(APPEND found ${found_below})
        list(APPEND seen ${seen_below})
    endforeach()
    set(${targets} ${found} PARENT_SCOPE)
    set(${folders} ${seen} PARENT_SCOPE)
endfunction()

# The targets whose headers a user of <target> may include: the target itself and, through its
# public links, what those link publicly in turn (a private link, $<LINK_ONLY:...>, is no such
# path). Libraries found by find_package are not seen from here; their names count as they are.
function(noughts_public_closure target out)
    get_property(known GLOBAL PROPERTY NOUGHTS_CLOSURE_${target} SET)
    if(NOT known)
        set(closure ${target})
        if(TARGET ${target})
            get_target_property(imported ${target} IMPORTED)
            get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
            if(NOT imported AND links)
                foreach(link IN LISTS links)
                    if(NOT link MATCHES "^(\\$<|::@)")
                        noughts_public_closure(${link} below)
                        list(APPEND closure ${below})
                    endif()
                endforeach()
            endif()
        endif()
        list(REMOVE_DUPLICATES closure)
        set_property(GLOBAL PROPERTY NOUGHTS_CLOSURE_${target} ${closure})
    endif()
    get_property(closure GLOBAL PROPERTY NOUGHTS_CLOSURE_${target})
    set(${out} ${closure} PARENT_SCOPE)
endfunction()

# Writes the map of the tree's targets that the link rules of cmake/CheckLayers.cmake read: for
# each target its folder, its sources (those of the tree, and those made in the build folder) and
# the targets whose headers it may include (what it links, with what those link publicly, and the
# libraries whose include folders it takes).
# noughts_options (the flags of all) and noughts_test_pch (the tests' shared precompiled header)
# are helpers, not the target of a folder.
function(noughts_write_target_map file)
    noughts_collect_targets(${PROJECT_SOURCE_DIR} all folders)
    set(targets "")
    set(text "")
    foreach(target IN LISTS all)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$"
           OR target MATCHES "^noughts_(options|test_pch)$")
            continue()
        endif()
        list(APPEND targets ${target})
        get_target_property(dir ${target} SOURCE_DIR)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
        set(sources "")
        set(made "")
        get_target_property(listed ${target} SOURCES)
        if(listed)
            foreach(source IN LISTS listed)
                get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
                string(FIND "${source}" "${PROJECT_BINARY_DIR}/" at)
                if(at EQUAL 0)
                    list(APPEND made ${source})
                else()
                    list(APPEND sources ${source})
                endif()
            endforeach()
        endif()
        if(type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
        else()
            get_target_property(links ${target} LINK_LIBRARIES)
        endif()
        set(uses ${target})
        if(links)
            foreach(link IN LISTS links)
                if(NOT link MATCHES "^::@")  # CMake's marks of links made from another folder
                    noughts_public_closure(${link} closure)
                    list(APPEND uses ${closure})
                endif()
            endforeach()
        endif()
        # A library whose headers alone a target takes (one it loads at run time) counts as used.
        get_target_property(include_dirs ${target} INCLUDE_DIRECTORIES)
        if(include_dirs)
            foreach(include_dir IN LISTS include_dirs)
                if(include_dir MATCHES "^\\$<TARGET_PROPERTY:([^,>]+),INTERFACE_INCLUDE_DIRECTORIES>$")
                    list(APPEND uses ${CMAKE_MATCH_1})
                endif()
            endforeach()
        endif()
        list(REMOVE_DUPLICATES uses)
        string(APPEND text "set(${target}_folder \"${folder}\")\n"
                           "set(${target}_sources \"${sources}\")\n"
                           "set(${target}_made \"${made}\")\n"
                           "set(${target}_uses \"${uses}\")\n")
    endforeach()
    file(WRITE ${file} "set(targets \"${targets}\")\nset(folders \"${folders}\")\n${text}")
endfunction()

# Runs at the end of the top-level list: the include and link checks and the build/bin/ copies.
function(noughts_finish)
    set(target_map ${PROJECT_BINARY_DIR}/noughts_targets.cmake)
    noughts_write_target_map(${target_map})
    add_custom_target(check_layers ALL
        COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DTARGETS=${target_map}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
        COMMENT "Checking the include and link rules of the layers"
        VERBATIM)
    get_property(programs GLOBAL PROPERTY NOUGHTS_PROGRAMS)
    if(programs)
        set(copies "")
        foreach(program IN LISTS programs)
            list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different
                 $<TARGET_FILE:${program}> ${PROJECT_SOURCE_DIR}/build/bin/)
        endforeach()
        add_custom_target(publish_programs ALL
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/build/bin
            ${copies}
            DEPENDS ${programs}
            COMMENT "Placing the programs in build/bin/"
            VERBATIM)
    endif()
endfunction()

# noughts_fuzz(<target> SOURCES ... DEPS ... [CORPUS dir])
# A libFuzzer program in build/<preset>/fuzz/; run it with its seed corpus, e.g.
#   build/fuzz/fuzz/fuzz_save_decoder fuzz/save_decoder/corpus
function(noughts_fuzz target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE noughts_options ${ARG_DEPS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
    if(NOT TARGET fuzz_all)
        add_custom_target(fuzz_all)
    endif()
    add_dependencies(fuzz_all ${target})
endfunction()
