#pragma once

// The process's environment variables. One implementation per host.

#include <string>

namespace wendrop::host {

// The value of the variable `name`; a variable that is not set reads as empty.
std::string Variable(const char* name);

}  // namespace wendrop::host
