/*
 * Write and flush share one stored exception, so a failure in either silences both until
 * rethrowFailure throws it.
 */
#include "DeferringSink.hpp"

#include <system_error>

namespace bdd::detail {

void DeferringSink::write(std::string_view bytes) {
  if (failure_)
    return;
  try {
    inner_.write(bytes);
  } catch (const std::system_error&) {
    failure_ = std::current_exception();
  }
}

void DeferringSink::flush() {
  if (failure_)
    return;
  try {
    inner_.flush();
  } catch (const std::system_error&) {
    failure_ = std::current_exception();
  }
}

// Leaves the failure stored, so a second call throws it again.
void DeferringSink::rethrowFailure() const {
  if (failure_)
    std::rethrow_exception(failure_);
}

}  // namespace bdd::detail
