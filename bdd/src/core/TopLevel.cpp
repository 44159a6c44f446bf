/*
 * Wraps a program's main function with the real process: standard streams, arguments, environment
 * and working directory. Whatever the function throws is turned into an exit status here, and no
 * exception from it goes further. Both sinks are flushed last, whichever way it ended.
 */
#include <signal.h>
#include <unistd.h>

#include <bdd/Exit.hpp>
#include <bdd/FileDescriptorSink.hpp>
#include <bdd/Process.hpp>
#include <bdd/TopLevel.hpp>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace bdd {
namespace {

// With the signal ignored, writing to a closed pipe fails with EPIPE instead of killing the
// process, and the sink turns that into a system_error handled below.
void ignoreBrokenPipes() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

std::string programName(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0')
    return "test-program";
  // "/usr/bin/specs" becomes "specs"; a name without a slash is kept whole.
  const std::string path = argv[0];
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

OptionSources realSources(int argc, char** argv, const std::string& name) {
  OptionSources sources;
  // Starts at 1 because argv[0] is the program's name.
  for (int i = 1; i < argc; ++i)
    sources.arguments.emplace_back(argv[i]);
  sources.environment = [](std::string_view variable) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(variable).c_str());
    if (value == nullptr)
      return std::nullopt;
    return std::string(value);
  };
  // A folder that has been removed still serves: "./.bdd" is then simply not found.
  std::error_code error;
  sources.currentDirectory = std::filesystem::current_path(error);
  if (error)
    sources.currentDirectory = ".";
  sources.programName = name;
  return sources;
}

void flushQuietly(OutputSink& sink) {
  try {
    sink.flush();
  } catch (...) {
    // Nothing is left to tell the failure to.
  }
}

void reportEscaped(OutputSink& err, const std::string& name, std::string_view what) {
  try {
    err.write(name);
    err.write(": ");
    err.write(what);
    err.write("\n");
  } catch (...) {
    // Standard error is gone too; the status still says that the run failed.
  }
}

}  // namespace

int runTopLevel(int argc, char** argv, void (*main)(const Process&)) {
  ignoreBrokenPipes();
  const std::string name = programName(argc, argv);
  // Declared outside the try block so that the handlers and the final flushes can still use them.
  FileDescriptorSink out(STDOUT_FILENO, "standard output");
  FileDescriptorSink err(STDERR_FILENO, "standard error");
  int status = 0;
  try {
    const Process process{realSources(argc, argv, name), out, err, ::isatty(STDOUT_FILENO) == 1};
    main(process);
  } catch (const ExitRequest& request) {
    status = request.status;
  } catch (const std::system_error& error) {
    // A reader that stopped reading the report is not a failure of the run.
    const bool readerGone = error.code() == std::errc::broken_pipe && out.firstError() == EPIPE;
    // The error code alone could stem from another pipe, such as standard error, so the output
    // sink must have met EPIPE too; then the status stays 0 and nothing is printed.
    if (!readerGone) {
      reportEscaped(err, name, error.what());
      status = 1;
    }
  } catch (const std::exception& error) {
    reportEscaped(err, name, error.what());
    status = 1;
  } catch (...) {
    reportEscaped(err, name, "an exception of unknown type");
    status = 1;
  }
  // Errors are swallowed here so that the status already decided is still returned.
  flushQuietly(out);
  flushQuietly(err);
  return status;
}

}  // namespace bdd
