#pragma once

// Whether standard output is a terminal (on Windows, a console). One implementation per host.

namespace wendrop::platform {

bool StandardOutputIsTerminal();

}  // namespace wendrop::platform
