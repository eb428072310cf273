// The adapter path over a real Linux kernel's CAN stack. These tests run only inside the guest
// that tools/guest_kernel/run_guest.sh boots (guest_can.h: the library on can0, qbk-devsim on
// can1).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/album_transfer.h"
#include "app/device_objects.h"
#include "app/mccan_interface.h"
#include "app/texts.h"
#include "platform/kernel/sinks.h"
#include "tests/e2e/album_send.h"
#include "tests/e2e/devsim_process.h"
#include "tests/e2e/session.h"
#include "tests/real_kernel/guest_can.h"
#include "tests/support/debug_lines.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using e2e::Bytes;
using ::testing::ElementsAre;

constexpr int kFamily = 1;
constexpr int kCards = 8;

void Ip(std::vector<std::string> args) {
    const std::string failed = guest::Tool("ip", std::move(args));
    ASSERT_TRUE(failed.empty()) << failed;
}

using test_support::DebugLines;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct QueueCase {
    const char* name;
    bool modelled_bus;
};

class AlbumOverTheKernel : public testing::TestWithParam<QueueCase> {};

// The kernel's default transmit queue holds 10 frames, where a block transfer puts 127 on the bus
// back to back: the album still arrives whole.
TEST_P(AlbumOverTheKernel, ArrivesByteExactBehindTheDefaultQueue) {
    const std::string queue = guest::SetQueue(10, GetParam().modelled_bus);
    ASSERT_TRUE(queue.empty()) << queue;
    const std::string image = "/tmp/real-can-image.bin";
    std::filesystem::remove(image);
    e2e::DevsimProcess devsim(guest::kDeviceBus, {"--node", "1:0x1031:5", "--store-image", image});
    ASSERT_TRUE(devsim.WaitReady(test_support::kPatience));
    setenv("CANAPI_CHANNEL", guest::kLibraryChannel, 1);

    const e2e::Album album = e2e::Album::Textured(kCards, kFamily);
    app::TMCCANInterface link;
    e2e::Shown shown;
    app::DownloadAlbum(link, album.pages(), kFamily, shown.Ui());
    EXPECT_THAT(shown.lines, ElementsAre(std::string("information: Varnhold QBK: ") + app::text::kDownloadFinished));
    const Bytes payload = album.Payload(kFamily, 1, 1);
    EXPECT_GT(payload.size(), 20000u);  // well past what ten frames hold
    EXPECT_EQ(ReadFile(image), payload);
}

INSTANTIATE_TEST_SUITE_P(Queues, AlbumOverTheKernel,
                         testing::Values(QueueCase{"EmulatedBus", false}, QueueCase{"Modelled250kBus", true}),
                         [](const testing::TestParamInfo<QueueCase>& info) { return info.param.name; });

// One read of node 1's device profile through the library.
void ExpectTheDeviceAnswers(e2e::Session& session) {
    const e2e::ReadOutcome profile = session.Read(1, 0x1000, 0, 2);
    ASSERT_FALSE(profile.failed);
    EXPECT_EQ(profile.data, Bytes({0x31, 0x10}));
}

// The adapter's receive error reaches the library once, as its status text, and the link works
// again once the interface is back; closing still ends in its time.
void ExpectOneReceiveErrorAndACleanClose(e2e::Session& session, const DebugLines& debug) {
    ExpectTheDeviceAnswers(session);
    EXPECT_EQ(debug.Count("USB CAN Adapter: Receive error->"), 1u);
    const auto start = std::chrono::steady_clock::now();
    session.Close();
    // The library's own waits: a second for each of four threads and the adapter's 2.5 s pause.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
}

TEST(ReceptionOverTheKernel, GoesOnAfterTheInterfaceGoesDownAndUp) {
    ASSERT_EQ(guest::SetQueue(10, false), "");
    DebugLines debug;
    e2e::Session session(guest::kDeviceBus, guest::kLibraryChannel);
    ASSERT_TRUE(session.Open({"--node", "1:0x1031:5"}));
    ASSERT_TRUE(session.WaitReady());
    EXPECT_EQ(debug.Count("canapi: using SocketCAN interface \"can0\""), 1u);
    session.klp().SETTRACEFLAGS(1 << 8);  // the adapter's receive records and their errors
    ExpectTheDeviceAnswers(session);

    Ip({"link", "set", "can0", "down"});
    ASSERT_TRUE(debug.WaitFor({"SocketCAN interface \"can0\" is down"}));
    Ip({"link", "set", "can0", "up"});
    ASSERT_TRUE(debug.WaitFor({"SocketCAN interface \"can0\" is up again"}));
    ExpectOneReceiveErrorAndACleanClose(session, debug);
}

// A USB adapter pulled out and put back in comes back as a new interface of the same name.
TEST(ReceptionOverTheKernel, GoesOnAfterTheAdapterIsUnpluggedAndPluggedInAgain) {
    ASSERT_EQ(guest::SetQueue(10, false), "");
    DebugLines debug;
    e2e::Session session(guest::kDeviceBus, guest::kLibraryChannel);
    ASSERT_TRUE(session.Open({"--node", "1:0x1031:5"}));
    ASSERT_TRUE(session.WaitReady());
    session.klp().SETTRACEFLAGS(1 << 8);
    ExpectTheDeviceAnswers(session);

    const std::string device = std::filesystem::read_symlink("/sys/class/net/can0/device").filename();
    const std::string driver = std::filesystem::canonical("/sys/class/net/can0/device/driver");
    const int index_before = std::stoi(guest::ReadLine("/sys/class/net/can0/ifindex"));
    std::ofstream(driver + "/unbind") << device;
    // Unplugging takes the interface down first; which of the two the adapter reads first is the
    // kernel's timing.
    ASSERT_TRUE(debug.WaitFor({"SocketCAN interface \"can0\" is gone", "SocketCAN interface \"can0\" is down"}));
    ASSERT_FALSE(std::filesystem::exists("/sys/class/net/can0"));
    std::ofstream(driver + "/bind") << device;
    ASSERT_TRUE(test_support::WaitUntil([] { return std::filesystem::exists("/sys/class/net/can0"); }));
    EXPECT_NE(std::stoi(guest::ReadLine("/sys/class/net/can0/ifindex")), index_before);
    Ip({"link", "set", "can0", "type", "can", "bitrate", "250000"});
    Ip({"link", "set", "can0", "up"});
    ASSERT_TRUE(debug.WaitFor({"SocketCAN interface \"can0\" is up again"}));
    ExpectOneReceiveErrorAndACleanClose(session, debug);
}

// What a user sees when the interface is missing or down: the library's box, then the editor's
// driver message, and the reason on the debug output.
TEST(OpeningOverTheKernel, AMissingOrDownInterfaceIsRefusedWithItsReason) {
    ASSERT_EQ(guest::SetQueue(10, false), "");
    struct Case {
        const char* channel;
        const char* reason;
    };
    const Case cases[] = {
        {"socketcan:can7", "canapi: SocketCAN interface \"can7\": no such interface"},
        {"socketcan:can0", "canapi: SocketCAN interface \"can0\": is down (bring it up with its bit rate first)"},
    };
    Ip({"link", "set", "can0", "down"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        DebugLines debug;
        std::vector<std::string> boxes;
        const kernel::MessageBoxSink previous =
            kernel::SetMessageBoxSink([&boxes](const std::string& text, const std::string&, unsigned) {
                boxes.push_back(text);
                return kernel::kIdOk;
            });
        setenv("CANAPI_CHANNEL", c.channel, 1);
        const e2e::Album album(1);
        app::TMCCANInterface link;
        e2e::Shown shown;
        app::DownloadAlbum(link, album.pages(), kFamily, shown.Ui());
        kernel::SetMessageBoxSink(previous);
        EXPECT_THAT(boxes, ElementsAre("USB CAN Adapter: unable to reset USB adapter"));
        EXPECT_THAT(shown.lines, ElementsAre(std::string("error: ") + app::text::kOpenFailed + app::text::kE0023));
        EXPECT_EQ(debug.Count(c.reason), 1u);
    }
    Ip({"link", "set", "can0", "up"});
}

// ---------------------------------------------------------------------------------------------
// A bus that stops taking frames in the middle of a block download (guest::SetStalled): every
// transfer ends with its error within its own SDO time-outs, and the link works again once the
// bus drains.

using Clock = std::chrono::steady_clock;

constexpr int kQueueFrames = 10;
// Frames of can0 that show a block download under way: what comes before it is a few dozen.
constexpr std::uint64_t kFramesIntoTheDownload = 300;
const Bytes kUnlock{0xC4, 0xA0, 0x17, 0x5E};

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// A transfer on a thread of its own. It is joined at the end of the test, once the bus has its
// rate back, so a transfer that outlasts its bound still ends and the test reports the bound.
class TransferOnItsThread {
public:
    explicit TransferOnItsThread(std::function<void()> body)
        : thread_([this, body = std::move(body)] {
              body();
              ended_ = Clock::now();
              done_ = true;
          }) {}
    ~TransferOnItsThread() {
        guest::SetStalled(false, kQueueFrames);
        thread_.join();
    }
    bool EndsWithin(std::chrono::seconds limit) {
        return test_support::WaitUntil([this] { return done_.load(); }, limit);
    }
    Clock::time_point Ended() const { return ended_; }

private:
    Clock::time_point ended_{};
    std::atomic<bool> done_{false};
    std::thread thread_;  // last: starts once the rest is there
};

// Stalls the bus once the library has sent `kFramesIntoTheDownload` frames more than `before`;
// the moment of the stall.
Clock::time_point StallDuringTheDownload(std::uint64_t before) {
    EXPECT_TRUE(
        test_support::WaitUntil([&] { return guest::TxPackets("can0") >= before + kFramesIntoTheDownload; }, 120s))
        << "the download never got going";
    EXPECT_EQ(guest::SetStalled(true, kQueueFrames), "");
    return Clock::now();
}

// The editor's album download (60 s SDO time-out, up to 59 block re-sends 5 s apart): the bus
// stops while the album's blocks flow, and the user sees the download's error about five minutes
// later, not hours.
TEST(StalledBusOverTheKernel, TheAlbumDownloadEndsWithTheEditorsErrorWithinItsTimeOuts) {
    ASSERT_EQ(guest::SetQueue(kQueueFrames, true), "");
    const std::string image = "/tmp/real-can-stalled-image.bin";
    std::filesystem::remove(image);
    e2e::DevsimProcess devsim(guest::kDeviceBus, {"--node", "1:0x1031:5", "--store-image", image});
    ASSERT_TRUE(devsim.WaitReady(test_support::kPatience));
    setenv("CANAPI_CHANNEL", guest::kLibraryChannel, 1);

    const e2e::Album album = e2e::Album::Textured(kCards, kFamily);
    app::TMCCANInterface link;
    e2e::Shown shown;
    std::atomic<bool> told{false};
    Clock::time_point told_at{};
    app::TransferUi ui = shown.Ui();
    ui.message = [&, show = ui.message](const std::string& text) {
        if (!told) {
            told_at = Clock::now();
            told = true;
        }
        show(text);
    };
    const std::uint64_t before = guest::TxPackets("can0");
    Clock::time_point stalled_at{};
    {
        TransferOnItsThread download([&] { app::DownloadAlbum(link, album.pages(), kFamily, ui); });
        stalled_at = StallDuringTheDownload(before);
        // By the time-outs: 59 re-sends 5 s apart after the last confirmation, the error at the
        // 60th; the rest is room for an emulated machine.
        const bool ended = download.EndsWithin(420s);
        const double seconds = SecondsBetween(stalled_at, told ? told_at : Clock::now());
        std::printf(told ? "stalled bus: the album download showed its error %.1f s after the stall\n"
                         : "stalled bus: the album download showed nothing %.1f s after the stall\n",
                    seconds);
        EXPECT_TRUE(ended) << "the download still runs " << seconds << " s after the stall";
    }
    EXPECT_THAT(shown.lines, ElementsAre(std::string("message: ") + app::text::kE0003));
    EXPECT_FALSE(std::filesystem::exists(image));
}

// The library's own write with a short SDO time-out (2 s, one block re-send) ends within it, and
// once the bus drains again the next write on the same link arrives byte exact.
TEST(StalledBusOverTheKernel, AWriteEndsWithinItsTimeOutsAndTheNextOneArrives) {
    ASSERT_EQ(guest::SetQueue(kQueueFrames, true), "");
    e2e::Session session(guest::kDeviceBus, guest::kLibraryChannel);
    const std::string image = session.Path("image.bin");
    ASSERT_TRUE(session.Open({"--node", "1:0x1031:5", "--store-image", image}));
    ASSERT_TRUE(session.WaitReady());
    ASSERT_FALSE(session.Write(1, sdo::kUnlockIndex, 0, kUnlock));

    const Bytes first = e2e::Pattern(40000, 1);
    bool failed = false;
    const std::uint64_t before = guest::TxPackets("can0");
    {
        TransferOnItsThread write([&] { failed = session.Write(1, app::device_object::kSoftwareImage, 0, first); });
        const Clock::time_point stalled_at = StallDuringTheDownload(before);
        const bool ended = write.EndsWithin(60s);
        const double seconds = SecondsBetween(stalled_at, ended ? write.Ended() : Clock::now());
        std::printf(ended ? "stalled bus: the library's write failed %.1f s after the stall\n"
                          : "stalled bus: the library's write still runs %.1f s after the stall\n",
                    seconds);
        EXPECT_TRUE(ended) << "the write still runs " << seconds << " s after the stall";
        // Two block confirmations missed, 5 s each, and the room an emulated machine needs.
        EXPECT_LT(seconds, 30.0);
    }
    EXPECT_TRUE(failed);

    const Bytes next = e2e::Pattern(40000, 2);
    ASSERT_FALSE(session.Write(1, app::device_object::kSoftwareImage, 0, next));
    EXPECT_EQ(ReadFile(image), next);
}

}  // namespace
