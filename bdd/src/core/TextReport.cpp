/*
 * Turns run events into text by composing in one shared buffer, text_. The event handlers append
 * to it through indent, colored and block, then call send, which writes the buffer out and empties
 * it for the next event. A failed item gets only a numbered mark when it finishes; its reason
 * waits for runFinished, where failure lays out the entry with the same number.
 */
#include "TextReport.hpp"

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace bdd::detail {
namespace {

constexpr const char* green = "\x1b[32m";
constexpr const char* red = "\x1b[31m";
constexpr const char* yellow = "\x1b[33m";
constexpr const char* reset = "\x1b[0m";

// Columns of the failure list: "  12) location: path", then the details under it.
constexpr std::size_t detailColumn = 7;

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Fixed notation with four decimals: 1234560000 ns becomes "1.2346". The buffer is ample, since
// the largest 64-bit nanosecond count has ten digits before the point, so the error code goes
// unchecked.
std::string seconds(std::chrono::nanoseconds elapsed) {
  const double value = std::chrono::duration<double>(elapsed).count();
  char digits[64];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 4);
  return std::string(digits, end.ptr);
}

}  // namespace

void TextReport::indent(std::size_t depth) {
  text_.append(2 * depth, ' ');
}

void TextReport::colored(const char* color, std::string_view text) {
  if (color_)
    text_.append(color);
  text_.append(text);
  if (color_)
    text_.append(reset);
}

// With column 7 and the label "expected: " (10 characters), later lines of the text are indented
// by 17 spaces. Empty text still ends the label's line, and text ending in a newline adds a last
// line holding only the indent.
void TextReport::block(std::size_t column, std::string_view label, std::string_view text) {
  text_.append(column, ' ').append(label);
  const std::size_t textColumn = column + label.size();
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    text_.append(text.substr(start, end == text.npos ? text.npos : end - start)).push_back('\n');
    if (end == text.npos)
      return;
    start = end + 1;
    text_.append(textColumn, ' ');
  }
}

void TextReport::send() {
  out_.write(text_);
  text_.clear();
}

void TextReport::runStarted(const RunStarted& event) {
  // Without a seed nothing was appended, so there is nothing to send.
  if (!event.shuffleSeed)
    return;
  text_.append("Order shuffled with --seed ").append(std::to_string(*event.shuffleSeed));
  text_.append("\n");
  send();
}

void TextReport::groupStarted(const GroupStarted& event) {
  indent(event.depth);
  text_.append(event.label).push_back('\n');
  send();
}

void TextReport::itemFinished(const ItemFinished& event) {
  indent(event.depth);
  text_.append(event.requirement).push_back(' ');
  const auto& status = event.result.status;
  if (std::holds_alternative<Success>(status)) {
    colored(green, "[passed]");
    text_.push_back('\n');
  } else if (const auto* pending = std::get_if<Pending>(&status)) {
    colored(yellow, "[pending]");
    text_.push_back('\n');
    if (pending->reason)
      block(2 * (event.depth + 1), "", *pending->reason);
  } else {
    colored(red, "[FAILED " + std::to_string(event.failureNumber) + "]");
    text_.push_back('\n');
  }
  // Info is shown whatever the status, one level below the requirement: at depth 1 the requirement
  // is indented by 2 spaces and its info by 4.
  if (!event.result.info.empty())
    block(2 * (event.depth + 1), "", event.result.info);
  send();
}

void TextReport::failure(const FailedItem& item) {
  text_.append("  ").append(std::to_string(item.number)).append(") ");
  // The failure's own location wins over the item's; when neither is set, the path directly
  // follows the number.
  const auto& location = item.failure.location ? item.failure.location : item.itemLocation;
  if (location) {
    text_.append(location->file).push_back(':');
    text_.append(std::to_string(location->line)).push_back(':');
    text_.append(std::to_string(location->column)).append(": ");
  }
  for (std::size_t i = 0; i < item.path.size(); ++i) {
    if (i > 0)
      text_.push_back('/');
    text_.append(item.path[i]);
  }
  text_.push_back('\n');
  std::visit(
      [&](const auto& reason) {
        using Reason = std::decay_t<decltype(reason)>;
        if constexpr (std::is_same_v<Reason, Mismatch>) {
          if (reason.preface)
            block(detailColumn, "", *reason.preface);
          // Both labels are ten characters wide, so the two values line up for comparison.
          block(detailColumn, "expected: ", reason.expected);
          block(detailColumn, "  actual: ", reason.actual);
        } else if constexpr (std::is_same_v<Reason, FailureMessage>) {
          block(detailColumn, "", reason.text);
        } else {
          block(detailColumn, "raised ", reason.text);
        }
      },
      item.failure.reason);
}

void TextReport::runFinished(const RunFinished& event) {
  if (!event.failures.empty()) {
    text_.append("\nFailures:\n");
    for (const FailedItem& item : event.failures) {
      text_.push_back('\n');
      failure(item);
    }
  }
  text_.append("\nFinished in ").append(seconds(event.elapsed)).append(" seconds\n");
  if (event.verdict.failedOnEmpty)
    text_.append("The run fails: no item ran (fail-on empty)\n");
  if (event.verdict.failedOnFocused)
    text_.append("The run fails: an item is focused (fail-on focused)\n");
  if (event.verdict.failedOnPending)
    text_.append("The run fails: an item is pending (fail-on pending)\n");
  std::string counts = counted(event.items, "item", "items") + ", " +
                       counted(event.failures.size(), "failure", "failures");
  if (event.pending > 0)
    counts += ", " + std::to_string(event.pending) + " pending";
  // The color follows the verdict, not the failure count: "3 items, 0 failures, 1 pending" is red
  // when pending items fail the run.
  colored(event.verdict.success ? green : red, counts);
  text_.push_back('\n');
  send();
}

}  // namespace bdd::detail
