# Precompiled headers.
#
# Most of the compile time went into a few heavy headers that many files
# include: nlohmann/json, GoogleTest and Qt. Each set is compiled once into a
# precompiled header that whole targets reuse:
#
#   json   the standard library and nlohmann/json (with json_instantiation.h);
#          built by lumra_json, used by the targets whose files mostly work
#          with JSON: lumra_use_json_pch(<target>)
#   tests  the same plus GoogleTest (and its JSON printer); built by
#          lumra_test_support, used by every test program
#   shell  the same plus the Qt headers of the shell, for lumra alone
#
# A precompiled header costs every file that uses it the time to load it, so
# a target whose files rarely include JSON is better off without one.
#
# GCC takes a precompiled header only when it was built with the same
# options, so a target that shares one must not add options that change the
# predefined macros (-pthread does, through _REENTRANT); -Winvalid-pch then
# warns and the file is compiled without it. Configuring with
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without any, which shows whether
# every file includes what it uses.

set(LUMRA_PCH_STANDARD_HEADERS
    <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <deque> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <optional> <sstream> <string> <string_view> <thread> <utility>
    <vector>)
set(LUMRA_PCH_JSON_HEADERS ${LUMRA_PCH_STANDARD_HEADERS} ${PROJECT_SOURCE_DIR}/src/common/json_instantiation.h)

# Makes `target` the one that builds the json precompiled header.
function(lumra_json_precompiled_header target)
    target_precompile_headers(${target} PRIVATE ${LUMRA_PCH_JSON_HEADERS})
endfunction()

# Compiles `target` with the json precompiled header.
function(lumra_use_json_pch target)
    target_precompile_headers(${target} REUSE_FROM lumra_json)
    # json_instantiation.h promises nlohmann::json's members from lumra_json.
    target_link_libraries(${target} PRIVATE lumra_json)
endfunction()

# ccache caches files compiled with a precompiled header only when told that
# it cannot see the macros and time stamps inside it.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    find_program(ENV_PROGRAM env REQUIRED)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ENV_PROGRAM}
        CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options(-Xclang -fno-pch-timestamp)
    endif()
endif()
