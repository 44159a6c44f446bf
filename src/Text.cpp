/*
 * A string argument is moved into the shared buffer; a view's bytes are copied.
 */
#include "Text.hpp"

#include <utility>

namespace vesk {

Text::Text(std::string utf8) : bytes_(std::make_shared<const std::string>(std::move(utf8))) {}

Text::Text(std::string_view utf8) : bytes_(std::make_shared<const std::string>(utf8)) {}

}  // namespace vesk
