// The device link against the scripted fake library: the exact calls, waits and texts.
#include "app/mccan_interface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/texts.h"
#include "tests/app/fake_klp_fixture.h"

namespace {

using app_test::FakeKlp;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The message of the exception that `body` raises, or "" when it raises none.
template <typename Body>
std::string MessageOf(Body body) {
    // Only ui::Exception is caught here, so any other exception type escapes and fails the test,
    // while an empty result means `body` completed; the unlock and download checks rely on that
    // for their passing answer.
    try {
        body();
    } catch (const ui::Exception& error) {
        return error.what();
    }
    return "";
}

// Open's calls on a fake with no script, in order: load the library, OPENKLP, a half-second sleep,
// then the channel conflict check. Tests that count sleeps or reads clear the log after Open
// because of the sleep logged here.
const std::vector<std::string> kOpenCalls = {"load", "OPENKLP 2000 50", "Sleep 500", "CHECKSDO5CHANNELCONFLICT"};

TEST(DeviceLink, OpenAndCloseMakeExactlyTheseCalls) {
    FakeKlp fake;
    auto link = fake.Link();
    link->Open();
    EXPECT_TRUE(link->IsLoaded());
    EXPECT_THAT(fake.Log(), ElementsAreArray(kOpenCalls));
    link->Close();
    EXPECT_FALSE(link->IsLoaded());
    // Close issues CLOSEKLP once and then unloads, so "unload" is the last call logged.
    EXPECT_THAT(fake.Calls("CLOSEKLP"), ElementsAre("CLOSEKLP"));
    EXPECT_EQ(fake.Log().back(), "unload");
    link->Close();  // nothing loaded: no second CLOSEKLP
    EXPECT_EQ(fake.Calls("CLOSEKLP").size(), 1u);
}

TEST(DeviceLink, MissingLibraryNamesTheFileBehindTwoBlanks) {
    FakeKlp fake;
    // The library path is pointed at a file that does not exist; the expected message keeps two
    // blanks after the colon and names klp_lib_usb.dll whatever path was set.
    setenv("QBK_MODULE_KLP_LIB_USB", "/nonexistent/libklp_lib_usb.so", 1);
    auto link = fake.Link();
    EXPECT_EQ(MessageOf([&] { link->Open(); }), "E0011: DLL not found:  klp_lib_usb.dll");
    EXPECT_FALSE(link->IsLoaded());
}

// Every failed open leaves nothing open and nothing loaded, so the next transfer starts clean.
TEST(DeviceLink, FailedOpenClosesWhatItOpenedAndUnloads) {
    struct Case {
        const char* script;
        std::string message;
        std::vector<std::string> log;
    };
    // OPENKLP failing with 1 stops before the sleep and makes no CLOSEKLP, since nothing was
    // opened. A conflict answer of 3 comes after a successful open, so CLOSEKLP runs before the
    // unload.
    const Case cases[] = {
        {"OPENKLP 1", app::text::kE0023, {"load", "OPENKLP 2000 50", "unload"}},
        {"CHECKSDO5CHANNELCONFLICT 3",
         app::text::kChannelConflict,
         {"load", "OPENKLP 2000 50", "Sleep 500", "CHECKSDO5CHANNELCONFLICT", "CLOSEKLP", "unload"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        FakeKlp fake;
        fake.Script(c.script);
        auto link = fake.Link();
        EXPECT_EQ(MessageOf([&] { link->Open(); }), c.message);
        EXPECT_FALSE(link->IsLoaded());
        EXPECT_THAT(fake.Log(), ElementsAreArray(c.log));
    }
}

TEST(DeviceLink, ConflictMessageSeparatesTheSentencesWithACarriageReturn) {
    const std::string text = app::text::kChannelConflict;
    // The two sentences are joined by a carriage return alone; a newline anywhere in the text
    // fails the second check.
    EXPECT_NE(text.find("system!\rPlease"), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(DeviceLink, ReadinessIsPolledNineTimesHalfASecondApart) {
    {
        FakeKlp fake;
        // Eight "not ready" answers and then 1 mean readiness arrives at the ninth poll. The mask
        // read is scripted so that discovery can carry on past the readiness check.
        fake.Script("READYKLP 0 0 0 0 0 0 0 0 1\nREADKLP 0x1017 0xFF 1 00000000\n");
        auto link = fake.Link();
        link->Open();
        // Clearing here keeps Open's own "Sleep 500" out of the count, so the eight sleeps are the
        // ones between nine polls, with none after the last.
        fake.ClearLog();
        app::NodeArray ids{}, profiles{};
        EXPECT_EQ(link->getDeviceIDs(ids, profiles), 0);
        EXPECT_EQ(fake.Calls("READYKLP").size(), 9u);
        EXPECT_EQ(fake.Calls("Sleep 500").size(), 8u);
        EXPECT_EQ(fake.Calls("READKLP 0x1017").size(), 1u);  // discovery went on
    }
    {
        FakeKlp fake;
        fake.Script("READYKLP 0\n");
        auto link = fake.Link();
        link->Open();
        fake.ClearLog();
        app::NodeArray ids{}, profiles{};
        // When readiness never comes within the nine polls, the error names getDeviceIDs and no
        // READKLP follows.
        EXPECT_EQ(MessageOf([&] { link->getDeviceIDs(ids, profiles); }),
                  "E0000: Communication Software not ready (getDeviceIDs)");
        EXPECT_EQ(fake.Calls("READYKLP").size(), 9u);
        EXPECT_EQ(fake.Calls("Sleep").size(), 8u);
        EXPECT_TRUE(fake.Calls("READKLP").empty());
    }
}

TEST(DeviceLink, NodeMaskSelectsNodesOneToSixteen) {
    struct Case {
        const char* mask;  // little-endian bytes as the node answers them
        std::vector<std::uint16_t> profile_reads;
        std::vector<std::uint16_t> ids;
    };
    std::vector<std::uint16_t> all, all_but_3;
    for (std::uint16_t n = 1; n <= 16; ++n) {
        all.push_back(n);
        if (n != 3) all_but_3.push_back(n);
    }
    // The mask is read little-endian: "FEFF0100" is 0x0001FFFE, which sets bits 1 to 16 and so
    // selects nodes 1 to 16. "01000000" sets only bit 0, and "0000FEFF" is 0xFFFE0000, so neither
    // selects any node.
    const Case cases[] = {
        {"01000000", {}, {}},
        {"0000FEFF", {}, {}},          // bits 17..31 only
        {"FEFF0100", all, all_but_3},  // 0x1FFFE: node 3 answers profile 15
        {"fail", {}, {}},              // a failed mask read is no error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        FakeKlp fake;
        std::string script = std::string("READKLP 0x1017 0xFF 1 ") + c.mask + "\n";
        for (std::uint16_t n = 1; n <= 16; ++n) {
            // Node 3 answers 0x000F and every other node answers 0x1031, because "3110" is
            // little-endian. Only the nodes that answer 0x1031 are counted, each reported with
            // that profile.
            script += "READKLP 0x1000 0 " + std::to_string(n) + (n == 3 ? " 0F00\n" : " 3110\n");
        }
        fake.Script(script);
        auto link = fake.Link();
        link->Open();
        fake.ClearLog();
        app::NodeArray ids{}, profiles{};
        const std::uint8_t count = link->getDeviceIDs(ids, profiles);
        std::vector<std::string> expected_reads;
        for (std::uint16_t n : c.profile_reads)
            expected_reads.push_back("READKLP 0x1000 0x00 " + std::to_string(n) + " 2 2");
        // Each selected node gets exactly one profile read, in node order. An empty mask or a
        // failed mask read leads to no profile reads.
        EXPECT_THAT(fake.Calls("READKLP 0x1000"), ElementsAreArray(expected_reads));
        ASSERT_EQ(count, c.ids.size());
        for (std::size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(ids[i], c.ids[i]);
            EXPECT_EQ(profiles[i], 0x1031);
        }
        // Discovery lowers the timeout to 200 and restores 2000 afterwards; the same pair appears
        // even when the mask read fails.
        EXPECT_THAT(fake.Calls("SETKLPTIMEOUT"), ElementsAre("SETKLPTIMEOUT 200", "SETKLPTIMEOUT 2000"));
        EXPECT_THAT(fake.Calls("READKLP 0x1017"), ElementsAre("READKLP 0x1017 0xFF 1 3 4"));
    }
}

// With no script the fake fails these reads. Each identity read must raise ECommunicationError
// with its own text; any other exception type escapes the catch and fails the test.
TEST(DeviceLink, IdentityReadFailuresRaiseCommunicationErrors) {
    struct Case {
        const char* name;
        std::function<void(app::TMCCANInterface&)> read;
        const char* message;
    };
    const Case cases[] = {
        {"profile", [](app::TMCCANInterface& l) { l.ReadDeviceProfile(2); }, app::text::kE0004},
        {"hardware", [](app::TMCCANInterface& l) { l.ReadHardwareVersion(2); }, app::text::kW0018},
        {"profile version", [](app::TMCCANInterface& l) { l.ReadProfileVersion(2); }, app::text::kW0021},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKlp fake;
        auto link = fake.Link();
        link->Open();
        try {
            c.read(*link);
            ADD_FAILURE() << "no exception";
        } catch (const app::ECommunicationError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(DeviceLink, ShortReplyLeavesNoStaleBytes) {
    FakeKlp fake;
    // A two-byte request answered with one byte gives 0x0005. The missing high byte reads as zero
    // rather than a byte left over from an earlier reply.
    fake.Script("READKLP 0x1009 0xFF 2 05\n");  // one byte where two were asked
    auto link = fake.Link();
    link->Open();
    EXPECT_EQ(link->ReadHardwareVersion(2), 0x0005);
}

TEST(DeviceLink, SoftwareVersionObjectFollowsTheProfileMajorNumber) {
    struct Case {
        const char* profile_version;
        const char* object;
    };
    // The version is little-endian: "0102" is 0x0201, major 2, and reads object 0x1023 with
    // subindex 0x00. Majors 1 and 3 read 0x100A with subindex 0xFF. Either object answers "2301",
    // which gives 0x0123.
    const Case cases[] = {{"0102", "READKLP 0x1023 0x00 2 2 2"},  // 0x0201
                          {"0001", "READKLP 0x100A 0xFF 2 2 2"},  // 0x0100
                          {"0003", "READKLP 0x100A 0xFF 2 2 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile_version);
        FakeKlp fake;
        fake.Script(std::string("READKLP 0x100C 0xFF 2 ") + c.profile_version +
                    "\nREADKLP 0x1023 0 2 2301\nREADKLP 0x100A 0xFF 2 2301\n");
        auto link = fake.Link();
        link->Open();
        fake.ClearLog();
        EXPECT_EQ(link->ReadSoftwareVersion(2), 0x0123);
        EXPECT_THAT(fake.Log(), ElementsAre("READKLP 0x100C 0xFF 2 2 2", c.object));
    }
    FakeKlp fake;
    // For major 1 the 0x100A read is left unscripted, so it fails, and that failure is reported as
    // W0019.
    fake.Script("READKLP 0x100C 0xFF 2 0001\n");
    auto link = fake.Link();
    link->Open();
    EXPECT_EQ(MessageOf([&] { link->ReadSoftwareVersion(2); }), app::text::kW0019);
}

TEST(DeviceLink, IdleStateTakesOneQueryForFiveAndTwoOtherwise) {
    struct Case {
        const char* states;
        bool idle;
        std::size_t queries;
    };
    // A first answer of 5 settles the state in one query. Otherwise a second query decides: in
    // these cases it is idle only when that second answer is 4.
    const Case cases[] = {{"5", true, 1}, {"1 4", true, 2}, {"4 1", false, 2}, {"1 1", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.states);
        FakeKlp fake;
        fake.Script(std::string("GETSYSTEMSTATE ") + c.states + "\n");
        auto link = fake.Link();
        link->Open();
        EXPECT_EQ(link->IsIdle(), c.idle);
        EXPECT_EQ(fake.Calls("GETSYSTEMSTATE").size(), c.queries);
    }
}

TEST(DeviceLink, SetIdleSendsTheIdleFrameAndPolls) {
    {
        FakeKlp fake;
        fake.Script("GETSYSTEMSTATE 5\n");
        auto link = fake.Link();
        link->Open();
        link->SetIdle();
        EXPECT_TRUE(fake.Calls("WRITECAN").empty());
    }
    {
        // Idle only at the tenth poll: 1 query before the frame, 2 per poll for nine polls, then 5.
        FakeKlp fake;
        // The two leading GETSYSTEMSTATE entries in the log are IsIdle's pair before GETNODEIDKLP.
        // That pair plus nine polls of two queries use twenty answers of 1, and the twenty-first
        // answer, 5, ends the polling.
        fake.Script("GETNODEIDKLP 7\nGETSYSTEMSTATE 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 5\n");
        auto link = fake.Link();
        link->Open();
        fake.ClearLog();
        link->SetIdle();
        const auto log = fake.Log();
        ASSERT_GE(log.size(), 4u);
        EXPECT_THAT(
            std::vector<std::string>(log.begin(), log.begin() + 4),
            ElementsAre("GETSYSTEMSTATE", "GETSYSTEMSTATE", "GETNODEIDKLP", "WRITECAN 0x067 8 1007000000000000"));
        EXPECT_EQ(fake.Calls("Sleep 500").size(), 10u);
    }
    {
        FakeKlp fake;
        fake.Script("GETSYSTEMSTATE 1\n");
        auto link = fake.Link();
        link->Open();
        fake.ClearLog();
        EXPECT_EQ(MessageOf([&] { link->SetIdle(); }), app::text::kE0001);
        EXPECT_EQ(fake.Calls("Sleep 500").size(), 10u);
        // With no idle answer at all, 22 queries are made: the first pair plus ten polls of two.
        // Ten sleeps follow before E0001 is raised.
        EXPECT_EQ(fake.Calls("GETSYSTEMSTATE").size(), 22u);
    }
    {
        FakeKlp fake;
        // Node id 255 is refused with E0005 before any frame is written.
        fake.Script("GETNODEIDKLP 255\n");
        auto link = fake.Link();
        link->Open();
        EXPECT_EQ(MessageOf([&] { link->SetIdle(); }), app::text::kE0005);
        EXPECT_TRUE(fake.Calls("WRITECAN").empty());
    }
}

TEST(DeviceLink, UnlockAndImageWritesRunWithTheLongTimeoutAndRestoreIt) {
    for (const char* answer : {"ok", "fail"}) {
        SCOPED_TRACE(answer);
        FakeKlp fake;
        fake.Script(std::string("WRITEKLP 0x1018 0 3 ") + answer + "\nWRITEKLP 0x1019 0 3 " + answer + "\n");
        auto link = fake.Link();
        link->Open();
        fake.ClearLog();
        const bool fails = std::string(answer) == "fail";
        // An empty expected text means no exception, so "ok" must pass silently.
        EXPECT_EQ(MessageOf([&] { link->UnlockSoftwareUpdate(3); }), fails ? app::text::kE0002 : "");
        const std::uint8_t image[] = {1, 2, 3, 0xFE, 0xFF};
        EXPECT_EQ(MessageOf([&] { link->DownloadSoftware(3, image, 5); }), fails ? app::text::kE0003 : "");
        // Both writes are bracketed by the 60000 and 2000 timeouts, and the log is the same when
        // they fail. The timeout is therefore restored on the error path as well. The image bytes
        // appear in order as hex after their count 5.
        EXPECT_THAT(fake.Log(),
                    ElementsAre("SETKLPTIMEOUT 60000", "WRITEKLP 0x1018 0x00 3 1 4 C4A0175E", "SETKLPTIMEOUT 2000",
                                "SETKLPTIMEOUT 60000", "WRITEKLP 0x1019 0x00 3 1 5 010203FEFF", "SETKLPTIMEOUT 2000"));
    }
}

TEST(DeviceLink, SectionCountFromTheCountByte) {
    struct Case {
        const char* byte;
        std::uint16_t sections;
    };
    // The results fit the sections occupying subindices in threes after a count byte: 7 gives
    // (7-1)/3 = 2, and 0xFF gives (255-1)/3 = 84 with the remainder dropped. Both 0 and 1 give 0.
    const Case cases[] = {{"00", 0}, {"01", 0}, {"04", 1}, {"07", 2}, {"FF", 84}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        FakeKlp fake;
        fake.Script(std::string("READKLP 0x101F 0 2 ") + c.byte + "\n");
        auto link = fake.Link();
        link->Open();
        EXPECT_EQ(link->ReadSectionCount(2), c.sections);
        EXPECT_THAT(fake.Calls("READKLP"), ElementsAre("READKLP 0x101F 0x00 2 3 1"));
    }
    FakeKlp fake;
    auto link = fake.Link();
    link->Open();
    // An unscripted count read fails and is reported with its own section-count text.
    EXPECT_EQ(MessageOf([&] { link->ReadSectionCount(2); }), app::text::kSectionCountError);
}

// Count byte 0x0A gives (10-1)/3 = 3 sections, at subindices 1-3, 4-6 and 7-9. Only the type 2
// section's header at subindex 4 is read; its size and data are skipped.
TEST(DeviceLink, EverySectionOfTheTypeIsReadAndTheLastWins) {
    FakeKlp fake;
    // Three sections: type 6 (value 1, 3 bytes), type 2, type 6 (value 9, 2 bytes).
    fake.Script(
        "READKLP 0x101F 0 2 0A\n"
        "READKLP 0x101F 1 2 0106\nREADKLP 0x101F 2 2 03000000\nREADKLP 0x101F 3 2 AABBCC\n"
        "READKLP 0x101F 4 2 0002\n"
        "READKLP 0x101F 7 2 0906\nREADKLP 0x101F 8 2 02000000\nREADKLP 0x101F 9 2 1122\n");
    auto link = fake.Link();
    link->Open();
    fake.ClearLog();
    std::vector<std::uint8_t> buffer(8, 0x55);
    std::uint8_t value = 0;
    EXPECT_EQ(link->ReadSectionByType(2, 6, value, buffer), 2u);
    EXPECT_EQ(value, 9);
    // The buffer is not cleared between matching sections: the second write of 11 22 covers only
    // the first two of AA BB CC. The returned 2 is the last section's size.
    EXPECT_THAT(buffer, ElementsAre(0x11, 0x22, 0xCC, 0x55, 0x55, 0x55, 0x55, 0x55));
    // The last number of each data read equals the announced size, 3 and then 2.
    EXPECT_THAT(fake.Calls("READKLP"),
                ElementsAre("READKLP 0x101F 0x00 2 3 1", "READKLP 0x101F 0x01 2 3 2", "READKLP 0x101F 0x02 2 3 4",
                            "READKLP 0x101F 0x03 2 2 3", "READKLP 0x101F 0x04 2 3 2", "READKLP 0x101F 0x07 2 3 2",
                            "READKLP 0x101F 0x08 2 3 4", "READKLP 0x101F 0x09 2 2 2"));
}

TEST(DeviceLink, SectionsThatDisagreeWithTheirSizeAreRefused) {
    struct Case {
        const char* name;
        const char* script;
        const char* message;
    };
    // The buffer holds 16 bytes, so a size of 0x00000100 (256) or 0xFFFFFFFF is refused before any
    // data read. An announced size of 4 answered with two bytes is refused too.
    const Case cases[] = {
        {"larger than the buffer", "READKLP 0x101F 2 2 00010000\n", app::text::kMalformedSection},
        {"size near 4 GiB", "READKLP 0x101F 2 2 FFFFFFFF\n", app::text::kMalformedSection},
        {"fewer bytes than announced", "READKLP 0x101F 2 2 04000000\nREADKLP 0x101F 3 2 AABB\n",
         app::text::kMalformedSection},
        {"data read fails", "READKLP 0x101F 2 2 04000000\nREADKLP 0x101F 3 2 fail\n", app::text::kE0068},
        {"size read fails", "", app::text::kE0068},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKlp fake;
        // Count byte 04 gives one section, whose header names type 6, so the case's own lines
        // supply its size and data.
        fake.Script(std::string("READKLP 0x101F 0 2 04\nREADKLP 0x101F 1 2 0006\n") + c.script);
        auto link = fake.Link();
        link->Open();
        std::vector<std::uint8_t> buffer(16, 0x55);
        std::uint8_t value = 0x77;
        EXPECT_EQ(MessageOf([&] { link->ReadSectionByType(2, 6, value, buffer); }), c.message);
        // On every refusal both outputs keep their prior contents, so nothing is written to them
        // until the section has passed its checks.
        EXPECT_EQ(value, 0x77);
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(16, 0x55));
    }
}

}  // namespace
