#pragma once
// The result of one item: an info text and a status (success, pending or failure).
//
// A Result is a handle on one immutable, shared ResultRecord; treat it as a value. Every
// successful item returns the same shared record, so success costs no allocation.

#include <bdd/SourceLocation.hpp>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace bdd {

struct Success {
  friend bool operator==(const Success&, const Success&) = default;
};

struct Pending {
  std::optional<SourceLocation> location;
  std::optional<std::string> reason;
  friend bool operator==(const Pending&, const Pending&) = default;
};

// An equality expectation did not hold; both values are rendered in full.
struct Mismatch {
  std::optional<std::string> preface;  // none when the expectation gave no (or an empty) preface
  std::string expected;
  std::string actual;
  friend bool operator==(const Mismatch&, const Mismatch&) = default;
};

// The body failed on purpose with a message of its own.
struct FailureMessage {
  std::string text;
  friend bool operator==(const FailureMessage&, const FailureMessage&) = default;
};

// Something raised inside the body that is not one of the framework's failures.
struct RaisedError {
  std::string text;  // the exception's type and, when it has one, its message
  friend bool operator==(const RaisedError&, const RaisedError&) = default;
};

using FailureReason = std::variant<Mismatch, FailureMessage, RaisedError>;

struct Failure {
  // Where the failure was raised; none for errors raised by anything but the framework.
  std::optional<SourceLocation> location;
  FailureReason reason;
  friend bool operator==(const Failure&, const Failure&) = default;
};

using ResultStatus = std::variant<Success, Pending, Failure>;

struct ResultRecord {
  std::string info;
  ResultStatus status;
  friend bool operator==(const ResultRecord&, const ResultRecord&) = default;
};

class Result {
 public:
  explicit Result(ResultRecord record);

  // The one shared success result: empty info text, status success.
  static const Result& success();

  const ResultRecord& record() const { return *record_; }
  const ResultRecord& operator*() const { return *record_; }
  const ResultRecord* operator->() const { return record_.get(); }

  bool isSuccess() const { return std::holds_alternative<Success>(record_->status); }
  bool isPending() const { return std::holds_alternative<Pending>(record_->status); }
  bool isFailure() const { return std::holds_alternative<Failure>(record_->status); }

  // True when both handles share one record (not a comparison of contents).
  bool sharesRecordWith(const Result& other) const { return record_ == other.record_; }

 private:
  std::shared_ptr<const ResultRecord> record_;
};

}  // namespace bdd
