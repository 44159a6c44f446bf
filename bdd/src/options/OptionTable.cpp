#include "OptionTable.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "../text/Quoted.hpp"

namespace bdd::detail {

namespace {

constexpr std::uint64_t maxJobs = 1024;
static_assert(maxJobs == 1024, "the help line of --jobs names the limit");

// The conditions that --fail-on names, each with the field that it turns on.
constexpr std::pair<std::string_view, bool Config::*> failOnConditions[] = {
    {"empty", &Config::failOnEmpty},
    {"focused", &Config::failOnFocused},
    {"pending", &Config::failOnPending},
};

// The words of a list "a,b" as they stand, empty ones included: CLI11's own delimiter drops
// empty words, and "empty,,focused" is to be rejected, not read as "empty,focused".
std::vector<std::string_view> commaSeparated(std::string_view list) {
  std::vector<std::string_view> words;
  for (;;) {
    const std::size_t comma = list.find(',');
    words.push_back(list.substr(0, comma));
    if (comma == std::string_view::npos) {
      return words;
    }
    list.remove_prefix(comma + 1);
  }
}

bool isDecimal(std::string_view text) {
  if (text.starts_with('-')) {
    text.remove_prefix(1);
  }
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number from `low` to `high`, written in decimal digits alone, or the reason it is not
// one. The text is written again as its plain number, which is what CLI11 then converts: CLI11
// itself would read "010" as octal, "0x10" as hexadecimal and "-1" as the largest number.
CLI::Validator wholeNumberFrom(std::uint64_t low, std::uint64_t high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        if (!isDecimal(text)) {
          return inQuotes(text) + " is not a whole number";
        }
        std::uint64_t number = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, number);
        if (error != std::errc{} || stop != end || number < low || number > high) {
          return inQuotes(text) + " is out of range (" + std::to_string(low) + " to " +
                 std::to_string(high) + ")";
        }
        text = std::to_string(number);
        return {};
      },
      "");
}

// A file name that the system can take whole, made absolute from `folder` when it is relative,
// so that it names the same file wherever the runner later opens it.
CLI::Validator absoluteFileName(const std::filesystem::path& folder) {
  return CLI::Validator(
      [&folder](std::string& name) -> std::string {
        if (name.empty()) {
          return "the file name is empty";
        }
        // The system's file names end at the first NUL: the rest of the name would be dropped.
        if (name.find('\0') != std::string::npos) {
          return "the file name " + inQuotes(name) + " holds a NUL byte";
        }
        if (const std::filesystem::path given(name); given.is_relative()) {
          name = (folder / given).native();
        }
        return {};
      },
      "");
}

// A list "a,b" of the conditions of --fail-on.
CLI::Validator failOnList() {
  return CLI::Validator(
      [](std::string& list) -> std::string {
        for (const std::string_view word : commaSeparated(list)) {
          const bool known =
              std::any_of(std::begin(failOnConditions), std::end(failOnConditions),
                          [word](const auto& condition) { return condition.first == word; });
          if (!known) {
            std::string names;
            for (const auto& condition : failOnConditions) {
              names += (names.empty() ? "" : ", ") + std::string(condition.first);
            }
            return inQuotes(word) + " is not one of " + names;
          }
        }
        return {};
      },
      "");
}

// What the options do. Each is a function of its own, so that the table below is constant data
// that names, for every option, the field it sets.

// Asks for the help text: answered from the command line before any source is read, and refused
// from every other source.
void answeredBeforeReading(Settling&) {}

template <auto field, auto value>
void sets(Settling& settling) {
  settling.config.*field = value;
}

// Earlier sources' conditions are dropped with those given before it in its own source.
void forgetsFailOn(Settling& settling) {
  for (const auto& condition : failOnConditions) {
    settling.config.*condition.second = false;
  }
}

std::string nameOf(const OptionEntry& entry) {
  return std::string(entry.names);
}

std::string helpOf(const OptionEntry& entry) {
  return std::string(entry.help);
}

// Each value is added to the end of the list, after those of earlier words and sources.
template <auto field>
CLI::Option* appends(CLI::App& app, const OptionEntry& entry, Settling& settling) {
  return app.add_option_function<std::string>(
      nameOf(entry),
      [&list = settling.config.*field](const std::string& value) { list.push_back(value); },
      helpOf(entry));
}

template <auto field, std::uint64_t low, std::uint64_t high>
CLI::Option* wholeNumber(CLI::App& app, const OptionEntry& entry, Settling& settling) {
  return app.add_option(nameOf(entry), settling.config.*field, helpOf(entry))
      ->transform(wholeNumberFrom(low, high));
}

template <auto field>
CLI::Option* fileName(CLI::App& app, const OptionEntry& entry, Settling& settling) {
  return app.add_option(nameOf(entry), settling.config.*field, helpOf(entry))
      ->transform(absoluteFileName(settling.currentDirectory));
}

CLI::Option* failOn(CLI::App& app, const OptionEntry& entry, Settling& settling) {
  return app
      .add_option_function<std::string>(
          nameOf(entry),
          [&config = settling.config](const std::string& list) {
            for (const std::string_view word : commaSeparated(list)) {
              for (const auto& [name, field] : failOnConditions) {
                if (name == word) {
                  config.*field = true;
                }
              }
            }
          },
          helpOf(entry))
      ->check(failOnList());
}

constexpr std::uint64_t maxSeed = std::numeric_limits<std::uint64_t>::max();

constexpr OptionEntry options[] = {
    {"--help", "Print this help and run nothing", &answeredBeforeReading},
    {"--match,-m", "Run only items whose path contains TEXT (repeatable: any of them)",
     ValueOption{"TEXT", &appends<&Config::match>}},
    {"--skip", "Leave out items whose path contains TEXT (repeatable)",
     ValueOption{"TEXT", &appends<&Config::skip>}},
    {"--fail-fast", "Stop after the first failed item", &sets<&Config::failFast, true>},
    {"--no-fail-fast", "Run every item whatever fails (the default)",
     &sets<&Config::failFast, false>},
    {"--randomize", "Shuffle the order at the top level and within every group",
     &sets<&Config::randomize, true>},
    {"--no-randomize", "Keep the tree's order (the default)", &sets<&Config::randomize, false>},
    {"--seed", "Shuffle with seed N, 0 to 2^64-1, to repeat a run (implies --randomize)",
     ValueOption{"N", &wholeNumber<&Config::seed, 0, maxSeed>}},
    {"--jobs,-j", "Run up to N items that allow it at once, N from 1 to 1024",
     ValueOption{"N", &wholeNumber<&Config::jobs, 1, maxJobs>}},
    {"--fail-on", "Fail the run also on WHAT: empty, focused, pending (repeatable; a,b too)",
     ValueOption{"WHAT", &failOn}},
    {"--no-fail-on", "Forget the --fail-on conditions given so far", &forgetsFailOn},
    {"--color", "Color the report", &sets<&Config::color, ColorMode::always>},
    {"--no-color", "Do not color the report", &sets<&Config::color, ColorMode::never>},
    {"--failure-report", "Record the failed items of this run in FILE (read by --rerun)",
     ValueOption{"FILE", &fileName<&Config::failureReport>}},
    {"--rerun", "Run only the items recorded as failed in --failure-report FILE",
     &sets<&Config::rerun, true>},
    {"--no-rerun", "Run the items as usual (the default)", &sets<&Config::rerun, false>},
};

}  // namespace

std::span<const OptionEntry> optionTable() {
  return options;
}

std::vector<std::string_view> namesOf(const OptionEntry& entry) {
  return commaSeparated(entry.names);
}

const OptionEntry* findOption(std::string_view name) {
  for (const OptionEntry& entry : options) {
    for (const std::string_view each : namesOf(entry)) {
      if (each == name) {
        return &entry;
      }
    }
  }
  return nullptr;
}

}  // namespace bdd::detail
