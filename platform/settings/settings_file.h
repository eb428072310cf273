// The files the settings live in (the registry file, ini files). They are read only when they are
// small regular files, without ever waiting on a named pipe or a device, and they are replaced
// whole through a new file that is created exclusively, under a name nobody can foresee, never
// through a link: whatever somebody left in the folder is neither followed nor written over.
//
// The user's settings folder is $XDG_CONFIG_HOME/qbk, else ~/.config/qbk. Without either (a
// service manager, cron, env -i), it is the runtime folder's qbk ($XDG_RUNTIME_DIR, when that is
// the user's own), else "<temporary folder>/qbk-<uid>": never a folder all users share. It is
// made for the user alone and one found there already is checked (kernel::OwnFolder) before
// anything is read or written in it; a folder that fails the check holds no settings.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/kernel/own_folder.h"

namespace settings {

// No settings file of this program comes near this size; a larger file is not one of them.
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

// Where a settings file lives.
struct SettingsLocation {
    // The user's settings folder, or a folder a caller named (an ini file's absolute path).
    std::filesystem::path root;
    // Folders below the root, made and checked like it (an ini file named "sub/file.ini").
    std::filesystem::path below;
    // How the root and the folders below it are checked; none for a caller's folder, which is
    // used as it is.
    std::optional<kernel::FolderPlace> own;

    std::filesystem::path Folder() const { return below.empty() ? root : root / below; }
};

SettingsLocation UserSettingsLocation();

enum class SettingsRead {
    Missing,  // nothing stored yet: neither the folder nor the file exists
    Read,
    // The folder is refused, or the file is no regular file, is larger than kMaxSettingsFileBytes
    // or cannot be read: it holds no settings, and it must not be written over either.
    Refused,
};

struct SettingsText {
    SettingsRead status = SettingsRead::Missing;
    std::string text;
};

SettingsText ReadSettingsFile(const SettingsLocation& location, const std::string& name);

// Makes the folders when missing, writes `text` to a new file beside `name`, flushes it to the
// disk and renames it over `name`. On failure it removes the new file (nothing else) and returns
// false; the old file stays as it was.
bool ReplaceSettingsFile(const SettingsLocation& location, const std::string& name, const std::string& text);

}  // namespace settings
