// glowtessera: strict whole numbers for command lines and URLs.
#pragma once

#include <cctype>
#include <charconv>
#include <optional>
#include <string>

// Digits only, nothing before or after them (no sign, no space), and within
// the range of T; anything else is no number.
template <typename T>
std::optional<T> parseWholeNumber(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(text.data(), end, value);
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || status != std::errc() || stop != end)
    return std::nullopt;
  return value;
}
