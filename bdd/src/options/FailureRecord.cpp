// The on-disk record of a run's failed items.
//
// Format, one record per file, every line ending in '\n':
//
//   bdd-failure-record 1
//   item<TAB>label<TAB>label...     one line per failed item, its path outermost label first
//   end <number of item lines>
//
// Labels are escaped so that any bytes survive: backslash as "\\", tab "\t", newline "\n",
// carriage return "\r", and every other control byte as "\xHH". The end line with its count
// tells a complete record from a truncated one.

#include <fcntl.h>
#include <unistd.h>

#include <bdd/FailureRecord.hpp>
#include <cerrno>
#include <charconv>
#include <random>
#include <string_view>
#include <system_error>

#include "Quoted.hpp"
#include "TextFile.hpp"

namespace bdd {

namespace {

// An exact match with this line is the only first line parseRecord accepts, so a change to it
// makes records already on disk unreadable.
constexpr std::string_view header = "bdd-failure-record 1";
// Must stay the beginning of `header`: a first line that starts with this but differs from
// `header` is reported as an unknown version, not as a foreign file.
constexpr std::string_view headerPrefix = "bdd-failure-record ";
constexpr std::string_view itemTag = "item";
constexpr std::string_view endTag = "end ";
constexpr char hexDigits[] = "0123456789abcdef";

// Builds the whole text in memory before any file is touched. A run without failures still gives a
// full record, the header followed by "end 0"; an empty path gives a bare "item" line, which
// itemOf reads back as an empty path.
std::string recordText(const std::vector<ItemPath>& failures) {
  std::string text(header);
  text += '\n';
  for (const ItemPath& path : failures) {
    text += itemTag;
    for (const std::string& label : path) {
      text += '\t';
      // Escaping keeps tabs and newlines free to act as separators. Backslashes have to be
      // doubled, or a label holding a backslash and an 'n' would read back as a newline.
      detail::appendEscaped(text, label, detail::Backslashes::doubled);
    }
    text += '\n';
  }
  text += endTag;
  text += std::to_string(failures.size());
  text += '\n';
  return text;
}

// Takes lower-case digits only, which is what appendEscaped writes; -1 marks every other
// character, 'A' to 'F' included.
int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// What is wrong with a line of a record.
struct Malformed {
  std::string what;
};

// Undoes appendEscaped on one label.
std::variant<std::string, Malformed> unescaped(std::string_view field) {
  std::string label;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    // Through a signed char, bytes from 0x80 up would be negative and be rejected as control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      return Malformed{"a control character that is not escaped"};
    }
    if (c != '\\') {
      label += c;
      continue;
    }
    // Steps onto the character after the backslash; the loop's own step then passes it.
    if (++i == field.size()) {
      return Malformed{"a backslash at the end of a label"};
    }
    switch (field[i]) {
      case '\\':
        label += '\\';
        break;
      case 't':
        label += '\t';
        break;
      case 'n':
        label += '\n';
        break;
      case 'r':
        label += '\r';
        break;
      case 'x': {
        // Each digit is looked at only if it lies inside the field, so a cut-off escape gives -1
        // here. For "\x1b", high is 1 and low is 11, which makes 16 + 11 = 27.
        const int high = i + 1 < field.size() ? hexValue(field[i + 1]) : -1;
        const int low = i + 2 < field.size() ? hexValue(field[i + 2]) : -1;
        if (high < 0 || low < 0) {
          return Malformed{"a \\x escape without two hex digits"};
        }
        label += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return Malformed{"an unknown escape"};
    }
  }
  return label;
}

// Expects a line that parseRecord has checked: the tag, then either nothing or a tab. At the top
// of each round the rest of the line is empty or starts with a tab.
std::variant<ItemPath, Malformed> itemOf(std::string_view line) {
  ItemPath path;
  line.remove_prefix(itemTag.size());
  while (!line.empty()) {
    line.remove_prefix(1);  // the tab before each label
    const std::size_t tab = line.find('\t');
    auto label = unescaped(line.substr(0, tab));
    if (auto* malformed = std::get_if<Malformed>(&label)) {
      return *malformed;
    }
    path.push_back(std::move(std::get<std::string>(label)));
    // The tab stays in the rest so that an empty last label survives: "a", tab, nothing leaves a
    // lone tab, and the next round turns it into the label "".
    line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab);
  }
  return path;
}

// Gives the paths in file order, or a string with the first problem found, to which
// readFailureRecord adds the file name. One bad line rejects the whole record.
std::variant<std::vector<ItemPath>, std::string> parseRecord(std::string_view text) {
  if (text.empty()) {
    return std::string("it is empty");
  }
  // This also guarantees that each search for a newline below succeeds. With npos, newline + 1
  // would wrap to 0 and the loop would not advance.
  if (!text.ends_with('\n')) {
    return std::string("it is truncated: its last line is incomplete");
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
        return "it is a failure record of an unknown version " +
               detail::inQuotes(line.substr(headerPrefix.size()));
      }
      return "it is not a failure record: its first line is not '" + std::string(header) + "'";
    }
    // Tested before the tags, so that a second end line, an item or even a blank line after the
    // end is rejected.
    if (ended) {
      return where + "more lines follow the end line";
    }
    if (line.starts_with(endTag)) {
      const std::string_view count = line.substr(endTag.size());
      std::size_t expected = 0;
      const auto [stop, error] =
          std::from_chars(count.data(), count.data() + count.size(), expected);
      // from_chars stops quietly at the first character that is no digit: "3x" yields 3 with
      // `stop` on the x, so the end position has to be compared too.
      if (count.empty() || error != std::errc{} || stop != count.data() + count.size()) {
        return where + "the end line has no valid item count";
      }
      if (expected != failures.size()) {
        return where + "the end line counts " + std::to_string(expected) +
               " items, but the record holds " + std::to_string(failures.size());
      }
      ended = true;
      continue;
    }
    // The tag must fill the line or be followed by a tab, otherwise a line starting with "items"
    // would pass as an item.
    if (line.starts_with(itemTag) &&
        (line.size() == itemTag.size() || line[itemTag.size()] == '\t')) {
      auto item = itemOf(line);
      if (auto* malformed = std::get_if<Malformed>(&item)) {
        return where + malformed->what;
      }
      failures.push_back(std::move(std::get<ItemPath>(item)));
      continue;
    }
    return where + "neither an item line nor the end line";
  }
  if (!ended) {
    return std::string("it is truncated: the end line is missing");
  }
  return failures;
}

// Writes all of `text` to `fd`, or sets errno and returns false.
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // write may take fewer bytes than it was offered, so the loop goes on with the rest. EINTR
    // means that nothing was written yet, and the same bytes are offered again.
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The error code is a parameter because errno may have been overwritten by cleanup calls by the
// time this runs.
[[noreturn]] void fail(int error, const std::filesystem::path& file) {
  throw std::system_error(error, std::generic_category(),
                          "cannot write the failure record " + file.string());
}

}  // namespace

// A missing file, an unreadable one and a malformed one all come back as UnusableRecord with a
// full message. A record with no items is valid and gives an empty list.
std::variant<std::vector<ItemPath>, UnusableRecord> readFailureRecord(
    const std::filesystem::path& file) {
  const std::string prefix = "cannot use the failure record " + file.string() + ": ";
  const detail::FileRead read = detail::readTextFile(file);
  if (std::holds_alternative<detail::FileMissing>(read)) {
    return UnusableRecord{prefix + "it does not exist"};
  }
  if (const auto* unreadable = std::get_if<detail::FileUnreadable>(&read)) {
    return UnusableRecord{prefix + unreadable->reason};
  }
  auto parsed = parseRecord(std::get<detail::FileContents>(read).text);
  if (auto* problem = std::get_if<std::string>(&parsed)) {
    return UnusableRecord{prefix + *problem};
  }
  return std::get<std::vector<ItemPath>>(std::move(parsed));
}

void writeFailureRecord(const std::filesystem::path& file, const std::vector<ItemPath>& failures) {
  const std::string text = recordText(failures);

  // The new record is written beside the old one under a fresh name and renamed over it only
  // when complete, so a reader sees the old record or the new one, never a part of either.
  std::random_device entropy;
  // The temporary file has to share the target's folder, since rename cannot cross file systems. A
  // bare file name has an empty parent, and the temporary name then also refers to the current
  // folder.
  const std::filesystem::path folder = file.parent_path();
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    std::string name = "." + file.filename().string() + ".tmp-";
    for (int digit = 0; digit < 12; ++digit) {
      name += hexDigits[entropy() % 16];
    }
    temporary = folder / name;
    // O_EXCL makes open fail with EEXIST when the name is taken, so a file that is already there
    // is not overwritten.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name clash is worth another try, and the hundredth clash (attempt 99) gives up. Other
    // errors, such as a missing folder, fail at once.
    if (fd < 0 && (errno != EEXIST || attempt == 99)) {
      fail(errno, file);
    }
  }

  // fsync comes before the rename so that the data is on disk before the name points to it. When
  // writeAll fails, fsync is skipped and errno still tells of the write.
  const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  // Saved before close, which runs even after a failed write to free the descriptor and may change
  // errno.
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  const int closeError = errno;
  if (!written || !closed) {
    ::unlink(temporary.c_str());
    fail(written ? closeError : writeError, file);
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    // Saved because unlink may change errno.
    const int renameError = errno;
    ::unlink(temporary.c_str());
    fail(renameError, file);
  }
}

}  // namespace bdd
