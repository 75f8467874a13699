# The include rules of the layers, checked on every build (cmake -DROOT=<source dir> -P this file).
#
#   game/**            standard headers, "game/..." and public "platform/..." headers only
#   platform/** (.h)   standard headers and "platform/..." only, except inside backend folders
#   platform/**        may include "platform/..." but never "game/..."
#   platform/**        the headers of a library that a backend adapts only inside backend folders
# Backend folders (named for the library they adapt) and .cpp files of platform modules may include
# third-party headers; platform/core/math.h is the one public header that exposes GLM, which any
# file may use, and system headers may be used wherever the operating system is reached.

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
set(backend_folders bullet sdl sdl_mixer gl openssl desktop stb freetype json png)
# The libraries those folders adapt, by the paths of their headers.
set(adapted_library_headers "^nlohmann/" "^openssl/" "^SDL" "^bt[A-Z]" "^Bullet" "^LinearMath/"
    "^png\\.h$" "^epoxy/" "^ft2build\\.h$" "^freetype" "^stb_")
set(public_third_party "platform/core/math.h")

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/game/*.h ${ROOT}/game/*.cpp
     ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp)
set(errors "")
foreach(file IN LISTS files)
    file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include")
    string(REGEX MATCH "^[a-z]+" layer ${file})
    set(in_backend FALSE)
    foreach(folder IN LISTS backend_folders)
        if(file MATCHES "/${folder}/")
            set(in_backend TRUE)
        endif()
    endforeach()
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" target "${line}")
        string(REGEX REPLACE "[ \t]*//.*$" "" target "${target}")
        if(target MATCHES "^<([^>]+)>")
            set(header ${CMAKE_MATCH_1})
            list(FIND std_headers ${header} std_index)
            if(std_index GREATER -1)
                continue()
            endif()
            if(layer STREQUAL "game")
                list(APPEND errors "${file}: game code includes the third-party header <${header}>")
                continue()
            endif()
            if(in_backend)
                continue()
            endif()
            set(adapted FALSE)
            foreach(pattern IN LISTS adapted_library_headers)
                if(header MATCHES "${pattern}")
                    set(adapted TRUE)
                endif()
            endforeach()
            if(adapted)
                list(APPEND errors
                     "${file}: includes <${header}>, which only a backend folder may include")
            elseif(file MATCHES "\\.h$")
                list(FIND public_third_party ${file} allowed)
                if(allowed EQUAL -1)
                    list(APPEND errors
                         "${file}: a public platform header includes the third-party header <${header}>")
                endif()
            endif()
        elseif(target MATCHES "^\"([^\"]+)\"")
            set(header ${CMAKE_MATCH_1})
            if(layer STREQUAL "platform" AND header MATCHES "^game/")
                list(APPEND errors "${file}: platform code includes the game header \"${header}\"")
            elseif(layer STREQUAL "game")
                if(NOT header MATCHES "^(game|platform)/")
                    list(APPEND errors "${file}: game code includes \"${header}\"; use a path from the root")
                endif()
                foreach(folder IN LISTS backend_folders)
                    if(header MATCHES "^platform/.*/${folder}/")
                        list(APPEND errors "${file}: game code includes the backend header \"${header}\"")
                    endif()
                endforeach()
                if(header MATCHES "/detail/")
                    list(APPEND errors "${file}: game code includes the private header \"${header}\"")
                endif()
            endif()
        endif()
    endforeach()
endforeach()

if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Layer rules broken:\n  ${text}")
endif()
