# --- Tools around the program ----------------------------------------------------------------
# The generator of large callers logs, which bench/run-benchmarks.sh times the program on, is
# built by default. The micro-benchmarks and the fuzz targets need packages a plain build does
# without, so they wait for their options.

option(WENDROP_LOG_GENERATOR "Build wendrop-generate-log, the writer of large callers logs" ON)
option(WENDROP_BENCHMARKS "Build the micro-benchmarks (needs the benchmark package)" OFF)
option(WENDROP_FUZZ "Build the fuzz targets (needs clang++ and its fuzzer runtime)" OFF)

if(WENDROP_LOG_GENERATOR)
  add_executable(wendrop-generate-log tools/generate_callers_log.cc)
endif()

if(WENDROP_BENCHMARKS)
  find_package(benchmark REQUIRED)
  add_executable(wendrop_micro_benchmarks bench/micro_benchmarks.cc)
  target_link_libraries(wendrop_micro_benchmarks PRIVATE wendrop_core benchmark::benchmark
                                                         benchmark::benchmark_main)
endif()

if(WENDROP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "WENDROP_FUZZ needs clang++: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # A core of its own, instrumented for coverage and the sanitizers, so the program and the
  # tests of the same tree stay as they are. Undefined behaviour stops the run, as a crash does.
  set(WENDROP_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all
                              -fno-omit-frame-pointer)
  add_library(wendrop_core_fuzzing STATIC ${WENDROP_CORE_SOURCES})
  target_include_directories(wendrop_core_fuzzing PUBLIC src ${WENDROP_GENERATED_DIR})
  target_compile_options(wendrop_core_fuzzing PRIVATE -fsanitize=fuzzer-no-link
                                                      ${WENDROP_FUZZ_SANITIZERS})
  foreach(fuzzer parse_callers_line number_reader setup_file line_reader)
    add_executable(${fuzzer}_fuzzer fuzz/${fuzzer}_fuzzer.cc)
    target_link_libraries(${fuzzer}_fuzzer PRIVATE wendrop_core_fuzzing)
    target_compile_options(${fuzzer}_fuzzer PRIVATE -fsanitize=fuzzer ${WENDROP_FUZZ_SANITIZERS})
    target_link_options(${fuzzer}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
endif()
