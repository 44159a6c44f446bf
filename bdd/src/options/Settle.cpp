// Settling a run's configuration: gathering the words of every option source, then laying the
// sources over the starting configuration in order.

#include <bdd/Options.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../text/Quoted.hpp"
#include "../text/TextFile.hpp"
#include "OptionGrammar.hpp"
#include "OptionWords.hpp"

namespace bdd {

namespace {

// The most that is read of an option file or taken from BDD_OPTIONS: far more than any real
// use, and little enough that settling stays quick and small whatever a source holds.
constexpr std::size_t sourceLimit = std::size_t{1} << 20;

// Some editors start a UTF-8 file with this mark; it is no part of the options.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// One option source as read: its words, or why they could not be had.
struct Source {
  std::string name;  // "in /home/u/.bdd", "in BDD_OPTIONS", "on the command line"
  std::vector<std::string> words;
  std::optional<std::string> problem;  // already naming the source
  bool noColor = false;                // NO_COLOR asks for no color (environment only)
};

std::optional<std::string> lookUp(const OptionSources& sources, std::string_view variable) {
  if (!sources.environment) {
    return std::nullopt;
  }
  return sources.environment(variable);
}

Source wordsOf(std::string name, std::string_view text, detail::Comments comments, bool withLine) {
  Source source{std::move(name), {}, {}, false};
  auto split = detail::splitWords(text, comments);
  if (auto* error = std::get_if<detail::WordsError>(&split)) {
    source.problem = source.name + (withLine ? ", line " + std::to_string(error->line) : "") +
                     ": " + error->problem;
  } else {
    source.words = std::move(std::get<std::vector<std::string>>(split));
  }
  return source;
}

// Reads an option file into `sources`; a missing one adds nothing. `alreadyRead` keeps a file
// that is reached under both names (the current folder is the home folder) from counting twice.
void addOptionFile(std::vector<Source>& sources, const std::filesystem::path& file,
                   std::vector<std::pair<dev_t, ino_t>>& alreadyRead) {
  const std::string name = "in " + detail::escaped(file.native());
  const detail::FileRead read = detail::readTextFile(file, sourceLimit);
  if (std::holds_alternative<detail::FileMissing>(read)) {
    return;
  }
  if (const auto* unreadable = std::get_if<detail::FileUnreadable>(&read)) {
    sources.push_back({name, {}, name + ": cannot read it: " + unreadable->reason, false});
    return;
  }
  const auto& contents = std::get<detail::FileContents>(read);
  const std::pair identity{contents.device, contents.inode};
  for (const auto& seen : alreadyRead) {
    if (seen == identity) {
      return;
    }
  }
  alreadyRead.push_back(identity);
  std::string_view text = contents.text;
  if (text.starts_with(byteOrderMark)) {
    text.remove_prefix(byteOrderMark.size());
  }
  sources.push_back(wordsOf(name, text, detail::Comments::allowed, true));
}

Source environmentSource(const OptionSources& given) {
  const std::string name = "in BDD_OPTIONS";
  const std::optional<std::string> text = lookUp(given, "BDD_OPTIONS");
  Source environment = text && text->size() > sourceLimit
                           ? Source{name,
                                    {},
                                    name + ": it holds more than " +
                                        detail::byteCount(sourceLimit) + ", the most that is read",
                                    false}
                           : wordsOf(name, text.value_or(""), detail::Comments::literal, false);
  const std::optional<std::string> noColor = lookUp(given, "NO_COLOR");
  environment.noColor = noColor && !noColor->empty();
  return environment;
}

std::vector<Source> gatherSources(const OptionSources& given) {
  std::vector<Source> sources;
  std::vector<std::pair<dev_t, ino_t>> alreadyRead;

  const std::optional<std::string> home = lookUp(given, "HOME");
  if (home && !home->empty()) {
    addOptionFile(sources, std::filesystem::path(*home) / ".bdd", alreadyRead);
  }
  addOptionFile(sources, given.currentDirectory / ".bdd", alreadyRead);
  sources.push_back(environmentSource(given));
  sources.push_back({"on the command line", given.arguments, {}, false});
  return sources;
}

}  // namespace

Settled settle(const Config& start, const OptionSources& given) {
  const std::vector<Source> sources = gatherSources(given);

  // Help is a request of whoever starts the run, so only the command line can make it; there
  // it wins over everything, a rejected option in any source included: whoever asks for it is
  // probably trying to find out how to fix their options. An option file or BDD_OPTIONS that
  // asked for it would turn every run into one that runs nothing and succeeds.
  if (detail::asksForHelp(given.arguments)) {
    return HelpRequested{detail::helpText(given.programName)};
  }

  Config config = start;
  // Who asked for the rerun that is in force: set whenever config.rerun becomes true.
  std::string rerunFrom;
  if (start.rerun) {
    rerunFrom = "in the configuration handed to the runner";
  }
  // Built for the first source that holds any words: most sources of most runs hold none, and
  // building the grammar is the dearest part of a small run.
  std::optional<detail::OptionReader> reader;
  for (const Source& source : sources) {
    if (source.problem) {
      return OptionsRejected{*source.problem};
    }
    // Within the environment BDD_OPTIONS wins over NO_COLOR, so NO_COLOR is laid down first.
    if (source.noColor) {
      config.color = ColorMode::never;
    }
    if (source.words.empty()) {
      continue;
    }
    if (!reader) {
      reader.emplace(config, given.currentDirectory);
    }
    if (auto problem = reader->read(source.words)) {
      return OptionsRejected{source.name + ": " + problem->text};
    }
    // The command line's --help was answered before any source was read.
    if (reader->gave("--help")) {
      return OptionsRejected{source.name +
                             ": --help is taken from the command line only, not from here"};
    }
    if (reader->gave("--rerun") || reader->gave("--no-rerun")) {
      rerunFrom = source.name;
    }
  }

  if (config.rerun && !config.failureReport) {
    return OptionsRejected{rerunFrom +
                           ": --rerun needs the failure record of an earlier run, but no "
                           "source gives --failure-report FILE"};
  }
  return config;
}

}  // namespace bdd
