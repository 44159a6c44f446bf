#include "OptionSet.hpp"

namespace bdd::detail {

namespace {

template <typename T>
void override(T& field, const std::optional<T>& given) {
  if (given) {
    field = *given;
  }
}

template <typename T>
void override(std::optional<T>& field, const std::optional<T>& given) {
  if (given) {
    field = given;
  }
}

void append(std::vector<std::string>& list, const std::vector<std::string>& more) {
  list.insert(list.end(), more.begin(), more.end());
}

}  // namespace

void layOver(Config& config, const OptionSet& options) {
  append(config.match, options.match);
  append(config.skip, options.skip);
  override(config.failFast, options.failFast);
  override(config.randomize, options.randomize);
  override(config.seed, options.seed);
  override(config.jobs, options.jobs);
  if (options.failOnReset) {
    config.failOnEmpty = false;
    config.failOnFocused = false;
    config.failOnPending = false;
  }
  config.failOnEmpty = config.failOnEmpty || options.failOnEmpty;
  config.failOnFocused = config.failOnFocused || options.failOnFocused;
  config.failOnPending = config.failOnPending || options.failOnPending;
  override(config.color, options.color);
  override(config.failureReport, options.failureReport);
  override(config.rerun, options.rerun);
}

}  // namespace bdd::detail
