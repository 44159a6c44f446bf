/*
 * Turns item paths into the record's text and back. Each label is escaped on the way out, so a raw
 * tab or newline in the text is only ever a separator. Decoding rests on that: it cuts at
 * newlines, then an item line at its tabs, and undoes the escapes last, inside one field. The
 * first problem met ends decoding with a MalformedRecord; the helpers report it without a
 * position, and decodeRecord puts the line number in front.
 */
#include "RecordFormat.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "../text/Quoted.hpp"

namespace bdd::detail {

namespace {

constexpr std::string_view header = "bdd-failure-record 1";
// Has to stay the part of the header before the version number, so that "bdd-failure-record 2" is
// told apart from a file of another kind.
constexpr std::string_view headerPrefix = "bdd-failure-record ";
constexpr std::string_view itemTag = "item";
// The space belongs to the tag: a bare "end" is not an end line.
constexpr std::string_view endTag = "end ";

// The escapes of version 1 that stand for one character each, as the character and the letter
// after the backslash. Every other control byte is written "\xHH".
constexpr std::pair<char, char> letterEscapes[] = {
    {'\\', '\\'},
    {'\t', 't'},
    {'\n', 'n'},
    {'\r', 'r'},
};

constexpr char hexDigits[] = "0123456789abcdef";

bool isControl(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes without
  // this cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

void appendLabel(std::string& out, std::string_view label) {
  for (const char c : label) {
    const auto* escape = std::find_if(std::begin(letterEscapes), std::end(letterEscapes),
                                      [c](const auto& each) { return each.first == c; });
    // The table goes first because tab, newline and carriage return are control bytes too and
    // would otherwise come out as "\x09" and the like.
    if (escape != std::end(letterEscapes)) {
      out += '\\';
      out += escape->second;
    } else if (isControl(c)) {
      const auto byte = static_cast<unsigned char>(c);
      out += "\\x";
      out += hexDigits[byte >> 4];
      out += hexDigits[byte & 0xf];
    } else {
      out += c;
    }
  }
}

// Gives -1 for anything but a lower-case hex digit, so "\x1b" is accepted and "\x1B" is malformed.
int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// Undoes appendLabel on one field of an item line.
std::variant<std::string, MalformedRecord> labelOf(std::string_view field) {
  std::string label;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    // appendLabel leaves no control byte raw, so one found here was not written by it.
    if (isControl(c)) {
      return MalformedRecord{"a control character that is not escaped"};
    }
    if (c != '\\') {
      label += c;
      continue;
    }
    if (++i == field.size()) {
      return MalformedRecord{"a backslash at the end of a label"};
    }
    const char letter = field[i];
    const auto* escape = std::find_if(std::begin(letterEscapes), std::end(letterEscapes),
                                      [letter](const auto& each) { return each.second == letter; });
    if (escape != std::end(letterEscapes)) {
      label += escape->first;
    } else if (letter == 'x') {
      // A digit beyond the end of the field counts as -1, so a short escape fails without being
      // read past. For "\x1b", high is 1 and low is 11, which gives byte 27.
      const int high = i + 1 < field.size() ? hexValue(field[i + 1]) : -1;
      const int low = i + 2 < field.size() ? hexValue(field[i + 2]) : -1;
      if (high < 0 || low < 0) {
        return MalformedRecord{"a \\x escape without two hex digits"};
      }
      label += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      return MalformedRecord{"an unknown escape"};
    }
  }
  return label;
}

// Expects a line that is the item tag alone or the tag and a tab, as decodeRecord checks. A bare
// "item" gives an empty path, while "item" and one tab give a path of one empty label.
std::variant<ItemPath, MalformedRecord> itemOf(std::string_view line) {
  ItemPath path;
  line.remove_prefix(itemTag.size());
  while (!line.empty()) {
    line.remove_prefix(1);  // the tab before each label
    const std::size_t tab = line.find('\t');
    auto label = labelOf(line.substr(0, tab));
    if (auto* malformed = std::get_if<MalformedRecord>(&label)) {
      return std::move(*malformed);
    }
    path.push_back(std::move(std::get<std::string>(label)));
    // The rest keeps its leading tab, so a tab at the very end still brings one more pass and an
    // empty last label.
    line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab);
  }
  return path;
}

}  // namespace

// An empty list still gives a complete record, the header and "end 0", which decodes to no items
// instead of being malformed.
std::string encodeRecord(const std::vector<ItemPath>& failures) {
  std::string text(header);
  text += '\n';
  for (const ItemPath& path : failures) {
    text += itemTag;
    for (const std::string& label : path) {
      text += '\t';
      appendLabel(text, label);
    }
    text += '\n';
  }
  text += endTag;
  text += std::to_string(failures.size());
  text += '\n';
  return text;
}

std::variant<std::vector<ItemPath>, MalformedRecord> decodeRecord(std::string_view text) {
  if (text.empty()) {
    return MalformedRecord{"it is empty"};
  }
  // This also guarantees that the loop below finds a newline each time; with npos, newline + 1
  // would be 0 and the loop would never advance.
  if (!text.ends_with('\n')) {
    return MalformedRecord{"it is truncated: its last line is incomplete"};
  }
  std::vector<ItemPath> failures;
  std::size_t lineNumber = 0;
  bool ended = false;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    ++lineNumber;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";

    if (lineNumber == 1) {
      if (line == header) {
        continue;
      }
      if (line.starts_with(headerPrefix)) {
        return MalformedRecord{"it is a failure record of an unknown version " +
                               inQuotes(line.substr(headerPrefix.size()))};
      }
      return MalformedRecord{"it is not a failure record: its first line is not '" +
                             std::string(header) + "'"};
    }
    // Stands before the checks for the kind of line, so a second end line is refused as well.
    if (ended) {
      return MalformedRecord{where + "more lines follow the end line"};
    }
    if (line.starts_with(endTag)) {
      const std::string_view count = line.substr(endTag.size());
      std::size_t expected = 0;
      const auto [stop, error] =
          std::from_chars(count.data(), count.data() + count.size(), expected);
      // Parsing stops at the first character that is no digit, so stop has to reach the end of the
      // line: "2x" is refused, and so is a number too large for size_t.
      if (count.empty() || error != std::errc{} || stop != count.data() + count.size()) {
        return MalformedRecord{where + "the end line has no valid item count"};
      }
      if (expected != failures.size()) {
        return MalformedRecord{where + "the end line counts " + std::to_string(expected) +
                               " items, but the record holds " + std::to_string(failures.size())};
      }
      ended = true;
      continue;
    }
    // The tag must end the line or meet a tab, or else "items" would pass for an item line.
    if (line.starts_with(itemTag) &&
        (line.size() == itemTag.size() || line[itemTag.size()] == '\t')) {
      auto item = itemOf(line);
      if (auto* malformed = std::get_if<MalformedRecord>(&item)) {
        return MalformedRecord{where + malformed->problem};
      }
      failures.push_back(std::move(std::get<ItemPath>(item)));
      continue;
    }
    return MalformedRecord{where + "neither an item line nor the end line"};
  }
  // A text cut right after a newline passes the first truncation check and is caught here.
  if (!ended) {
    return MalformedRecord{"it is truncated: the end line is missing"};
  }
  return failures;
}

}  // namespace bdd::detail
