/*
 * Turns a picture source string into a MarkupPicture by testing its prefix without regard to case,
 * in a fixed order: an image list index, a shell icon, a container name, then an address looked up
 * in the cache. A source that none of these resolves comes back as None, with size 0 x 0. Every
 * resolved size passes through Scaled.
 */
#include "controls/markup/markup_pictures.h"

#include "controls/markup/markup_text.h"
#include "controls/pictures/html_picture.h"
#include "controls/pictures/picture_container.h"
#include "platform/ui/controls/imagelist.h"
#include "platform/ui/controls/shell_icons.h"
#include "platform/ui/core/sysutils.h"

namespace markup {

namespace {

// rfind starting at position 0 can only match at index 0, so this is a prefix test that never
// scans the rest of the text.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// For example, with 144 screen pixels per inch, a 16 x 16 size becomes 24 x 24.
ui::TSize Scaled(ui::TSize size) {
    // The canvas measures at the screen resolution the sizes are given for.
    return ui::TSize{ui::MulDiv(size.cx, ui::kScreenPixelsPerInch, 96),
                     ui::MulDiv(size.cy, ui::kScreenPixelsPerInch, 96)};
}

}  // namespace

MarkupPicture ResolveMarkupPicture(const std::string& source, const MarkupPictureSources& sources) {
    MarkupPicture out;
    // The upper-cased copy is used only for the prefix tests; substrings are cut from source, so
    // shell_name keeps its original case.
    const std::string upper = ui::UpperCase(source);
    if (StartsWith(upper, "IDX:")) {
        const int index = MarkupNumber(source.substr(4));
        // Without an image list, or with an index at or above its count, the result stays None.
        if (sources.images && index < sources.images->Count()) {
            out.kind = MarkupPictureKind::ImageList;
            out.image_index = index;
            out.size = Scaled(ui::TSize{sources.images->Width(), sources.images->Height()});
        }
        return out;
    }
    if (StartsWith(upper, "SSYS:") || StartsWith(upper, "LSYS:")) {
        out.kind = MarkupPictureKind::ShellIcon;
        // Both prefixes are five characters long, so the same substr(5) serves SSYS and LSYS.
        out.large = upper[0] == 'L';
        out.shell_name = source.substr(5);
        out.size = Scaled(ui::ShellIconSize(out.large));
        return out;
    }
    pictures::THTMLPicture* picture = nullptr;
    // A source that has ":" but no "://" matches neither branch and stays None.
    if (source.find(':') == std::string::npos) {
        if (sources.container) picture = sources.container->FindPicture(source);
    } else if (source.find("://") != std::string::npos) {
        if (sources.cache) picture = sources.cache->PictureForAddress(source);
    }
    // Empty pictures are rejected, which keeps MarkupPicture::picture from ever pointing at an
    // empty one.
    if (picture && !picture->Empty()) {
        out.kind = MarkupPictureKind::Picture;
        out.picture = picture;
        out.size = Scaled(ui::TSize{picture->AnimationWidth(), picture->AnimationHeight()});
    }
    return out;
}

}  // namespace markup
