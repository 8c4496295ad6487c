// Quoting what a user gave in an error message: a short excerpt that any terminal shows
// as it is, whatever the input holds (megabytes of it, control characters, bytes that are
// not UTF-8, values nested thousands deep).
#pragma once

#include <string>
#include <string_view>

#include "patcher/json_reader.hpp"

namespace boxhost {

// The most characters of the input an excerpt shows.
inline constexpr size_t kExcerptCharacters = 60;

// TEXT in single quotes: its first kExcerptCharacters characters, followed by "..." when
// there are more. Printable UTF-8 stays as it is; a quote, a backslash and a control
// character are escaped (\', \\, \n, \t, \r, \xNN), and so is each byte that is not part
// of a valid UTF-8 character (\xNN).
std::string excerpt(std::string_view text);

// TEXT as excerpt shows it but without the quotes, and keeping its last characters
// ("..." before them) when it is cut: where a reader stopped lies at the end.
std::string excerpt_end(std::string_view text);

// The most characters of a message brief_message passes on.
inline constexpr size_t kMessageCharacters = 240;

// A message made elsewhere from what may be the input (the host's, quoting a box's id)
// bounded as excerpts are: at most kMessageCharacters characters, then "...", control
// characters and bytes that are not UTF-8 escaped; quotes are kept.
std::string brief_message(std::string_view message);

// VALUE as compact JSON (as Json::dump() writes it) when that is short; otherwise its
// beginning followed by "...". However deep VALUE is nested, only as much of it is read
// as is shown.
std::string json_excerpt(const Json &value);

}  // namespace boxhost
