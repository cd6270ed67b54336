# Shared build settings and the helpers every folder uses to declare its
# libraries, tests and fuzz targets.

set(VARENNA_WARNINGS -Wall -Wextra -Wshadow)
if(VARENNA_WERROR)
    list(APPEND VARENNA_WARNINGS -Werror)
endif()

if(VARENNA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(VARENNA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VARENNA_FUZZ needs clang (libFuzzer)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# varenna_library(NAME SOURCES... [DEPENDS libs...])
# One CMake library per folder, warnings on, included by folder name.
function(varenna_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${VARENNA_ROOT})
    target_compile_options(${name} PRIVATE ${VARENNA_WARNINGS})
    if(ARG_DEPENDS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    endif()
endfunction()

# varenna_test(MODULE NAME SOURCES... [LIBS libs...] [LABELS gpu|x11...])
# One GoogleTest executable; every test it holds is registered with CTest as
# MODULE.Suite.Case, so `ctest -R '^MODULE\.'` runs one module's tests.
# Tests labelled gpu run on SDL's offscreen driver (llvmpipe through EGL);
# tests labelled x11 run inside a private Xvfb server.
function(varenna_test module name)
    if(VARENNA_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    set(target test_${module}_${name})
    add_executable(${target} ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_options(${target} PRIVATE ${VARENNA_WARNINGS})
    target_include_directories(${target} PRIVATE ${VARENNA_ROOT})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    set(env "VARENNA_SOURCE_DIR=${VARENNA_ROOT}" "VARENNA_BINARY_DIR=${CMAKE_BINARY_DIR}")
    set(lock "")
    if("x11" IN_LIST ARG_LABELS)
        # Each test starts its own Xvfb; starting them one at a time avoids
        # two servers racing for the same display number. Test discovery reads
        # the launcher when the tests are declared, so it is set first.
        set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${VARENNA_ROOT}/scripts/with-xvfb)
        set(lock RESOURCE_LOCK xvfb)
    elseif("gpu" IN_LIST ARG_LABELS)
        list(APPEND env "SDL_VIDEODRIVER=offscreen")
    endif()
    gtest_discover_tests(${target}
        TEST_PREFIX ${module}.
        TEST_LIST ${target}_TESTS
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST)
    # Test discovery cannot carry list-valued properties (labels, environment),
    # so they are set by a script CTest runs after the discovered tests exist.
    set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
    file(WRITE ${properties_file}
        "if(${target}_TESTS)\n"
        "    set_tests_properties(\${${target}_TESTS} PROPERTIES\n"
        "        LABELS \"${ARG_LABELS}\"\n"
        "        ENVIRONMENT \"${env}\"\n"
        "        ${lock})\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
endfunction()

# varenna_fuzz(MODULE NAME SOURCES... [LIBS libs...] [SEEDS dir] [SEED_MAKER target])
# A libFuzzer target, built only with VARENNA_FUZZ. Its CTest test (label fuzz)
# copies the seeds into a fresh corpus in the build tree (the repository's
# seeds are never written), optionally runs SEED_MAKER with that folder as its
# argument to add generated seeds, then fuzzes for VARENNA_FUZZ_SECONDS.
set(VARENNA_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")
function(varenna_fuzz module name)
    if(NOT VARENNA_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "SEEDS;SEED_MAKER" "SOURCES;LIBS" ${ARGN})
    set(target fuzz_${module}_${name})
    add_executable(${target} ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_include_directories(${target} PRIVATE ${VARENNA_ROOT})
    target_compile_options(${target} PRIVATE ${VARENNA_WARNINGS})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set(corpus ${CMAKE_BINARY_DIR}/fuzz/corpus_${module}_${name})
    set(maker "")
    if(ARG_SEED_MAKER)
        set(maker $<TARGET_FILE:${ARG_SEED_MAKER}>)
    endif()
    add_test(NAME ${module}.fuzz.${name}
        COMMAND ${VARENNA_ROOT}/scripts/fuzz-one $<TARGET_FILE:${target}> ${corpus} ${VARENNA_FUZZ_SECONDS} "${ARG_SEEDS}" "${maker}")
    set_tests_properties(${module}.fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt (one
# folder per area of a module, one per tool).
function(varenna_add_subfolders)
    file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(dir ${entries})
        if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()
