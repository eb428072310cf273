// File > Save Album As... through the real file dialog, driven as a user drives it: the type
// picked in its type box decides whether an album file or the download files are written,
// picking a type sets the dialog's default extension while it is open, and an existing album
// is replaced only when the user says so.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/card_list_album.h"
#include "app/device_family.h"
#include "app/main_form.h"
#include "tests/app/download_file_check.h"
#include "tests/app/file_dialog_fixture.h"
#include "tests/app/picture_cards.h"
#include "tests/app/window_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// The toolkit's own save dialog's type box, name field and Save button, found by their names.
struct SaveDialogParts {
    // Looks each part up by its object name; any part that isn't found stays null, and `operator
    // bool` then reports the dialog as unusable.
    explicit SaveDialogParts(QFileDialog& dialog)
        : types(dialog.findChild<QComboBox*>("fileTypeCombo")), name(dialog.findChild<QLineEdit*>("fileNameEdit")) {
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox"))
            save = buttons->button(QDialogButtonBox::Save);
    }
    // True only when all three parts were found; each test rejects the dialog otherwise, so its
    // `driven` flag or its questions show that nothing was typed.
    explicit operator bool() const { return types != nullptr && name != nullptr && save != nullptr; }

    QComboBox* types = nullptr;
    QLineEdit* name = nullptr;
    QPushButton* save = nullptr;
};

using test_support::NamesIn;

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, which the
// callers' size checks treat as no album.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Answers the next question box the file dialog asks with `answer` and keeps its text; keep the
// returned handle until the question has been asked (dropping it stops the looking).
std::shared_ptr<std::function<void()>> AnswerQuestion(QFileDialog& dialog, QMessageBox::StandardButton answer,
                                                      std::string& text) {
    // The callback holds only a weak pointer to itself, so it never keeps itself alive: each retry
    // locks that pointer and reschedules in 10 ms, and once the caller drops the returned handle
    // the lock fails and the polling stops after at most one pending retry.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&dialog, answer, &text, weak = std::weak_ptr<std::function<void()>>(poll)] {
        auto* box = dialog.findChild<QMessageBox*>();
        // A box without the wanted button is not the question being waited for, so looking goes
        // on.
        if (box != nullptr && box->isVisible() && box->button(answer) != nullptr) {
            text = box->text().toStdString();
            // Clicking the answer ends the polling, because this branch schedules no retry.
            return QTest::mouseClick(box->button(answer), Qt::LeftButton);
        }
        if (auto next = weak.lock()) QTimer::singleShot(10, [next] { (*next)(); });
    };
    // The first look runs from the event loop rather than here, so it can find a box shown while
    // the Save click is still being handled.
    QTimer::singleShot(0, [poll] { (*poll)(); });
    return poll;
}

// Answers every question box the file dialog asks with `answer` (as set when the box shows) and
// keeps each question's text, for as long as it lives.
class AnsweringQuestions {
public:
    // The timer looks every 10 ms for as long as this object exists; it is a member, so it stops
    // when the object is destroyed.
    explicit AnsweringQuestions(QFileDialog& dialog) : dialog_(dialog) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(10);
    }

    // Read on each look, so setting it between two Save clicks changes the answer given to every
    // later question.
    QMessageBox::StandardButton answer = QMessageBox::No;
    std::vector<std::string> questions;

private:
    void Look() {
        // A box is answered once: clicking the answer hides it, and the visibility check skips it
        // on later looks.
        for (QMessageBox* box : dialog_.findChildren<QMessageBox*>()) {
            if (!box->isVisible() || box->button(answer) == nullptr) continue;
            questions.push_back(box->text().toStdString());
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        }
    }

    QFileDialog& dialog_;
    QTimer timer_;
};

using SaveAsDialog = app_test::RealFileDialogTest;

TEST_F(SaveAsDialog, TheTypePickedInTheTypeBoxDecidesWhatIsWritten) {
    const struct {
        const char* name;
        int family;
        std::vector<Qt::Key> type_keys;  // pressed in the type box
        const char* typed;               // into the name box
        const char* default_ext;         // the dialog's while it is open, after the keys
        std::vector<std::string> written;
    } cases[] = {
        {"download files of a V1 family",
         0,
         {Qt::Key_Down},
         "album",
         "HPA",
         {"5831-0009_HW4-6_album.HPA", "5831-0109_HW4-6_album.HPA"}},
        {"download files of a V2 family",
         3,
         {Qt::Key_Down},
         "photos.HPA",
         "HPA",
         {"5831-8009_photos.HPA", "5831-8109_photos.HPA"}},
        {"back to the album type", 0, {Qt::Key_Down, Qt::Key_Up}, "album", "ZRB", {"album.ZRB"}},
    };
    const int cards = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, named by its index in `cases`, so a case's files never
        // mix with another case's.
        const fs::path folder = scratch_.Path() / ("case" + std::to_string(&c - cases));
        fs::create_directories(folder);
        app::TQuillbookForm form(nullptr);
        (c.family == 3 ? form.V2HCRadioButton : form.HCRadioButton)->Click();
        ASSERT_EQ(form.DeviceFamily(), c.family);
        const app::TDeviceFamily& family = app::DeviceFamilyAt(c.family);
        {
            app::CardListAlbum album(*form.PicCardList);
            ASSERT_NO_FATAL_FAILURE(app_test::AddPictureCards(album, cards, ui::TPixelFormat::pf24bit,
                                                              family.Variants[0].Width, family.Variants[0].Height));
        }
        form.Show();
        form.FileSaveAs->Dialog()->SetInitialDir(folder.string());

        std::string seen_ext;
        bool driven = false;
        // If the dialog lacks a part it is rejected, `driven` stays false and the assertion below
        // stops the case.
        auto keep = app_test::WhenFileDialogShows([&](QFileDialog& dialog) {
            const SaveDialogParts parts(dialog);
            if (!parts) return dialog.reject();
            QComboBox* types = parts.types;
            QLineEdit* name = parts.name;
            QPushButton* save = parts.save;
            types->setFocus();
            for (Qt::Key key : c.type_keys) QTest::keyClick(types, key);
            // Read after the type keys but before Save, while the dialog is still open: for
            // example, one Down press in case 0 must give "HPA".
            seen_ext = form.FileSaveAs->Dialog()->DefaultExt();
            name->setFocus();
            QTest::keyClicks(name, c.typed);
            driven = true;
            // Save closes the dialog; the files are written after this handler returns.
            QTest::mouseClick(save, Qt::LeftButton);
        });
        app_test::MessageBoxes boxes;
        app_test::ChooseMenuItem(form, "&File", "Save Album &As...");
        ASSERT_TRUE(driven) << "the dialog has no type box, name box or Save button";
        // `front()` is only evaluated when the expectation fails, that is, when some message box
        // was shown.
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
        EXPECT_EQ(seen_ext, c.default_ext);
        ASSERT_EQ(NamesIn(folder), c.written);
        // One written file means the album type: its header holds 2, the family and the card count
        // as 16-bit values at offsets 0, 2 and 4, so the last case expects 2, 0 and 2.
        if (c.written.size() == 1) {
            const auto album = ReadFile(folder / c.written[0]);
            ASSERT_GE(album.size(), 6u);
            EXPECT_EQ(app_test::U16At(album, 0), 2);
            EXPECT_EQ(app_test::U16At(album, 2), c.family);
            EXPECT_EQ(app_test::U16At(album, 4), cards);
            continue;
        }
        // Otherwise one download file per variant, checked in `c.written` order against `Variants`
        // in the same order.
        ASSERT_EQ(c.written.size(), family.Count);
        for (std::size_t v = 0; v < family.Count; ++v) {
            EXPECT_EQ(
                app_test::DownloadFileProblem(ReadFile(folder / c.written[v]), c.family, family.Variants[v], cards), "")
                << c.written[v];
        }
    }
}

TEST_F(SaveAsDialog, ReplacingAnExistingAlbumIsAskedFirst) {
    // Typed with and without the extension: the dialog asks about the file that would be
    // written, which has the default extension either way.
    for (const char* typed : {"album", "album.ZRB"}) {
        SCOPED_TRACE(typed);
        const fs::path folder = scratch_.Path() / (std::string("typed-") + typed);
        fs::create_directories(folder);
        const fs::path album_file = folder / "album.ZRB";
        app::TQuillbookForm form(nullptr);
        const app::TDeviceFamily& family = app::DeviceFamilyAt(form.DeviceFamily());
        // Clears the list first, so the list ends with exactly `cards` cards rather than adding to
        // the ones already there.
        auto fill = [&](int cards) {
            form.PicCardList->Cards().Clear();
            app::CardListAlbum album(*form.PicCardList);
            app_test::AddPictureCards(album, cards, ui::TPixelFormat::pf24bit, family.Variants[0].Width,
                                      family.Variants[0].Height);
        };
        // Gives -1 when the file is missing or shorter than the six header bytes.
        auto cards_in_file = [&] {
            const auto bytes = ReadFile(album_file);
            return bytes.size() >= 6 ? app_test::U16At(bytes, 4) : -1;
        };
        // Saving 7 cards directly and then keeping 1 makes the file's count show whether the
        // dialog's save replaced it: 7 means it was kept, 1 means it was replaced.
        fill(7);
        form.SaveAlbum(album_file.string());
        ASSERT_EQ(cards_in_file(), 7);
        fill(1);
        form.Show();
        form.FileSaveAs->Dialog()->SetInitialDir(folder.string());

        std::vector<std::string> questions;
        int cards_after_no = 0;
        bool open_after_no = false;
        auto keep = app_test::WhenFileDialogShows([&](QFileDialog& dialog) {
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
            QPushButton* save = buttons != nullptr ? buttons->button(QDialogButtonBox::Save) : nullptr;
            if (name == nullptr || save == nullptr) return dialog.reject();
            name->setFocus();
            QTest::keyClicks(name, typed);
            // The first Save is answered No and the second Yes; both clicks go through the same
            // dialog, which No must leave open.
            for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
                std::string question;
                // The handle lives only for this loop pass, so each click has its own answerer and
                // the polling stops when the pass ends.
                auto answering = AnswerQuestion(dialog, answer, question);
                QTest::mouseClick(save, Qt::LeftButton);
                // No question means the file was written at once, which the assertion on
                // `questions` then reports.
                if (question.empty()) return;  // saved without a word
                questions.push_back(question);
                if (answer == QMessageBox::No) {
                    // Taken while the dialog is still open, before the Yes click can replace the
                    // file.
                    cards_after_no = cards_in_file();
                    open_after_no = dialog.isVisible();
                }
            }
        });
        app_test::MessageBoxes boxes;
        app_test::ChooseMenuItem(form, "&File", "Save Album &As...");
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
        const std::string question = "album.ZRB already exists.\nDo you want to replace it?";
        ASSERT_EQ(questions, (std::vector<std::string>{question, question})) << "replaced without asking";
        EXPECT_EQ(cards_after_no, 7) << "No replaced the album";
        EXPECT_TRUE(open_after_no) << "No closed the dialog";
        EXPECT_EQ(cards_in_file(), 1) << "Yes did not replace the album";
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"album.ZRB"});
    }
}

// The download-file type writes files named after the device variants, never the typed name:
// the dialog asks about the files it would replace, all in one question, once per Save; No
// keeps them and the dialog, Yes replaces them.
TEST_F(SaveAsDialog, ReplacingDownloadFilesAsksAboutTheFilesWrittenOnce) {
    // The names the download type writes for the default family with "album" typed; they decide
    // what is asked, whatever name is typed.
    const std::string first = "5831-0009_HW4-6_album.HPA";
    const std::string second = "5831-0109_HW4-6_album.HPA";
    const struct {
        const char* name;
        std::vector<std::string> there;  // in the folder before the save
        std::string question;            // asked on each Save; empty: none
    } cases[] = {
        {"both download files there",
         {first, second},
         first + " and " + second + " already exist.\nDo you want to replace them?"},
        {"one of them there", {second}, second + " already exists.\nDo you want to replace it?"},
        {"only the typed name there, which is never written", {"album.HPA"}, ""},
    };
    const int cards = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = scratch_.Path() / ("case" + std::to_string(&c - cases));
        fs::create_directories(folder);
        // Each existing file holds the three bytes "old", so a size of 3 later shows that it was
        // kept.
        for (const auto& name : c.there) std::ofstream(folder / name) << "old";
        auto olds_kept = [&] {
            return std::all_of(c.there.begin(), c.there.end(),
                               [&](const std::string& name) { return ReadFile(folder / name).size() == 3; });
        };
        app::TQuillbookForm form(nullptr);
        const app::TDeviceFamily& family = app::DeviceFamilyAt(form.DeviceFamily());
        {
            app::CardListAlbum album(*form.PicCardList);
            ASSERT_NO_FATAL_FAILURE(app_test::AddPictureCards(album, cards, ui::TPixelFormat::pf24bit,
                                                              family.Variants[0].Width, family.Variants[0].Height));
        }
        form.Show();
        form.FileSaveAs->Dialog()->SetInitialDir(folder.string());

        std::vector<std::string> questions_on_no;
        bool kept_after_no = false;
        bool open_after_no = false;
        std::vector<std::string> questions;
        auto keep = app_test::WhenFileDialogShows([&](QFileDialog& dialog) {
            const SaveDialogParts parts(dialog);
            if (!parts) return dialog.reject();
            QComboBox* types = parts.types;
            QLineEdit* name = parts.name;
            QPushButton* save = parts.save;
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Down);
            name->setFocus();
            QTest::keyClicks(name, "album");
            // Answers every question for the rest of this handler; `answer` is switched to Yes
            // before the second Save.
            AnsweringQuestions answering(dialog);
            answering.answer = QMessageBox::No;
            QTest::mouseClick(save, Qt::LeftButton);
            // Copied right after the No click, so it holds only the questions asked before Yes is
            // given.
            questions_on_no = answering.questions;
            kept_after_no = olds_kept();
            open_after_no = dialog.isVisible();
            // The second Save is only clicked when No kept the dialog open; with no question, the
            // first Save has already written the files and closed the dialog.
            if (open_after_no) {
                answering.answer = QMessageBox::Yes;
                QTest::mouseClick(save, Qt::LeftButton);
            }
            questions = answering.questions;
            // Closes a dialog that is still open, so the test goes on even when Save did not close
            // it.
            if (dialog.isVisible()) dialog.reject();
        });
        app_test::MessageBoxes boxes;
        app_test::ChooseMenuItem(form, "&File", "Save Album &As...");
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
        // With nothing to replace, no question may be asked by either click.
        if (c.question.empty()) {
            EXPECT_EQ(questions, std::vector<std::string>{}) << "asked about a file the export does not write";
        } else {
            EXPECT_EQ(questions_on_no, std::vector<std::string>{c.question});
            EXPECT_TRUE(kept_after_no) << "No replaced the download files";
            EXPECT_TRUE(open_after_no) << "No closed the dialog";
            EXPECT_EQ(questions, (std::vector<std::string>{c.question, c.question}));
        }
        std::vector<std::string> names{first, second};
        // A file with only the typed name must keep its three old bytes.
        if (std::find(c.there.begin(), c.there.end(), "album.HPA") != c.there.end()) {
            names.push_back("album.HPA");
            EXPECT_EQ(ReadFile(folder / "album.HPA").size(), 3u) << "the typed name was written";
        }
        // Sorting puts "5831-…" before "album.HPA", because '5' comes before 'a', so `names[0]`
        // and `names[1]` stay the two download files checked below.
        std::sort(names.begin(), names.end());
        ASSERT_EQ(NamesIn(folder), names);
        for (std::size_t v = 0; v < family.Count; ++v) {
            EXPECT_EQ(app_test::DownloadFileProblem(ReadFile(folder / names[v]), form.DeviceFamily(),
                                                    family.Variants[v], cards),
                      "")
                << names[v] << " was not replaced";
        }
    }
}

}  // namespace
