#include "OptionGrammar.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string_view>

#include "Quoted.hpp"

namespace bdd::detail {

namespace {

constexpr unsigned maxJobs = 1024;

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
    "Without --color or --no-color, the report is coloured when standard output is a terminal\n"
    "and TERM is not 'dumb'.\n"
    "A relative --failure-report FILE is taken from the current folder. The record replaces only\n"
    "a regular file (through a symbolic link, the file it names) and is written into a character\n"
    "device as it stands; any other kind of file is refused.\n"
    "--help is taken from the command line only, where it wins over every other option, even\n"
    "over rejected ones.";

// The option set, declared once for both parsing and the help text. Every option is taken as
// plain words and converted here, so that each rejection can name the option and its value in
// our own words, and every option accepts repetition (the last one wins or they accumulate).
class Grammar {
 public:
  explicit Grammar(const std::string& programName) {
    app.name(programName);
    app.description("Runs the specification items of this program and reports on them.");
    app.footer(std::string(sourcesText));
    app.set_help_flag();
    app.allow_extras();
    app.get_formatter()->column_width(28);

    help = flag("--help", "Print this help and run nothing");
    match = value("--match,-m", "TEXT",
                  "Run only items whose path contains TEXT (repeatable: any of them)");
    skip = value("--skip", "TEXT", "Leave out items whose path contains TEXT (repeatable)");
    failFast = flag("--fail-fast", "Stop after the first failed item");
    noFailFast = flag("--no-fail-fast", "Run every item whatever fails (the default)");
    randomize = flag("--randomize", "Shuffle the order at the top level and within every group");
    noRandomize = flag("--no-randomize", "Keep the tree's order (the default)");
    seed = value("--seed", "N",
                 "Shuffle with seed N, 0 to 2^64-1, to repeat a run (implies --randomize)");
    jobs = value("--jobs,-j", "N",
                 "Run up to N items that allow it at once, N from 1 to " + std::to_string(maxJobs));
    failOn = value("--fail-on", "WHAT",
                   "Fail the run also on WHAT: empty, focused, pending (repeatable; a,b too)");
    noFailOn = flag("--no-fail-on", "Forget the --fail-on conditions given so far");
    color = flag("--color", "Colour the report");
    noColor = flag("--no-color", "Do not colour the report");
    failureReport = value("--failure-report", "FILE",
                          "Record the failed items of this run in FILE (read by --rerun)");
    rerun = flag("--rerun", "Run only the items recorded as failed in --failure-report FILE");
    noRerun = flag("--no-rerun", "Run the items as usual (the default)");
  }

  CLI::App app;
  CLI::Option* help;
  CLI::Option* match;
  CLI::Option* skip;
  CLI::Option* failFast;
  CLI::Option* noFailFast;
  CLI::Option* randomize;
  CLI::Option* noRandomize;
  CLI::Option* seed;
  CLI::Option* jobs;
  CLI::Option* failOn;
  CLI::Option* noFailOn;
  CLI::Option* color;
  CLI::Option* noColor;
  CLI::Option* failureReport;
  CLI::Option* rerun;
  CLI::Option* noRerun;

 private:
  CLI::Option* flag(const std::string& names, const std::string& description) {
    return app.add_flag(names, description)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }

  CLI::Option* value(const std::string& names, const std::string& valueName,
                     const std::string& description) {
    return app.add_option(names, description)
        ->type_name(valueName)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
};

bool takesValue(std::string_view name) {
  static constexpr std::string_view names[] = {"--match", "-m", "--skip",    "--seed",
                                               "--jobs",  "-j", "--fail-on", "--failure-report"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// A word "--name=value" in the place of an option, whose name takes no value of its own: CLI11
// would take "--fail-fast=true" as "--fail-fast", and we reject every value given to a flag.
struct ValueOfAFlag {
  std::string name;
  std::string value;
};

// The words as CLI11 should see them. A word "--name=" with nothing after the '=' is split in
// two, "--name" and an empty value: CLI11 would otherwise take the following word as the value.
struct ScannedWords {
  std::vector<std::string> words;
  std::vector<ValueOfAFlag> flagValues;  // in the order of the words
  bool help = false;
};

ScannedWords scan(const std::vector<std::string>& words) {
  ScannedWords scanned;
  bool valueNext = false;
  bool positionalOnly = false;
  for (const std::string& word : words) {
    if (valueNext || positionalOnly) {
      valueNext = false;
      scanned.words.push_back(word);
      continue;
    }
    if (word == "--") {
      positionalOnly = true;
    } else if (word == "--help") {
      scanned.help = true;
    } else if (word.starts_with("--")) {
      const std::size_t equals = word.find('=');
      const std::string name = word.substr(0, equals);
      if (takesValue(name)) {
        if (equals == std::string::npos) {
          valueNext = true;
        } else if (equals + 1 == word.size()) {
          scanned.words.push_back(name);
          scanned.words.emplace_back();
          continue;
        }
      } else if (equals != std::string::npos) {
        scanned.flagValues.push_back({name, word.substr(equals + 1)});
      }
    } else if (word == "-m" || word == "-j") {
      valueNext = true;
    }
    scanned.words.push_back(word);
  }
  return scanned;
}

bool isDecimal(std::string_view text) {
  if (text.starts_with('-')) {
    text.remove_prefix(1);
  }
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number from `low` to `high`, or the reason it is not one.
std::variant<std::uint64_t, OptionProblem> wholeNumber(const std::string& option,
                                                       const std::string& text, std::uint64_t low,
                                                       std::uint64_t high) {
  if (!isDecimal(text)) {
    return OptionProblem{option + ": " + inQuotes(text) + " is not a whole number"};
  }
  std::uint64_t number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (error != std::errc{} || stop != end || number < low || number > high) {
    return OptionProblem{option + ": " + inQuotes(text) + " is out of range (" +
                         std::to_string(low) + " to " + std::to_string(high) + ")"};
  }
  return number;
}

std::optional<OptionProblem> addFailOn(OptionSet& options, const std::string& list) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string word = list.substr(start, comma - start);
    if (word == "empty") {
      options.failOnEmpty = true;
    } else if (word == "focused") {
      options.failOnFocused = true;
    } else if (word == "pending") {
      options.failOnPending = true;
    } else {
      return OptionProblem{"--fail-on: " + inQuotes(word) +
                           " is not one of empty, focused, pending"};
    }
    if (comma == std::string::npos) {
      return std::nullopt;
    }
    start = comma + 1;
  }
}

// The first word that no option took: an unknown option or a stray argument.
std::optional<OptionProblem> leftOver(const std::vector<std::string>& remaining) {
  bool positionalOnly = false;
  for (const std::string& word : remaining) {
    if (word == "--" && !positionalOnly) {
      positionalOnly = true;
      continue;
    }
    if (!positionalOnly && word.size() > 1 && word.starts_with('-')) {
      const std::string name =
          word.starts_with("--") ? word.substr(0, word.find('=')) : word.substr(0, 2);
      return OptionProblem{"unknown option " + escaped(name)};
    }
    return OptionProblem{"unexpected argument " + inQuotes(word) + " (no arguments are taken)"};
  }
  return std::nullopt;
}

}  // namespace

bool asksForHelp(const std::vector<std::string>& words) {
  return scan(words).help;
}

std::variant<OptionSet, OptionProblem> parseOptions(const std::vector<std::string>& words) {
  // Most sources of most runs are empty; building the grammar is the dearest part of a small
  // run, so an empty source skips it.
  if (words.empty()) {
    return OptionSet{};
  }
  Grammar grammar("");
  ScannedWords scanned = scan(words);
  for (const ValueOfAFlag& given : scanned.flagValues) {
    if (grammar.app.get_option_no_throw(given.name) != nullptr) {
      return OptionProblem{given.name + " takes no value, got " + inQuotes(given.value)};
    }
  }
  std::vector<std::string> reversed(scanned.words.rbegin(), scanned.words.rend());
  try {
    grammar.app.parse(reversed);
  } catch (const CLI::ArgumentMismatch&) {
    // Only an option that needs a value can come up short, and only as the last word: CLI11
    // takes whatever word follows as the value.
    return OptionProblem{escaped(words.back()) + ": a value is missing"};
  } catch (const CLI::Error& error) {
    return OptionProblem{escaped(error.what())};
  }
  if (auto problem = leftOver(grammar.app.remaining())) {
    return *problem;
  }

  OptionSet options;
  std::optional<bool> randomizeGiven;
  std::map<const CLI::Option*, std::size_t> occurrences;
  for (const CLI::Option* option : grammar.app.parse_order()) {
    const std::string& given = option->results().at(occurrences[option]++);
    const std::string name = option->get_name();
    if (option == grammar.help) {
      options.help = true;
    } else if (option == grammar.match) {
      options.match.push_back(given);
    } else if (option == grammar.skip) {
      options.skip.push_back(given);
    } else if (option == grammar.failFast || option == grammar.noFailFast) {
      options.failFast = option == grammar.failFast;
    } else if (option == grammar.randomize || option == grammar.noRandomize) {
      randomizeGiven = option == grammar.randomize;
    } else if (option == grammar.seed) {
      auto number = wholeNumber(name, given, 0, std::numeric_limits<std::uint64_t>::max());
      if (auto* problem = std::get_if<OptionProblem>(&number)) {
        return *problem;
      }
      options.seed = std::get<std::uint64_t>(number);
    } else if (option == grammar.jobs) {
      auto number = wholeNumber(name, given, 1, maxJobs);
      if (auto* problem = std::get_if<OptionProblem>(&number)) {
        return *problem;
      }
      options.jobs = static_cast<unsigned>(std::get<std::uint64_t>(number));
    } else if (option == grammar.failOn) {
      if (auto problem = addFailOn(options, given)) {
        return *problem;
      }
    } else if (option == grammar.noFailOn) {
      options.failOnReset = true;
      options.failOnEmpty = false;
      options.failOnFocused = false;
      options.failOnPending = false;
    } else if (option == grammar.color || option == grammar.noColor) {
      options.color = option == grammar.color ? ColorMode::always : ColorMode::never;
    } else if (option == grammar.failureReport) {
      if (given.empty()) {
        return OptionProblem{name + ": the file name is empty"};
      }
      // The system's file names end at the first NUL: the rest of the name would be dropped.
      if (given.find('\0') != std::string::npos) {
        return OptionProblem{name + ": the file name " + inQuotes(given) + " holds a NUL byte"};
      }
      options.failureReport = given;
    } else if (option == grammar.rerun || option == grammar.noRerun) {
      options.rerun = option == grammar.rerun;
    }
  }
  // A seed is given to repeat a shuffled run, so it asks for the shuffle, unless the same
  // source turns the shuffle off explicitly.
  options.randomize = randomizeGiven;
  if (options.seed && !randomizeGiven) {
    options.randomize = true;
  }
  return options;
}

std::string helpText(const std::string& programName) {
  Grammar grammar(programName);
  return grammar.app.help();
}

}  // namespace bdd::detail
