/*
 * Turns markup into text that can be laid out or shown plain. ReplaceMarkupEntities and
 * ReplaceRunEntities each walk their own table through ReplaceAll, the one replacer that copies
 * the text only once. MarkupToPlainText first turns the break tags into CR LF and cuts the hidden
 * parts, then drops every remaining tag in a single left-to-right scan. MarkupNumber reads the
 * numbers that markup carries and caps them.
 */
#include "controls/markup/markup_text.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/ui/core/sysutils.h"

namespace markup {

namespace {

// One table row: the entity as written in the markup and the text that takes its place. Both are
// views of string literals, so the tables need no storage of their own.
struct Entity {
    std::string_view name;
    std::string_view replacement;
};

// The system code page's characters of the named entities, as the program's UTF-8 text holds them.
constexpr std::array<Entity, 9> kLayoutEntities = {{
    {"&amp;", "&&"},
    {"&quot;", "\""},
    {"&sect;", "\xC2\xA7"},
    {"&permil;", "\xE2\x80\xB0"},
    {"&reg;", "\xC2\xAE"},
    {"&copy;", "\xC2\xA9"},
    {"&para;", "\xC2\xB6"},
    {"&trade;", "\xE2\x84\xA2"},
    {"&euro;", "\xE2\x82\xAC"},
}};

// Kept apart from the layout table because these are replaced only within runs, after the tags
// have been split off.
constexpr std::array<Entity, 3> kRunEntities = {{{"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}}};

// Left to right, each replacement read past: the text is copied once, however many there are.
bool ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The first search doubles as the no-change test, so text without `from` is never copied.
    std::size_t at = text.find(from);
    if (at == std::string::npos) return false;
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (; at != std::string::npos; at = text.find(from, copied)) {
        out.append(text, copied, at - copied);
        out.append(to);
        // The next search starts past the match, so matches never overlap: "aaa" with from "aa"
        // gives `to` followed by "a".
        copied = at + from.size();
    }
    out.append(text, copied, std::string::npos);
    text = std::move(out);
    return true;
}

// Replaces every `tag` in any letter case by `by`.
void ReplaceTagAnyCase(std::string& text, const std::string& tag, const std::string& by) {
    // Searching in an upper-cased copy is what makes the match case-blind, so `tag` has to be
    // passed upper-case.
    std::string upper = ui::UpperCase(text);
    std::size_t at = 0;
    while ((at = upper.find(tag, at)) != std::string::npos) {
        text.replace(at, tag.size(), by);
        // The copy gets the same replacement so that its positions keep lining up with those in
        // `text`.
        upper.replace(at, tag.size(), by);
        // Skipping past `by` keeps a `by` that contains the tag from being matched again.
        at += by.size();
    }
}

// Removes each `open`...`close` part with its tags; an opening without its closing stays.
void RemoveParts(std::string& text, const std::string& open, const std::string& close) {
    std::size_t at = 0;
    // The search resumes at the place where the part was cut, so back-to-back parts are all
    // removed.
    while ((at = text.find(open, at)) != std::string::npos) {
        const std::size_t end = text.find(close, at + open.size());
        if (end == std::string::npos) return;
        // With nesting, the first close ends the part: "<z>a<z>b</z>c</z>" leaves "c</z>".
        text.erase(at, end + close.size() - at);
    }
}

}  // namespace

bool ReplaceMarkupEntities(std::string& text) {
    bool changed = false;
    // ReplaceAll stays on the left of `||` so that it runs for every entity; the other way round,
    // the first change would short-circuit all the entities after it.
    for (const Entity& e : kLayoutEntities) changed = ReplaceAll(text, e.name, e.replacement) || changed;
    return changed;
}

std::string ReplaceRunEntities(const std::string& run) {
    std::string out = run;
    // The changed flag is not needed here, because the caller gets the copy either way.
    for (const Entity& e : kRunEntities) ReplaceAll(out, e.name, e.replacement);
    return out;
}

std::string MarkupToPlainText(const std::string& text) {
    std::string s = text;
    ReplaceTagAnyCase(s, "<BR>", "\r\n");
    ReplaceTagAnyCase(s, "<HR>", "\r\n");
    RemoveParts(s, "<z>", "</z>");
    RemoveParts(s, "<Z>", "</Z>");
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t open = s.find('<', i);
        if (open == std::string::npos) {
            out.append(s, i, std::string::npos);
            break;
        }
        // Text up to the next "<" is kept and the tag itself is skipped: "a<b>c" gives "ac".
        out.append(s, i, open - i);
        const std::size_t close = s.find('>', open);
        if (close == std::string::npos) {
            out.append(s, open, std::string::npos);
            break;
        }
        i = close + 1;
    }
    return out;
}

// The running value is capped after each digit, so it never grows much beyond a million: "1234567"
// is 123456 before its last digit, then 1234567, which is capped to 1000000. "12ab" gives 12, and
// "" gives 0.
int MarkupNumber(const std::string& value) {
    long long n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') break;
        n = std::min(n * 10 + (c - '0'), 1000000LL);
    }
    return static_cast<int>(n);
}

}  // namespace markup
