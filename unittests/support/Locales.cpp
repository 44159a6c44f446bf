/*
 * Builds a locale by running the localedef tool in a child process and waiting for it. Failing to
 * start it and an unsuccessful end both become a runtime_error.
 */
#include "Locales.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>
#include <vector>

extern char** environ;

namespace testsupport {

void buildLocale(const std::filesystem::path& folder, const std::string& source,
                 const std::string& charmap, const std::string& name) {
  // The first word is the program's own name. localedef takes an output name containing a slash as
  // a directory to write.
  std::vector<std::string> words{"localedef", "-i",    source,
                                 "-f",        charmap, (folder / name).string()};
  std::vector<char*> argv;
  for (auto& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawnp(&child, "localedef", nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start localedef (package libc-bin)");
  int status = 0;
  ::waitpid(child, &status, 0);
  // The exit status has meaning only after a normal exit, so that is tested first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("localedef failed to build " + name + " (package locales)");
}

}  // namespace testsupport
