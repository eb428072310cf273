// Markup pictures: GIF frames, loading from addresses, the cache and the container.
#include <gtest/gtest.h>

#include "controls/pictures/gif_frames.h"
#include "controls/pictures/html_picture.h"
#include "controls/pictures/picture_container.h"
#include "platform/ui/core/exceptions.h"
#include "platform/ui/graphics/bitmap.h"
#include "tests/pictures/picture_fixture.h"
#include "tests/support/render.h"

namespace {

using pictures::THTMLPicture;
using pictures::THTMLPictureCache;
using pictures_test::kThreeFrames;

// Every test runs test_support::EnsureApplication in SetUp, before its body makes any picture or
// bitmap.
class HtmlPictureTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::EnsureApplication(); }
};

using pictures_test::LoadPicture;

// Frame 2 of kThreeFrames is the green 3 x 2 rectangle at (2, 1) on the 8 x 6 screen. After
// SetFrame, Width and Height give that frame's size, AnimationWidth and AnimationHeight keep the
// screen's, and OnFrameChange fires once.
TEST_F(HtmlPictureTest, SecondFrameShowsItsColourAtItsOffset) {
    const std::vector<std::uint8_t> gif = pictures_test::GifFile(8, 6, kThreeFrames);
    THTMLPicture picture;
    LoadPicture(picture, gif);
    EXPECT_EQ(picture.FrameCount(), 3);
    EXPECT_EQ(picture.AnimationWidth(), 8);
    EXPECT_EQ(picture.AnimationHeight(), 6);
    int frame_changes = 0;
    picture.OnFrameChange = [&](ui::TPersistent*) { ++frame_changes; };
    picture.SetFrame(2);
    EXPECT_EQ(frame_changes, 1);
    EXPECT_EQ(picture.FrameLeft(), 2);
    EXPECT_EQ(picture.FrameTop(), 1);
    EXPECT_EQ(picture.FrameWidth(), 3);
    EXPECT_EQ(picture.FrameHeight(), 2);
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 2);

    // The picture is drawn on black at its frame's offset. Green must cover columns 2 to 4 of rows
    // 1 and 2, so (2, 1) and (4, 2) lie inside, while (1, 1) and (5, 1) sit just left and right of
    // it.
    ui::TBitmap target;
    target.SetSize(8, 6);
    target.Canvas().Brush().SetColor(ui::clBlack);
    target.Canvas().FillRect(ui::Rect(0, 0, 8, 6));
    picture.Draw(target.Canvas(), ui::Rect(picture.FrameLeft(), picture.FrameTop(), 8, 6));
    EXPECT_EQ(target.Canvas().Pixels(2, 1), ui::clLime);
    EXPECT_EQ(target.Canvas().Pixels(4, 2), ui::clLime);
    EXPECT_EQ(target.Canvas().Pixels(1, 1), ui::clBlack);
    EXPECT_EQ(target.Canvas().Pixels(5, 1), ui::clBlack);

    // The whole file is kept and saved, every frame.
    ui::TMemoryStream saved;
    picture.SaveToStream(saved);
    EXPECT_EQ(saved.Bytes(), gif);
}

// The selection for frame 2 is the 25 bytes before the first marker (signature, screen descriptor
// and 4-entry palette) followed by everything from the second marker on, so frames 2 and 3 and the
// trailer stay. For frame 5 of 3, only those leading bytes are left.
TEST_F(HtmlPictureTest, FrameSelectionKeepsTheHeaderAndTheDataFromTheMarkerOn) {
    const std::vector<std::uint8_t> gif = pictures_test::GifFile(8, 6, kThreeFrames);
    const std::vector<std::size_t> markers = pictures_test::GifMarkerOffsets(8, 6, kThreeFrames);
    ASSERT_EQ(markers.size(), 3u);
    const pictures::GifFrameSelection two = pictures::SelectGifFrame(gif, 2);
    std::vector<std::uint8_t> expected(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(markers[0]));
    expected.insert(expected.end(), gif.begin() + static_cast<std::ptrdiff_t>(markers[1]), gif.end());
    EXPECT_EQ(two.data, expected);
    const pictures::GifFrameSelection beyond = pictures::SelectGifFrame(gif, 5);
    EXPECT_EQ(beyond.data,
              std::vector<std::uint8_t>(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(markers[0])));
}

// A frame past the count is reported as an undecodable image, with exactly this message.
TEST_F(HtmlPictureTest, FrameBeyondTheCountRaises) {
    THTMLPicture picture;
    LoadPicture(picture, pictures_test::GifFile(8, 6, kThreeFrames));
    try {
        picture.SetFrame(5);
        FAIL() << "no exception";
    } catch (const ui::Exception& e) {
        EXPECT_STREQ(e.what(), "Could not load image. Invalid format");
    }
}

// The new data in the second half is the GIF89a signature with just two zero bytes after it, short
// of a whole logical screen descriptor, so the load itself throws.
TEST_F(HtmlPictureTest, AFrameThatDoesNotDecodeLeavesTheShownFrameWhereItWas) {
    THTMLPicture picture;
    LoadPicture(picture, pictures_test::GifFile(8, 6, kThreeFrames));
    picture.SetFrame(2);
    EXPECT_THROW(picture.SetFrame(5), ui::Exception);
    // Still frame 2's picture (3 x 2), so still at frame 2's place on the 8 x 6 screen.
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.FrameLeft(), 2);
    EXPECT_EQ(picture.FrameTop(), 1);
    EXPECT_EQ(picture.FrameWidth(), 3);
    EXPECT_EQ(picture.FrameHeight(), 2);
    EXPECT_EQ(picture.AnimationWidth(), 8);
    // New data that does not decode leaves no picture, and no place of the old one.
    EXPECT_THROW(LoadPicture(picture, std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0}), ui::Exception);
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.FrameLeft(), 0);
    EXPECT_EQ(picture.FrameTop(), 0);
    EXPECT_EQ(picture.FrameWidth(), 0);
    EXPECT_EQ(picture.AnimationWidth(), 0);
}

// For each start position (first byte, middle, end) and both entry points, Data must hold the
// whole PNG, so reading does not begin at the stream's position. Only LoadFromStream fires
// OnChange, once; ReadData fires nothing.
TEST_F(HtmlPictureTest, StreamLoadsTakeEveryByteWhereverThePositionStands) {
    const std::vector<std::uint8_t> png = pictures_test::PngFile(4, 3, ui::clRed);
    const std::int64_t size = static_cast<std::int64_t>(png.size());
    for (const std::int64_t position : {std::int64_t{0}, size / 2, size}) {
        for (const bool read_data : {false, true}) {
            ui::TMemoryStream stream;
            pictures_test::SetBytes(stream, png);
            stream.SetPosition(position);
            THTMLPicture picture;
            int changes = 0;
            picture.OnChange = [&](ui::TPersistent*) { ++changes; };
            if (read_data)
                picture.ReadData(stream);
            else
                picture.LoadFromStream(stream);
            // Tags each failure with its entry point and position, since one body covers six
            // combinations.
            const std::string where = (read_data ? "read data at " : "load at ") + std::to_string(position);
            EXPECT_EQ(picture.Data().Bytes(), png) << where;
            EXPECT_EQ(picture.Width(), 4) << where;
            EXPECT_EQ(changes, read_data ? 0 : 1) << where;
        }
    }
}

TEST_F(HtmlPictureTest, TruncatedGifIsReadWithinItsBytes) {
    // Every prefix of the file: counting and selecting frames never reads past the data's end
    // (the sanitizer build checks), and a marker whose image descriptor is cut off does not count.
    const std::vector<std::uint8_t> gif = pictures_test::GifFile(8, 6, kThreeFrames);
    const std::vector<std::size_t> markers = pictures_test::GifMarkerOffsets(8, 6, kThreeFrames);
    // n runs up to the full size, so both the empty prefix and the whole file are read.
    for (std::size_t n = 0; n <= gif.size(); ++n) {
        const std::vector<std::uint8_t> cut(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(n));
        int whole = 0;
        // A marker counts once its frame's image descriptor ends within the prefix: 8 bytes of
        // extension plus 10 of descriptor. The first marker, at 25, counts from a 43-byte prefix
        // on.
        for (std::size_t m : markers) whole += (m + 18 <= n) ? 1 : 0;
        EXPECT_EQ(pictures::CountGifFrameMarkers(cut), whole) << n;
        THTMLPicture picture;
        // Load and frame errors are expected for most prefixes and are swallowed; only the bounds
        // of the reads matter, and FrameCount is still queried after a failed load.
        try {
            LoadPicture(picture, cut);
            picture.SetFrame(2);
        } catch (const ui::Exception&) {}
        (void)picture.FrameCount();
    }
}

// A PNG has no frame markers, so FrameCount is -1 and the animation size is the picture's own 37 x
// 23.
TEST_F(HtmlPictureTest, PngHasNoFramesAndItsOwnSizeAsAnimationSize) {
    THTMLPicture picture;
    LoadPicture(picture, pictures_test::PngFile(37, 23, ui::clRed));
    EXPECT_EQ(picture.FrameCount(), -1);
    EXPECT_EQ(picture.AnimationWidth(), 37);
    EXPECT_EQ(picture.AnimationHeight(), 23);
    // New data forgets the count of the old.
    LoadPicture(picture, pictures_test::GifFile(8, 6, kThreeFrames));
    EXPECT_EQ(picture.FrameCount(), 3);
    LoadPicture(picture, pictures_test::GifFile(8, 6, {kThreeFrames[0]}));
    EXPECT_EQ(picture.FrameCount(), 1);
}

// Resource addresses match their scheme in any case but the resource name exactly (resource A is 5
// wide), and file addresses load the PNG written above in either case. A synchronous picture
// refuses an http address, yet records every source as its Identifier, loaded or not.
TEST_F(HtmlPictureTest, AddressesLoadResourcesAndFilesOnly) {
    const std::string file = pictures_test::WriteTempFile("address.png", pictures_test::PngFile(4, 3, ui::clRed));
    struct Case {
        std::string source;
        bool loads;
        int width;
    };
    const Case cases[] = {
        {"RES://A", true, 5},
        {"res://A", true, 5},
        {"RES://a", false, 0},
        {"RES://", false, 0},
        {"FILE://" + file, true, 4},
        {"file://" + file, true, 4},
        {"FILE:///nonexistent", false, 0},
        {"http://host/pic.png", false, 0},
    };
    for (const Case& c : cases) {
        THTMLPicture picture;
        picture.SetAsynchronous(false);
        picture.LoadFromAddress(c.source);
        EXPECT_EQ(!picture.Empty(), c.loads) << c.source;
        EXPECT_EQ(picture.Width(), c.width) << c.source;
        EXPECT_EQ(picture.Identifier(), c.source);
    }
    // A picture left as constructed gets no Identifier from an http address.
    THTMLPicture asynchronous;
    asynchronous.LoadFromAddress("http://host/pic.png");
    EXPECT_EQ(asynchronous.Identifier(), "");
}

TEST_F(HtmlPictureTest, CacheKeysPicturesByTheExactSourceText) {
    THTMLPictureCache cache;
    THTMLPicture* upper = cache.PictureForAddress("RES://A");
    THTMLPicture* lower = cache.PictureForAddress("res://A");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    // The scheme's case differs, so the two texts make two entries even though both load the same
    // resource.
    EXPECT_NE(upper, lower);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_FALSE(upper->Empty());
    // An internet address gives one empty picture, found again without a second load.
    THTMLPicture* web = cache.PictureForAddress("http://host/x.gif");
    EXPECT_TRUE(web->Empty());
    EXPECT_EQ(cache.PictureForAddress("http://host/x.gif"), web);
    EXPECT_EQ(cache.Count(), 3);
    // FindById also compares exactly, so a third spelling finds nothing.
    EXPECT_EQ(cache.FindById("RES://A"), upper);
    EXPECT_EQ(cache.FindById("Res://A"), nullptr);
    // With three entries the valid indices are 0 to 2, so index 3 raises the list error.
    EXPECT_THROW(cache.Pictures(3), ui::EListError);
    cache.FreeAll();
    EXPECT_EQ(cache.Count(), 0);
}

// Frame 3 of kThreeFrames is the blue square at (5, 4), so a copy that keeps the frame shows
// FrameLeft 5. Assigning the resource picture over it takes that picture's Identifier and frame 1,
// and a null source empties the copy's data.
TEST_F(HtmlPictureTest, AssignCopiesDataFrameAndIdentifier) {
    THTMLPicture source;
    source.SetAsynchronous(false);
    source.LoadFromAddress("RES://A");
    THTMLPicture gif;
    LoadPicture(gif, pictures_test::GifFile(8, 6, kThreeFrames));
    gif.SetFrame(3);
    gif.SetStretch(true);
    THTMLPicture copy;
    copy.Assign(&gif);
    EXPECT_EQ(copy.Frame(), 3);
    EXPECT_TRUE(copy.Stretch());
    EXPECT_EQ(copy.FrameLeft(), 5);
    EXPECT_EQ(copy.Data().Bytes(), gif.Data().Bytes());
    copy.Assign(&source);
    EXPECT_EQ(copy.Identifier(), "RES://A");
    EXPECT_EQ(copy.Frame(), 1);
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(copy.Data().Size(), 0);
}

// FindPicture ignores case and returns the first match, so "Logo" finds the item named LOGO rather
// than the later "logo".
TEST_F(HtmlPictureTest, ContainerFindsTheFirstItemOfANameInAnyCase) {
    pictures::TPictureContainer container(nullptr);
    EXPECT_EQ(container.Version(), "1.0.0.0");
    pictures::TPictureItem* first = container.Items().Add();
    first->SetName("LOGO");
    pictures::TPictureItem* second = container.Items().Add();
    second->SetName("logo");
    pictures::TPictureItem* other = container.Items().Add();
    other->SetName("Other");
    EXPECT_EQ(container.FindPicture("Logo"), &first->Picture());
    EXPECT_EQ(container.FindPicture("OTHER"), &other->Picture());
    EXPECT_EQ(container.FindPicture("missing"), nullptr);

    LoadPicture(first->Picture(), pictures_test::PngFile(2, 2, ui::clRed));
    first->SetTag(7);
    // SetItems copies each item with its name, tag and loaded picture, so the copy's first item is
    // the 2 x 2 PNG tagged 7.
    pictures::TPictureContainer copy(nullptr);
    copy.SetItems(container.Items());
    // Stops the test before Items(0) is read from a shorter list.
    ASSERT_EQ(copy.Items().Count(), 3);
    EXPECT_EQ(copy.Items().Items(0)->Name(), "LOGO");
    EXPECT_EQ(copy.Items().Items(0)->Tag(), 7);
    EXPECT_EQ(copy.Items().Items(0)->Picture().Width(), 2);
}

}  // namespace
