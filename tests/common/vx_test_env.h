// Shared helpers of the test programs.
#pragma once

#include <string>

// The private folder of this test run; HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR lie in it.
const std::string& vxTestSandbox();
