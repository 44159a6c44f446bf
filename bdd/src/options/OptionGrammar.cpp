#include "OptionGrammar.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <utility>

#include "../text/Quoted.hpp"

namespace bdd::detail {

namespace {

constexpr std::string_view sourcesText =
    "Options are taken from these sources, each later one overriding the earlier ones option by\n"
    "option (--match, --skip and --fail-on add to what earlier sources gave):\n"
    "  1. the file .bdd in the home folder ($HOME/.bdd),\n"
    "  2. the file .bdd in the current folder,\n"
    "  3. the environment: NO_COLOR, when set and not empty, means --no-color; BDD_OPTIONS holds\n"
    "     options as on the command line and wins over NO_COLOR,\n"
    "  4. the command line.\n"
    "Option files and BDD_OPTIONS are split into words at blanks and line ends. '...' and \"...\"\n"
    "keep blanks inside a word; a backslash takes the next character as it stands (not inside\n"
    "'...'). In option files, a word starting with # comments out the rest of its line. An option\n"
    "file or BDD_OPTIONS may hold up to 1 MiB.\n"
    "Flags take no value: --fail-fast=true is rejected like --fail-fast=no; a flag's --no- form\n"
    "turns it off.\n"
    "--fail-on empty fails a run in which no item ran, focused one whose tree holds a focused\n"
    "item, pending one in which an item ended pending.\n"
    "--seed N implies --randomize, unless the same source also says --no-randomize.\n"
    "Without --color or --no-color, the report is colored when standard output is a terminal\n"
    "and TERM is not 'dumb'.\n"
    "A relative --failure-report FILE is taken from the current folder. The record replaces only\n"
    "a regular file (through a symbolic link, the file it names) and is written into a character\n"
    "device as it stands; any other kind of file is refused.\n"
    "--help is taken from the command line only, where it wins over every other option, even\n"
    "over rejected ones.";

// A CLI11 app that holds every option of the table, each applied to `settling` as it is read.
std::unique_ptr<CLI::App> appFor(Settling& settling) {
  auto app = std::make_unique<CLI::App>();
  app->set_help_flag();
  for (const OptionEntry& entry : optionTable()) {
    CLI::Option* option = nullptr;
    if (const auto* value = std::get_if<ValueOption>(&entry.kind)) {
      option = value->declare(*app, entry, settling)->type_name(std::string(value->valueName));
    } else {
      option = app->add_flag_callback(
          std::string(entry.names),
          [effect = std::get<FlagEffect>(entry.kind), &settling] { effect(settling); },
          std::string(entry.help));
    }
    // Each occurrence acts when it is read, so that the last of "--color --no-color" wins and
    // "--no-fail-on" drops just what came before it, and a rejection names the first bad value.
    option->trigger_on_parse();
  }
  return app;
}

// One source's words as CLI11 is to read them, or the first problem of the words themselves.
// These are found before CLI11 reads any value, and named in this order: a value given to a flag
// (CLI11 would take "--fail-fast=true" as "--fail-fast"), a value missing at the end, then an
// unknown option or a stray argument.
struct ScannedWords {
  std::vector<std::string> words;
  bool help = false;  // "--help" stands as an option
  std::optional<OptionProblem> problem;
};

void keepFirst(std::optional<OptionProblem>& first, std::string text) {
  if (!first) {
    first = OptionProblem{std::move(text)};
  }
}

// Short names are given only to options that take a value, so a word "-mTEXT" is "-m" with its
// value, never a cluster of flags.
ScannedWords scan(const std::vector<std::string>& words) {
  ScannedWords scanned;
  std::optional<OptionProblem> flagValue;
  std::optional<OptionProblem> leftOver;
  const std::string* valueWanted = nullptr;  // the option word that the next word is the value of
  bool positionalOnly = false;
  for (const std::string& word : words) {
    if (valueWanted != nullptr) {
      valueWanted = nullptr;
      scanned.words.push_back(word);
      continue;
    }
    if (positionalOnly || word.size() < 2 || !word.starts_with('-')) {
      keepFirst(leftOver, "unexpected argument " + inQuotes(word) + " (no arguments are taken)");
      continue;
    }
    if (word == "--") {
      positionalOnly = true;
      continue;
    }
    const bool isLong = word.starts_with("--");
    const std::size_t equals = isLong ? word.find('=') : std::string::npos;
    const std::string name = isLong ? word.substr(0, equals) : word.substr(0, 2);
    const OptionEntry* option = findOption(name);
    if (option == nullptr) {
      keepFirst(leftOver, "unknown option " + escaped(name));
      continue;
    }
    if (!option->takesValue()) {
      if (equals != std::string::npos) {
        keepFirst(flagValue, name + " takes no value, got " + inQuotes(word.substr(equals + 1)));
        continue;
      }
      scanned.help = scanned.help || name == "--help";
    } else if (isLong ? equals == std::string::npos : word.size() == 2) {
      valueWanted = &word;
    } else if (equals + 1 == word.size()) {
      // "--name=": CLI11 would take the following word as the value, not the empty one.
      scanned.words.push_back(name);
      scanned.words.emplace_back();
      continue;
    }
    scanned.words.push_back(word);
  }
  if (flagValue) {
    scanned.problem = std::move(flagValue);
  } else if (valueWanted != nullptr) {
    scanned.problem = OptionProblem{escaped(*valueWanted) + ": a value is missing"};
  } else {
    scanned.problem = std::move(leftOver);
  }
  return scanned;
}

}  // namespace

bool asksForHelp(const std::vector<std::string>& words) {
  return scan(words).help;
}

OptionReader::OptionReader(Config& config, std::filesystem::path currentDirectory)
    : settling_{config, std::move(currentDirectory)}, app_(appFor(settling_)) {}

OptionReader::~OptionReader() = default;

std::optional<OptionProblem> OptionReader::read(const std::vector<std::string>& words) {
  ScannedWords scanned = scan(words);
  if (scanned.problem) {
    return scanned.problem;
  }
  std::reverse(scanned.words.begin(), scanned.words.end());  // CLI11 reads from the back
  try {
    app_->parse(scanned.words);
  } catch (const CLI::Error& error) {
    return OptionProblem{escaped(error.what())};
  }
  // A seed is given to repeat a shuffled run, so it asks for the shuffle, unless the same
  // source turns the shuffle off explicitly.
  if (gave("--seed") && !gave("--no-randomize")) {
    settling_.config.randomize = true;
  }
  return std::nullopt;
}

bool OptionReader::gave(std::string_view name) const {
  return app_->count(std::string(name)) > 0;
}

std::string helpText(const std::string& programName) {
  Config unused;
  Settling settling{unused, {}};
  const std::unique_ptr<CLI::App> app = appFor(settling);
  app->name(programName);
  app->description("Runs the specification items of this program and reports on them.");
  app->footer(std::string(sourcesText));
  app->get_formatter()->column_width(28);
  return app->help();
}

}  // namespace bdd::detail
