#include <bdd/Result.hpp>
#include <utility>

namespace bdd {

Result::Result(ResultRecord record)
    : record_(std::make_shared<const ResultRecord>(std::move(record))) {}

const Result& Result::success() {
  static const Result shared(ResultRecord{{}, Success{}});
  return shared;
}

}  // namespace bdd
