#pragma once

// Whether standard output is a terminal (on Windows, a console). One implementation per host.

namespace wendrop::host {

bool StandardOutputIsTerminal();

}  // namespace wendrop::host
