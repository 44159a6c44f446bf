#pragma once
// A sink in front of another that turns the other's first failure into silence until asked:
// for a run that must finish what else it was asked for (its failure record) after standard
// output failed mid-run, because its reader went away or its disk filled up.

#include <bdd/Sink.hpp>
#include <exception>
#include <string_view>

namespace bdd::detail {

class DeferringSink final : public OutputSink {
 public:
  explicit DeferringSink(OutputSink& inner) : inner_(inner) {}

  // Passed on until the inner sink has thrown std::system_error; from then on dropped.
  void write(std::string_view bytes) override;
  void flush() override;

  // Throws the inner sink's failure, if there was one.
  void rethrowFailure() const;

 private:
  OutputSink& inner_;
  std::exception_ptr failure_;
};

}  // namespace bdd::detail
