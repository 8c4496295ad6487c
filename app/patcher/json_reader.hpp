// Reading JSON strictly, for patcher files: nlohmann's reader, refusing besides what any
// JSON reader refuses what would silently lose part of the file, each fault with the line
// and column where it is.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace boxhost {

using Json = nlohmann::ordered_json;

// Reads TEXT (named NAME in messages) into ROOT. Refused besides malformed JSON: a NUL
// character in a string (names and symbols end at one), bytes after the value (the reader
// would stop at a NUL byte) and a key that appears twice in one object (one value would be
// dropped). False with "NAME:LINE:COLUMN: MESSAGE" (columns count bytes), or "NAME:
// MESSAGE" for a number beyond a double.
bool parse_json_strictly(const std::string &text, const std::string &name, Json &root,
                         std::string &error);

}  // namespace boxhost
