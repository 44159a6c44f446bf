/*
 * Merges one source's options into a Config that already holds those of earlier sources, so it has
 * to be called from the weakest source to the strongest.
 */
#include "OptionSet.hpp"

namespace bdd::detail {

namespace {

template <typename Field, typename T>
void replaceIfGiven(Field& field, const std::optional<T>& given) {
  // Tests presence, not value, so a given false or 0 still replaces the earlier value.
  if (given) {
    field = *given;
  }
}

void append(std::vector<std::string>& list, const std::vector<std::string>& more) {
  list.insert(list.end(), more.begin(), more.end());
}

}  // namespace

void layOver(Config& config, const OptionSet& options) {
  append(config.match, options.match);
  append(config.skip, options.skip);
  replaceIfGiven(config.failFast, options.failFast);
  replaceIfGiven(config.randomize, options.randomize);
  replaceIfGiven(config.seed, options.seed);
  replaceIfGiven(config.jobs, options.jobs);
  // Has to precede the lines that add conditions, or it would wipe this source's own.
  if (options.failOnReset) {
    config.failOnEmpty = false;
    config.failOnFocused = false;
    config.failOnPending = false;
  }
  config.failOnEmpty = config.failOnEmpty || options.failOnEmpty;
  config.failOnFocused = config.failOnFocused || options.failOnFocused;
  config.failOnPending = config.failOnPending || options.failOnPending;
  replaceIfGiven(config.color, options.color);
  replaceIfGiven(config.failureReport, options.failureReport);
  replaceIfGiven(config.rerun, options.rerun);
}

}  // namespace bdd::detail
