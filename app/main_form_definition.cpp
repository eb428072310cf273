// The main window's definition: its components with their names, bounds, fonts, captions, tab
// orders and colours, and the handlers each event is bound to, as a form designer would store
// them. What the handlers do is in main_form.cpp. Colours are 0x00BBGGRR, blue in the high byte.
#include <cstddef>
#include <cstdint>

#include "app/device_family.h"
#include "app/main_form.h"
#include "app/main_window_styling.h"
#include "app/texts.h"
#include "platform/ui/graphics/colors.h"

namespace app {

namespace {

using ui::TPersistent;

// The form's published radio buttons and their click handlers. They are bound by component name to
// the buttons that the family table's rows make, as a form definition binds its fields. A family
// added to the table without an entry here still gets its button (reached through RadioButtonOf),
// whose click selects its family.
struct PublishedRadio {
    // The component name, matched against the family table's Selector.Name.
    const char* name;
    // The form's published field that receives the button.
    ui::TRadioButton* TQuillbookForm::*field;
    // The handler bound to the button's click.
    void (TQuillbookForm::*click)(TPersistent*);
};

// Each entry must name exactly one row of DeviceFamilies; the static_assert below checks this at
// compile time.
constexpr PublishedRadio kPublishedRadios[] = {
    {"HCRadioButton", &TQuillbookForm::HCRadioButton, &TQuillbookForm::HCRadioButtonClick},
    {"EDRadioButton", &TQuillbookForm::EDRadioButton, &TQuillbookForm::EDRadioButtonClick},
    {"V2HCRadioButton", &TQuillbookForm::V2HCRadioButton, &TQuillbookForm::V2HCRadioButtonClick},
    {"V2EDRadioButton", &TQuillbookForm::V2EDRadioButton, &TQuillbookForm::V2EDRadioButtonClick},
};

// A linear search with family_table::SameText. It returns null when no published entry has that
// name, and the constructor then binds a click that selects by table index.
constexpr const PublishedRadio* PublishedRadioNamed(const char* name) {
    for (const PublishedRadio& radio : kPublishedRadios) {
        if (family_table::SameText(radio.name, name)) return &radio;
    }
    return nullptr;
}

// For each published name, counts the table rows whose selector has that name; zero or two rows
// fail the build.
constexpr bool EveryPublishedRadioHasARow() {
    for (const PublishedRadio& radio : kPublishedRadios) {
        int rows = 0;
        for (const TDeviceFamily& family : DeviceFamilies) {
            if (family_table::SameText(family.Selector.Name, radio.name)) ++rows;
        }
        if (rows != 1) return false;
    }
    return true;
}
static_assert(EveryPublishedRadioHasARow(), "a published radio button names no row of DeviceFamilies");

// One tool-panel button: the field it fills, its name, top, caption, tab order and click handler.
struct ButtonSpec {
    ui::TButton* TQuillbookForm::*field;
    const char* name;
    int top;
    const char* caption;
    int tab_order;
    void (TQuillbookForm::*handler)(TPersistent*);
};

// Both gradients run vertically from the first colour to the second.
void SetGradient(cardlist::TFineGradient& gradient, ui::TColor from, ui::TColor to) {
    gradient.SetColor(from);
    gradient.SetColorTo(to);
    gradient.SetDirection(cardlist::TFineGradientDirection::gdVertical);
}

// The brace lists below give their colours in this field order.
struct AppearanceSpec {
    ui::TColor border, caption_from, caption_to, caption_font, body_from, body_to;
};

// The outer bevel is always off and the caption border always white. The caption font is bold,
// while the item label and edit fonts only get their name and height.
void SetAppearance(cardlist::TFineCardAppearance& appearance, const AppearanceSpec& spec) {
    appearance.SetBevelOuter(cardlist::TBevelCut::bvNone);
    appearance.SetBorderColor(spec.border);
    appearance.SetCaptionBorderColor(ui::clWhite);
    SetGradient(appearance.CaptionColor(), spec.caption_from, spec.caption_to);
    SetGradient(appearance.Color(), spec.body_from, spec.body_to);
    ui::TFont caption;
    caption.SetName("MS Sans Serif");
    caption.SetHeight(-11);
    caption.SetStyle(ui::TFontStyles{ui::TFontStyle::fsBold});
    caption.SetColor(spec.caption_font);
    appearance.SetCaptionFont(caption);
    for (ui::TFont* font : {&appearance.ItemLabelFont(), &appearance.ItemEditFont()}) {
        font->SetName("MS Sans Serif");
        font->SetHeight(-11);
    }
}

}  // namespace

TQuillbookForm::TQuillbookForm(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("QuillbookForm");
    SetCaption(text::kProductName);
    SetClientWidth(801);
    SetClientHeight(495);
    SetColor(ui::clBtnFace);
    Font().SetName("Arial");
    Font().SetHeight(-11);
    FontChanged();
    SetPosition(ui::TPosition::poScreenCenter);
    // OnCreate and OnDestroy are bound here, but DoCreate is called at the very end, so FormCreate
    // runs once every component below exists.
    OnCreate = [this](TPersistent* s) { FormCreate(s); };
    OnDestroy = [this](TPersistent* s) { FormDestroy(s); };

    // Actions first: the menu items take their captions from them.
    ActionList1 = new ui::TActionList(this);
    ActionList1->SetName("ActionList1");
    FileNewAction = new ui::TAction(this);
    FileNewAction->SetName("FileNewAction");
    FileNewAction->SetCaption(text::kNewAlbumAction);
    // New gets Ctrl+N, FileOpen gets Ctrl+O and FileSaveAs gets none.
    FileNewAction->SetShortCut(ui::ShortCut('N', ui::scCtrl));
    FileNewAction->OnExecute = [this](TPersistent* s) { FileNewActionExecute(s); };
    FileOpen = new ui::TFileOpen(this);
    FileOpen->SetName("FileOpen");
    FileOpen->SetCaption(text::kOpenAlbumAction);
    FileOpen->SetShortCut(ui::ShortCut('O', ui::scCtrl));
    FileOpen->SetHint(text::kOpenAlbumHint);
    // The open dialog defaults to the album extension.
    FileOpen->Dialog()->SetDefaultExt("ZRB");
    FileOpen->Dialog()->SetFilter(text::kAlbumFilter);
    FileOpen->OnAccept = [this](TPersistent* s) { FileOpenAccept(s); };
    FileSaveAs = new ui::TFileSaveAs(this);
    FileSaveAs->SetName("FileSaveAs");
    FileSaveAs->SetCaption(text::kSaveAlbumAsAction);
    FileSaveAs->SetShortCut(ui::scNone);
    FileSaveAs->SetHint(text::kSaveAlbumAsHint);
    FileSaveAs->Dialog()->SetDefaultExt("ZRB");
    // Saving over an existing file replaces it: the dialog asks first.
    FileSaveAs->Dialog()->SetOptions(FileSaveAs->Dialog()->Options() | ui::ofOverwritePrompt);
    // The handlers treat index 1 as the album and index 2 as download files, so this filter's
    // entries must keep that order.
    FileSaveAs->Dialog()->SetFilter(text::kAlbumOrDownloadFilter);
    FileSaveAs->Dialog()->OnTypeChange = [this](TPersistent* s) { FileSaveAsSaveDialogTypeChange(s); };
    // The download-file type never writes the chosen name itself: the dialog asks about the files
    // the export replaces instead.
    FileSaveAs->Dialog()->OnFilesWritten = [this](const std::string& file_name, int filter_index) {
        return FilesWrittenBySaveAs(file_name, filter_index);
    };
    FileSaveAs->OnAccept = [this](TPersistent* s) { FileSaveAsAccept(s); };
    FileExit = new ui::TFileExit(this);
    FileExit->SetName("FileExit");
    FileExit->SetCaption(text::kExitAction);
    FileExit->SetHint(text::kExitHint);
    AboutAction = new ui::TAction(this);
    AboutAction->SetName("AboutAction");
    AboutAction->SetCaption(text::kAboutAction);
    AboutAction->OnExecute = [this](TPersistent* s) { AboutActionExecute(s); };
    // The four file actions go in the File category; About alone goes under Help.
    for (ui::TContainedAction* file_action :
         {static_cast<ui::TContainedAction*>(FileNewAction), static_cast<ui::TContainedAction*>(FileOpen),
          static_cast<ui::TContainedAction*>(FileSaveAs), static_cast<ui::TContainedAction*>(FileExit)}) {
        file_action->SetActionList(ActionList1);
        file_action->SetCategory("File");
    }
    AboutAction->SetActionList(ActionList1);
    AboutAction->SetCategory("Help");

    // The styler is made before the menu and applied only once every item has been added.
    FineMenuOfficeStyler1 = CreateMainMenuStyler(this);
    FineMainMenu1 = new menus::TFineMainMenu(this);
    FineMainMenu1->SetName("FineMainMenu1");
    // Items are owned by the menu. An item with an action takes its caption from that action,
    // otherwise from `caption`, and "-" makes a separator.
    auto add_menu = [this](ui::TMenuItem* parent, const char* caption, ui::TBasicAction* action) {
        auto* item = new ui::TMenuItem(FineMainMenu1);
        if (action != nullptr) {
            item->SetAction(action);
        } else {
            item->SetCaption(caption);
        }
        parent->Add(item);
        return item;
    };
    ui::TMenuItem* file = add_menu(FineMainMenu1->Items(), text::kFileMenu, nullptr);
    add_menu(file, nullptr, FileNewAction);
    add_menu(file, nullptr, FileOpen);
    add_menu(file, nullptr, FileSaveAs);
    add_menu(file, "-", nullptr);
    add_menu(file, nullptr, FileExit);
    ui::TMenuItem* help = add_menu(FineMainMenu1->Items(), text::kHelpMenu, nullptr);
    add_menu(help, nullptr, AboutAction);
    StyleMainMenu(*FineMainMenu1, *FineMenuOfficeStyler1);
    // The menu is set on the form only after it has been styled.
    SetMenu(FineMainMenu1);

    DeviceSelectPanel = new ui::TPanel(this);
    DeviceSelectPanel->SetName("DeviceSelectPanel");
    DeviceSelectPanel->SetParent(this);
    // The panel is 49 pixels high and top aligned; the tool panel and Panel2 both start at y 49,
    // just below it.
    DeviceSelectPanel->SetHeight(49);
    DeviceSelectPanel->SetAlign(ui::TAlign::alTop);
    DeviceSelectPanel->SetBevelOuter(ui::TBevelCut::bvNone);
    DeviceSelectPanel->SetTabOrder(0);

    GroupBox1 = new ui::TGroupBox(this);
    GroupBox1->SetName("GroupBox1");
    GroupBox1->SetParent(DeviceSelectPanel);
    GroupBox1->SetBounds(7, 2, 787, 41);
    GroupBox1->SetCaption(text::kSelectDevice);

    // One button is made for each table row that has a selector name. A row without one gets no
    // button and its slot stays null, which RadioButtonOf then falls back from.
    for (std::size_t family = 0; family < DeviceFamilies.size(); ++family) {
        const TFamilySelector& selector = DeviceFamilies[family].Selector;
        if (selector.Name == nullptr) continue;
        auto* button = new ui::TRadioButton(this);
        button->SetName(selector.Name);
        button->SetParent(GroupBox1);
        // Left and width come from the row; every button shares top 18 and height 17 inside the
        // group box.
        button->SetBounds(selector.Left, 18, selector.Width, 17);
        button->SetCaption(selector.Caption);
        radio_buttons_[family] = button;
        if (const PublishedRadio* published = PublishedRadioNamed(selector.Name)) {
            // A published name also fills the form's field and binds its named handler, which
            // selects the family through FamilyOf.
            this->*published->field = button;
            const auto click = published->click;
            button->OnClick = [this, click](TPersistent* s) { (this->*click)(s); };
        } else {
            // An unpublished row's button selects its own table index directly.
            button->OnClick = [this, family](TPersistent*) { SelectFamily(static_cast<std::uint16_t>(family)); };
        }
    }
    // Set in ascending order, each lands exactly on its place.
    for (int order = 0; order < SelectableFamilyCount(); ++order) {
        for (std::size_t family = 0; family < DeviceFamilies.size(); ++family) {
            // A row whose TabOrder is SelectableFamilyCount or more is never given a tab order by
            // this loop.
            if (radio_buttons_[family] != nullptr && DeviceFamilies[family].Selector.TabOrder == order) {
                radio_buttons_[family]->SetTabOrder(order);
            }
        }
    }
    // The definition checks this button; that check is not the user's choice of a family.
    selecting_family_ = true;
    // With the guard set, SelectFamily returns at once, so no family is stored and no album is
    // cleared.
    RadioButtonOf(kDefaultDeviceFamily)->SetChecked(true);
    selecting_family_ = false;

    FinePanel1 = new panel::TFinePanel(this);
    FinePanel1->SetName("FinePanel1");
    FinePanel1->SetParent(this);
    // The tool panel is 106 pixels wide on the left; Panel2 starts at x 106 and fills the rest.
    FinePanel1->SetBounds(0, 49, 106, 446);
    FinePanel1->SetAlign(ui::TAlign::alLeft);
    StyleToolPanel(*FinePanel1);

    // The tops step by 31 from 13 to 106, then jump to 153 past the bevel at 138. The tab orders 0
    // to 5 are each used once, so the tab order differs from the order on screen.
    const ButtonSpec buttons[] = {
        {&TQuillbookForm::AddPicButton, "AddPicButton", 13, text::kAddPhotoButton, 0,
         &TQuillbookForm::AddPicButtonClick},
        {&TQuillbookForm::InsertPicButton, "InsertPicButton", 44, text::kInsertPhotoButton, 4,
         &TQuillbookForm::InsertPicButtonClick},
        {&TQuillbookForm::RemovePicButton, "RemovePicButton", 75, text::kDeletePhotoButton, 1,
         &TQuillbookForm::RemovePicButtonClick},
        {&TQuillbookForm::RenamePhotoButton, "RenamePhotoButton", 106, text::kRenamePhotoButton, 5,
         &TQuillbookForm::RenamePhotoButtonClick},
        {&TQuillbookForm::DownloadPicsButton, "DownloadPicsButton", 153, text::kDownloadAlbumButton, 3,
         &TQuillbookForm::DownloadPicsButtonClick},
        {&TQuillbookForm::UploadPicsButton, "UploadPicsButton", 184, text::kUploadAlbumButton, 2,
         &TQuillbookForm::UploadPicsButtonClick},
    };
    for (const ButtonSpec& button_row : buttons) {
        auto* button = new ui::TButton(this);
        // The field is filled through the pointer to member before any setter runs.
        this->*button_row.field = button;
        button->SetName(button_row.name);
        button->SetParent(FinePanel1);
        button->SetBounds(7, button_row.top, 93, 25);
        button->SetCaption(button_row.caption);
        const auto handler = button_row.handler;
        // The handler pointer is copied into the lambda, because button_row is a loop variable
        // that goes out of scope.
        button->OnClick = [this, handler](TPersistent* s) { (this->*handler)(s); };
    }
    // The same ascending pass as for the radio buttons; 6 is the number of buttons, one more than
    // their largest tab order.
    for (int order = 0; order < 6; ++order) {
        for (const ButtonSpec& button_row : buttons) {
            if (button_row.tab_order == order) (this->*button_row.field)->SetTabOrder(order);
        }
    }
    // Hidden from the start; FormCreate hides it again, together with the upload button.
    RenamePhotoButton->SetVisible(false);

    Bevel1 = new ui::TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetParent(FinePanel1);
    Bevel1->SetBounds(7, 138, 93, 9);
    Bevel1->SetShape(ui::TBevelShape::bsTopLine);

    Panel2 = new ui::TPanel(this);
    Panel2->SetName("Panel2");
    Panel2->SetParent(this);
    Panel2->SetBounds(106, 49, 695, 446);
    Panel2->SetAlign(ui::TAlign::alClient);
    Panel2->SetTabOrder(2);

    PicCardList = new cardlist::TFineCardList(this);
    PicCardList->SetName("PicCardList");
    PicCardList->SetParent(Panel2);
    PicCardList->SetAlign(ui::TAlign::alClient);
    // Cards are 500 wide inside a column of 540.
    PicCardList->CardTemplate().SetCardWidth(500);
    {
        cardlist::TFineCardTemplateItem* item = PicCardList->CardTemplate().Items().Add();
        item->SetName("Picture");
        item->SetCaption(text::kPictureField);
        item->SetDataType(cardlist::TFineCardItemDataType::idtImage);
        item->SetItemEditor(cardlist::TFineCardItemEditor::iePictureDialog);
        item->SetItemType(cardlist::TFineCardItemType::itItem);
        // The picture item cannot be edited, and its height is capped at 500.
        item->SetReadOnly(true);
        item->SetMaxHeight(500);
        item->SetHeight(0);
        item->SetTransparentImage(false);
    }
    PicCardList->SetColumnWidth(540);
    PicCardList->SetScrollBarType(cardlist::TScrollBarType::sbtVertical);
    PicCardList->SetShowGridLine(false);
    PicCardList->SetGridLineWidth(2);
    PicCardList->SetDelayedCardLoad(false);
    PicCardList->SetDelayedCardLoadInterval(100);
    PicCardList->SetBorderColor(0xB99D7F);
    PicCardList->SetBorderWidth(0);
    SetGradient(PicCardList->Color(), ui::clSilver, ui::clWhite);
    // The four looks are normal, selected, hover and editing, each given as a border, a caption
    // gradient, a caption font colour and a body gradient.
    SetAppearance(PicCardList->CardNormalAppearance(),
                  {ui::clHighlight, ui::clSilver, ui::clWhite, ui::clHighlight, 0xD7D7D7, ui::clWhite});
    SetAppearance(PicCardList->CardSelectedAppearance(),
                  {ui::clHighlight, 0x7CDAF7, 0x087FE8, ui::clWhite, 0xD3F8FF, ui::clWhite});
    SetAppearance(PicCardList->CardHoverAppearance(),
                  {ui::clBlack, 0xC9C9C9, ui::clWhite, ui::clBlack, 0xD7D7D7, ui::clWhite});
    SetAppearance(PicCardList->CardEditingAppearance(),
                  {ui::clBlack, ui::clSilver, ui::clRed, ui::clWhite, 0xD3F8FF, ui::clWhite});
    // Bound to a handler that does nothing.
    PicCardList->OnCardDblClick = [this](cardlist::TCustomFineCardList* s, cardlist::TFineCard* c) {
        PicCardListCardDblClick(s, c);
    };

    OpenPictureDialog = new ui::TOpenDialog(this);
    OpenPictureDialog->SetName("OpenPictureDialog");
    OpenPictureDialog->SetTitle(text::kSelectBitmapTitle);
    // Multiple selection lets Files() hand every chosen picture to AddPictures; the path and each
    // file must exist.
    OpenPictureDialog->SetOptions(ui::ofHideReadOnly | ui::ofAllowMultiSelect | ui::ofPathMustExist |
                                  ui::ofFileMustExist | ui::ofEnableSizing);

    // Called last, once every component and handler is in place.
    DoCreate();
}

}  // namespace app
