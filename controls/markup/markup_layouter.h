// The layout pass of markup texts, shared by its files: the state that carries from tag to tag
// and line to line, and the lines being built. Private to the markup layout.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/markup/markup_layout.h"
#include "controls/markup/markup_tag_reader.h"

namespace markup {

using ui::TDrawTextFlags;

constexpr int kListIndent = 12;  // pixels per list level, and the room of a bullet
constexpr int kBulletSize = 8;
constexpr int kBulletTop = 2;
constexpr const char* kLineProbe = "gh";  // the text whose height is one line of the font
constexpr int kLargestPoints = 1000;
// How a run is measured and drawn: one line on the line's bottom, a tab reaching the next stop
// (every 8 average characters of the run's font, from the run's start).
constexpr TDrawTextFlags kRunFlags =
    TDrawTextFlags::dtSingleLine | TDrawTextFlags::dtBottom | TDrawTextFlags::dtExpandTabs;

// Positions and extents in a layout are held within this many pixels either way: far beyond any
// screen, and far enough inside the range of int that a position plus a picture's size, an
// indent and the rectangle's origin stays in it, however many pictures, indents or lines a text
// puts one after another.
constexpr int kExtentLimit = 1 << 24;

// a + b, held within kExtentLimit.
constexpr int AddExtent(int a, int b) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + b, -kExtentLimit, kExtentLimit));
}

// The part of the text not laid out yet: a window on the whole text that only moves forward, so
// that taking a run or a tag off its front costs nothing, and the next "<" and the next blank are
// each found by one walk over the whole text, not by a search from every run. Laying out a text
// so takes time in proportion to its length.
class RemainingText {
public:
    explicit RemainingText(std::string_view text) : text_(text), end_(text.size()) {}

    bool Empty() const { return pos_ >= end_; }
    std::size_t Size() const { return end_ - pos_; }
    char Front() const { return text_[pos_]; }
    // The first `n` characters, or all there are.
    std::string Head(std::size_t n) const { return std::string(text_.substr(pos_, std::min(n, Size()))); }
    void Drop(std::size_t n) { pos_ += std::min(n, Size()); }
    void Clear() { pos_ = end_; }
    // Blanks and control characters off both ends.
    void Trim() {
        while (pos_ < end_ && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
        while (end_ > pos_ && static_cast<unsigned char>(text_[end_ - 1]) <= ' ') --end_;
    }
    // Where the next "<", blank or ">" stands, counted from the front; npos when none does.
    std::size_t FindTagStart() { return Next('<', next_tag_); }
    std::size_t FindBlank() { return Next(' ', next_blank_); }
    std::size_t FindTagEnd() const { return Relative(text_.find('>', pos_)); }

private:
    // Where a character was last found in the whole text (npos: nowhere after where it was
    // looked for).
    struct Found {
        bool searched = false;
        std::size_t at = 0;
    };
    // The text only moves forward, so a "<" or blank found at or after the front is still the
    // next one until the front passes it.
    std::size_t Next(char c, Found& found) {
        if (!found.searched || found.at < pos_) found = {true, text_.find(c, pos_)};
        return Relative(found.at);
    }
    std::size_t Relative(std::size_t at) const { return at < end_ ? at - pos_ : std::string_view::npos; }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t end_;
    Found next_tag_;
    Found next_blank_;
};

// The alignment of a paragraph's lines (P ALIGN); it holds until the next P tag that names one.
enum class ParagraphAlign { Left, Right, Center };

// How an operation's rows are fixed once its line's height is known.
enum class Vertical { Fixed, Run, Rule, Band, BandGradient };

struct PendingOp {
    MarkupOp op;
    Vertical vertical = Vertical::Fixed;
    bool in_line = true;  // x relative to the line's left (else absolute)
    bool sub = false;
    bool sup = false;
};

inline PendingOp Pending(MarkupOpKind kind, Vertical vertical, bool in_line, bool sub = false, bool sup = false) {
    PendingOp p;
    p.op.kind = kind;
    p.vertical = vertical;
    p.in_line = in_line;
    p.sub = sub;
    p.sup = sup;
    return p;
}

struct PendingBox {
    MarkupAnchorBox box;
    bool text = true;  // rows from the run's bottom and height
    int height = 0;
    bool sub = false;
    bool sup = false;
};

struct Line {
    int top = 0;
    int height = 0;
    int width = 0;
    int gh = 0;  // height of one line of the font the line began with
    int sub = 0;
    int sup = 0;
    int lift = 0;
    int pen = 0;  // relative to the line's left
    int trailing_blank = 0;
    bool ends = false;
    bool break_before = false;
    bool list_item = false;
    bool has_content = false;  // a run or picture stands on the line
    std::vector<PendingOp> ops;
    std::vector<PendingBox> boxes;
    // Anchor bounds on this line: (index into the layout's anchors, start pen or -1, end pen or -1).
    struct AnchorMark {
        std::size_t anchor;
        int start;
        int end;
    };
    std::vector<AnchorMark> anchor_marks;
    // Focus outline segments of the anchors on this line; paint draws those of the focused one.
    struct FocusMark {
        int anchor;
        int start;
        int end;
    };
    std::vector<FocusMark> focus;
    int focus_start = -1;  // of the open anchor
};

// The open anchor and the count of anchors so far.
struct AnchorState {
    int counter = 0;
    bool open = false;
    std::string value;
    std::size_t index = 0;                              // into the layout's anchors
    MarkupValueRef saved_brush = MarkupValueRef::None;  // the text cells' background before it
};

// The list level (UL) and the current item's bullet (LI).
struct ListState {
    int level = 0;
    std::string bullet_type;
    ui::TColor bullet_color = ui::clNone;
};

// The paragraph (P): alignment, indent and the background of its line bands.
struct ParagraphState {
    ParagraphAlign align = ParagraphAlign::Left;
    int indent = 0;
    bool background = false;
    ui::TColor color = ui::clNone;
    bool brush_set = false;
    MarkupValueRef saved_brush = MarkupValueRef::None;
};

class Layouter {
public:
    Layouter(ui::TCanvas& canvas, const MarkupLayoutInputs& inputs)
        : canvas_(canvas), rect_(inputs.rect), o_(inputs), base_(MarkupFont::Of(canvas.Font())) {
        base_color_ = Fixed(base_.color);
        color_ = base_color_;
        brush_ = Fixed(ui::clNone);
        underline_ = Fixed(base_.style.Contains(ui::TFontStyle::fsUnderline) ? 1 : 0);
        out_.sources = inputs.pictures;
    }

    MarkupLayout Run(std::string text);

private:
    ui::TFont& Font() { return canvas_.Font(); }
    int LineProbeHeight() { return canvas_.TextHeight(kLineProbe); }
    int Available() const { return rect_.Width() - of_offset_; }

    // The line builder (markup_line_builder.cpp): lines broken, runs placed, lines aligned.
    void LayoutLine(RemainingText& text, Line& line);
    void PlaceRun(const std::string& run, Line& line, RemainingText& text, std::size_t end);
    // The tags: the table of markup_tag_handlers.cpp, and a file each for anchors, pictures,
    // lists and backgrounds.
    void HandleTag(const Tag& tag, Line& line);
    void Picture(const Tag& tag, Line& line);
    void ListItem(const Tag& tag, Line& line);
    void Body(const Tag& tag, Line& line);
    void Paragraph(const Tag& tag, Line& line);
    void OpenAnchor(const Tag& tag, Line& line);
    void CloseAnchor(Line& line);
    void FinishLine(Line& line);
    void SetStyle(ui::TFontStyle style, bool on);
    void SetUnderline(bool on);
    MarkupPicture Resolve(const std::string& source);
    // Paint values: a fixed one, one of the paint inputs, or a choice between two.
    MarkupValueRef Fixed(ui::TColor value) { return Value({MarkupPaintValue::Source::Fixed, value}); }
    MarkupValueRef FromPaint(MarkupPaintValue::Source source) { return Value({source}); }
    MarkupValueRef Choice(MarkupPaintValue::Test test, int anchor, MarkupValueRef when_true,
                          MarkupValueRef when_false) {
        return Value({MarkupPaintValue::Source::Choice, ui::clNone, test, anchor, when_true, when_false});
    }
    MarkupValueRef Value(const MarkupPaintValue& value) {
        out_.values.push_back(value);
        return static_cast<MarkupValueRef>(out_.values.size() - 1);
    }
    // What stays as it is when the text is painted selected, else becomes `value`.
    MarkupValueRef UnlessSelected(MarkupValueRef kept, MarkupValueRef value) {
        return Choice(MarkupPaintValue::Test::Selected, 0, kept, value);
    }

    ui::TCanvas& canvas_;
    const ui::TRect rect_;
    const MarkupLayoutInputs& o_;
    const MarkupFont base_;
    MarkupLayout out_;
    bool no_prefix_ = false;

    // Paint values of the base font's colour, the text colour, the text cells' background and
    // the underline.
    MarkupValueRef base_color_ = MarkupValueRef::None;
    MarkupValueRef color_ = MarkupValueRef::None;
    MarkupValueRef brush_ = MarkupValueRef::None;
    MarkupValueRef underline_ = MarkupValueRef::None;
    MarkupValueRef shown_unless_selected_ = MarkupValueRef::None;
    AnchorState anchor_;
    int image_counter_ = 0;
    ListState list_;
    bool hidden_ = false;
    bool shadow_ = false;
    bool error_ = false;
    bool sub_ = false;
    bool sup_ = false;
    ParagraphState para_;
    bool font_brush_set_ = false;  // as the text is painted unselected
    MarkupValueRef font_saved_brush_ = MarkupValueRef::None;
    MarkupValueRef hi_saved_brush_ = MarkupValueRef::None;
    MarkupValueRef hi_saved_text_ = MarkupValueRef::None;
    bool hi_on_ = false;
    int saved_orientation_ = 0;
    int of_offset_ = 0;
};

}  // namespace markup
