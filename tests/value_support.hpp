// Test support for the number box's class, value and legacy tests: the shared recording
// fixture and atom texts of support.hpp, under the names these tests use.
#pragma once

#include "support.hpp"

namespace numbervalue {

using support::record;
using support::text;
using BoxTest = support::RecordingTest;

}  // namespace numbervalue
