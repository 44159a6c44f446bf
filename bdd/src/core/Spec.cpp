/*
 * Hands back a copy of the given configuration, with nothing changed.
 */
#include <bdd/Spec.hpp>

namespace bdd {

Config keepConfig(const Config& config) {
  return config;
}

}  // namespace bdd
