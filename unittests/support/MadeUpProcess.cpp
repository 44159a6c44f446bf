/*
 * Copies a ProcessSetup into option sources whose variable lookup searches its own copy of the
 * map, then joins them with the caller's sinks.
 */
#include "MadeUpProcess.hpp"

#include <optional>
#include <string_view>

namespace testsupport {

bdd::OptionSources madeUpSources(const ProcessSetup& setup) {
  return bdd::OptionSources{
      setup.arguments,
      [variables = setup.environment](std::string_view name) -> std::optional<std::string> {
        // The map's default comparison takes no string_view, hence the temporary key.
        const auto found = variables.find(std::string(name));
        if (found == variables.end())
          return std::nullopt;
        return found->second;
      },
      setup.folder,
      setup.programName,
  };
}

bdd::Process madeUpProcess(const ProcessSetup& setup, bdd::OutputSink& out, bdd::OutputSink& err) {
  return bdd::Process{madeUpSources(setup), out, err, setup.outIsTerminal};
}

}  // namespace testsupport
