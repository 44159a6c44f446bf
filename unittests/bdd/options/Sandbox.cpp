#include "Sandbox.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace bdd::optionstest {

Sandbox::Sandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bdd-options-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  root_ = pattern;
  std::filesystem::create_directory(home());
  std::filesystem::create_directory(work());
  environment["HOME"] = home().string();
}

Sandbox::~Sandbox() {
  // Tests take permissions away; give them back so that everything can be removed.
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(root_, ignored);
}

void Sandbox::write(const std::filesystem::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

OptionSources Sandbox::sources(std::vector<std::string> arguments) const {
  return OptionSources{
      std::move(arguments),
      [variables = environment](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(std::string(name));
        if (found == variables.end()) {
          return std::nullopt;
        }
        return found->second;
      },
      work(),
      "spec-runner",
  };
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
