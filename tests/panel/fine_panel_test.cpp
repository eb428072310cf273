// The panel's structure: its starting values, references to other components, copying, the
// styler's settings, the expanded extent and where it places its child controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/panel/fine_panel.h"
#include "controls/panel/panel_styler.h"
#include "controls/pictures/picture_container.h"
#include "platform/ui/controls/imagelist.h"
#include "platform/ui/core/component.h"
#include "platform/ui/core/filer.h"
#include "platform/ui/core/streams.h"
#include "platform/ui/forms/form.h"
#include "platform/ui/forms/stdctrls.h"
#include "tests/support/render.h"
#include "tests/support/wait_until.h"

namespace panel {
namespace {

// Fixture that gives each test a fresh panel owned by `owner`, so the panel is freed along with
// the fixture, and sized 120 x 100; later expectations such as the rendered width and the child
// rectangles depend on that size.
class FinePanelTest : public testing::Test {
protected:
    void SetUp() override {
        test_support::EnsureApplication();
        panel = new TFinePanel(&owner);
        panel->SetBounds(0, 0, 120, 100);
    }
    ui::TComponent owner{nullptr};
    TFinePanel* panel = nullptr;  // owned by `owner`
};

TEST_F(FinePanelTest, StartsWithTheDocumentedValues) {
    EXPECT_EQ(panel->Version(), "2.0.1.0");
    panel->SetVersion("9.9.9.9");
    EXPECT_EQ(panel->Version(), "2.0.1.0");
    EXPECT_EQ(panel->ShadowOffset(), 2);
    EXPECT_EQ(panel->ShadowColor(), 0x808080u);
    EXPECT_EQ(panel->CollapsDelay(), 20);
    EXPECT_EQ(panel->CollapsSteps(), 0);
    EXPECT_EQ(panel->CollapsColor(), 0x808080u);
    EXPECT_EQ(panel->URLColor(), 0xFF0000u);
    EXPECT_EQ(panel->ColorTo(), ui::clNone);
    EXPECT_EQ(panel->ColorMirror(), ui::clNone);
    EXPECT_EQ(panel->ColorMirrorTo(), ui::clNone);
    EXPECT_EQ(panel->HoverColor(), ui::clNone);
    EXPECT_EQ(panel->HoverFontColor(), ui::clNone);
    EXPECT_EQ(panel->BorderColor(), 0u);
    EXPECT_TRUE(panel->Buffered());
    EXPECT_TRUE(panel->AutoHideChildren());
    EXPECT_TRUE(panel->SizeGrip());
    EXPECT_TRUE(panel->DoubleBuffered());
    EXPECT_FALSE(panel->OwnerDoubleBuffered());
    EXPECT_EQ(panel->BevelOuter(), ui::TBevelCut::bvRaised);
    EXPECT_EQ(panel->BevelInner(), ui::TBevelCut::bvNone);
    EXPECT_EQ(panel->BevelWidth(), 1);
    EXPECT_EQ(panel->GradientDirection(), TGradientDirection::gdVertical);
    EXPECT_EQ(panel->BackgroundPosition(), TBackGroundPosition::bpTopLeft);
    EXPECT_EQ(panel->TextVAlign(), TTextVAlignment::tvaTop);
    EXPECT_EQ(panel->ExpandedColor(), panel->Color());
    EXPECT_EQ(panel->Images(), nullptr);
    EXPECT_EQ(panel->Styler(), nullptr);
    EXPECT_EQ(panel->PictureContainer(), nullptr);
    EXPECT_EQ(panel->Position().Panel(), panel);
    EXPECT_EQ(panel->AutoSize().Panel(), panel);
    EXPECT_TRUE(panel->IsWinXP());  // this platform answers as version 5.1
}

// FullHeight, which starts at 5, follows the new extent only along the direction the caption
// stacks in: Height for a top caption and Width for a left one, and only while the panel is
// neither collapsed nor collapsing. Every other case keeps 5.
TEST_F(FinePanelTest, HeightAndWidthKeepTheExpandedExtentOnlyAlongTheCaption) {
    struct Case {
        TCaptionPosition position;
        bool collapsed;
        bool collapsing;
        bool set_height;  // else the width
        int expected_full;
    };
    // Example: with a top caption that is not collapsed or collapsing, SetHeight(77) turns
    // FullHeight from 5 into 77. With a left caption the same SetHeight leaves it at 5.
    const Case cases[] = {
        {TCaptionPosition::cpTop, false, false, true, 77},   {TCaptionPosition::cpTop, true, false, true, 5},
        {TCaptionPosition::cpTop, false, true, true, 5},     {TCaptionPosition::cpLeft, false, false, true, 5},
        {TCaptionPosition::cpLeft, false, false, false, 77}, {TCaptionPosition::cpLeft, true, false, false, 5},
        {TCaptionPosition::cpTop, false, false, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << (c.position == TCaptionPosition::cpLeft) << " collapsed "
                                        << c.collapsed << " collapsing " << c.collapsing << " height " << c.set_height);
        panel->Caption().SetPosition(c.position);
        // Collapse and collapsing state are set before FullHeight is reset, so the later SetHeight
        // or SetWidth call sees the case's state.
        panel->StoreCollaps(c.collapsed);
        panel->SetCollapsing(c.collapsing);
        panel->SetFullHeight(5);
        if (c.set_height) {
            panel->SetHeight(77);
            EXPECT_EQ(panel->Height(), 77);
        } else {
            panel->SetWidth(77);
            EXPECT_EQ(panel->Width(), 77);
        }
        EXPECT_EQ(panel->FullHeight(), c.expected_full);
        // The height or width was changed to 77, so the fixture's bounds are restored before the
        // next case.
        panel->SetBounds(0, 0, 120, 100);
    }
}

TEST_F(FinePanelTest, FreeingAReferencedComponentClearsTheReference) {
    auto* images = new ui::TImageList(&owner);
    auto* container = new pictures::TPictureContainer(&owner);
    auto* styler = new TFinePanelStyler(&owner);
    panel->SetImages(images);
    panel->SetPictureContainer(container);
    panel->SetStyler(styler);
    panel->StatusBar().SetVisible(true);
    panel->StatusBar().SetImageIndex(0);
    panel->SetText("<IMG src=\"idx:0\">text");
    // Painting once with the image list, the picture container and the status bar image in use
    // makes the panel touch all three before they are freed.
    test_support::RenderControl(*panel);

    // Each freed component clears only its own reference. After the image list goes, the container
    // is still held until it is deleted itself.
    delete images;
    EXPECT_EQ(panel->Images(), nullptr);
    EXPECT_EQ(panel->PictureContainer(), container);
    delete styler;
    EXPECT_EQ(panel->Styler(), nullptr);
    delete container;
    EXPECT_EQ(panel->PictureContainer(), nullptr);
    // Painting afterwards must not reach the freed objects (the sanitizer build checks).
    const QImage image = test_support::RenderControl(*panel);
    EXPECT_EQ(image.width(), 120);

    // A component the panel referred to before, but no longer, does not clear the new one.
    auto* first = new ui::TImageList(&owner);
    auto* second = new ui::TImageList(&owner);
    panel->SetImages(first);
    panel->SetImages(second);
    // When the first list is freed, its notice must not reach Images, because the panel now points
    // at the second list.
    delete first;
    EXPECT_EQ(panel->Images(), second);
}

TEST_F(FinePanelTest, AStylerAppliesItsSettingsButTheButtonsStayThePanels) {
    // The styler lives on the stack without an owner, so the panel's reference to it has to be
    // dropped by hand before the styler is destroyed.
    TFinePanelStyler styler(nullptr);
    TFinePanelSettings& s = styler.Settings();
    s.SetColor(0x123456);
    s.SetColorTo(0x654321);
    s.SetBorderColor(0x00FF00);
    s.SetBevelOuter(ui::TBevelCut::bvNone);
    s.SetShadowOffset(5);
    s.SetIndent(7);
    // Text and Height are set in the settings but are not applied: the panel keeps "own text" and
    // its fixture height of 100.
    s.SetText("not applied");
    s.SetHeight(300);
    s.Caption().SetColor(0x0000FF);
    // The close and min/max buttons are turned on in the styler's caption, yet the panel's caption
    // keeps them off.
    s.Caption().SetCloseButton(true);
    s.Caption().SetMinMaxButton(true);
    s.StatusBar().SetColor(0x111111);
    panel->SetText("own text");

    panel->SetStyler(&styler);
    EXPECT_EQ(panel->Color(), 0x123456u);
    EXPECT_EQ(panel->ColorTo(), 0x654321u);
    EXPECT_EQ(panel->BorderColor(), 0x00FF00u);
    EXPECT_EQ(panel->BevelOuter(), ui::TBevelCut::bvNone);
    EXPECT_EQ(panel->ShadowOffset(), 5);
    EXPECT_EQ(panel->Indent(), 7);
    EXPECT_EQ(panel->Caption().Color(), 0x0000FFu);
    EXPECT_EQ(panel->StatusBar().Color(), 0x111111u);
    EXPECT_FALSE(panel->Caption().CloseButton());
    EXPECT_FALSE(panel->Caption().MinMaxButton());
    EXPECT_EQ(panel->Text(), "own text");
    EXPECT_EQ(panel->Height(), 100);
    panel->SetStyler(nullptr);  // the styler goes before the panel
}

TEST_F(FinePanelTest, AStylerSetWhileLoadingAppliesAtLoaded) {
    TFinePanelStyler styler(nullptr);
    styler.Settings().SetColor(0x010203);
    // Loading is started on the owner, so the owned panel is loading too. The styler's colour
    // waits until EndLoading.
    owner.BeginLoading();
    panel->SetStyler(&styler);
    EXPECT_NE(panel->Color(), 0x010203u);
    owner.EndLoading();
    EXPECT_EQ(panel->Color(), 0x010203u);
    EXPECT_EQ(panel->ExpandedColor(), ui::clBtnFace);  // taken before the styler's colour came
    panel->SetStyler(nullptr);
}

TEST_F(FinePanelTest, AssignCopiesAPanelAndRefusesAnythingElse) {
    // A second panel without an owner is the source for the copy. Its caption text is set so the
    // test can show that the copy does not carry it over.
    TFinePanel source(nullptr);
    source.SetText("<b>copied</b>");
    source.SetColorTo(0x00FFFF);
    source.SetShadowOffset(4);
    source.SetHeight(55);
    source.Caption().SetColor(0x0000FF);
    source.Caption().SetText("kept");
    source.SetFreeOnClose(true);
    panel->Caption().SetText("own caption");
    panel->Assign(&source);
    EXPECT_EQ(panel->Text(), "<b>copied</b>");
    EXPECT_EQ(panel->ColorTo(), 0x00FFFFu);
    EXPECT_EQ(panel->ShadowOffset(), 4);
    EXPECT_EQ(panel->Height(), 55);
    EXPECT_TRUE(panel->FreeOnClose());
    EXPECT_EQ(panel->Caption().Color(), 0x0000FFu);
    EXPECT_EQ(panel->Caption().Text(), "own caption");  // a caption's assign leaves its text

    ui::TFont font;
    // Assign accepts only a panel; both a font and nullptr throw EInvalidCast.
    EXPECT_THROW(panel->Assign(&font), ui::EInvalidCast);
    EXPECT_THROW(panel->Assign(nullptr), ui::EInvalidCast);
}

// With a 24-high caption on top and an 18-high status bar, the client-aligned child spans the full
// width of 120 and ends at 82, which is 100 - 18.
TEST_F(FinePanelTest, ChildrenAreAlignedBelowTheCaptionAndAboveTheStatusBar) {
    auto* child = new ui::TPanel(&owner);
    child->SetParent(panel);
    child->SetAlign(ui::TAlign::alClient);
    panel->Caption().SetVisible(true);
    panel->Caption().SetHeight(24);
    panel->StatusBar().SetVisible(true);
    panel->StatusBar().SetHeight(18);
    panel->Realign();
    EXPECT_EQ(child->BoundsRect(), (ui::TRect{0, 22, 120, 82}));

    // Once the caption moves to the left, the child's left edge takes the offset its top had
    // before (22), and its right edge stops at 102, which is 120 - 18.
    panel->Caption().SetPosition(TCaptionPosition::cpLeft);
    panel->Realign();
    EXPECT_EQ(child->BoundsRect(), (ui::TRect{22, 0, 102, 100}));
}

// FullHeight is written even when it is 0, and reading it back replaces whatever value the target
// panel held.
TEST_F(FinePanelTest, FullHeightIsStreamedEvenWhenZeroAndReadBack) {
    for (const int full_height : {0, 300}) {
        panel->SetFullHeight(full_height);
        ui::TMemoryStream stream;
        ui::WriteDefinedProperties(*panel, stream);
        const std::uint8_t value_kind = full_height == 0 ? 2 : 3;  // 8-bit and 16-bit integers
        // The 10 in front of the name is the byte length of "FullHeight", followed by the
        // value-kind byte.
        std::vector<std::uint8_t> expected = {10, 'F', 'u', 'l', 'l', 'H', 'e', 'i', 'g', 'h', 't', value_kind};
        if (full_height == 0)
            expected.push_back(0);
        else
            expected.insert(expected.end(), {0x2C, 0x01});
        // Only the FullHeight property is expected in the stream, so the terminating zero follows
        // straight after its value.
        expected.push_back(0);  // end of the list
        std::vector<std::uint8_t> bytes(static_cast<size_t>(stream.Size()));
        stream.SetPosition(0);
        stream.ReadBuffer(bytes.data(), stream.Size());
        EXPECT_EQ(bytes, expected);

        auto* restored = new TFinePanel(&owner);
        // Starting the target at 77 shows that reading the stream really stores 0, rather than
        // leaving a default that happens to match.
        restored->SetFullHeight(77);
        stream.SetPosition(0);
        ui::ReadDefinedProperties(*restored, stream);
        EXPECT_EQ(restored->FullHeight(), full_height);
    }
}

// A form that is actually shown is needed here, because paints happen only once its window is on
// the screen.
TEST(FinePanelResizeTest, PaintsAtOnceUnlessItsWindowDoubleBuffersIt) {
    test_support::EnsureApplication();
    ui::TForm form(nullptr);
    form.SetClientWidth(300);
    form.SetClientHeight(200);
    auto* panel = new TFinePanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 100, 100);
    int paints = 0;
    panel->OnPaint = [&](ui::TPersistent*, ui::TCanvas&, const ui::TRect&) { ++paints; };
    form.Show();
    // Until the window is on the screen no paint can run.
    ASSERT_TRUE(test_support::WaitUntil([&] {
        QApplication::processEvents();
        return paints > 0;
    }));
    // The paints from showing the form are discarded, so the count from here on includes only the
    // resizes below.
    paints = 0;
    panel->SetBounds(0, 0, 120, 100);
    // Without owner double buffering, a resize paints the panel straight away, exactly once,
    // before SetBounds returns.
    EXPECT_EQ(paints, 1);
    // With OwnerDoubleBuffered on, the next resize adds no immediate paint, so the count stays at
    // 1.
    panel->SetOwnerDoubleBuffered(true);
    panel->SetBounds(0, 0, 140, 100);
    EXPECT_EQ(paints, 1);  // the window's own paint comes later, with everything else
    form.Hide();
}

}  // namespace
}  // namespace panel
