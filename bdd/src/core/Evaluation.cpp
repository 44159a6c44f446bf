/*
 * Turns what a body throws into a Result. The handlers of captureFailures are tried from top to
 * bottom, and forced unwinding passes on. The framework's two types keep their location, while
 * other exceptions are named by readableName and get none.
 */
#include <cxxabi.h>

#include <bdd/Evaluation.hpp>
#include <bdd/Expectation.hpp>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

namespace bdd {
namespace {

std::string readableName(const std::type_info* type) {
  if (type == nullptr)
    return "an unknown exception";
  int status = 0;
  // The demangler allocates with malloc, hence `std::free` as the deleter.
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

Result failedWith(std::string text) {
  return Result(ResultRecord{{}, Failure{std::nullopt, RaisedError{std::move(text)}}});
}

}  // namespace

Result captureFailures(const std::function<Result()>& body) {
  try {
    return body();
  } catch (abi::__forced_unwind&) {
    throw;  // a cancelled thread must finish unwinding
  } catch (const AssertionFailure& failure) {
    auto reason = std::visit([](const auto& held) { return FailureReason(held); }, failure.reason);
    return Result(ResultRecord{{}, Failure{failure.location, std::move(reason)}});
  } catch (const PendingRequest& request) {
    return Result(ResultRecord{{}, Pending{request.location, request.reason}});
  } catch (const std::exception& error) {
    // typeid of the reference yields the thrown type: std::runtime_error("x") gives
    // "std::runtime_error: x".
    return failedWith(readableName(&typeid(error)) + ": " + error.what());
  } catch (...) {
    // `throw 42` ends here and is reported as "int".
    return failedWith(readableName(abi::__cxa_current_exception_type()));
  }
}

}  // namespace bdd
