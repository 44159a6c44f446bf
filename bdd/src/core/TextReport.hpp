#pragma once
// The framework's plain-text report: the tree of groups and items as they finish, then the
// numbered failures and the closing counts. Composes UTF-8, one piece per group, item and
// closing; the sink decides the encoding and when the pieces reach the reader.

#include <bdd/Sink.hpp>
#include <string>

#include "Formatter.hpp"

namespace bdd::detail {

class TextReport final : public Formatter {
 public:
  // `out` must outlive the report. `color` adds ANSI color to marks and counts.
  TextReport(OutputSink& out, bool color) : out_(out), color_(color) {}

  void runStarted(const RunStarted& event) override;
  void groupStarted(const GroupStarted& event) override;
  void itemFinished(const ItemFinished& event) override;
  void runFinished(const RunFinished& event) override;

 private:
  void indent(std::size_t depth);
  void colored(const char* color, std::string_view text);
  // Appends `text` after `label`; lines after the first start at the column of the first.
  void block(std::size_t column, std::string_view label, std::string_view text);
  void failure(const FailedItem& item);
  void send();

  OutputSink& out_;
  bool color_;
  std::string text_;  // the piece being composed; reused so that an item costs no allocation
};

}  // namespace bdd::detail
