# With LUMRA_BUILD_FUZZERS on and clang as the compiler, every target is built
# with libFuzzer's coverage instrumentation, AddressSanitizer, UBSan and the
# standard library's own checks, and the fuzz targets of tests/fuzz are added
# (LUMRA_FUZZING). Use a build folder of its own, configured with
# CC=clang CXX=clang++.
set(LUMRA_FUZZING OFF)
if(LUMRA_BUILD_FUZZERS)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(LUMRA_FUZZING ON)
        add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                            -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
        add_link_options(-fsanitize=address,undefined)
    else()
        message(WARNING "LUMRA_BUILD_FUZZERS needs clang (CC=clang CXX=clang++); no fuzzer is built")
    endif()
endif()
