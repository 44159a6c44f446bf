#pragma once
// What a module of a suite needs to declare its groups, items and expectations, and to hand its
// trees to the runner as a spec. The program's entry, which runs the suite, includes the runner's
// headers besides (bdd/bdd.hpp has everything).

#include <bdd/Declarations.hpp>
#include <bdd/Expectation.hpp>
#include <bdd/Show.hpp>
#include <bdd/Spec.hpp>
