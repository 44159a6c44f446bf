# Configures the project in a folder of its own with one compiler and expects the configuration
# to stop with the message that names the compilers that build the project.
#
#   cmake -DSOURCE=<project> -DSCRATCH=<folder> -DGENERATOR=<generator> -DCOMPILER=<name>
#         [-DFLAGS=<compiler flags>] [-DIDENTITY=<id> <version>] -DEXPECTED=<regex of the refusal>
#         -P RefusedCompiler.cmake
#
# With IDENTITY (e.g. "GNU 11.4.0"), CMake takes COMPILER to be that compiler and version without
# asking it: a toolchain file states what CMake's identification would otherwise find, so versions
# that are not installed can be tried. When COMPILER is not installed it says so, and ctest counts
# the test as skipped.

find_program(compiler NAMES "${COMPILER}" NO_CACHE)
if(NOT compiler)
  message("${COMPILER} is not installed: nothing to try")
  return()
endif()

file(REMOVE_RECURSE "${SCRATCH}")
set(toolchain "")
if(IDENTITY)
  string(REPLACE " " ";" identity "${IDENTITY}")
  list(GET identity 0 id)
  list(GET identity 1 version)
  file(WRITE "${SCRATCH}/toolchain.cmake" "set(CMAKE_CXX_COMPILER \"${compiler}\")
set(CMAKE_CXX_COMPILER_ID_RUN TRUE)
set(CMAKE_CXX_COMPILER_FORCED TRUE)
set(CMAKE_CXX_COMPILER_ID ${id})
set(CMAKE_CXX_COMPILER_VERSION ${version})
")
  set(toolchain "--toolchain" "${SCRATCH}/toolchain.cmake")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${SCRATCH}/build" -G "${GENERATOR}" ${toolchain}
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
