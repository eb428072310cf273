// The album transfers against the scripted fake library: the exact calls of a send, node
// matching, payload versions, the refusals, and the parsing of an album read back.
#include "app/album_transfer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/card_list_album.h"
#include "app/main_form.h"
#include "app/texts.h"
#include "platform/ui/controls/screen.h"
#include "platform/ui/core/streams.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/graphics/jpeg.h"
#include "tests/app/fake_klp_fixture.h"
#include "tests/app/window_fixture.h"

namespace {

using app_test::FakeKlp;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Bytes = std::vector<std::uint8_t>;

// Entries of an exact size whose bytes tell the pictures apart.
app::JpegEncoder PatternEncoder(std::size_t size) {
    // The encoder looks only at the picture's width: each entry is exactly `size` bytes filled
    // with that width, so cards of the Album helper (widths 1, 2, ...) give entries that differ.
    // For example, size 4 on a width-2 card writes FF D8 02 02. `size` must be at least 2 for the
    // two marker bytes.
    return [size](const ui::TBitmap& picture, ui::TStream& dest) {
        Bytes bytes(size, static_cast<std::uint8_t>(picture.Width()));
        // Overwrites the first two bytes with FF D8, the JPEG start-of-image marker, so every
        // entry begins like a JPEG.
        bytes[0] = 0xFF;
        bytes[1] = 0xD8;
        dest.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    };
}

// Turns bytes into upper-case hex, two digits a byte and no separators, the form in which the
// fake's WRITEKLP log lines carry data. For example, {0xC4, 0x0A} gives "C40A".
std::string Hex(const Bytes& bytes) {
    std::string out;
    // Room for two hex digits and the terminator that snprintf always writes.
    char digits[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(digits, sizeof(digits), "%02X", b);
        out += digits;
    }
    return out;
}

// An album of `count` cards with pictures of widths 1, 2, ...
class Album {
public:
    // Card i gets a bitmap of width i + 1 and height 1, captioned "Card i+1". The page keeps only
    // a raw pointer, so the owning unique_ptr is parked in bitmaps_ for the Album's lifetime.
    explicit Album(int count) {
        for (int i = 0; i < count; ++i) {
            auto bitmap = std::make_unique<ui::TBitmap>();
            bitmap->SetSize(i + 1, 1);
            pages_.push_back({"Card " + std::to_string(i + 1), bitmap.get()});
            bitmaps_.push_back(std::move(bitmap));
        }
    }
    const app::AlbumPages& pages() const { return pages_; }

private:
    // Owns the bitmaps that pages_ points into. When this vector grows, only the unique_ptrs move,
    // so the heap bitmaps and the page pointers stay valid.
    std::vector<std::unique_ptr<ui::TBitmap>> bitmaps_;
    app::AlbumPages pages_;
};

// The transfer's messages, in the order shown.
app::TransferUi LoggingUi(std::vector<std::string>& shown) {
    // Each callback appends one line tagged with its kind. `shown` is captured by reference, so it
    // must outlive the returned TransferUi.
    app::TransferUi ui;
    ui.error_dialog = [&shown](const std::string& text) { shown.push_back("error: " + text); };
    ui.message = [&shown](const std::string& text) { shown.push_back("message: " + text); };
    ui.information = [&shown](const std::string& text, const std::string& caption) {
        shown.push_back("information: " + caption + ": " + text);
    };
    return ui;
}

// One display node 1 of the given profile and hardware revision.
std::string OneNode(const std::string& profile_le, const std::string& hw_revision,
                    const std::string& software_le = "0001") {
    // Builds scripted replies for node 1. The 0x1000 read answers with profile_le, the 0x1009 read
    // with "00" followed by hw_revision, and the 0x100A read with software_le. For example,
    // OneNode("3110", "05") answers 0x1009 with 0005.
    return "READKLP 0x1017 0xFF 1 02000000\n"
           "READKLP 0x1000 0 1 " +
           profile_le +
           "\n"
           "READKLP 0x1009 0xFF 1 00" +
           hw_revision +
           "\n"
           "READKLP 0x100C 0xFF 1 0001\n"
           "READKLP 0x100A 0xFF 1 " +
           software_le + "\n";
}

// Pins the complete call sequence of a successful family-1 send of two cards.
TEST(AlbumTransfer, SendMakesExactlyTheseCallsAndWaits) {
    FakeKlp fake;
    // The five scripted state values line up with the five GETSYSTEMSTATE calls in the expected
    // log below.
    fake.Script(OneNode("3110", "05") + "GETSYSTEMSTATE 1 1 1 1 5\n");
    Album album(2);
    const auto encode = PatternEncoder(6);
    // The expected payload comes from BuildAlbumPayload with the same pages, family-table entry
    // and encoder, so the 0x1019 write can be compared byte for byte.
    ui::TMemoryStream expected;
    app::BuildAlbumPayload(album.pages(), 1, app::DeviceFamilies[1].Variants[1], 1, expected, encode);
    // Copied out of the stream so its size and Hex form can be spliced into the expected WRITEKLP
    // line.
    const Bytes payload(expected.Memory(), expected.Memory() + expected.Size());

    std::vector<std::string> shown;
    auto link = fake.Link();
    app::DownloadAlbum(*link, album.pages(), 1, LoggingUi(shown), encode);
    EXPECT_THAT(shown, ElementsAre(std::string("information: Varnhold QBK: ") + app::text::kDownloadFinished));
    // A finished send leaves the library unloaded, not merely closed.
    EXPECT_FALSE(link->IsLoaded());
    // Order matters: any added, dropped or reordered library call or Sleep fails the test. Each
    // WRITEKLP is bracketed by raising the timeout to 60000 and restoring 2000.
    EXPECT_THAT(fake.Log(), ElementsAreArray(std::vector<std::string>{
                                "load",
                                "OPENKLP 2000 50",
                                "Sleep 500",
                                "CHECKSDO5CHANNELCONFLICT",
                                "GETSYSTEMSTATE",
                                "GETSYSTEMSTATE",  // not idle: two state queries
                                "READYKLP",
                                "SETKLPTIMEOUT 200",
                                "READKLP 0x1017 0xFF 1 3 4",
                                "SETKLPTIMEOUT 2000",
                                "READKLP 0x1000 0x00 1 2 2",
                                "READKLP 0x1009 0xFF 1 2 2",
                                "READKLP 0x100C 0xFF 1 2 2",
                                "READKLP 0x100A 0xFF 1 2 2",
                                "GETSYSTEMSTATE",
                                "GETSYSTEMSTATE",
                                "GETNODEIDKLP",
                                "WRITECAN 0x065 8 1005000000000000",
                                "Sleep 500",
                                "GETSYSTEMSTATE",  // idle at the first poll
                                "Sleep 500",
                                "SETKLPTIMEOUT 60000",
                                "WRITEKLP 0x1018 0x00 1 1 4 C4A0175E",
                                "SETKLPTIMEOUT 2000",
                                "Sleep 200",
                                "SETKLPTIMEOUT 60000",
                                "WRITEKLP 0x1019 0x00 1 1 " + std::to_string(payload.size()) + " " + Hex(payload),
                                "SETKLPTIMEOUT 2000",
                                "CLOSEKLP",
                                "unload"}));
}

TEST(AlbumTransfer, EveryListedNodeIsAskedItsHardwareUntilOneMatches) {
    FakeKlp fake;
    // Nodes 1 and 2 both report the family-1 profile; node 1 has revision 4, which neither
    // variant (2..3, 5..5) takes.
    fake.Script(
        "READKLP 0x1017 0xFF 1 06000000\n"
        "READKLP 0x1000 0 1 3110\nREADKLP 0x1000 0 2 3110\n"
        "READKLP 0x1009 0xFF 1 0004\nREADKLP 0x1009 0xFF 2 0003\n"
        "READKLP 0x100C 0xFF 2 0001\nREADKLP 0x100A 0xFF 2 0001\n"
        "GETSYSTEMSTATE 1 1 1 1 5\n");
    // One card is enough here; only the node choice is checked.
    Album album(1);
    std::vector<std::string> shown;
    auto link = fake.Link();
    app::DownloadAlbum(*link, album.pages(), 1, LoggingUi(shown), PatternEncoder(4));
    // The hardware read goes to node 1 and then to node 2, and no further node is asked once node
    // 2 matches.
    EXPECT_THAT(fake.Calls("READKLP 0x1009"), ElementsAre("READKLP 0x1009 0xFF 1 2 2", "READKLP 0x1009 0xFF 2 2 2"));
    const auto writes = fake.Calls("WRITEKLP");
    // Two writes are expected, matching the 0x1018 and 0x1019 writes of a full send.
    ASSERT_EQ(writes.size(), 2u);
    // The field after the sub-index names the node; the payload must go to node 2, the one that
    // matched.
    EXPECT_EQ(writes[1].rfind("WRITEKLP 0x1019 0x00 2 1 ", 0), 0u) << writes[1];
}

// A download of a two-card album whose entries have `entry_size` bytes; returns the link.
std::unique_ptr<app::TMCCANInterface> DownloadTwoCards(const FakeKlp& fake, int family, std::size_t entry_size,
                                                       const app::TransferUi& ui) {
    // The Album and its bitmaps die on return. Only the link is handed back, so callers can check
    // IsLoaded and what its destruction logs.
    Album album(2);
    auto link = fake.Link();
    app::DownloadAlbum(*link, album.pages(), family, ui, PatternEncoder(entry_size));
    return link;
}

// Nothing reaches the system when the send is refused before the idle command.
TEST(AlbumTransfer, RefusedSendsTouchNothing) {
    struct Case {
        const char* name;
        std::string script;
        int family;
        std::size_t entry_size;
        std::string shown;
    };
    // Each case fails at a different check: a hardware revision no variant takes, no node
    // answering, a state that does not change, entries of 0x70000 bytes (two cards, 917504 bytes
    // of entries), and a failed profile read.
    const Case cases[] = {
        {"revision 4 on family 1", OneNode("3110", "04"), 1, 4,
         "message: Enhanced Display not found or connected device HW version not supported!\r\nPlease contact your "
         "dealer."},
        {"no node", "READKLP 0x1017 0xFF 1 fail\n", 0, 4,
         "message: Rurerovirez not found or connected device HW version not supported!\r\nPlease contact your dealer."},
        {"still idle", OneNode("3110", "05") + "GETSYSTEMSTATE 5\n", 1, 4,
         std::string("message: ") + app::text::kStillIdle},
        {"too large", OneNode("3110", "05"), 1, 0x70000, std::string("message: ") + app::text::kTooManyPictures},
        {"profile read fails", "READKLP 0x1017 0xFF 1 02000000\n", 1, 4, std::string("message: ") + app::text::kE0004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKlp fake;
        fake.Script(c.script);
        std::vector<std::string> shown;
        // Every refusal must show exactly one message.
        const auto link = DownloadTwoCards(fake, c.family, c.entry_size, LoggingUi(shown));
        EXPECT_THAT(shown, ElementsAre(c.shown));
        // No WRITECAN means the idle command was never sent, and no WRITEKLP means no data was
        // sent.
        EXPECT_TRUE(fake.Calls("WRITECAN").empty());
        EXPECT_TRUE(fake.Calls("WRITEKLP").empty());
        // The link was opened, so it is closed exactly once even on refusal.
        EXPECT_THAT(fake.Calls("CLOSEKLP"), ElementsAre("CLOSEKLP"));
        EXPECT_FALSE(link->IsLoaded());
    }
}

// A card whose picture is empty is never sent as a success: the send is refused with the card
// named before the system is put into idle mode.
TEST(AlbumTransfer, EmptyPictureIsRefusedBeforeAnythingIsSent) {
    FakeKlp fake;
    // The script passes node matching for family 1, so the refusal can only come from the empty
    // card.
    fake.Script(OneNode("3110", "05"));
    // 320 x 240 is the family-1 screen, so only the second card is at fault.
    ui::TBitmap full;
    full.SetSize(320, 240);
    const ui::TBitmap empty;
    const app::AlbumPages pages{{"Beach", &full}, {"Nothing", &empty}};
    std::vector<std::string> shown;
    auto link = fake.Link();
    // Called without an encoder, so the refusal has to happen before any encoding matters.
    app::DownloadAlbum(*link, pages, 1, LoggingUi(shown));
    EXPECT_THAT(shown, ElementsAre("message: Card \"Nothing\" has no picture"));
    EXPECT_TRUE(fake.Calls("WRITECAN").empty());
    EXPECT_TRUE(fake.Calls("WRITEKLP").empty());
    EXPECT_THAT(fake.Calls("CLOSEKLP"), ElementsAre("CLOSEKLP"));
}

// A failed open goes to the error dialog rather than to the plain message.
TEST(AlbumTransfer, OpenFailureShowsTheDriverDialogAndClosesNothing) {
    FakeKlp fake;
    // Makes the open call fail.
    fake.Script("OPENKLP 1\n");
    Album album(1);
    std::vector<std::string> shown;
    auto link = fake.Link();
    app::DownloadAlbum(*link, album.pages(), 1, LoggingUi(shown), PatternEncoder(4));
    EXPECT_THAT(shown, ElementsAre(std::string("error: ") + app::text::kOpenFailed + app::text::kE0023));
    // Nothing was opened, so nothing is closed; the library is still unloaded, as the last log
    // entry shows.
    EXPECT_TRUE(fake.Calls("CLOSEKLP").empty());
    EXPECT_EQ(fake.Log().back(), "unload");
}

// PayloadVersionFor takes a profile and a software number.
TEST(AlbumTransfer, PayloadVersionTwoOnlyForNewSoftwareOnProfile0431) {
    // Profile 0x0431 gives version 2 from software 0x0123 upward (checked at 0x0123 and 0xFFFF)
    // and version 1 at 0x0122. Another profile gives 1 even at 0x0200.
    EXPECT_EQ(app::PayloadVersionFor(0x0431, 0x0123), 2);
    EXPECT_EQ(app::PayloadVersionFor(0x0431, 0xFFFF), 2);
    EXPECT_EQ(app::PayloadVersionFor(0x0431, 0x0122), 1);
    EXPECT_EQ(app::PayloadVersionFor(0x1031, 0x0200), 1);
    struct Case {
        const char* software;
        const char* version_bytes;  // the payload's version field, at byte 11
    };
    // Read little-endian, "2301" is software 0x0123 and "2201" is 0x0122, and the profile "3104"
    // below is 0x0431. The results therefore mirror the direct calls above.
    for (const Case& c : {Case{"2301", "0200"}, Case{"2201", "0100"}}) {
        SCOPED_TRACE(c.software);
        FakeKlp fake;
        fake.Script(OneNode("3104", "04", c.software) + "GETSYSTEMSTATE 1 1 1 1 5\n");
        Album album(1);
        std::vector<std::string> shown;
        auto link = fake.Link();
        app::DownloadAlbum(*link, album.pages(), 2, LoggingUi(shown), PatternEncoder(4));
        EXPECT_EQ(shown.size(), 1u);
        const auto writes = fake.Calls("WRITEKLP 0x1019");
        ASSERT_EQ(writes.size(), 1u);
        // The payload's hex is the last space-separated field of the log line.
        const std::string data = writes[0].substr(writes[0].rfind(' ') + 1);
        // Byte 11 starts at hex character 22, because each byte takes two characters; "0200" is
        // version 2 in little-endian order.
        EXPECT_EQ(data.substr(22, 4), c.version_bytes);
    }
}

// A version-1 or version-2 album section with the given entries.
Bytes Section(std::uint16_t version, const std::vector<Bytes>& entries) {
    // The layout is a u16 version, a u16 count, then one u32 size per entry, all little-endian,
    // and then the entries back to back. For example, Section(1, {{1, 2}}) gives 01 00 01 00 02 00
    // 00 00 01 02.
    Bytes out{static_cast<std::uint8_t>(version), static_cast<std::uint8_t>(version >> 8),
              static_cast<std::uint8_t>(entries.size()), static_cast<std::uint8_t>(entries.size() >> 8)};
    for (const Bytes& e : entries) {
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(e.size() >> shift));
    }
    for (const Bytes& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

// Records what an upload delivers: the number of clears, and each caption with a copy of its JPEG
// bytes. The span only views bytes the parser owns, so they are copied.
struct Uploaded {
    std::vector<std::string> captions;
    std::vector<Bytes> pictures;
    int clears = 0;
    // Both callbacks capture `this`, so the Uploaded object must stay put and outlive the returned
    // cards.
    app::UploadCards Cards() {
        return {[this] { ++clears; },
                [this](const std::string& caption, std::span<const std::uint8_t> jpeg) {
                    captions.push_back(caption);
                    pictures.emplace_back(jpeg.begin(), jpeg.end());
                }};
    }
};

std::string SectionScript(const std::string& section_file, std::size_t size) {
    // Eight hex digits plus the terminator.
    char size_le[9];
    // Writes the size's bytes low first. For example, size 0x1234 gives "34120000".
    std::snprintf(size_le, sizeof(size_le), "%02X%02X%02X%02X", static_cast<unsigned>(size & 0xFF),
                  static_cast<unsigned>((size >> 8) & 0xFF), static_cast<unsigned>((size >> 16) & 0xFF),
                  static_cast<unsigned>(size >> 24));
    // Scripts the four 0x101F sub-index reads. Sub-index 1 answers 0006 here, against 0002 in the
    // tests that expect kMissingSection, and sub-index 3 answers with the section file made by
    // fake.File.
    return OneNode("3110", "05") + "READKLP 0x101F 0 1 04\nREADKLP 0x101F 1 1 0006\nREADKLP 0x101F 2 1 " + size_le +
           "\nREADKLP 0x101F 3 1 @" + section_file + "\n";
}

TEST(AlbumTransfer, UploadNamesVersionOnePicturesByNumber) {
    FakeKlp fake;
    const std::vector<Bytes> jpegs = {{0xFF, 0xD8, 1}, {0xFF, 0xD8, 2, 2}, {0xFF, 0xD8, 3, 3, 3}};
    const Bytes section = Section(1, jpegs);
    fake.Script(SectionScript(fake.File("section", section), section.size()));
    Uploaded got;
    std::vector<std::string> shown;
    auto link = fake.Link();
    // Version 1 carries no captions, so the upload names each picture by its position.
    app::UploadAlbum(*link, 1, got.Cards(), LoggingUi(shown));
    EXPECT_TRUE(shown.empty());
    // The album is cleared once, before any card is added.
    EXPECT_EQ(got.clears, 1);
    EXPECT_THAT(got.captions, ElementsAre("Picture 1", "Picture 2", "Picture 3"));
    EXPECT_EQ(got.pictures, jpegs);
    // The whole section is fetched in a single read of its full size.
    EXPECT_THAT(fake.Calls("READKLP 0x101F 0x03"),
                ElementsAre("READKLP 0x101F 0x03 1 2 " + std::to_string(section.size())));
    EXPECT_FALSE(link->IsLoaded());
}

TEST(AlbumTransfer, UploadOfAMissingSectionIsReported) {
    FakeKlp fake;
    // The 0002 answer at sub-index 1 is what yields kMissingSection instead of a section read.
    fake.Script(OneNode("3110", "05") + "READKLP 0x101F 0 1 04\nREADKLP 0x101F 1 1 0002\n");
    Uploaded got;
    std::vector<std::string> shown;
    auto link = fake.Link();
    app::UploadAlbum(*link, 1, got.Cards(), LoggingUi(shown));
    EXPECT_THAT(shown, ElementsAre(std::string("message: ") + app::text::kMissingSection));
    EXPECT_TRUE(got.captions.empty());
    EXPECT_THAT(fake.Calls("CLOSEKLP"), ElementsAre("CLOSEKLP"));
}

// Unlike the download, the upload does not show a failed open; it throws to its caller. The clear
// has already run by then.
TEST(AlbumTransfer, UploadOpenFailureReachesTheCallerWithTheAlbumEmptied) {
    FakeKlp fake;
    // Fails the conflict check that directly follows the open.
    fake.Script("CHECKSDO5CHANNELCONFLICT 1\n");
    Uploaded got;
    std::vector<std::string> shown;
    auto link = fake.Link();
    EXPECT_THROW(app::UploadAlbum(*link, 1, got.Cards(), LoggingUi(shown)), ui::Exception);
    EXPECT_EQ(got.clears, 1);
    EXPECT_FALSE(link->IsLoaded());
}

TEST(AlbumSection, VersionTwoCarriesCaptionsInWindows1252) {
    // A version-2 entry is a u16 caption length, the caption, then the JPEG. 0xE9 is é in
    // Windows-1252 and arrives as UTF-8 C3 A9.
    const Bytes entry = {4, 0, 'C', 'a', 'f', 0xE9, 0xFF, 0xD8, 7};
    Uploaded got;
    // The second entry has caption length 0, which gives an empty caption with the JPEG following
    // at once.
    app::ParseAlbumSection(Section(2, {entry, {0, 0, 0xFF, 0xD8}}), got.Cards());
    EXPECT_THAT(got.captions, ElementsAre("Caf\xC3\xA9", ""));
    EXPECT_THAT(got.pictures, ElementsAre(Bytes{0xFF, 0xD8, 7}, Bytes{0xFF, 0xD8}));
}

// An unknown version is accepted without error but yields no cards.
TEST(AlbumSection, VersionAboveTwoGivesAnEmptyAlbum) {
    Uploaded got;
    app::ParseAlbumSection(Section(3, {{1, 2, 3}}), got.Cards());
    EXPECT_TRUE(got.captions.empty());
}

TEST(AlbumSection, OffsetsAndSizesPastTheSectionAreRefused) {
    struct Case {
        const char* name;
        Bytes section;
        std::size_t cards_before;
    };
    // All four size bytes set to 0xFF give an entry claiming 0xFFFFFFFF bytes.
    Bytes huge_size = Section(1, {{0xFF, 0xD8}});
    huge_size[4] = huge_size[5] = huge_size[6] = huge_size[7] = 0xFF;
    // The second size is raised from 2 to 3, so the entries need 5 bytes but the section has 4.
    // The first entry is delivered before the fault, hence cards_before 1.
    Bytes second_past = Section(1, {{0xFF, 0xD8}, {0xFF, 0xD8}});
    second_past[8] = 3;
    // A count of 255 with no size table behind it.
    Bytes count_past = Section(1, {});
    count_past[2] = 0xFF;
    // The last two are version-2 entries: a caption length of 9 inside a 3-byte entry, and an
    // entry of one byte that cannot hold its u16 caption length.
    const Case cases[] = {
        {"one byte", {1}, 0},
        {"no count", {1, 0, 1}, 0},
        {"index past the end", count_past, 0},
        {"entry of 4 GiB", huge_size, 0},
        {"second entry one byte too long", second_past, 1},
        {"caption past its entry", Section(2, {{9, 0, 'a'}}), 0},
        {"caption length cut", Section(2, {{9}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Uploaded got;
        try {
            app::ParseAlbumSection(c.section, got.Cards());
            ADD_FAILURE() << "accepted";
        } catch (const ui::Exception& error) {
            // Every malformation gives the same text, whatever went wrong.
            EXPECT_STREQ(error.what(), app::text::kMalformedSection);
        }
        EXPECT_EQ(got.captions.size(), c.cards_before);
    }
}

// Messages of a transfer with the cursor that showed while each was up.
app::TransferUi CursorLoggingUi(std::vector<std::string>& shown) {
    // Tags each message with the cursor visible at the moment the callback runs.
    auto cursor = [] { return ui::Screen().Cursor() == ui::crHourGlass ? " [hourglass]" : " [arrow]"; };
    app::TransferUi ui;
    ui.error_dialog = [&shown, cursor](const std::string& text) { shown.push_back("error: " + text + cursor()); };
    ui.message = [&shown, cursor](const std::string& text) { shown.push_back("message: " + text + cursor()); };
    ui.information = [&shown, cursor](const std::string& text, const std::string&) {
        shown.push_back("information: " + text + cursor());
    };
    return ui;
}

// Must match exactly the text carried by the fake's scripted close failure.
constexpr const char* kScriptedCloseFailure = "Fatal error 6 in OS::close_KLP line 1 (scripted)";

// Every message must appear while the hourglass still shows, and the default cursor must be back
// once the download returns.
TEST(AlbumTransfer, DownloadShowsTheHourglassUntilItEndsAndReportsACloseFailure) {
    const std::string hourglass = " [hourglass]";
    const struct {
        const char* name;
        std::string script;
        std::size_t entry_size;
        std::vector<std::string> shown;
        bool loaded;  // after the transfer
    } cases[] = {
        {"success",
         OneNode("3110", "05") + "GETSYSTEMSTATE 1 1 1 1 5\n",
         4,
         {std::string("information: ") + app::text::kDownloadFinished + hourglass},
         false},
        {"open fails",
         "OPENKLP 1\n",
         4,
         {std::string("error: ") + app::text::kOpenFailed + app::text::kE0023 + hourglass},
         false},
        {"no node",
         "READKLP 0x1017 0xFF 1 fail\n",
         4,
         {"message: Enhanced Display not found or connected device HW version not supported!\r\nPlease contact your "
          "dealer." +
          hourglass},
         false},
        {"too large",
         OneNode("3110", "05"),
         0x70000,
         {std::string("message: ") + app::text::kTooManyPictures + hourglass},
         false},
        // The library stays loaded while its close fails (the transfer tries twice); the link's
        // end closes it again.
        {"close fails",
         OneNode("3110", "05") + "GETSYSTEMSTATE 1 1 1 1 5\nCLOSEKLP 1 1 0\n",
         4,
         {std::string("information: ") + app::text::kDownloadFinished + hourglass,
          std::string("message: ") + kScriptedCloseFailure + hourglass},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKlp fake;
        fake.Script(c.script);
        std::vector<std::string> shown;
        // Guards against an earlier case leaving the hourglass up.
        ASSERT_EQ(ui::Screen().Cursor(), ui::crDefault);
        auto link = DownloadTwoCards(fake, 1, c.entry_size, CursorLoggingUi(shown));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(ui::Screen().Cursor(), ui::crDefault);
        EXPECT_EQ(link->IsLoaded(), c.loaded);
        // Destroying the link closes whatever is still open; the final log entry proves the
        // library is unloaded either way.
        link.reset();
        EXPECT_EQ(fake.Log().back(), "unload");
    }
}

TEST(AlbumTransfer, UploadShowsTheHourglassUntilItEndsAndReportsACloseFailure) {
    // One fake and one section file serve every case; each case re-scripts the fake.
    FakeKlp fake;
    const Bytes section = Section(1, {{0xFF, 0xD8, 1}});
    const std::string file = fake.File("section", section);
    const struct {
        const char* name;
        std::string script;
        bool raises;
        std::vector<std::string> shown;
    } cases[] = {
        {"success", SectionScript(file, section.size()), false, {}},
        {"missing section",
         OneNode("3110", "05") + "READKLP 0x101F 0 1 04\nREADKLP 0x101F 1 1 0002\n",
         false,
         {std::string("message: ") + app::text::kMissingSection + " [hourglass]"}},
        {"open fails", "CHECKSDO5CHANNELCONFLICT 1\n", true, {}},
        {"close fails",
         SectionScript(file, section.size()) + "CLOSEKLP 1 1 0\n",
         false,
         {std::string("message: ") + kScriptedCloseFailure + " [hourglass]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Script(c.script);
        std::vector<std::string> during;
        app::UploadCards cards{
            [&] { during.push_back(ui::Screen().Cursor() == ui::crHourGlass ? "clear [hourglass]" : "clear"); },
            [&](const std::string& caption, std::span<const std::uint8_t>) {
                during.push_back(caption + (ui::Screen().Cursor() == ui::crHourGlass ? " [hourglass]" : ""));
            }};
        std::vector<std::string> shown;
        auto link = fake.Link();
        if (c.raises) {
            EXPECT_THROW(app::UploadAlbum(*link, 1, cards, CursorLoggingUi(shown)), ui::Exception);
            // When the open fails, only the clear has run, and it ran under the hourglass.
            EXPECT_THAT(during, ElementsAre("clear [hourglass]"));
        } else {
            app::UploadAlbum(*link, 1, cards, CursorLoggingUi(shown));
            EXPECT_EQ(during.front(), "clear [hourglass]");
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(ui::Screen().Cursor(), ui::crDefault);
        // After a failed close the library stays loaded until a close succeeds.
        EXPECT_EQ(link->IsLoaded(), std::string(c.name) == "close fails");
        link.reset();
        EXPECT_EQ(fake.Log().back(), "unload");
    }
}

// A close that fails (a stack thread did not stop in time) leaves the library loaded: that thread
// may still run the library's code. The next close tries again and unloads it once it succeeds.
TEST(DeviceLink, CloseFailureRaisesTheLibrarysTextAndKeepsTheLibraryLoaded) {
    FakeKlp fake;
    // The first close fails and the second succeeds.
    fake.Script("CLOSEKLP 1 0\n");
    auto link = fake.Link();
    link->Open();
    try {
        link->Close();
        ADD_FAILURE() << "the close failure was swallowed";
    } catch (const ui::Exception& e) {
        EXPECT_STREQ(e.what(), kScriptedCloseFailure);
    }
    EXPECT_TRUE(link->IsLoaded());
    // While the close fails, the library must not be unloaded.
    EXPECT_TRUE(fake.Calls("unload").empty());
    link->Close();
    EXPECT_FALSE(link->IsLoaded());
    // Two close calls in all: the failed one and the retry that unloaded the library.
    EXPECT_THAT(fake.Calls("CLOSEKLP"), ElementsAre("CLOSEKLP", "CLOSEKLP"));
    EXPECT_EQ(fake.Log().back(), "unload");
}

// Left open, the link closes itself at its end, and a failing close neither ends the process nor
// unloads the library under a thread that may still run it. The library then stays in the process
// for good, so this runs in a process of its own.
TEST(DeviceLink, CloseFailureAtTheLinksEndNeverEscapesAndKeepsTheLibrary) {
    // The threadsafe style re-runs the test program for the child, so the child starts without the
    // threads and state of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child ends with _Exit, which skips destructors and exit handlers, so the still-loaded
    // library is not torn down. Its exit code carries the verdict, and its stderr line must match.
    EXPECT_EXIT(
        {
            FakeKlp fake;
            fake.Script("CLOSEKLP 1\n");
            {
                auto link = fake.Link();
                link->Open();
            }
            const bool closed_once = fake.Calls("CLOSEKLP").size() == 1;
            const bool unloaded = !fake.Calls("unload").empty();
            std::fprintf(stderr, "closes: %s, unloaded: %s\n", closed_once ? "one" : "other", unloaded ? "yes" : "no");
            std::_Exit(closed_once && !unloaded ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "closes: one, unloaded: no");
}

// The library's fatal error leaves an export as an exception of the library's own: the link hands
// it on with the library's text as its own failures, so the transfers show it as theirs and end
// with the library closed and unloaded.
TEST(AlbumTransfer, LibraryFatalErrorsAreShownByTheTransferAndTheLibraryIsUnloaded) {
    // The library's own text, which each case expects to see shown after the transfer's prefix.
    const std::string fatal = "KLP Library Failure: Message Queue empty; line: 79; POOL::POOL_get_CANBuf";
    const struct {
        const char* name;
        std::string script;
        std::string shown;
        std::size_t closes;
    } cases[] = {
        {"open", "RAISE OPENKLP\n", std::string("error: ") + app::text::kOpenFailed + fatal, 0},
        {"conflict check", "RAISE CHECKSDO5CHANNELCONFLICT\n", std::string("error: ") + app::text::kOpenFailed + fatal,
         1},
        {"state query", "RAISE GETSYSTEMSTATE\n", "message: " + fatal, 1},
        {"idle command", OneNode("3110", "05") + "RAISE WRITECAN\n", "message: " + fatal, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKlp fake;
        fake.Script(c.script);
        std::vector<std::string> shown;
        const auto link = DownloadTwoCards(fake, 1, 4, LoggingUi(shown));
        EXPECT_THAT(shown, ElementsAre(c.shown));
        EXPECT_EQ(fake.Calls("CLOSEKLP").size(), c.closes);
        // Whichever call raised, the library ends unloaded.
        EXPECT_FALSE(link->IsLoaded());
        EXPECT_EQ(fake.Log().back(), "unload");
    }
    // The upload leaves a failed open to the application's error report, in the class it reports.
    FakeKlp fake;
    fake.Script("RAISE OPENKLP\n");
    auto link = fake.Link();
    std::vector<std::string> shown;
    // Cards that ignore what they get; only the exception and the unload are checked.
    app::UploadCards cards{[] {}, [](const std::string&, std::span<const std::uint8_t>) {}};
    EXPECT_THROW(app::UploadAlbum(*link, 1, cards, LoggingUi(shown)), ui::Exception);
    EXPECT_FALSE(link->IsLoaded());
    EXPECT_EQ(fake.Log().back(), "unload");
}

// The main window's upload holds every card at the family's screen size, as adding a picture
// does: a device's picture of another size (larger than any screen, or smaller) is fitted, so
// that the album it makes saves into a file that opens again, picture for picture.
TEST(AlbumTransfer, UploadedPicturesAreFittedAndTheirAlbumOpensAgain) {
    // The form needs the application object, and `scratch` provides the folder for the saved file.
    test_support::EnsureApplication();
    app_test::SettingsFolder scratch;
    FakeKlp fake;
    std::vector<Bytes> jpegs;
    // One picture larger than the screen, one smaller, and one of exactly 320 x 240. Filling the
    // left half gives the fitting something to place.
    for (const auto& [width, height] : {std::pair{400, 300}, std::pair{97, 60}, std::pair{320, 240}}) {
        ui::TBitmap bitmap;
        bitmap.SetPixelFormat(ui::TPixelFormat::pf24bit);
        bitmap.SetSize(width, height);
        bitmap.Canvas().Brush().SetColor(static_cast<ui::TColor>(0x3060A0));
        bitmap.Canvas().FillRect(ui::TRect{0, 0, width / 2, height});
        ui::TJPEGImage jpeg;
        jpeg.Assign(&bitmap);
        ui::TMemoryStream stream;
        jpeg.SaveToStream(stream);
        jpegs.emplace_back(stream.Memory(), stream.Memory() + stream.Size());
    }
    const Bytes section = Section(1, jpegs);
    fake.Script(SectionScript(fake.File("section", section), section.size()));
    app::TQuillbookForm form(nullptr);
    form.EDRadioButton->Click();  // family 1, which the scripted node is: 320 x 240
    app_test::MessageBoxes boxes;
    form.UploadPicsButton->Click();
    // The stream operator only runs on failure, when `shown` is non-empty, so front() is safe
    // there.
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
    ASSERT_EQ(form.PicCardList->Cards().Count(), 3);
    // The card width is the screen width plus 14, as for family 1.
    EXPECT_EQ(form.PicCardList->CardTemplate().CardWidth(), 320 + 14);
    EXPECT_EQ(form.PicCardList->Cards().Items(1)->Caption(), "Picture 2");
    auto pixels_of = [&form] {
        std::vector<std::vector<std::uint32_t>> all;
        // Each picture is copied to 32 bits, so pictures compare word for word whatever format
        // they are held in.
        for (const app::AlbumPage& page : app::PagesOf(app::CardListAlbum(*form.PicCardList))) {
            EXPECT_EQ(page.picture->Width(), 320);
            EXPECT_EQ(page.picture->Height(), 240);
            ui::TBitmap copy;
            copy.Assign(page.picture);
            copy.SetPixelFormat(ui::TPixelFormat::pf32bit);
            auto& pixels = all.emplace_back();
            for (int y = 0; y < copy.Height(); ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(copy.ScanLine(y));
                pixels.insert(pixels.end(), row, row + copy.Width());
            }
        }
        return all;
    };
    const auto uploaded = pixels_of();

    const std::string file = scratch.File("uploaded.ZRB");
    // Save, clear, then reopen: the reopened album must give the same pixels as the upload made.
    form.SaveAlbum(file);
    form.PicCardList->Cards().Clear();
    form.OpenAlbum(file);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
    ASSERT_EQ(form.PicCardList->Cards().Count(), 3);
    EXPECT_EQ(pixels_of(), uploaded);
}

// A real adapter's channel that cannot be used (no such interface, or one that is down; this
// machine may not even have CAN sockets): the real libraries refuse the open and the download
// says so with the driver message, before anything is sent.
TEST(AlbumTransfer, SocketCanChannelThatCannotOpenGivesTheDriverMessage) {
    ::setenv("CANAPI_CHANNEL", "socketcan:qbk-missing0", 1);
    ::unsetenv("QBK_MODULE_KLP_LIB_USB");
    Album album(1);
    std::vector<std::string> shown;
    // The real interface with a sleep that does nothing, so the failed open costs no waiting.
    app::TMCCANInterface link([](std::chrono::milliseconds) {});
    // The channel names a socketcan interface that does not exist, and the USB library variable is
    // unset. CANAPI_CHANNEL is unset again right after, so later tests do not inherit it.
    app::DownloadAlbum(link, album.pages(), 1, LoggingUi(shown), PatternEncoder(4));
    ::unsetenv("CANAPI_CHANNEL");
    EXPECT_THAT(shown, ElementsAre(std::string("error: ") + app::text::kOpenFailed + app::text::kE0023));
    // The two texts joined are the exact driver message shown.
    EXPECT_EQ(std::string(app::text::kOpenFailed) + app::text::kE0023,
              "Failed to open a CAN USB driver, or DLL not found, or no controller connected!\r\n"
              "E0023: Initialization of communication interface failed");
    EXPECT_FALSE(link.IsLoaded());
}

}  // namespace
