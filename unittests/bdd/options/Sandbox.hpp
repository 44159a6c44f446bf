#pragma once
// A throw-away folder holding a home folder and a current folder, with an environment of its
// own, so that settling can be tested against real option files without touching the real ones.

#include <bdd/Options.hpp>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ConfigPrinter.hpp"
#include "ScratchFolder.hpp"

namespace bdd::optionstest {

class Sandbox {
 public:
  Sandbox();

  const std::filesystem::path& root() const { return root_.path(); }
  std::filesystem::path home() const { return root() / "home"; }
  std::filesystem::path work() const { return root() / "work"; }

  // Writes `text` to `file`, replacing what was there.
  static void write(const std::filesystem::path& file, std::string_view text);

  // The variables the settled run sees; HOME names home() to begin with.
  std::map<std::string, std::string> environment;

  // Option sources with `arguments` as the command line and work() as the current folder.
  OptionSources sources(std::vector<std::string> arguments) const;
  Settled settle(std::vector<std::string> arguments, const Config& start = defaultConfig()) const;

 private:
  testsupport::ScratchFolder root_{"bdd-options"};
};

// What a settled outcome is, for failure messages: the rejection's text, "help", or "config".
std::string describe(const Settled& settled);

}  // namespace bdd::optionstest
