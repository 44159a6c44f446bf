#pragma once
// Evaluating a body with its failures captured.

#include <bdd/Result.hpp>
#include <functional>

namespace bdd {

// Runs `body` and returns what it returns. Anything it throws becomes a Result instead: the
// framework's assertion failures and pending marks keep their location and reason; any other
// exception, standard or not, becomes a failure with no location that names what was raised.
// Nothing escapes, except the forced unwinding of a cancelled thread.
Result captureFailures(const std::function<Result()>& body);

}  // namespace bdd
