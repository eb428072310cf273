/*
 * Reads a raw tag text into a Tag that holds the raw text, an upper-cased copy, the tag name and
 * whether it is a closing tag. Attribute queries search the upper-cased copy for a blank followed
 * by the name, and take values from either copy.
 */
#include "controls/markup/markup_tag_reader.h"

#include "controls/markup/markup_text.h"
#include "platform/ui/core/sysutils.h"

namespace markup {

namespace {

// Position just after attribute `name` (preceded by a blank, followed by "=") in the upper-cased
// tag, or npos.
std::size_t FindAttribute(const Tag& tag, const std::string& name) {
    // The leading blank stops a name from matching inside a longer one: " SIZE" does not match
    // "XSIZE=3".
    const std::string key = " " + name;
    std::size_t at = 0;
    while ((at = tag.upper.find(key, at)) != std::string::npos) {
        std::size_t p = at + key.size();
        while (p < tag.upper.size() && tag.upper[p] == ' ') ++p;
        if (p < tag.upper.size() && tag.upper[p] == '=') return p + 1;
        // A hit not followed by "=", such as " SIZEX=", is skipped and the search goes on past it.
        at += key.size();
    }
    return std::string::npos;
}

}  // namespace

Tag ParseTag(const std::string& raw) {
    Tag tag;
    tag.raw = raw;
    tag.upper = ui::UpperCase(raw);
    // The slash must come right after the first character, and "</>" is too short to count as a
    // closing tag.
    tag.closing = raw.size() > 3 && raw[1] == '/';
    std::size_t i = tag.closing ? 2 : 1;
    while (i < tag.upper.size()) {
        const char c = tag.upper[i];
        // The name stops at the first character that is not a capital letter or digit: "<FONT
        // COLOR=red>" gives "FONT".
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) break;
        tag.name += c;
        ++i;
    }
    return tag;
}

bool HasAttribute(const Tag& tag, const std::string& name) {
    const std::string key = " " + name;
    std::size_t at = 0;
    while ((at = tag.upper.find(key, at)) != std::string::npos) {
        const std::size_t p = at + key.size();
        // The end of the tag counts as '>', so a bare name such as "<IMG WRAP>" still counts as
        // present.
        const char next = p < tag.upper.size() ? tag.upper[p] : '>';
        if (next == ' ' || next == '=' || next == '>' || next == '/') return true;
        at = p;
    }
    return false;
}

std::string Attribute(const Tag& tag, const std::string& name, bool upper) {
    std::size_t p = FindAttribute(tag, name);
    if (p == std::string::npos) return {};
    const std::string& from = upper ? tag.upper : tag.raw;
    while (p < from.size() && from[p] == ' ') ++p;
    // A quoted value runs to the next quote, or to the end if the quote is never closed; an
    // unquoted value stops at a blank or '>'.
    if (p < from.size() && from[p] == '"') {
        const std::size_t end = from.find('"', p + 1);
        return from.substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1);
    }
    std::size_t end = p;
    while (end < from.size() && from[end] != ' ' && from[end] != '>') ++end;
    return from.substr(p, end - p);
}

// Takes the text between the first two quotes anywhere in the raw tag, or the rest of the text if
// there is no second quote.
std::string FirstQuoted(const std::string& raw) {
    const std::size_t a = raw.find('"');
    if (a == std::string::npos) return {};
    const std::size_t b = raw.find('"', a + 1);
    return raw.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

bool WholeNumber(const std::string& value, int& n) {
    if (value.empty()) return false;
    for (char c : value) {
        // Any character other than a digit, as in "12a", rejects the value and leaves n untouched.
        if (c < '0' || c > '9') return false;
    }
    n = MarkupNumber(value);
    return true;
}

}  // namespace markup
