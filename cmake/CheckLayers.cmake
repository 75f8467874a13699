# The include and link rules of the tree, checked on every build
# (cmake -DROOT=<source dir> [-DTARGETS=<build dir>/noughts_targets.cmake] -P this file).
#
# Include rules of the layers:
#   game/**            standard headers, "game/..." and public "platform/..." headers only
#   platform/** (.h)   standard headers and "platform/..." only, except inside backend folders
#   platform/**        may include "platform/..." but never "game/..."
#   platform/**        the headers of a library that a backend adapts only inside the folders that
#                      adapt that library
# Other .cpp files of platform modules may include third-party headers; platform/core/math.h is
# the one public header that exposes GLM, which any file may use, and system headers may be used
# wherever the operating system is reached.
#
# Link rules (with TARGETS, the map of targets that cmake/NoughtsModules.cmake writes):
#   every folder with a target holds one; a target compiles only files of its own folder (and of
#   subfolders without a target of their own, such as null/ and detail/); every backend folder is
#   a target of its own
#   a file includes a header of the tree only when its target links the header's target, directly
#   or through a public link of what it links, and a library's headers only when it links it (or
#   takes its include folders, for a library loaded at run time)
#   a module of game/ or platform/ never links a backend that is chosen (only app/, a test or a
#   benchmark does)

set(std_headers
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
    cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
    csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
    exception execution filesystem forward_list fstream functional future initializer_list iomanip
    ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex
    new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore
    set shared_mutex source_location span sstream stack stdexcept stop_token streambuf string
    string_view syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map
    unordered_set utility valarray variant vector version)

# Every backend folder: each adapts a library, or the desktop's stand-ins for a phone's services,
# for the module it sits in.
set(backend_folders platform/audio/sdl_mixer platform/bridge/desktop platform/core/json
    platform/crypto/openssl platform/input/sdl platform/physics/bullet platform/render/gl
    platform/render/png platform/render/sdl platform/sdk/desktop platform/storage/json)
# Of those, the adapters that their module links itself because there is nothing to choose; the
# other backends are chosen, by app/ (or a test or a benchmark, for itself).
set(fixed_adapters platform/core/json platform/crypto/openssl platform/render/png
    platform/storage/json)

# The libraries that backends adapt: the paths of their headers, the folders that may include them
# and the target that links them. The first library whose header pattern matches is the one meant.
set(adapted_libraries sdl_mixer sdl2 nlohmann openssl bullet libpng epoxy freetype)
set(sdl_mixer_headers "^SDL_mixer\\.h$")
set(sdl_mixer_folders platform/audio/sdl_mixer)
set(sdl_mixer_target SDL2_mixer::SDL2_mixer)
set(sdl2_headers "^SDL2/" "^SDL[_.]")
set(sdl2_folders platform/audio/sdl_mixer platform/bridge/desktop platform/input/sdl
    platform/render/sdl)
set(sdl2_target SDL2::SDL2)
set(nlohmann_headers "^nlohmann/")
set(nlohmann_folders platform/core/json platform/storage/json)
set(nlohmann_target nlohmann_json::nlohmann_json)
set(openssl_headers "^openssl/")
set(openssl_folders platform/crypto/openssl)
set(openssl_target OpenSSL::Crypto)
set(bullet_headers "^bt[A-Z]" "^Bullet" "^LinearMath/")
set(bullet_folders platform/physics/bullet)
set(bullet_target PkgConfig::BULLET)
set(libpng_headers "^png\\.h$")
set(libpng_folders platform/render/png)
set(libpng_target PkgConfig::LIBPNG)
set(epoxy_headers "^epoxy/")
set(epoxy_folders platform/render/gl)
set(epoxy_target PkgConfig::EPOXY)
set(freetype_headers "^ft2build\\.h$" "^freetype")
set(freetype_folders platform/render/gl)
set(freetype_target PkgConfig::FREETYPE)
# Libraries that no backend adapts (GLM is the engine's vector types; the rest serve the tests,
# the benchmarks and the tools), for the link rule only.
set(other_libraries glm gtest gmock benchmark cli11 x11)
set(glm_headers "^glm/")
set(glm_target glm::glm)
set(gtest_headers "^gtest/")
set(gtest_target GTest::gtest)
set(gmock_headers "^gmock/")
set(gmock_target GTest::gmock)
set(benchmark_headers "^benchmark/")
set(benchmark_target benchmark::benchmark)
set(cli11_headers "^CLI/")
set(cli11_target CLI11::CLI11)
set(x11_headers "^X11/")
set(x11_target PkgConfig::X11_TEST)
set(public_third_party "platform/core/math.h")

# The library (of <libraries>) whose headers <header> is one of, or "" for none of them.
function(library_of header libraries out)
    foreach(library IN LISTS libraries)
        foreach(pattern IN LISTS ${library}_headers)
            if(header MATCHES "${pattern}")
                set(${out} ${library} PARENT_SCOPE)
                return()
            endif()
        endforeach()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

# Whether <file> lies in one of <folders> (or below it).
function(in_folders file folders out)
    foreach(folder IN LISTS folders)
        string(FIND "${file}" "${folder}/" at)
        if(at EQUAL 0)
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

# The includes of <path>: one "<...>" or "\"...\"" entry each, comments and spacing left out.
function(read_includes path out)
    file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include")
    set(includes "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" include "${line}")
        string(REGEX REPLACE "[ \t]*//.*$" "" include "${include}")
        if(include MATCHES "^<[^>]+>")
            list(APPEND includes "${CMAKE_MATCH_0}")
        elseif(include MATCHES "^\"[^\"]+\"")
            list(APPEND includes "${CMAKE_MATCH_0}")
        endif()
    endforeach()
    set(${out} "${includes}" PARENT_SCOPE)
endfunction()

set(errors "")
# Adds one error, its pieces joined.
macro(fail)
    string(CONCAT failure ${ARGN})
    list(APPEND errors "${failure}")
endmacro()

# --- Include rules of the layers

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/game/*.h ${ROOT}/game/*.cpp
     ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp)
foreach(file IN LISTS files)
    read_includes(${ROOT}/${file} includes)
    string(REGEX MATCH "^[a-z]+" layer ${file})
    in_folders(${file} "${backend_folders}" in_backend)
    foreach(include IN LISTS includes)
        if(include MATCHES "^<([^>]+)>")
            set(header ${CMAKE_MATCH_1})
            list(FIND std_headers ${header} std_index)
            if(std_index GREATER -1)
                continue()
            endif()
            if(layer STREQUAL "game")
                fail("${file}: game code includes the third-party header <${header}>")
                continue()
            endif()
            library_of(${header} "${adapted_libraries}" library)
            if(library)
                in_folders(${file} "${${library}_folders}" allowed)
                if(NOT allowed)
                    list(JOIN ${library}_folders ", " where)
                    fail("${file}: includes <${header}>, which only ${where} may include")
                endif()
            elseif(file MATCHES "\\.h$" AND NOT in_backend)
                list(FIND public_third_party ${file} allowed)
                if(allowed EQUAL -1)
                    fail("${file}: a public platform header includes the third-party header <${header}>")
                endif()
            endif()
        elseif(include MATCHES "^\"([^\"]+)\"")
            set(header ${CMAKE_MATCH_1})
            if(layer STREQUAL "platform" AND header MATCHES "^game/")
                fail("${file}: platform code includes the game header \"${header}\"")
            elseif(layer STREQUAL "game")
                if(NOT header MATCHES "^(game|platform)/")
                    fail("${file}: game code includes \"${header}\", not a path from the root")
                endif()
                in_folders(${header} "${backend_folders}" backend_header)
                if(backend_header)
                    fail("${file}: game code includes the backend header \"${header}\"")
                endif()
                if(header MATCHES "/detail/")
                    fail("${file}: game code includes the private header \"${header}\"")
                endif()
            endif()
        endif()
    endforeach()
endforeach()

# --- Link rules

if(DEFINED TARGETS)
    include(${TARGETS})

    foreach(target IN LISTS targets)
        set(folder ${${target}_folder})
        if(DEFINED owner_of_${folder})
            fail("${folder}: holds two targets, ${owner_of_${folder}} and ${target}: give each a "
                 "folder of its own")
        endif()
        set(owner_of_${folder} ${target})
    endforeach()

    # The target whose folder holds <file> (a path from the root): the target of the nearest folder
    # above it with a CMakeLists.txt; "" where that folder has no target, "-" where this build does
    # not read it (fuzz/ without its option, the tests' fixtures in a build without the tests).
    macro(owner_of_file file out)
        set(${out} "")
        get_filename_component(owner_folder "${file}" DIRECTORY)
        while(owner_folder)
            if(DEFINED owner_of_${owner_folder})
                set(${out} ${owner_of_${owner_folder}})
                break()
            endif()
            if(EXISTS ${ROOT}/${owner_folder}/CMakeLists.txt)
                list(FIND folders "${owner_folder}" read)
                if(read EQUAL -1)
                    set(${out} "-")
                endif()
                break()
            endif()
            get_filename_component(owner_folder "${owner_folder}" DIRECTORY)
        endwhile()
    endmacro()

    foreach(folder IN LISTS backend_folders)
        if(NOT DEFINED owner_of_${folder})
            fail("${folder}: a backend folder without a target of its own")
        endif()
    endforeach()

    # Every file of the tree's code belongs to the target of its folder, and a folder without a
    # target of its own is the null/ or detail/ folder of the target above it. A target's sources
    # made at configure time belong to it.
    file(GLOB_RECURSE tree_files RELATIVE ${ROOT} ${ROOT}/app/*.h ${ROOT}/app/*.cpp
         ${ROOT}/game/*.h ${ROOT}/game/*.cpp ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp
         ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp
         ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp ${ROOT}/fuzz/*.h ${ROOT}/fuzz/*.cpp)
    foreach(file IN LISTS tree_files)
        owner_of_file(${file} owner)
        get_filename_component(folder ${file} DIRECTORY)
        if(owner STREQUAL "-")
            continue()
        elseif(NOT owner)
            fail("${file}: lies in no target's folder")
            continue()
        endif()
        set(owner_folder ${${owner}_folder})
        if(NOT folder STREQUAL owner_folder AND NOT folder MATCHES "^${owner_folder}/(null|detail)$")
            fail("${folder}: a folder of code without a target of its own (only a module's null/ "
                 "and detail/ folders are part of the target above them)")
        endif()
        list(APPEND files_of_${owner} ${ROOT}/${file})
    endforeach()
    foreach(target IN LISTS targets)
        list(APPEND files_of_${target} ${${target}_made})
        foreach(source IN LISTS ${target}_sources)
            file(RELATIVE_PATH source ${ROOT} ${source})
            owner_of_file(${source} owner)
            if(NOT owner STREQUAL target)
                if(NOT owner)
                    set(owner "no target")
                elseif(owner STREQUAL "-")
                    set(owner "a folder this build does not read")
                endif()
                fail("${${target}_folder}: ${target} compiles ${source}, a file of ${owner} "
                     "(link a library that holds it instead)")
            endif()
        endforeach()
    endforeach()

    foreach(target IN LISTS targets)
        set(uses ${${target}_uses})
        set(folder ${${target}_folder})
        in_folders(${folder}/ "${backend_folders}" is_backend)
        if(folder MATCHES "^(game|platform)/" AND NOT is_backend)
            foreach(backend IN LISTS backend_folders)
                list(FIND fixed_adapters ${backend} fixed)
                if(fixed EQUAL -1 AND DEFINED owner_of_${backend})
                    list(FIND uses ${owner_of_${backend}} chosen)
                    if(chosen GREATER -1)
                        fail("${folder}: ${target} links the backend ${owner_of_${backend}}, "
                             "which only app/ (or a test or a benchmark) chooses")
                    endif()
                endif()
            endforeach()
        endif()
        foreach(path IN LISTS files_of_${target})
            file(RELATIVE_PATH file ${ROOT} ${path})
            read_includes(${path} includes)
            foreach(include IN LISTS includes)
                if(include MATCHES "^<([^>]+)>")
                    library_of(${CMAKE_MATCH_1} "${adapted_libraries};${other_libraries}" library)
                    if(library)
                        list(FIND uses ${${library}_target} linked)
                        if(linked EQUAL -1)
                            fail("${file}: includes ${include}, but ${target} does not link "
                                 "${${library}_target}")
                        endif()
                    endif()
                    continue()
                endif()
                string(REGEX REPLACE "^\"(.*)\"$" "\\1" header "${include}")
                get_filename_component(here ${file} DIRECTORY)
                if(EXISTS ${ROOT}/${header})
                    set(header_file ${header})
                elseif(EXISTS ${ROOT}/${here}/${header})
                    set(header_file ${here}/${header})
                else()
                    continue()
                endif()
                owner_of_file(${header_file} owner)
                if(NOT owner)
                    fail("${file}: includes \"${header}\", which no target's folder holds")
                    continue()
                elseif(owner STREQUAL "-")
                    fail("${file}: includes \"${header}\", which this build does not compile")
                    continue()
                endif()
                list(FIND uses ${owner} linked)
                if(linked EQUAL -1)
                    fail("${file}: includes \"${header}\" of ${owner}, but ${target} does not "
                         "link ${owner}")
                endif()
            endforeach()
        endforeach()
    endforeach()
endif()

if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Layer rules broken:\n  ${text}")
endif()
