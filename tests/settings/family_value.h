// The editor's one remembered value, read and written through the registry as the editor does,
// for the settings tests and the probe they run as other users.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/settings/registry.h"

namespace settings_test {

inline constexpr const char* kFamilyKey = "\\Software\\Varnhold Vozezuzarev\\QBK";
inline constexpr const char* kFamilyValue = "ActiveDeviceFamilyIndex";

inline std::optional<std::int32_t> ReadFamily() {
    settings::TRegistry registry;
    if (!registry.OpenKey(kFamilyKey, false) || !registry.ValueExists(kFamilyValue)) return std::nullopt;
    try {
        return registry.ReadInteger(kFamilyValue);
    } catch (const settings::ERegistryException&) {
        return std::nullopt;
    }
}

inline bool StoreFamily(std::int32_t family) {
    settings::TRegistry registry;
    if (!registry.OpenKey(kFamilyKey, true)) return false;
    try {
        registry.WriteInteger(kFamilyValue, family);
        return true;
    } catch (const settings::ERegistryException&) {
        return false;
    }
}

}  // namespace settings_test
