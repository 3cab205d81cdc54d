#pragma once
// Opens a web address in the desktop's browser: xdg-open with the address as its one argument
// (no shell), not waited for. The address has been checked as a plain http(s) address by
// Application::OpenURL before it gets here.

#include <string>

namespace wy {

// False (logged) when the opener could not be started.
bool OpenInBrowser(const std::string& url);

}  // namespace wy
