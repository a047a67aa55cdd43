# Warnings and sanitizers for the project's own targets only; and the layer
# check first, so no target of ours builds past a forbidden include.
function(zunda_options target)
  add_dependencies(${target} camadas)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wno-missing-field-initializers)
  if(ZUNDA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(ZUNDA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(ZUNDA_FUZZ)
    # Coverage for the fuzzer in every library; the fuzz programs link the fuzzer itself.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(ZUNDA_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# zunda_layer(NAME SOURCES... DEPS ...): one static library per layer, target zunda_NAME.
function(zunda_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A layer with headers only so far.
    add_library(zunda_${name} INTERFACE)
    target_include_directories(zunda_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(zunda_${name} INTERFACE ${ARG_DEPS})
    add_dependencies(zunda_${name} camadas)
    return()
  endif()
  add_library(zunda_${name} STATIC ${ARG_SOURCES})
  target_include_directories(zunda_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(zunda_${name} PUBLIC ${ARG_DEPS})
  zunda_options(zunda_${name})
endfunction()

# zunda_platform_impl(NAME SOURCES... DEPS ...): one implementation of a platform
# interface over an outside library, target zunda_platform_NAME.
function(zunda_platform_impl name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(zunda_platform_${name} STATIC ${ARG_SOURCES})
  target_link_libraries(zunda_platform_${name} PUBLIC zunda_platform ${ARG_DEPS})
  zunda_options(zunda_platform_${name})
endfunction()

# zunda_test(NAME [OWN_MAIN] SOURCES... DEPS ...): one GoogleTest executable, registered
# with CTest. OWN_MAIN: the sources bring main() (the Qt tests need their QApplication there).
function(zunda_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_definitions(${name} PRIVATE ZUNDA_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  zunda_options(${name})
  # Each test carries its executable's name as a label, so a run can pick whole layers (ctest -L).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${name})
endfunction()

# zunda_bench(NAME SOURCES... DEPS ...): one Google Benchmark executable.
function(zunda_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  zunda_options(${name})
endfunction()
