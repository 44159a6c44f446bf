#pragma once
// Where a run writes its report and messages: bytes in, in order. The framework writes UTF-8;
// a sink over one of the process's streams converts it to the locale's encoding
// (FileDescriptorSink).

#include <string>
#include <string_view>

namespace bdd {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // May buffer; throws std::system_error when the bytes cannot be written.
  virtual void write(std::string_view bytes) = 0;
  // Hands everything buffered on; throws std::system_error when that fails.
  virtual void flush() = 0;
};

// Collects everything written, for tests and for callers that want the report as text.
class StringSink final : public OutputSink {
 public:
  void write(std::string_view bytes) override { text_.append(bytes); }
  void flush() override { ++flushes_; }

  const std::string& text() const { return text_; }
  int flushes() const { return flushes_; }

 private:
  std::string text_;
  int flushes_ = 0;
};

}  // namespace bdd
