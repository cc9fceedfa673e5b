// Joined: the items of a list as one text, for the help, the messages and the completion script.
#pragma once

#include <string>
#include <string_view>

namespace varnex::cli {

// The items one after another, `separator` between each two: {"a", "b"} and ", " give "a, b".
template <typename Items>
std::string Joined(const Items& items, std::string_view separator) {
  std::string text;
  bool first = true;
  for (const auto& item : items) {
    if (!first)
      text += separator;
    text += item;
    first = false;
  }
  return text;
}

}  // namespace varnex::cli
