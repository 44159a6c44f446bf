/*
 * Turns an unsuccessful summary into an ExitRequest with status 1; a successful one simply
 * returns.
 */
#include <bdd/Exit.hpp>

namespace bdd {

void evaluateSummary(const Summary& summary) {
  if (!summary.success)
    throw ExitRequest{1};
}

}  // namespace bdd
