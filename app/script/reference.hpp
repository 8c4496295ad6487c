// Reference pages: a class's documentation in Markdown, made from what the class
// registered with the host (messages, visible attributes with their meta-attributes,
// inlet and outlet help texts, enumerated values).
#pragma once

#include <string>

#include "host/embed.hpp"

namespace boxhost {

// The reference page of the class registered as NAME (CLS). The help texts come from
// a temporary box of the class, made in a patcher of its own.
std::string reference_page(h_class *cls, h_symbol *name);

}  // namespace boxhost
