/*
 * Reads and writes named settings in sections through one interface with two stores: a text ini
 * file and registry keys. For the text file each call reads the whole file into lines, finds the
 * section's span and then the value's line in it; a write edits that list of lines and replaces
 * the file whole, so nothing but the location is kept between calls. The registry side opens a
 * fresh key on each call, maps each section to a subkey of one key, and turns registry errors on
 * writes into EIniFileException. Both stores read integers with one parser that takes decimal or
 * hexadecimal text.
 */
#include "platform/settings/ini_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>
#include <vector>

namespace settings {
namespace {

// Strips only spaces and tabs at both ends; a string of blanks alone becomes empty.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Case is folded byte by byte with tolower, so names of different length never match.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A whole number in decimal, or in hexadecimal after "$" or "0x"; nothing else.
std::optional<std::int32_t> ParseInteger(const std::string& text) {
    // Example: " -$10 " trims to "-$10", the sign is taken off, "$" selects base 16, "10" parses
    // to 16, and the negation below gives -16.
    std::string s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    int base = 10;
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.erase(0, 1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.erase(0, 2);
    }
    if (s.empty()) return std::nullopt;
    std::int64_t value = 0;
    // Reading into 64 bits means a number too big even for that fails with an error code rather
    // than wrapping, and any text left after the digits refuses the whole value.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    if (negative) value = -value;
    // Hexadecimal spells the 32-bit pattern, so "$FFFFFFFF" is -1.
    if (base == 16 && !negative && value <= 0xFFFFFFFFLL)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    // Decimal and negative hexadecimal values must fit the signed range: "2147483648" is refused,
    // while "-2147483648" gives INT32_MIN.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// --- the text file ---------------------------------------------------------------------------

// Lines are kept as they were read, comments and blank lines included, so that a write changes
// only the line of its value. Nullopt when the file holds no settings and must be left alone.
std::optional<std::vector<std::string>> ReadLines(const SettingsLocation& location, const std::string& leaf) {
    // A refused read yields nullopt so that a write gives up instead of replacing the file; any
    // other status is used as text, which may be empty.
    const SettingsText read = ReadSettingsFile(location, leaf);
    if (read.status == SettingsRead::Refused) return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream in(read.text);
    std::string line;
    while (std::getline(in, line)) {
        // A carriage return at a line's end is dropped, so a file with CRLF line ends is written
        // back with bare line feeds.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool WriteLines(const SettingsLocation& location, const std::string& leaf, const std::vector<std::string>& lines) {
    std::string text;
    // Every line, the last one too, ends in a line feed.
    for (const auto& line : lines) text += line + '\n';
    return ReplaceSettingsFile(location, leaf, text);
}

std::optional<std::string> SectionNameOf(const std::string& line) {
    const std::string t = Trim(line);
    // The name between the brackets is trimmed, so "[ Main ]" names the section "Main".
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') return Trim(t.substr(1, t.size() - 2));
    return std::nullopt;
}

bool IsComment(const std::string& line) {
    const std::string t = Trim(line);
    // Only ';' marks a comment, after any leading blanks.
    return !t.empty() && t[0] == ';';
}

// The lines [first, last) of a section's values; first == last == size when there is none.
struct SectionSpan {
    std::size_t header = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    bool found = false;
};

SectionSpan FindSection(const std::vector<std::string>& lines, const std::string& section) {
    // When the section is not found every index is the line count, so the span is empty and lies
    // past the last line.
    SectionSpan span{lines.size(), lines.size(), lines.size(), false};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionNameOf(lines[i]);
        if (!name) continue;
        // The next header of any name ends the found section, so only the first section with a
        // matching name is searched and written, and later ones with the same name are ignored.
        if (span.found) {
            span.last = i;
            return span;
        }
        if (SameName(*name, section)) span = SectionSpan{i, i + 1, lines.size(), true};
    }
    return span;
}

std::optional<std::size_t> FindValueLine(const std::vector<std::string>& lines, const SectionSpan& span,
                                         const std::string& ident) {
    if (!span.found) return std::nullopt;
    for (std::size_t i = span.first; i < span.last; ++i) {
        // Comment lines and lines with no '=' are skipped, and the first line whose trimmed name
        // matches wins.
        if (IsComment(lines[i])) continue;
        const auto eq = lines[i].find('=');
        if (eq != std::string::npos && SameName(Trim(lines[i].substr(0, eq)), Trim(ident))) return i;
    }
    return std::nullopt;
}

std::string ValueOf(const std::string& line) {
    // Example: "Name = 'a b' " gives "a b": the text after the first '=' is trimmed, then one pair
    // of matching quotes is taken off.
    std::string v = Trim(line.substr(line.find('=') + 1));
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.substr(1, v.size() - 2);
    return v;
}

SettingsLocation IniLocationOf(const std::filesystem::path& file_name) {
    // An absolute name keeps its own folder with nothing below it; a relative one such as
    // "sub/app.ini" goes under the user's settings location with "sub" as the part below it.
    if (file_name.is_absolute()) return {file_name.parent_path(), {}, std::nullopt};
    SettingsLocation location = UserSettingsLocation();
    location.below = file_name.parent_path();
    return location;
}

}  // namespace

// --- TCustomIniFile --------------------------------------------------------------------------

std::int32_t TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                         std::int32_t default_value) const {
    // Goes through the virtual ReadString, so each store's own reading is used; a missing value
    // comes back empty, fails to parse and yields the default.
    return ParseInteger(ReadString(section, ident, std::string())).value_or(default_value);
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, std::int32_t value) {
    // Written in decimal, which the same parser reads back.
    WriteString(section, ident, std::to_string(value));
}

// --- TIniFile --------------------------------------------------------------------------------

TIniFile::TIniFile(const std::string& file_name)
    : location_(IniLocationOf(file_name)),
      leaf_(std::filesystem::path(file_name).filename().string()),
      file_(location_.Folder() / leaf_) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& default_value) const {
    // The file is read anew on every call, so a change made between calls is seen.
    const auto lines = ReadLines(location_, leaf_);
    if (!lines) return default_value;
    const auto line = FindValueLine(*lines, FindSection(*lines, section), ident);
    return line ? ValueOf((*lines)[*line]) : default_value;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    const auto lines = ReadLines(location_, leaf_);
    return lines && FindValueLine(*lines, FindSection(*lines, section), ident).has_value();
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    // A line break in a name or value would start a line of its own and corrupt the file.
    const auto breaks = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    // A ']' in a section name or an '=' in a value name would make the line read back as something
    // else, and a name of blanks alone could never be found again.
    if (breaks(section) || breaks(ident) || breaks(value) || section.find(']') != std::string::npos ||
        ident.find('=') != std::string::npos || Trim(ident).empty())
        throw EIniFileException("Unable to write to " + file_.string());
    auto read = ReadLines(location_, leaf_);
    // A refused read means the file is not to be replaced, so the write is refused too.
    if (!read) throw EIniFileException("Unable to write to " + file_.string());
    auto& lines = *read;
    const SectionSpan span = FindSection(lines, section);
    const std::string entry = Trim(ident) + "=" + value;
    if (const auto line = FindValueLine(lines, span, ident)) {
        // The name keeps the spelling it was first stored with.
        lines[*line] = Trim(lines[*line].substr(0, lines[*line].find('='))) + "=" + value;
    } else if (span.found) {
        // After the section's last value, before the blank lines that part it from the next.
        std::size_t at = span.last;
        while (at > span.first && Trim(lines[at - 1]).empty()) --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    } else {
        // A new section goes last, with no blank line put before it.
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }
    if (!WriteLines(location_, leaf_, lines)) throw EIniFileException("Unable to write to " + file_.string());
}

// --- TRegistryIniFile ------------------------------------------------------------------------

TRegistryIniFile::TRegistryIniFile(const std::string& key) : key_(key) {}

std::string TRegistryIniFile::SectionKey(const std::string& section) const {
    std::string path = key_;
    // Example: key "Software\App" and section "Main" give "\Software\App\Main"; a key that already
    // starts with a backslash is kept as it is.
    if (path.empty() || path.front() != '\\') path.insert(path.begin(), '\\');
    return path + "\\" + section;
}

void TRegistryIniFile::OpenForWriting(TRegistry& registry, const std::string& section) const {
    if (!registry.OpenKey(SectionKey(section), true))
        throw EIniFileException("Unable to write to " + SectionKey(section));
}

std::string TRegistryIniFile::ReadString(const std::string& section, const std::string& ident,
                                         const std::string& default_value) const {
    TRegistry registry;
    // Reading never creates a key: a missing key or value gives the default.
    if (!registry.OpenKey(SectionKey(section), false) || !registry.ValueExists(ident)) return default_value;
    try {
        return registry.ReadString(ident);
    } catch (const ERegistryException&) {
        // A value stored as an integer fails the string read and is returned as its decimal text
        // instead.
        return std::to_string(registry.ReadInteger(ident));
    }
}

std::int32_t TRegistryIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                           std::int32_t default_value) const {
    TRegistry registry;
    if (!registry.OpenKey(SectionKey(section), false) || !registry.ValueExists(ident)) return default_value;
    try {
        return registry.ReadInteger(ident);
    } catch (const ERegistryException&) {
        // A value stored as a string is parsed by the rules of the text file, and the default is
        // returned when it holds no whole number.
        return ParseInteger(registry.ReadString(ident)).value_or(default_value);
    }
}

void TRegistryIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    TRegistry registry;
    OpenForWriting(registry, section);
    try {
        registry.WriteString(ident, value);
    } catch (const ERegistryException& e) {
        // Registry errors keep their message but change type, so callers of either store catch
        // only EIniFileException.
        throw EIniFileException(e.what());
    }
}

void TRegistryIniFile::WriteInteger(const std::string& section, const std::string& ident, std::int32_t value) {
    TRegistry registry;
    OpenForWriting(registry, section);
    try {
        registry.WriteInteger(ident, value);
    } catch (const ERegistryException& e) {
        throw EIniFileException(e.what());
    }
}

bool TRegistryIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    TRegistry registry;
    return registry.OpenKey(SectionKey(section), false) && registry.ValueExists(ident);
}

}  // namespace settings
