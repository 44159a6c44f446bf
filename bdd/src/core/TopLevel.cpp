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

#include "../report/CrashReport.hpp"
#include "../text/Quoted.hpp"

namespace bdd {
namespace {

extern "C" void doNothing(int) {}

// Writes to a pipe without a reader (SIGPIPE) and beyond the file-size limit (SIGXFSZ) would
// kill the process; with a handler installed they fail with EPIPE and EFBIG instead, which the
// sinks and the failure record report like any other write error. A handler, unlike SIG_IGN,
// is reset to the default by exec, so the processes that items start get the disposition this
// process was started with. One that was already ignored is left so: that was not our choice.
// This is a process-wide registration, unavoidable for the purpose; it is made once, before
// `main` starts any thread, and never undone.
void turnFatalWriteSignalsIntoErrors() {
  for (const int signal : {SIGPIPE, SIGXFSZ}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
      continue;
    struct sigaction action {};
    action.sa_handler = doNothing;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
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
    err.write(detail::escaped(name));
    err.write(": ");
    err.write(detail::escaped(what));
    err.write("\n");
  } catch (...) {
    // Standard error is gone too; the status still says that the run failed.
  }
}

}  // namespace

int runTopLevel(int argc, char** argv, void (*main)(const Process&)) {
  turnFatalWriteSignalsIntoErrors();
  const std::string name = programName(argc, argv);
  // The locale's encoding, read once; a terminal sees each line as it is decided.
  const TextEncoding encoding = TextEncoding::ofEnvironment();
  const bool outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  FileDescriptorSink out(STDOUT_FILENO, "standard output",
                         outIsTerminal ? Delivery::byLine : Delivery::timely, encoding);
  FileDescriptorSink err(STDERR_FILENO, "standard error", Delivery::byLine, encoding);
  const detail::CrashReporting crashes(name, out, err);
  int status = 0;
  try {
    const Process process{realSources(argc, argv, name), out, err, outIsTerminal};
    try {
      main(process);
    } catch (const ExitRequest& request) {
      status = request.status;
    }
    // Output still buffered is part of the run: a failure to deliver it is the run's failure
    // too, and is handled here like one from inside `main`.
    out.flush();
  } catch (const std::system_error& error) {
    // A reader that stopped reading the report is not a failure of the run.
    const bool readerGone = error.code() == std::errc::broken_pipe && out.firstError() == EPIPE;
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
  flushQuietly(out);
  flushQuietly(err);
  return status;
}

}  // namespace bdd
