#pragma once
// The "Evaluation" specification group: what evaluating expressions must deliver.

#include <bdd/Suite.hpp>

namespace semanticcheck {

// The group's tree, a constant of this module, built on first use and shared ever after.
const bdd::Forest& tree();

// The group for the framework's specification builder: this module's tree, configuration kept.
bdd::SpecResult spec(const bdd::BuilderEnvironment& environment);

}  // namespace semanticcheck
