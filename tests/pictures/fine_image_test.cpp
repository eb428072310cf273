// The background image of a panel.
#include <gtest/gtest.h>

#include <string>

#include "controls/pictures/fine_image.h"
#include "platform/ui/core/exceptions.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/graphics/picture.h"
#include "tests/pictures/picture_fixture.h"
#include "tests/support/render.h"

namespace {

using pictures::TFineImage;

// Each test starts with the application set up through EnsureApplication.
class FineImageTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::EnsureApplication(); }
};

// Loading a PNG stream fires OnChange once and takes Width and Height from the file; SaveToStream
// writes back exactly the loaded bytes.
TEST_F(FineImageTest, PngReportsItsSizeAndSavesItsBytesUnchanged) {
    const std::vector<std::uint8_t> png = pictures_test::PngFile(37, 23, ui::clRed);
    TFineImage image;
    int changes = 0;
    image.OnChange = [&](ui::TPersistent*) { ++changes; };
    ui::TMemoryStream in;
    pictures_test::SetBytes(in, png);
    image.LoadFromStream(in);
    EXPECT_FALSE(image.Empty());
    EXPECT_EQ(image.Width(), 37);
    EXPECT_EQ(image.Height(), 23);
    EXPECT_EQ(changes, 1);
    ui::TMemoryStream out;
    image.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), png);
}

// A 2 x 2 image drawn into (5,5)-(15,15) fills it, with the right and bottom edges exclusive:
// pixels 5 to 14 turn blue while columns 4 and 15 stay white.
TEST_F(FineImageTest, DrawsStretchedIntoTheRectangle) {
    TFineImage image;
    ui::TMemoryStream in;
    pictures_test::SetBytes(in, pictures_test::PngFile(2, 2, ui::clBlue));
    image.LoadFromStream(in);
    ui::TBitmap target;
    target.SetSize(20, 20);
    target.Canvas().Brush().SetColor(ui::clWhite);
    target.Canvas().FillRect(ui::Rect(0, 0, 20, 20));
    image.Draw(target.Canvas(), ui::Rect(5, 5, 15, 15));
    EXPECT_EQ(target.Canvas().Pixels(5, 5), ui::clBlue);
    EXPECT_EQ(target.Canvas().Pixels(14, 14), ui::clBlue);
    EXPECT_EQ(target.Canvas().Pixels(4, 5), ui::clWhite);
    EXPECT_EQ(target.Canvas().Pixels(15, 14), ui::clWhite);
}

// A file holding only a cut-off PNG header and a path that does not exist both load without
// throwing, leave an empty image of width 0, and draw nothing over the white background.
TEST_F(FineImageTest, CorruptOrMissingFileGivesAnEmptyImageThatDrawsNothing) {
    for (const std::string& path : {pictures_test::WriteTempFile("corrupt.png", {0x89, 'P', 'N', 'G', 1, 2, 3}),
                                    std::string("/nonexistent/picture.png")}) {
        TFineImage image;
        EXPECT_NO_THROW(image.LoadFromFile(path)) << path;
        EXPECT_TRUE(image.Empty()) << path;
        EXPECT_EQ(image.Width(), 0);
        ui::TBitmap target;
        target.SetSize(4, 4);
        target.Canvas().Brush().SetColor(ui::clWhite);
        target.Canvas().FillRect(ui::Rect(0, 0, 4, 4));
        image.Draw(target.Canvas(), ui::Rect(0, 0, 4, 4));
        EXPECT_EQ(target.Canvas().Pixels(1, 1), ui::clWhite);
    }
}

// Unlike loading a file, loading bytes that are no image from a stream throws ui::Exception with
// this message, and the image stays at width 0.
TEST_F(FineImageTest, UnreadableStreamRaisesTheDecodingMessage) {
    TFineImage image;
    ui::TMemoryStream in;
    pictures_test::SetBytes(in, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    try {
        image.LoadFromStream(in);
        FAIL() << "no exception";
    } catch (const ui::Exception& e) {
        EXPECT_STREQ(e.what(), "Could not load image. Invalid format");
    }
    EXPECT_EQ(image.Width(), 0);
}

// Assigning a bitmap, or a picture whose graphic is that bitmap, stores bitmap file bytes starting
// with 'B', keeps the 3 x 2 size and draws the lime fill.
TEST_F(FineImageTest, AssignedBitmapGivesItsFileBytesAndDraws) {
    ui::TBitmap bitmap;
    bitmap.SetSize(3, 2);
    bitmap.Canvas().Brush().SetColor(ui::clLime);
    bitmap.Canvas().FillRect(ui::Rect(0, 0, 3, 2));
    ui::TPicture picture;
    picture.SetGraphic(&bitmap);
    for (const ui::TPersistent* source :
         {static_cast<const ui::TPersistent*>(&bitmap), static_cast<const ui::TPersistent*>(&picture)}) {
        TFineImage image;
        image.Assign(source);
        ASSERT_FALSE(image.Empty());
        EXPECT_EQ(image.Data().Bytes().at(0), 'B');
        EXPECT_EQ(image.Width(), 3);
        ui::TBitmap target;
        target.SetSize(3, 2);
        image.Draw(target.Canvas(), ui::Rect(0, 0, 3, 2));
        EXPECT_EQ(target.Canvas().Pixels(2, 1), ui::clLime);

        // Copying between images copies the stored bytes and the size, and Assign(nullptr) empties
        // the image down to zero data size.
        TFineImage copy;
        copy.Assign(&image);
        EXPECT_EQ(copy.Data().Bytes(), image.Data().Bytes());
        EXPECT_EQ(copy.Height(), 2);
        copy.Assign(nullptr);
        EXPECT_TRUE(copy.Empty());
        EXPECT_EQ(copy.Data().Size(), 0);
    }
}

}  // namespace
