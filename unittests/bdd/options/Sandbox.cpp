/*
 * Builds a small world of option sources in a scratch folder and settles options in it. The
 * constructor makes the home and work folders, tests then fill files and the environment, and
 * settle() passes both on through sources(), so changes made after that call do not count for it.
 */
#include "Sandbox.hpp"

#include <fstream>
#include <stdexcept>

#include "MadeUpProcess.hpp"

namespace bdd::optionstest {

Sandbox::Sandbox() {
  std::filesystem::create_directory(home());
  std::filesystem::create_directory(work());
  environment["HOME"] = home().string();
}

void Sandbox::write(const std::filesystem::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Flushing pushes buffered bytes out, so a failed open or write is noticed here and not lost in
  // the destructor.
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

OptionSources Sandbox::sources(std::vector<std::string> arguments) const {
  return testsupport::madeUpSources({.folder = work(),
                                     .arguments = std::move(arguments),
                                     .environment = environment,
                                     .programName = "spec-runner"});
}

Settled Sandbox::settle(std::vector<std::string> arguments, const Config& start) const {
  return bdd::settle(start, sources(std::move(arguments)));
}

std::string describe(const Settled& settled) {
  if (const auto* rejected = std::get_if<OptionsRejected>(&settled)) {
    return "rejected: " + rejected->message;
  }
  if (std::holds_alternative<HelpRequested>(settled)) {
    return "help requested";
  }
  return "a configuration";
}

}  // namespace bdd::optionstest
