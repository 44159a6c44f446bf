#pragma once
// Splitting the text of an option file or of BDD_OPTIONS into command-line words.
//
// Words are separated by whitespace. Single quotes keep everything up to the next single quote
// as it stands; double quotes group too, and inside them a backslash takes the next character
// literally, as it does outside quotes. In option files a word that begins with an unquoted '#'
// comments out the rest of its line.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bdd::detail {

enum class Comments { allowed, literal };

struct WordsError {
  std::size_t line;     // 1-based line on which the faulty construct begins
  std::string problem;  // e.g. "unterminated double quote"
};

std::variant<std::vector<std::string>, WordsError> splitWords(std::string_view text,
                                                              Comments comments);

}  // namespace bdd::detail
