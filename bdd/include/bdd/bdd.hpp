#pragma once
// Everything a suite needs: declarations, expectations, the runner and the top-level handler.

#include <bdd/Config.hpp>
#include <bdd/Declaration.hpp>
#include <bdd/Declarations.hpp>
#include <bdd/Evaluation.hpp>
#include <bdd/Exit.hpp>
#include <bdd/Expectation.hpp>
#include <bdd/Item.hpp>
#include <bdd/Process.hpp>
#include <bdd/Result.hpp>
#include <bdd/Runner.hpp>
#include <bdd/Show.hpp>
#include <bdd/SourceLocation.hpp>
#include <bdd/Spec.hpp>
#include <bdd/Suite.hpp>
#include <bdd/TopLevel.hpp>
#include <bdd/Tree.hpp>
