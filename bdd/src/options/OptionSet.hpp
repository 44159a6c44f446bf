#pragma once
// The options that one source gives, before they are laid over the sources that come before it.
//
// Unset fields leave the earlier value alone; lists are added to what came before.

#include <bdd/Config.hpp>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bdd::detail {

struct OptionSet {
  bool help = false;
  std::vector<std::string> match;
  std::vector<std::string> skip;
  std::optional<bool> failFast;
  std::optional<bool> randomize;
  std::optional<std::uint64_t> seed;
  std::optional<unsigned> jobs;
  // --no-fail-on was given: the conditions of earlier sources are dropped before this source's
  // own (those given after its last --no-fail-on) are added.
  bool failOnReset = false;
  bool failOnEmpty = false;
  bool failOnFocused = false;
  bool failOnPending = false;
  std::optional<ColorMode> color;
  std::optional<std::filesystem::path> failureReport;
  std::optional<bool> rerun;
};

// Lays `options` over `config`, option by option.
void layOver(Config& config, const OptionSet& options);

}  // namespace bdd::detail
