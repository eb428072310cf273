// The panel styler: pushing its settings into the panels of its form that name it, styles by
// name and by the library-wide number, copying, loading and following the desktop theme.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "controls/panel/fine_panel.h"
#include "controls/panel/panel_styler.h"
#include "platform/theme/fake_visual_styles.h"
#include "platform/theme/visual_styles.h"
#include "platform/ui/forms/form.h"
#include "tests/support/render.h"

namespace panel {
namespace {

using S = TFinePanelStyle;

// A panel that counts the settings it is given.
class CountingPanel : public TFinePanel {
public:
    using TFinePanel::TFinePanel;
    // Counts each settings push before handing it to the base panel, so a test can tell how often
    // a styler or the panel's own load pushed settings, even when a push changes nothing visible.
    void ApplySettings(const TFinePanelSettings& settings) override {
        ++applied;
        TFinePanel::ApplySettings(settings);
    }
    // Tests set this to zero just before the step they measure, because construction and SetStyler
    // may already have raised it.
    int applied = 0;
};

// A form with a styler and three panels: one styled by it, one by another styler, one by none.
struct StyledForm {
    // Each styler and panel is created with the form as owner, and the three panels are also
    // parented to it; the struct holds only the form in a unique_ptr and keeps the rest as raw
    // pointers.
    StyledForm() {
        test_support::EnsureApplication();
        form = std::make_unique<ui::TForm>(nullptr);
        styler = new TFinePanelStyler(form.get());
        other_styler = new TFinePanelStyler(form.get());
        styled = new CountingPanel(form.get());
        styled->SetParent(form.get());
        styled->SetStyler(styler);
        foreign = new CountingPanel(form.get());
        foreign->SetParent(form.get());
        foreign->SetStyler(other_styler);
        plain = new CountingPanel(form.get());
        plain->SetParent(form.get());
        // Naming a styler already pushed settings to styled and foreign, so the counters are
        // cleared to let every test count from zero.
        styled->applied = foreign->applied = plain->applied = 0;
    }
    std::unique_ptr<ui::TForm> form;
    TFinePanelStyler* styler;
    TFinePanelStyler* other_styler;
    CountingPanel* styled;
    CountingPanel* foreign;
    CountingPanel* plain;
};

// One SetStyle call pushes once to the panel naming this styler and to nothing else: the foreign
// and plain panels keep the colours read before the call.
TEST(FinePanelStyler, OneApplyGivesTheStyledPanelTheLookAndLeavesTheOthers) {
    StyledForm f;
    // The other panels' colours are read before the change, so the later checks compare against
    // whatever defaults they had rather than fixed numbers.
    const ui::TColor plain_color = f.plain->Color();
    const ui::TColor foreign_caption = f.foreign->Caption().Color();

    f.styler->SetStyle(S::psOffice2003Blue);

    EXPECT_EQ(f.styled->applied, 1);
    EXPECT_EQ(f.styled->Color(), 0xFDEADAu);
    EXPECT_EQ(f.styled->ColorTo(), 0xE4AE88u);
    EXPECT_EQ(f.styled->Caption().Color(), 0xD68759u);
    EXPECT_EQ(f.styled->Caption().ColorTo(), 0x933803u);
    EXPECT_EQ(f.styled->Caption().GradientDirection(), TGradientDirection::gdVertical);
    EXPECT_EQ(f.styled->StatusBar().Color(), 0xE08F65u);

    EXPECT_EQ(f.foreign->applied, 0);
    EXPECT_EQ(f.plain->applied, 0);
    EXPECT_EQ(f.plain->Color(), plain_color);
    EXPECT_EQ(f.foreign->Caption().Color(), foreign_caption);
}

// A panel that names a styler gets its settings at once, and a later edit to the styler's settings
// reaches every panel naming it, here both styled and plain.
TEST(FinePanelStyler, NamingTheStylerAppliesItAtOnceAndAChangedSettingReappliesIt) {
    StyledForm f;
    f.styler->SetStyle(S::psOffice2010Black);
    f.plain->SetStyler(f.styler);
    EXPECT_EQ(f.plain->applied, 1);
    EXPECT_EQ(f.plain->Color(), 0xBFBFBFu);

    // Cleared after attaching, so the next counts hold only the push caused by the settings edit.
    f.styled->applied = f.plain->applied = 0;
    f.styler->Settings().SetBorderColor(0x0000FF);
    EXPECT_EQ(f.styled->applied, 1);
    EXPECT_EQ(f.plain->applied, 1);
    EXPECT_EQ(f.plain->BorderColor(), 0x0000FFu);
}

// Switching to psCustom loads no preset: it keeps the settings as they stand, including the colour
// edited after the psOffice2007Luna preset, and still pushes them once.
TEST(FinePanelStyler, TheCustomStyleKeepsTheSettingsAndStillNotifiesOnce) {
    StyledForm f;
    f.styler->SetStyle(S::psOffice2007Luna);
    f.styler->Settings().SetColor(0x123456);  // stored only, not yet applied
    f.styled->applied = 0;

    f.styler->SetStyle(S::psCustom);

    EXPECT_EQ(f.styler->Style(), S::psCustom);
    EXPECT_EQ(f.styled->applied, 1);
    EXPECT_EQ(f.styled->Color(), 0x123456u);
    // The caption keeps the colour the earlier preset wrote, which shows psCustom leaves untouched
    // settings as they were.
    EXPECT_EQ(f.styled->Caption().Color(), 0xFFEFE3u);  // still Luna's
}

// A fresh styler on a StyledForm, before any style or load, shows the starting values.
TEST(FinePanelStyler, StartsAsXPWithoutThemeAdaptation) {
    StyledForm f;
    EXPECT_EQ(f.styler->Style(), S::psXP);
    EXPECT_FALSE(f.styler->AutoThemeAdapt());
    EXPECT_EQ(f.styler->Settings().Color(), 0xFFFFFFu);
    EXPECT_EQ(f.styler->Settings().ColorTo(), 0xE3F0F2u);
    EXPECT_EQ(f.styler->Tag(), 0);
    EXPECT_EQ(f.styler->Comments(), "");
}

// The library-wide style numbers, written out from the mapping; empty: no change.
TEST(FinePanelStyler, SharedStyleNumbersMapToPanelStyles) {
    // Each case pairs a number with the expected style; nullopt means the number maps to nothing,
    // so the style must stay at the psFlat set before and no push may happen. The cases at 128,
    // 131, 136 and 143 expect the same as 0, 3, 8 and 15.
    const struct {
        int shared;
        std::optional<S> style;
    } cases[] = {
        {0, S::psOffice2003Blue},    {1, S::psOffice2003Silver},  {2, S::psOffice2003Olive},
        {3, S::psOffice2003Classic}, {4, S::psOffice2007Luna},    {5, S::psOffice2007Obsidian},
        {6, S::psWindowsXP},         {7, S::psWhidbey},           {8, std::nullopt},
        {9, S::psOffice2007Silver},  {10, S::psWindowsVista},     {11, S::psWindows7},
        {12, S::psTerminal},         {13, S::psOffice2010Blue},   {14, S::psOffice2010Silver},
        {15, S::psOffice2010Black},  {16, std::nullopt},          {17, std::nullopt},
        {127, std::nullopt},         {128, S::psOffice2003Blue},  {131, S::psOffice2003Classic},
        {136, std::nullopt},         {143, S::psOffice2010Black}, {144, std::nullopt},
        {255, std::nullopt},
    };
    // A fresh form per case keeps the style and count of one case out of the next.
    for (const auto& c : cases) {
        StyledForm f;
        // psFlat is no case's expected style, so finding it afterwards shows the number was
        // ignored.
        f.styler->SetStyle(S::psFlat);
        f.styled->applied = 0;
        // The shared number goes in through the menus::IStyleTarget interface the styler
        // implements, not a styler method.
        menus::IStyleTarget& target = *f.styler;
        target.SetSharedStyle(static_cast<menus::TSharedStyle>(c.shared));
        EXPECT_EQ(f.styler->Style(), c.style.value_or(S::psFlat)) << c.shared;
        EXPECT_EQ(f.styled->applied, c.style ? 1 : 0) << c.shared;
    }
}

// Assign takes AutoThemeAdapt, Comments and Style from another styler but not its Tag; the copied
// style brings its preset settings, so the Indent edited on the source does not come across, and
// the attached panel gets the new colour.
TEST(FinePanelStyler, AssignCopiesFromAnotherStylerOnly) {
    StyledForm f;
    f.other_styler->SetAutoThemeAdapt(true);
    f.other_styler->SetComments("shared look");
    f.other_styler->SetTag(7);
    f.other_styler->SetStyle(S::psWindows7);
    f.other_styler->Settings().SetIndent(9);  // the settings themselves are not copied

    f.styler->Assign(f.other_styler);
    EXPECT_TRUE(f.styler->AutoThemeAdapt());
    EXPECT_EQ(f.styler->Comments(), "shared look");
    EXPECT_EQ(f.styler->Tag(), 0);
    EXPECT_EQ(f.styler->Style(), S::psWindows7);
    EXPECT_EQ(f.styler->Settings().Color(), 0xFDFBFAu);
    EXPECT_EQ(f.styler->Settings().Indent(), 0);
    EXPECT_EQ(f.styled->Color(), 0xFDFBFAu);

    f.styled->applied = 0;
    // A non-styler source and a null source are both ignored: the style stays and the attached
    // panel receives no push.
    f.styler->Assign(f.styled);  // not a styler: ignored
    f.styler->Assign(nullptr);
    EXPECT_EQ(f.styler->Style(), S::psWindows7);
    EXPECT_EQ(f.styled->applied, 0);
}

// While the form is loading neither SetStyle nor a settings edit pushes anything; after EndLoading
// the panel shows both the preset colour and the indent set after SetStyle, so edits made during
// loading survive.
TEST(FinePanelStyler, WhileLoadingNothingIsAppliedAndLoadedAppliesOnce) {
    StyledForm f;
    f.form->BeginLoading();
    f.styler->SetStyle(S::psOffice2003Olive);
    f.styler->Settings().SetIndent(3);
    EXPECT_EQ(f.styled->applied, 0);
    f.form->EndLoading();
    // once from the styler's load, once from the panel's own
    EXPECT_EQ(f.styled->applied, 2);
    EXPECT_EQ(f.styled->Color(), 0xCFF0EAu);
    EXPECT_EQ(f.styled->Indent(), 3);
    EXPECT_EQ(f.foreign->Color(), 0xFFFFFFu);  // its own styler's psXP
    // The plain panel names no styler, so the end of loading pushes nothing to it.
    EXPECT_EQ(f.plain->applied, 0);
}

// The desktop colour scheme the styler follows when it loads with AutoThemeAdapt.
TEST(FinePanelStyler, AdaptsToTheColourSchemeAtLoad) {
    // A scheme name gives its matching style only with an active theme and exact case: lowercase
    // "normalcolor" and an inactive theme both give psOffice2003Classic.
    const struct {
        bool active;
        const char* scheme;
        S expected;
    } cases[] = {
        {true, "NormalColor", S::psOffice2003Blue},    {true, "HomeStead", S::psOffice2003Olive},
        {true, "Metallic", S::psOffice2003Silver},     {true, "Royale", S::psOffice2003Classic},
        {true, "normalcolor", S::psOffice2003Classic}, {false, "NormalColor", S::psOffice2003Classic},
    };
    for (const auto& c : cases) {
        theme::FakeVisualStyles fake;
        fake.active = c.active;
        fake.color_scheme = c.scheme;
        // The fake becomes the current binding for this iteration only, and it is set up before
        // the form so the styler loaded below reads it.
        theme::ScopedVisualStyles scoped(fake);
        StyledForm f;
        f.form->BeginLoading();
        // AutoThemeAdapt set during loading is acted on at EndLoading; the other styler, never
        // given it, stays psXP.
        f.styler->SetAutoThemeAdapt(true);
        f.form->EndLoading();
        EXPECT_EQ(f.styler->Style(), c.expected) << c.scheme << " active " << c.active;
        EXPECT_EQ(f.other_styler->Style(), S::psXP) << "without AutoThemeAdapt";
    }
}

TEST(FinePanelStyler, WithoutVisualStylesAnAdaptingStylerLoadsAsOffice2003Classic) {
    // No fake is installed, so the styler reads the process's own binding; the styled panel then
    // gets the psOffice2003Classic preset colours.
    StyledForm f;  // the process's own binding: no visual style on this platform
    f.form->BeginLoading();
    f.styler->SetAutoThemeAdapt(true);
    f.form->EndLoading();
    EXPECT_EQ(f.styler->Style(), S::psOffice2003Classic);
    EXPECT_EQ(f.styled->Color(), 0xFFFFFFu);
    EXPECT_EQ(f.styled->ColorTo(), 0xC9D1D5u);
}

TEST(FinePanelStyler, AtDesignTimeLoadingDoesNotFollowTheTheme) {
    StyledForm f;
    // With the form designing, loading keeps the explicitly chosen psTerminal even though
    // AutoThemeAdapt is on.
    f.form->SetDesigning(true);
    f.form->BeginLoading();
    f.styler->SetAutoThemeAdapt(true);
    f.styler->SetStyle(S::psTerminal);
    f.form->EndLoading();
    EXPECT_EQ(f.styler->Style(), S::psTerminal);
    EXPECT_EQ(f.styled->Color(), ui::clBtnFace);
    EXPECT_EQ(f.styled->Caption().Color(), 0xC0C0C0u);
}

TEST(FinePanelStyler, TheThemeBroadcastReappliesAnAdaptingStyler) {
    theme::FakeVisualStyles fake;
    fake.color_scheme = "Metallic";
    theme::ScopedVisualStyles scoped(fake);
    StyledForm f;

    // The styler's notifier window is a hidden child of the form, owned by the styler; messages
    // are delivered here by calling its WndProc directly.
    theme::TThemeNotifierWindow& window = f.styler->NotifierWindow();
    EXPECT_EQ(window.Parent(), f.form.get());
    EXPECT_FALSE(window.Visible());
    EXPECT_EQ(window.Owner(), f.styler);

    // Only WM_THEMECHANGED with AutoThemeAdapt on re-reads the scheme and pushes once; the other
    // two messages here push nothing.
    window.WndProc(theme::WM_THEMECHANGED);  // AutoThemeAdapt off: nothing
    EXPECT_EQ(f.styler->Style(), S::psXP);
    EXPECT_EQ(f.styled->applied, 0);

    f.styler->SetAutoThemeAdapt(true);
    window.WndProc(theme::WM_THEMECHANGED + 1);  // another message: nothing
    EXPECT_EQ(f.styled->applied, 0);
    window.WndProc(theme::WM_THEMECHANGED);
    EXPECT_EQ(f.styler->Style(), S::psOffice2003Silver);
    EXPECT_EQ(f.styled->applied, 1);
    EXPECT_EQ(f.styled->Color(), 0xECE2E1u);

    // Changing the fake's scheme between messages is enough: the next message picks up HomeStead
    // and the count rises to 2.
    fake.color_scheme = "HomeStead";
    window.WndProc(theme::WM_THEMECHANGED);
    EXPECT_EQ(f.styler->Style(), S::psOffice2003Olive);
    EXPECT_EQ(f.styled->applied, 2);
}

// The notifier's parent is the form the styler's owner belongs to: a plain component owner with no
// form gives none, while a holder owned by a form gives that form.
TEST(FinePanelStyler, WithoutAWindowedOwnerTheNotifierHasNoParent) {
    test_support::EnsureApplication();
    ui::TComponent owner(nullptr);
    TFinePanelStyler styler(&owner);
    EXPECT_EQ(styler.NotifierWindow().Parent(), nullptr);
    auto nested = std::make_unique<ui::TForm>(nullptr);
    auto* holder = new ui::TComponent(nested.get());
    auto* inner = new TFinePanelStyler(holder);
    EXPECT_EQ(inner->NotifierWindow().Parent(), nested.get());
}

// Deleting a styler clears the Styler of the panels naming it; the other styler and its panel keep
// working, and the orphaned panel gets no further push.
TEST(FinePanelStyler, FreeingTheStylerLeavesItsPanelsWithoutAStyler) {
    StyledForm f;
    delete f.styler;
    EXPECT_EQ(f.styled->Styler(), nullptr);
    EXPECT_EQ(f.foreign->Styler(), f.other_styler);
    f.other_styler->SetStyle(S::psOffice2010Blue);  // the survivors still work
    EXPECT_EQ(f.foreign->Color(), 0xFDF6EFu);
    EXPECT_EQ(f.styled->applied, 0);
}

}  // namespace
}  // namespace panel
