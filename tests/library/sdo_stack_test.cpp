// The SDO client through the running stack and its exports, against a node on the bus that
// answers wrongly, and a caller polling the progress while the bus holds the dispatcher inside a
// block. The node is played over the adapter stand-in's recording channel: it reads what the stack
// transmitted to it and injects its answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "library/exports.h"
#include "library/os_layer.h"
#include "library/sdo_protocol.h"
#include "platform/canapi/recorder.h"
#include "tests/library/protocol_fixture.h"
#include "tests/support/call_on_thread.h"

namespace {

using namespace std::chrono_literals;
using klp_test::ProtocolStackTest;
using klp_test::SentOn;
using klp_test::WaitUntil;
using Frame8 = std::array<std::uint8_t, 8>;

constexpr std::uint8_t kOwnId = 1;
constexpr std::uint8_t kNode = 3;
constexpr std::uint16_t kIndex = 0x2100;

std::uint32_t Le32(const Frame8& data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// An SDO record over its own bytes, shared with a call that may outlive the test's wait for it.
class SharedRecord {
public:
    SharedRecord(std::int32_t length, std::size_t data_bytes)
        : bytes_(std::make_shared<std::vector<std::uint8_t>>(sizeof(TSDORECORD) + data_bytes)) {
        record()->length = length;
        record()->index = kIndex;
        record()->subindex = 0;
        record()->node = kNode;
        record()->attempts = 1;
        for (std::size_t i = 0; i < data_bytes; ++i) record()->data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    TSDORECORD* record() const { return reinterpret_cast<TSDORECORD*>(bytes_->data()); }
    TSDORECORD* operator->() const { return record(); }

    // WRITEKLP or READKLP of the record on a thread of its own, with the given SDO time-out.
    std::unique_ptr<test_support::CallOnThread<bool>> Start(bool write, std::uint32_t timeout_ms) const {
        auto bytes = bytes_;
        return std::make_unique<test_support::CallOnThread<bool>>([bytes, write, timeout_ms] {
            SETKLPTIMEOUT(timeout_ms);
            auto* r = reinterpret_cast<TSDORECORD*>(bytes->data());
            return write ? WRITEKLP(r) : READKLP(r);
        });
    }

private:
    std::shared_ptr<std::vector<std::uint8_t>> bytes_;
};

// Node 3 on the bus: every request the stack sent it goes, in order, to the script, whose answers
// are injected as the node's responses.
class ScriptedNode {
public:
    using Script = std::function<std::vector<Frame8>(const Frame8& request)>;

    explicit ScriptedNode(Script script)
        : script_(std::move(script)),
          answered_(SentOn(sdo::kRequestBase + kNode).size()),
          thread_([this] { Serve(); }) {}
    ~ScriptedNode() {
        stop_ = true;
        thread_.join();
    }
    ScriptedNode(const ScriptedNode&) = delete;
    ScriptedNode& operator=(const ScriptedNode&) = delete;

    // The abort frames the stack sent the node.
    std::vector<Frame8> Aborts() const {
        std::lock_guard lock(mutex_);
        return aborts_;
    }

private:
    void Serve() {
        while (!stop_) {
            const std::vector<klp_test::SentFrame> requests = SentOn(sdo::kRequestBase + kNode);
            while (answered_ < requests.size()) {
                const Frame8& request = requests[answered_++].data;
                if (request[0] == sdo::cmd::kAbort) {
                    std::lock_guard lock(mutex_);
                    aborts_.push_back(request);
                }
                for (const Frame8& a : script_(request)) {
                    canapi_recorder::Inject(canapi_recorder::ReceiveRecord(
                        sdo::kResponseBase + kNode, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]}));
                }
            }
            std::this_thread::sleep_for(1ms);
        }
    }

    const Script script_;
    std::size_t answered_;  // serving thread only once it runs
    mutable std::mutex mutex_;
    std::vector<Frame8> aborts_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

bool IsBlockDownloadCommand(const Frame8& f, std::uint8_t subcommand) {
    return sdo::CommandSpecifier(f[0]) == sdo::ccs::kBlockDownload && (f[0] & 1) == subcommand;
}

// A node taking block downloads in blocks of 127 segments; it confirms each block (by default:
// every segment good, the next block of 127) and the end.
class BlockDownloadNode {
public:
    // The node's confirmation of a block whose last segment had sequence number `last`.
    std::function<Frame8(std::uint8_t last)> confirm = [](std::uint8_t last) {
        return Frame8{sdo::cmd::kBlockConfirm, last, kBlockSize};
    };

    std::vector<Frame8> operator()(const Frame8& f) {
        if (f[0] == sdo::cmd::kAbort) {  // in a block it would read as a last segment numbered 0
            state_ = State::kIdle;
            return {};
        }
        switch (state_) {
        case State::kIdle:
            if (!IsBlockDownloadCommand(f, sdo::cmd::kBlockInitiate)) return {};
            state_ = State::kInBlock;
            return {{sdo::cmd::kBlockDownloadInitiateResponse, f[1], f[2], f[3], kBlockSize}};
        case State::kInBlock: {
            const std::uint8_t sequence = f[0] & sdo::cmd::kSequenceMask;
            const bool last = (f[0] & sdo::cmd::kLastBlockSegment) != 0;
            if (last) state_ = State::kEnding;
            if (sequence != kBlockSize && !last) return {};
            return {confirm(sequence)};
        }
        case State::kEnding:
            if (!IsBlockDownloadCommand(f, sdo::cmd::kBlockEnd)) return {};
            state_ = State::kIdle;
            return {{sdo::cmd::kBlockDownloadInitiateResponse | sdo::cmd::kBlockEnd}};  // the end taken
        }
        return {};
    }

    static constexpr std::uint8_t kBlockSize = 127;

private:
    enum class State { kIdle, kInBlock, kEnding };
    State state_ = State::kIdle;
};

// A node announcing a 2-byte object to a block upload and then streaming full segments, block
// after block as the client confirms them, never marking one the last (at most `kMostSegments`,
// so that a client that never stops still lets the test end).
class StreamingUploadNode {
public:
    static constexpr int kMostSegments = 127 * 40;

    std::vector<Frame8> operator()(const Frame8& f) {
        const int ccs = sdo::CommandSpecifier(f[0]);
        if (ccs != sdo::ccs::kBlockUpload) return {};
        const std::uint8_t subcommand = f[0] & sdo::cmd::kBlockSubcommand;
        if (subcommand == sdo::cmd::kBlockInitiate) {
            block_ = f[4];
            return {{sdo::cmd::kBlockUploadInitiateResponse, f[1], f[2], f[3], 2, 0, 0, 0}};
        }
        if (subcommand == sdo::cmd::kBlockConfirmation) block_ = f[2];
        if (subcommand != sdo::cmd::kBlockStart && subcommand != sdo::cmd::kBlockConfirmation) return {};
        std::vector<Frame8> segments;
        for (std::uint8_t s = 1; s <= block_ && sent_ < kMostSegments; ++s, ++sent_) {
            segments.push_back({s, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47});
        }
        return segments;
    }

private:
    std::uint8_t block_ = 0;
    int sent_ = 0;
};

class SdoThroughStackTest : public ProtocolStackTest {
protected:
    void TearDown() override {
        canapi_recorder_hold_transmits(0);  // a test that failed while holding would stall the close
        ProtocolStackTest::TearDown();
    }
    void OpenOnBus() {
        TINITKLP init{2000, 50};
        ASSERT_FALSE(OPENKLP(&init));
        AssignId(kOwnId);
        ASSERT_EQ(CHECKSDO5CHANNELCONFLICT(), 0);
    }

    // Waits (in real time, without giving a tick) for a call that must end without a time-out.
    // When it does not, ticks are given until it ends, so that the test fails instead of hanging.
    static bool EndsWithoutTicks(test_support::CallOnThread<bool>& call) {
        if (call.Ended(klp_test::kPatience)) return true;
        for (int i = 0; i < 20000 && !call.Ended(0ms); ++i) {
            klp::OS_TickForTests();
            if (i % 100 == 99) std::this_thread::sleep_for(5ms);
        }
        return false;
    }
};

// A node confirming a full block with a last good segment beyond it (132 of 127): the write ends at
// once with the client's abort for a block out of order, instead of re-sending empty blocks until
// its time-outs run out. No tick is given: a write that ends did not wait for a time-out.
TEST_F(SdoThroughStackTest, ConfirmationOfSegmentsNeverSentEndsTheWriteAtOnce) {
    UseManualTicks();
    OpenOnBus();
    if (HasFatalFailure()) return;
    BlockDownloadNode script;
    script.confirm = [first = true](std::uint8_t last) mutable {
        if (!std::exchange(first, false)) return Frame8{sdo::cmd::kBlockConfirm, last, BlockDownloadNode::kBlockSize};
        return Frame8{sdo::cmd::kBlockConfirm, 0x84, 0x7F};
    };
    const ScriptedNode node(script);
    const SharedRecord r(2000, 2000);
    const auto write = r.Start(true, 2000);
    EXPECT_TRUE(EndsWithoutTicks(*write)) << "the write waited for its time-outs";
    ASSERT_TRUE(write->Ended(0ms));
    EXPECT_TRUE(write->Get());  // failed

    ASSERT_TRUE(WaitUntil([&] { return !node.Aborts().empty(); }));
    const Frame8 abort = node.Aborts().front();
    EXPECT_EQ(abort[0], sdo::cmd::kAbort);
    EXPECT_EQ(abort[1] | abort[2] << 8, kIndex);
    EXPECT_EQ(Le32(abort, 4), 0x05010002u);
    const std::vector<klp_test::SentFrame> sent = SentOn(sdo::kRequestBase + kNode);
    EXPECT_EQ(sent.size(), 1u + 127u + 1u);  // the initiation, the one block, the abort
    EXPECT_EQ(node.Aborts().size(), 1u);
}

// A block-upload node that goes on streaming segments past the 2 bytes it announced: the read ends
// at the first segment past them with the client's abort, instead of lasting as long as the node
// streams. No tick is given: a read that ends did not wait for a time-out.
TEST_F(SdoThroughStackTest, UploadSegmentsPastTheAnnouncedSizeEndTheReadAtOnce) {
    UseManualTicks();
    OpenOnBus();
    if (HasFatalFailure()) return;
    const ScriptedNode node(StreamingUploadNode{});
    constexpr std::size_t kRoom = 64;
    const SharedRecord r(static_cast<std::int32_t>(kRoom), kRoom);
    std::fill_n(r->data, kRoom, 0xCC);
    const auto read = r.Start(false, 2000);
    EXPECT_TRUE(EndsWithoutTicks(*read)) << "the read lasted as long as the node streamed";
    ASSERT_TRUE(read->Ended(0ms));
    EXPECT_TRUE(read->Get());  // failed

    ASSERT_TRUE(WaitUntil([&] { return !node.Aborts().empty(); }));
    const Frame8 abort = node.Aborts().front();
    EXPECT_EQ(abort[0], sdo::cmd::kAbort);
    EXPECT_EQ(abort[1] | abort[2] << 8, kIndex);
    EXPECT_EQ(Le32(abort, 4), 0x04000000u);
    // Nothing confirmed: the abort came within the first block.
    for (const klp_test::SentFrame& f : SentOn(sdo::kRequestBase + kNode)) {
        EXPECT_NE(f.data[0], sdo::cmd::kBlockConfirm);
    }
    for (std::size_t i = 2; i < kRoom; ++i) ASSERT_EQ(r->data[i], 0xCC) << i;
}

// A caller polling COMMPROGKLP (a download tool's window thread) while the dispatcher is inside a
// block download, held by an adapter whose queue takes no frames: every poll returns at once, and
// the download goes on once the bus takes frames again.
TEST_F(SdoThroughStackTest, ProgressIsPolledWhileTheBusHoldsTheDispatcherInABlock) {
    OpenOnBus();
    if (HasFatalFailure()) return;
    bool held = false;
    const ScriptedNode node([script = BlockDownloadNode{}, &held](const Frame8& f) mutable {
        std::vector<Frame8> answers = script(f);
        // From the answer to the initiation on, the bus takes no frames.
        if (!held && IsBlockDownloadCommand(f, sdo::cmd::kBlockInitiate)) {
            held = true;
            canapi_recorder_hold_transmits(1);
        }
        return answers;
    });
    const SharedRecord r(2000, 2000);
    const auto write = r.Start(true, 60000);  // no time-out is meant to pass, however busy the machine
    // The first segment is the dispatcher's, inside the block: the recorder logs it as it comes, and
    // holds it.
    const std::string first_segment = "[" + std::to_string(sdo::kRequestBase + kNode) + ",8,1,";
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& line : LogLinesStartingWith("ca_TransmitCanCard_1(")) {
            if (line.find(first_segment) != std::string::npos) return true;
        }
        return false;
    }));
    ASSERT_GT(canapi_recorder_held_transmits(), 0u);

    test_support::CallOnThread<std::vector<std::int32_t>> polls([] {
        std::vector<std::int32_t> percents;
        for (int i = 0; i < 20; ++i) percents.push_back(COMMPROGKLP(kNode));
        return percents;
    });
    const bool polled = polls.Ended(5s);
    const std::size_t sent_while_held = SentOn(sdo::kRequestBase + kNode).size();
    canapi_recorder_hold_transmits(0);
    ASSERT_TRUE(polled) << "COMMPROGKLP waited for the bus";
    for (const std::int32_t percent : polls.Get()) {
        EXPECT_GE(percent, 0);
        EXPECT_LT(percent, 100);
    }
    EXPECT_EQ(sent_while_held, 1u);  // the initiation; the block waited for the bus

    ASSERT_TRUE(write->Ended());
    EXPECT_FALSE(write->Get());  // written
    EXPECT_EQ(COMMPROGKLP(kNode), 100);
    EXPECT_TRUE(node.Aborts().empty());
}

}  // namespace
