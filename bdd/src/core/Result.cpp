#include <bdd/Result.hpp>
#include <utility>

namespace bdd {

Result::Result(ResultRecord record)
    : record_(std::make_shared<const ResultRecord>(std::move(record))) {}

const Result& Result::success() {
  // Made on first use and never destroyed, so that nothing runs for it at exit.
  static const Result* const shared = new Result(ResultRecord{{}, Success{}});
  return *shared;
}

}  // namespace bdd
