#pragma once
// The grammar of the framework's options, made from the option table: which words one source may
// hold, how they act on the configuration, and the help text that describes them. Each source is
// read on its own, so that a rejection can name the source it came from.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OptionTable.hpp"

namespace bdd::detail {

// Why a source's words were rejected, naming the option and the value, e.g.
// "--jobs: 'x' is not a whole number". The caller adds the source.
struct OptionProblem {
  std::string text;
};

// Whether `words` ask for the help text: "--help" standing as an option of its own (not as the
// value of another option, not after "--").
bool asksForHelp(const std::vector<std::string>& words);

// Reads the words of one source after another into one configuration. Each option acts on it as
// it is read, in the order of the words: within a source a repeated single-valued option is
// last-one-wins, and the repeatable ones add to what earlier words and sources gave.
class OptionReader {
 public:
  // `config` is settled in place; it must outlive the reader.
  OptionReader(Config& config, std::filesystem::path currentDirectory);
  OptionReader(const OptionReader&) = delete;
  OptionReader& operator=(const OptionReader&) = delete;
  ~OptionReader();

  // Reads one source's words into the configuration. On a problem the configuration holds part
  // of the source and is to be dropped.
  std::optional<OptionProblem> read(const std::vector<std::string>& words);

  // Whether the source read last gave the option named `name` (one of the table's names).
  bool gave(std::string_view name) const;

 private:
  Settling settling_;
  std::unique_ptr<CLI::App> app_;
};

// The full help text, its usage line naming `programName`.
std::string helpText(const std::string& programName);

}  // namespace bdd::detail
