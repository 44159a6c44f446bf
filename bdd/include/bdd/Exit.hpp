#pragma once
// Ending a run with a status: a request that travels up to the top-level handler.

#include <bdd/Runner.hpp>

namespace bdd {

// A request to end the process with `status`. Thrown as a value and deliberately not a
// std::exception, so that nothing catching standard exceptions on the way takes it for an error.
struct ExitRequest {
  int status;
};

// Returns when the summary reports success; otherwise throws ExitRequest{1}.
void evaluateSummary(const Summary& summary);

}  // namespace bdd
