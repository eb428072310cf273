// Which desktop generation the system reports, for the controls that adapt to it.
#pragma once

#include <functional>
#include <string>

#include "platform/kernel/system_info.h"

namespace theme {

// Whether the system offers the services of the newer desktop generation: the kernel-services
// library exports "GetLocaleInfoEx". The panel group turns its own double buffering off there,
// and the menus' button caption font is chosen by it. `kernel_exports` answers whether the
// library exports a name; the system's answer by default.
bool IsVistaOrLater(const std::function<bool(const std::string&)>& kernel_exports = kernel::KernelExports);

// Whether the system's version is 5.1 or later: a major version above 5, or 5 with a non-zero
// minor version. Themed captions and the colour scheme need it.
bool IsWinXPOrLater();

}  // namespace theme
