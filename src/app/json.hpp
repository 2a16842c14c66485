#pragma once
// Common vocabulary of the command boundary: JSON values and results.
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace pos {

// Replies keep the declared order of their fields, so every JSON value of the
// system is an ordered object.
using json = nlohmann::ordered_json;

// A business operation yields a value or the text the user sees.
template <class T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace pos
