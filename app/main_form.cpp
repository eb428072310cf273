// The main window's behaviour: what each handler of the definition (main_form_definition.cpp)
// does, and the album commands they run.
#include "app/main_form.h"

#include <algorithm>

#include "app/about_form.h"
#include "app/add_picture.h"
#include "app/album_file.h"
#include "app/album_transfer.h"
#include "app/card_list_album.h"
#include "app/download_files.h"
#include "app/family_setting.h"
#include "app/texts.h"
#include "platform/kernel/sinks.h"
#include "platform/ui/controls/application.h"
#include "platform/ui/core/streams.h"
#include "platform/ui/forms/paint_wait.h"
#include "platform/ui/graphics/jpeg.h"

namespace app {

using ui::TPersistent;

// DoDestroy is called inside the destructor body, so it runs while this class's members, such as
// CANInterface, still exist.
TQuillbookForm::~TQuillbookForm() { DoDestroy(); }

// Turns double buffering on for the form, each windowed component and each styled panel's owner; a
// component of both kinds gets both calls. A class-library exception ends the loop and is dropped,
// so the form still opens without double buffering.
void TQuillbookForm::UseDoubleBuffering() {
    try {
        SetDoubleBuffered(true);
        for (int i = 0; i < ComponentCount(); ++i) {
            if (auto* control = dynamic_cast<ui::TWinControl*>(Components(i))) control->SetDoubleBuffered(true);
            if (auto* tool_panel = dynamic_cast<panel::TFinePanel*>(Components(i))) {
                tool_panel->SetOwnerDoubleBuffered(true);
            }
        }
    } catch (const ui::Exception&) {}
}

void TQuillbookForm::FormCreate(TPersistent*) {
    UseDoubleBuffering();
    // A transfer keeps the thread waiting for the bus; meanwhile the windows stay painted.
    CANInterface = std::make_unique<TMCCANInterface>(ui::SleepPainting, ui::WaitPainting);
    DeviceSelectPanel->SetVisible(true);
    device_family_ = kDefaultDeviceFamily;
    UploadPicsButton->SetVisible(false);
    RenamePhotoButton->SetVisible(false);
    // A remembered family replaces the default only when one was stored; by now every radio button
    // exists.
    if (const auto remembered = ReadRememberedFamily()) device_family_ = static_cast<std::uint16_t>(*remembered);
    // The guard makes SelectFamily return at once if checking the button raises its click. Opening
    // the window therefore neither clears the album nor stores the family again.
    selecting_family_ = true;
    RadioButtonOf(device_family_)->SetChecked(true);
    selecting_family_ = false;
}

void TQuillbookForm::FormDestroy(TPersistent*) { CANInterface.reset(); }

// An index past the array, or one whose slot is null, falls back to the default family's button,
// which must exist.
ui::TRadioButton* TQuillbookForm::RadioButtonOf(std::uint16_t family) const {
    if (family < radio_buttons_.size() && radio_buttons_[family] != nullptr) return radio_buttons_[family];
    return radio_buttons_[kDefaultDeviceFamily];
}

std::uint16_t TQuillbookForm::FamilyOf(const ui::TRadioButton* button) const {
    const auto found = std::find(radio_buttons_.begin(), radio_buttons_.end(), button);
    // The family is the button's position in radio_buttons_; a button not in the array gives
    // kDeviceFamilyCount.
    return static_cast<std::uint16_t>(found - radio_buttons_.begin());
}

// The family is stored first and the album cleared after. Clicking the family that is already
// selected still clears the album.
void TQuillbookForm::SelectFamily(std::uint16_t family) {
    if (selecting_family_) return;
    device_family_ = family;
    StoreDeviceFamily();
    // A family change discards the album without asking: its pictures are scaled for the old one.
    CardListAlbum(*PicCardList).Clear();
}

void TQuillbookForm::StoreDeviceFamily() {
    StoreRememberedFamily(device_family_);  // failures are silent
}

void TQuillbookForm::HCRadioButtonClick(TPersistent*) { SelectFamily(FamilyOf(HCRadioButton)); }
void TQuillbookForm::EDRadioButtonClick(TPersistent*) { SelectFamily(FamilyOf(EDRadioButton)); }
void TQuillbookForm::V2HCRadioButtonClick(TPersistent*) { SelectFamily(FamilyOf(V2HCRadioButton)); }
void TQuillbookForm::V2EDRadioButtonClick(TPersistent*) { SelectFamily(FamilyOf(V2EDRadioButton)); }

void TQuillbookForm::RunPictureDialog(bool insert) {
    OpenPictureDialog->SetFilter(ui::GraphicFilter());
    // The base picture class registers no extension of its own.
    OpenPictureDialog->SetDefaultExt("");
    // A cancelled dialog adds nothing.
    if (!OpenPictureDialog->Execute()) return;
    // Every selected file is passed, since the dialog allows multiple selection.
    AddPictures(OpenPictureDialog->Files(), insert);
}

void TQuillbookForm::AddPicButtonClick(TPersistent*) { RunPictureDialog(false); }
void TQuillbookForm::InsertPicButtonClick(TPersistent*) { RunPictureDialog(true); }

void TQuillbookForm::RemovePicButtonClick(TPersistent*) {
    // With no selected card, nothing happens.
    if (cardlist::TFineCard* card = PicCardList->SelectedCard()) delete card;
}

// Both are bound by the definition but do nothing; the rename button stays hidden.
void TQuillbookForm::RenamePhotoButtonClick(TPersistent*) {}
void TQuillbookForm::PicCardListCardDblClick(cardlist::TCustomFineCardList*, cardlist::TFineCard*) {}

void TQuillbookForm::DownloadPicsButtonClick(TPersistent*) { DownloadAlbum(); }
void TQuillbookForm::UploadPicsButtonClick(TPersistent*) { UploadAlbum(); }

void TQuillbookForm::FileNewActionExecute(TPersistent*) { CardListAlbum(*PicCardList).Clear(); }

void TQuillbookForm::FileOpenAccept(TPersistent*) { OpenAlbum(FileOpen->Dialog()->FileName()); }

void TQuillbookForm::FileSaveAsAccept(TPersistent*) {
    // Filter index 1 saves the album and 2 exports download files; any other index writes nothing.
    switch (FileSaveAs->Dialog()->FilterIndex()) {
    case 1:
        SaveAlbum(FileSaveAs->Dialog()->FileName());
        break;
    case 2:
        ExportDownloadFiles(FileSaveAs->Dialog()->FileName());
        break;
    default:
        break;
    }
}

std::vector<std::string> TQuillbookForm::FilesWrittenBySaveAs(const std::string& file_name, int filter_index) const {
    // Must match FileSaveAsAccept's cases, so the dialog asks about the files actually written:
    // the album name for 1, one name per variant for 2.
    switch (filter_index) {
    case 1:
        return {file_name};
    case 2:
        return DownloadFileNames(device_family_, file_name);
    default:
        return {};
    }
}

void TQuillbookForm::FileSaveAsSaveDialogTypeChange(TPersistent*) {
    switch (FileSaveAs->Dialog()->FilterIndex()) {
    case 1:
        // Each file type sets its own default extension when the user switches type.
        FileSaveAs->Dialog()->SetDefaultExt("ZRB");
        // Saving over an existing file replaces it: the dialog asks first.
        FileSaveAs->Dialog()->SetOptions(FileSaveAs->Dialog()->Options() | ui::ofOverwritePrompt);
        break;
    case 2:
        FileSaveAs->Dialog()->SetDefaultExt("HPA");
        break;
    default:
        break;
    }
}

void TQuillbookForm::AboutActionExecute(TPersistent*) {
    // Does nothing until SetAboutBox has been called.
    if (about_box_ != nullptr) about_box_->ShowModal();
}

namespace {

// Bundles the message boxes a transfer shows; errors use the error caption, plain messages the
// application title, and repaint processes pending paint messages.
TransferUi MessageBoxes() {
    TransferUi ui;
    ui.error_dialog = [](const std::string& text) {
        kernel::MessageBox(text, text::kErrorCaption, kernel::kMbOk | kernel::kMbIconError);
    };
    ui.message = [](const std::string& text) { kernel::MessageBox(text, ui::Application().Title(), kernel::kMbOk); };
    ui.information = [](const std::string& text, const std::string& caption) {
        kernel::MessageBox(text, caption, kernel::kMbOk | kernel::kMbIconInformation);
    };
    ui.repaint = [] { ui::Application().ProcessPaintMessages(); };
    return ui;
}

}  // namespace

void TQuillbookForm::AddPictures(const std::vector<std::string>& file_names, bool insert) {
    // CardListAlbum is a view over PicCardList for this call only. The app:: prefix reaches the
    // free function, since the member of the same name hides it and an unqualified call would
    // recurse.
    CardListAlbum album(*PicCardList);
    app::AddPictures(album, device_family_, file_names, insert, &picture_weights_);
}

void TQuillbookForm::OpenAlbum(const std::string& file_name) {
    CardListAlbum album(*PicCardList);
    app::OpenAlbum(album, device_family_, file_name);
}

void TQuillbookForm::SaveAlbum(const std::string& file_name) {
    const CardListAlbum album(*PicCardList);
    app::SaveAlbum(album, device_family_, file_name);
}

void TQuillbookForm::ExportDownloadFiles(const std::string& file_name) {
    const CardListAlbum album(*PicCardList);
    // The pages are taken from the card list at call time, for the current family.
    app::ExportDownloadFiles(PagesOf(album), device_family_, file_name);
}

void TQuillbookForm::DownloadAlbum() {
    const CardListAlbum album(*PicCardList);
    app::DownloadAlbum(*CANInterface, PagesOf(album), device_family_, MessageBoxes());
}

void TQuillbookForm::UploadAlbum() {
    UploadCards cards;
    // Clearing and adding each go through a fresh view, so each sees the card list as it is at
    // that moment.
    cards.clear = [this] { CardListAlbum(*PicCardList).Clear(); };
    cards.add = [this](const std::string& caption, std::span<const std::uint8_t> jpeg) {
        CardListAlbum album(*PicCardList);
        ui::TBitmap* picture = album.NewCard(caption, false);
        // No card was made, so this picture is skipped.
        if (picture == nullptr) return;
        ui::TMemoryStream stream;
        stream.WriteBuffer(jpeg.data(), static_cast<std::int64_t>(jpeg.size()));
        // WriteBuffer leaves the position at the end; rewinding lets the JPEG load from its first
        // byte.
        stream.SetPosition(0);
        ui::TJPEGImage image;
        image.LoadFromStream(stream);
        picture->Assign(&image);
        // Held as every other card is, at the family's screen size: a device's picture of
        // another size is saved and opened again as a picture added from a file would be.
        FitToScreen(*picture, device_family_);
        // Set after each picture, so the card width follows the family.
        album.SetCardWidth(AlbumCardWidth(device_family_));
    };
    app::UploadAlbum(*CANInterface, device_family_, cards, MessageBoxes());
}

}  // namespace app
