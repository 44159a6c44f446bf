#pragma once
// Settling a run's configuration from its four sources, earliest first:
//   1. the configuration handed to the runner,
//   2. the option files: "$HOME/.bdd", then "./.bdd" (each holds command-line options; a UTF-8
//      byte-order mark at the start is skipped),
//   3. the environment: BDD_OPTIONS (command-line options) and NO_COLOR,
//   4. the command line.
// A later source overrides an earlier one option by option; repeatable options (--match,
// --skip, --fail-on) accumulate, and each flag has a negated form (--no-fail-fast, ...) so that
// a later source can undo an earlier one. Within the environment, an option in BDD_OPTIONS wins
// over NO_COLOR.
//
// Settling is pure: it reads only what `OptionSources` hands it (and the two option files) and
// prints nothing. The runner prints the help text or the rejection and turns them into an exit
// request.
//
// Outcomes, in this order of precedence:
//   - "--help" on the command line (as an option, not as another option's value) gives
//     HelpRequested, even when other options are rejected: whoever asks for help is likely
//     fixing them. Help is a request of the command line only: from an option file or
//     BDD_OPTIONS it is rejected, so that no stray file can turn every run into help;
//   - otherwise the first problem in source order gives OptionsRejected: an unreadable or
//     malformed option file, an option file or BDD_OPTIONS of more than 1 MiB, an unknown
//     option, a stray argument, a missing or malformed value, a value given to a flag
//     ("--fail-fast=true": flags take none), a --failure-report name holding a NUL byte, --help
//     outside the command line, or --rerun without --failure-report from any source;
//   - otherwise the settled Config. A relative --failure-report FILE from an option source is
//     taken relative to `currentDirectory`.

#include <bdd/Config.hpp>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bdd {

// What the process offers for settling; tests build their own.
struct OptionSources {
  // Command-line arguments, without the program's name.
  std::vector<std::string> arguments;
  // Looks up an environment variable (HOME, BDD_OPTIONS, NO_COLOR); nullopt when it is unset.
  // An empty function stands for an empty environment.
  std::function<std::optional<std::string>(std::string_view)> environment;
  // The folder in which "./.bdd" is looked for, and against which relative file names in
  // options are taken.
  std::filesystem::path currentDirectory;
  // The program's name, for the help text's usage line.
  std::string programName;
};

// The options asked for the help text; it goes to standard output and the run ends with 0.
struct HelpRequested {
  std::string text;
};

// An option was rejected; the message (one line, naming the option and the source it came
// from) goes to standard error and the run ends with 1.
struct OptionsRejected {
  std::string message;
};

using Settled = std::variant<Config, HelpRequested, OptionsRejected>;

Settled settle(const Config& start, const OptionSources& sources);

}  // namespace bdd
