/*
 * Keeps registry-style keys and their named integer and string values in one per-user text file,
 * and holds no state between calls. Parse turns the file text into sections of entries, Load
 * fetches and parses it, and Save writes every section back as a whole-file replacement. OpenKey
 * must succeed before any value is read or written. Each Find reloads the file, and each Store
 * reloads it, changes one entry and saves all of it again. Key and value names are compared
 * through Lower, so letter case never tells two of them apart.
 */
#include "platform/settings/registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/settings/settings_file.h"

namespace settings {
namespace {

// The file holds one section per key and one line per value:
//   [Software\Maker\Product]
//   Name=i:42
//   Other=s:text with \n and \\ escaped
// Keys and value names match without regard to case, as registry names do.

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Collapses runs of backslashes into one and drops them at both ends, so "\Software\\Maker\"
// becomes "Software\Maker" and each key has one spelling in the file.
std::string NormaliseKey(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

// Only the backslash and the two line breaks are escaped, which keeps each string value on its own
// line.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Reverses Escape: a backslash passes on the next character as it stands, except for n and r, so
// "\\" gives one backslash and "\t" gives "t". A lone backslash at the very end is kept.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// is_integer picks whether integer or text holds the value, and the other one stays at its
// default.
struct Entry {
    std::string name;
    bool is_integer;
    std::int32_t integer;
    std::string text;
};
struct Section {
    std::string key;
    std::vector<Entry> entries;
};

constexpr const char* kRegistryFileName = "registry";

// The user's keys as read from the file. Not `usable` when the file holds no settings of ours (see
// ReadSettingsFile): nothing is read from it, and nothing may replace it either.
struct Loaded {
    bool usable = true;
    std::vector<Section> sections;
};

std::vector<Section> Parse(const std::string& text) {
    std::vector<Section> sections;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        const auto eq = line.find('=');
        // A value line needs a section above it, an '=' and a one-letter type followed by ':'. For
        // "Name=i:42", eq is 4, the type is at 5 and the body starts at 7; any other line is
        // dropped.
        if (sections.empty() || eq == std::string::npos || line.size() < eq + 3 || line[eq + 2] != ':') continue;
        Entry e{line.substr(0, eq), line[eq + 1] == 'i', 0, {}};
        const std::string body = line.substr(eq + 3);
        if (e.is_integer) {
            char* end = nullptr;
            const long long v = std::strtoll(body.c_str(), &end, 10);
            // The whole body must be a decimal number that fits in 32 bits, so both "i:12x" and
            // "i:2147483648" are skipped.
            if (end == body.c_str() || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
                continue;  // unreadable line: skipped
            e.integer = static_cast<std::int32_t>(v);
        } else if (line[eq + 1] == 's') {
            e.text = Unescape(body);
        } else {
            continue;
        }
        sections.back().entries.push_back(std::move(e));
    }
    return sections;
}

// A missing file gives a usable empty registry, so the first write creates it. A refused file is
// marked unusable, which makes OpenKey and Store fail.
Loaded Load() {
    const SettingsText read = ReadSettingsFile(UserSettingsLocation(), kRegistryFileName);
    switch (read.status) {
    case SettingsRead::Missing:
        return {};
    case SettingsRead::Read:
        return {true, Parse(read.text)};
    case SettingsRead::Refused:
        return {false, {}};
    }
    return {false, {}};
}

bool Save(const std::vector<Section>& sections) {
    std::ostringstream out;
    for (const auto& s : sections) {
        out << '[' << s.key << "]\n";
        for (const auto& e : s.entries) {
            if (e.is_integer)
                out << e.name << "=i:" << e.integer << '\n';
            else
                out << e.name << "=s:" << Escape(e.text) << '\n';
        }
    }
    // Replacing the file whole keeps the old one intact when writing fails part way.
    return ReplaceSettingsFile(UserSettingsLocation(), kRegistryFileName, out.str());
}

Section* FindSection(std::vector<Section>& sections, const std::string& key) {
    const std::string wanted = Lower(key);
    for (auto& s : sections)
        if (Lower(s.key) == wanted) return &s;
    return nullptr;
}

}  // namespace

std::filesystem::path RegistryFile() { return UserSettingsLocation().Folder() / kRegistryFileName; }

// Closes the current key first, so a failed open always leaves the object closed. With canCreate
// set, an absent key is written to the file at once as an empty section.
bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    if (root_ != RootKey::CurrentUser) return false;
    std::string path = NormaliseKey(key);
    if (!key.empty() && key.front() != '\\' && !path_.empty())
        path = path_ + "\\" + path;  // relative to the current key
    if (path.empty()) return false;
    Loaded loaded = Load();
    if (!loaded.usable) return false;
    if (!FindSection(loaded.sections, path)) {
        if (!canCreate) return false;
        loaded.sections.push_back({path, {}});
        if (!Save(loaded.sections)) return false;
    }
    path_ = path;
    open_ = true;
    return true;
}

void TRegistry::CloseKey() {
    open_ = false;
    path_.clear();
}

// Reads the file afresh on each call, so a value that any Store has saved is seen at once. An
// unusable file, an absent key or an absent name gives nullopt.
std::optional<TRegistry::Value> TRegistry::Find(const std::string& name) const {
    if (!open_) return std::nullopt;
    Loaded loaded = Load();
    Section* s = FindSection(loaded.sections, path_);
    if (!s) return std::nullopt;
    const std::string wanted = Lower(name);
    for (const auto& e : s->entries)
        if (Lower(e.name) == wanted) return Value{e.is_integer, e.integer, e.text};
    return std::nullopt;
}

// A key that has vanished from the file since it was opened is added back. A matching entry keeps
// its place but takes the caller's spelling, so writing "NAME" over "Name" stores "NAME".
void TRegistry::Store(const std::string& name, const Value& value) {
    if (!open_) throw ERegistryException("Failed to set data for '" + name + "'");
    Loaded loaded = Load();
    if (!loaded.usable) throw ERegistryException("Failed to set data for '" + name + "'");
    auto& sections = loaded.sections;
    Section* s = FindSection(sections, path_);
    if (!s) {
        sections.push_back({path_, {}});
        s = &sections.back();
    }
    const std::string wanted = Lower(name);
    auto it =
        std::find_if(s->entries.begin(), s->entries.end(), [&](const Entry& e) { return Lower(e.name) == wanted; });
    Entry entry{name, value.is_integer, value.integer, value.text};
    if (it != s->entries.end())
        *it = entry;
    else
        s->entries.push_back(entry);
    if (!Save(sections)) throw ERegistryException("Failed to set data for '" + name + "'");
}

bool TRegistry::ValueExists(const std::string& name) const { return Find(name).has_value(); }

std::int32_t TRegistry::ReadInteger(const std::string& name) const {
    const auto v = Find(name);
    // A missing value and a string value raise the same exception.
    if (!v || !v->is_integer) throw ERegistryException("Invalid data type for '" + name + "'");
    return v->integer;
}

std::string TRegistry::ReadString(const std::string& name) const {
    const auto v = Find(name);
    // Only an integer value raises; a missing one reads as "".
    if (v && v->is_integer) throw ERegistryException("Invalid data type for '" + name + "'");
    return v ? v->text : std::string();
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) { Store(name, Value{true, value, {}}); }

void TRegistry::WriteString(const std::string& name, const std::string& value) { Store(name, Value{false, 0, value}); }

}  // namespace settings
