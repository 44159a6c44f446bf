#pragma once
// What a suite hands to the runner: a spec, which yields a configuration modifier and the
// suite's trees.

#include <bdd/Config.hpp>
#include <bdd/Tree.hpp>
#include <functional>

namespace bdd {

// What the runner offers a spec while it is built; nothing yet.
struct BuilderEnvironment {};

using ConfigModifier = std::function<Config(const Config&)>;

// The identity modifier: the suite changes nothing of the configuration.
Config keepConfig(const Config& config);

struct SpecResult {
  ConfigModifier modifier;
  Forest trees;
};

using Spec = std::function<SpecResult(const BuilderEnvironment&)>;

}  // namespace bdd
