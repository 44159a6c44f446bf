# Configures the project in a folder of its own with one compiler and expects the configuration
# to stop with the message that names the compilers that build the project.
#
#   cmake -DSOURCE=<project> -DSCRATCH=<folder> -DGENERATOR=<generator> -DCOMPILER=<name>
#         [-DFLAGS=<compiler flags>] -DEXPECTED=<regex of the refusal> -P RefusedCompiler.cmake
#
# When COMPILER is not installed it says so, and ctest counts the test as skipped.

find_program(compiler NAMES "${COMPILER}" NO_CACHE)
if(NOT compiler)
  message("${COMPILER} is not installed: nothing to try")
  return()
endif()

file(REMOVE_RECURSE "${SCRATCH}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${SCRATCH}" -G "${GENERATOR}"
          "-DCMAKE_CXX_COMPILER=${compiler}" "-DCMAKE_CXX_FLAGS=${FLAGS}"
          -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCHMARKS=OFF
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
file(REMOVE_RECURSE "${SCRATCH}")

# CMake wraps a message over several lines; compare it as one.
string(REGEX REPLACE "[ \t\r\n]+" " " err "${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "configuring with ${COMPILER} ${FLAGS} succeeded:\n${out}")
endif()
if(NOT err MATCHES "needs GCC 12 or later, or Clang 16 or later")
  message(FATAL_ERROR "the refusal does not name the minimum versions:\n${err}")
endif()
if(NOT err MATCHES "${EXPECTED}")
  message(FATAL_ERROR "the refusal does not say why (${EXPECTED}):\n${err}")
endif()
message("refused as expected: ${err}")
