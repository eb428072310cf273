/*
 * Two version checks: one probes for an exported name, the other compares version numbers, so 5.0
 * fails and 5.1 passes.
 */
#include "platform/theme/desktop_version.h"

namespace theme {

bool IsVistaOrLater(const std::function<bool(const std::string&)>& kernel_exports) {
    return kernel_exports("GetLocaleInfoEx");
}

bool IsWinXPOrLater() {
    const kernel::OsVersion v = kernel::SystemVersion();
    return v.major > 5 || (v.major == 5 && v.minor != 0);
}

}  // namespace theme
