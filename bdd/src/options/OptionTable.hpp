#pragma once
// Every option of the framework, declared once: its names, the value it takes (if any), its line
// in the help text and what it does to the configuration being settled. The grammar that reads a
// source, the help text, the question whether a name takes a value and the layering of sources
// all come from this table: adding an option is adding its field to Config and its entry here.

#include <bdd/Config.hpp>
#include <filesystem>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace bdd::detail {

// What the options of the sources act on as their words are read: one configuration, taken
// through every source in turn. An option that a source does not give leaves the field as the
// earlier sources made it, so that a later source overrides an earlier one only where it speaks.
struct Settling {
  Config& config;
  // Relative file names given in options are taken from here.
  std::filesystem::path currentDirectory;
};

struct OptionEntry;

// What a flag does each time it is read.
using FlagEffect = void (*)(Settling& settling);

// An option that takes a value: the value's name in the help text ("N"), and how the option is
// declared on the CLI11 app that reads the sources, bound to what it sets in `settling`.
struct ValueOption {
  std::string_view valueName;
  CLI::Option* (*declare)(CLI::App& app, const OptionEntry& entry, Settling& settling);
};

struct OptionEntry {
  std::string_view names;  // as CLI11 reads them: "--jobs,-j"
  std::string_view help;   // its line in the help text
  std::variant<FlagEffect, ValueOption> kind;

  bool takesValue() const { return std::holds_alternative<ValueOption>(kind); }
};

// Every option, in the order of the help text.
std::span<const OptionEntry> optionTable();

// The names of `entry`, as they stand in it: {"--jobs", "-j"}.
std::vector<std::string_view> namesOf(const OptionEntry& entry);

// The option one of whose names is `name` ("--jobs", "-j"), or nullptr.
const OptionEntry* findOption(std::string_view name);

}  // namespace bdd::detail
