/*
 * Splits text into words in a single pass, with `i` as the position and `line` as the count for
 * error messages. Between words it skips blanks and comments; inside one it gathers plain, quoted
 * and escaped pieces until an unquoted blank. The first fault ends the split, and no words are
 * returned.
 */
#include "OptionWords.hpp"

namespace bdd::detail {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::variant<std::vector<std::string>, WordsError> splitWords(std::string_view text,
                                                              Comments comments) {
  std::vector<std::string> words;
  std::size_t line = 1;
  std::size_t i = 0;
  const std::size_t n = text.size();

  // Takes the character at i, keeping the line count right for characters that are kept
  // literally inside a word (an escaped or quoted newline still ends a line of the file).
  auto take = [&](std::string& word) {
    if (text[i] == '\n') {
      ++line;
    }
    word.push_back(text[i]);
    ++i;
  };

  while (i < n) {
    if (isBlank(text[i])) {
      if (text[i] == '\n') {
        ++line;
      }
      ++i;
      continue;
    }
    if (text[i] == '#' && comments == Comments::allowed) {
      // Stops at the newline and leaves it to the blank branch, which counts it.
      while (i < n && text[i] != '\n') {
        ++i;
      }
      continue;
    }

    std::string word;
    // Adjacent pieces join: a'b c'd is the one word "ab cd". A '#' in here is an ordinary
    // character.
    while (i < n && !isBlank(text[i])) {
      const char c = text[i];
      if (c == '\'') {
        const std::size_t opened = line;
        ++i;
        while (i < n && text[i] != '\'') {
          take(word);
        }
        if (i == n) {
          return WordsError{opened, "unterminated single quote"};
        }
        ++i;
      } else if (c == '"') {
        const std::size_t opened = line;
        ++i;
        while (i < n && text[i] != '"') {
          if (text[i] == '\\') {
            ++i;
            // Leaves only the inner loop; the check below then reports the quote as unterminated.
            if (i == n) {
              break;
            }
          }
          take(word);
        }
        if (i == n) {
          return WordsError{opened, "unterminated double quote"};
        }
        ++i;
      } else if (c == '\\') {
        ++i;
        if (i == n) {
          return WordsError{line, "backslash at the end with nothing to escape"};
        }
        take(word);
      } else {
        take(word);
      }
    }
    // Also reached with an empty word, so '' yields an empty argument.
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace bdd::detail
