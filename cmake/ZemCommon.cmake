# Compiler settings shared by every target of the project.

add_compile_options(-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)
if(ZEM_WERROR)
    add_compile_options(-Werror)
endif()

if(ZEM_SANITIZE)
    string(REPLACE "," ";" _zem_sanitizers "${ZEM_SANITIZE}")
    foreach(s IN LISTS _zem_sanitizers)
        add_compile_options(-fsanitize=${s})
        add_link_options(-fsanitize=${s})
    endforeach()
    add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    # GCC's flow analysis under sanitizers reports uninitialised members inside the
    # standard library (std::regex, std::function) that are not there.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
    add_compile_definitions(ZEM_SANITIZED=1)
endif()

# zem_output(target DIR): place a target's binary in DIR (a deliverable's folder).
function(zem_output target dir)
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${dir}
        LIBRARY_OUTPUT_DIRECTORY ${dir})
endfunction()

# zem_gtest(NAME SOURCES... LIBS ...): a GoogleTest executable registered with ctest.
function(zem_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    include(GoogleTest)
    if(ARG_PROPERTIES)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${ARG_PROPERTIES})
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
    endif()
endfunction()

# zem_add_subdirs(): add every folder below the current one that has a CMakeLists.txt,
# so that a new family of tests, benchmarks or fuzz targets needs no edit here.
function(zem_add_subdirs)
    file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    list(SORT dirs)
    foreach(f IN LISTS dirs)
        get_filename_component(d ${f} DIRECTORY)
        add_subdirectory(${d})
    endforeach()
endfunction()

# Fuzz builds instrument every target for coverage; the fuzz targets link libFuzzer.
if(ZEM_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ZEM_FUZZ needs clang (configure with CC=clang-14 CXX=clang++-14)")
    endif()
    # UBSan findings stop the fuzzer like any crash, so none goes unnoticed in the log.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# zem_fuzz_target(NAME SOURCES... LIBS ... CORPUS dir): a libFuzzer target. In a fuzz build
# (ZEM_FUZZ=ON, clang) it links libFuzzer; in every other build the same entry point is
# linked with a replay driver and run by ctest over the seed corpus, so the seeds stay
# regression tests.
function(zem_fuzz_target name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    if(ZEM_FUZZ)
        add_executable(${name} ${ARG_SOURCES})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
        add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
        if(ARG_CORPUS)
            add_test(NAME fuzz_replay.${name} COMMAND ${name} ${ARG_CORPUS})
        endif()
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
