#pragma once
// The text of a failure record, written and read here side by side so that both directions
// stay one format. Version 1, every line ending in '\n':
//
//   bdd-failure-record 1
//   item<TAB>label<TAB>label...     one line per failed item, its path outermost label first
//   end <number of item lines>
//
// Labels are escaped so that any bytes survive: backslash as "\\", tab "\t", newline "\n",
// carriage return "\r", and every other control byte (0x00..0x1F, 0x7F) as "\xHH" with
// lower-case hex digits. This escaping belongs to the format and its version alone: messages have
// an escaper of their own, which may change without changing a byte of what records hold. The
// end line with its count tells a complete record from a truncated one.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "FailureRecord.hpp"

namespace bdd::detail {

// What is wrong with a record's text: "it is empty", "line 3: an unknown escape", ...
struct MalformedRecord {
  std::string problem;
};

std::string encodeRecord(const std::vector<ItemPath>& failures);

std::variant<std::vector<ItemPath>, MalformedRecord> decodeRecord(std::string_view text);

}  // namespace bdd::detail
