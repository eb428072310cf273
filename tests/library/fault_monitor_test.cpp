// The fault list (decoding, refreshing, ageing), a fresh fault monitor driven alone through a
// port, and the library's fault thread on the running stack.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <thread>

#include "library/can_disp.h"
#include "library/fault_monitor.h"
#include "library/os_layer.h"
#include "tests/library/buffer_store.h"
#include "tests/library/protocol_fixture.h"

namespace {

using namespace std::chrono_literals;
using klp::FaultFields;
using klp::FaultList;
using klp_test::ProtocolStackTest;
using klp_test::WaitUntil;

FaultFields Fields(std::uint16_t code, std::uint16_t fault_class) {
    FaultFields f;
    f.code = code;
    f.fault_class = fault_class;
    return f;
}

TEST(FaultDecode, FieldsFollowTheReportFormat) {
    struct Case {
        const char* name;
        std::uint8_t format;
        std::uint8_t dlc;
        std::uint8_t data[8];
        FaultFields expected;
    };
    // Format 1 packs code (9 bits), class (4) and flag (1) into one word: 0x105 | 10 << 9 | 1 << 13.
    const Case cases[] = {
        {"packed", 1, 4, {0x05, 0x35, 0x34, 0x12, 0xEE, 0xEE, 0xEE, 0xEE}, {0x105, 10, 1, 0x1234}},
        {"packed, flag clear", 1, 4, {0xFF, 0x01, 0, 0}, {0x1FF, 0, 0, 0}},
        {"one field each", 2, 7, {0x34, 0x12, 0x02, 0x00, 0x01, 0xCD, 0xAB, 0xEE}, {0x1234, 2, 1, 0xABCD}},
        {"short frame: stale bytes count as 0", 2, 2, {0x34, 0x12, 0x02, 0x00, 0x01, 0xCD, 0xAB, 0}, {0x1234, 0, 0, 0}},
        {"format unknown", 0, 8, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
        {"format 3", 3, 8, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FaultFields f = klp::DecodeFault(c.format, c.dlc, c.data);
        EXPECT_EQ(+f.code, +c.expected.code);
        EXPECT_EQ(+f.fault_class, +c.expected.fault_class);
        EXPECT_EQ(+f.flag, +c.expected.flag);
        EXPECT_EQ(+f.extra, +c.expected.extra);
    }
}

class FaultListTest : public ::testing::Test {
protected:
    void SetUp() override { list_.Create(); }
    void AgePasses(int passes) {
        for (int i = 0; i < passes; ++i) list_.Age(klp::kFaultAgeingStepMs);
    }
    FaultList list_;
};

TEST_F(FaultListTest, FaultReportedOnceLivesSixtySeconds) {
    list_.Report(4, Fields(0x10, 3));
    AgePasses(239);
    ASSERT_EQ(list_.Count(), 1);
    EXPECT_EQ(+list_.At(0)->life_ms, 250);
    AgePasses(1);
    EXPECT_EQ(list_.Count(), 0);
}

TEST_F(FaultListTest, RepeatedReportRefreshesLifeByClass) {
    list_.Report(4, Fields(0x10, 3));
    AgePasses(100);
    list_.Report(4, Fields(0x10, 2));  // still active
    EXPECT_EQ(+list_.At(0)->life_ms, klp::kFaultLifeMs);
    list_.Report(4, Fields(0x10, 0));  // cleared: three more seconds
    ASSERT_EQ(list_.Count(), 1);
    EXPECT_EQ(+list_.At(0)->life_ms, klp::kFaultClearedLifeMs);
    EXPECT_EQ(+list_.At(0)->fault_class, 3);  // a refresh changes only the life
    AgePasses(11);
    EXPECT_EQ(list_.Count(), 1);
    AgePasses(1);
    EXPECT_EQ(list_.Count(), 0);
}

TEST_F(FaultListTest, NewClassZeroFaultStartsWithSixtySeconds) {
    list_.Report(4, Fields(0x10, 0));
    EXPECT_EQ(+list_.At(0)->life_ms, klp::kFaultLifeMs);
}

TEST_F(FaultListTest, RecordsAreKeyedByNodeAndCode) {
    list_.Report(4, Fields(0x10, 1));
    list_.Report(4, Fields(0x11, 1));
    list_.Report(5, Fields(0x10, 1));
    list_.Report(5, Fields(0x10, 1));
    ASSERT_EQ(list_.Count(), 3);
    EXPECT_EQ(+list_.At(0)->node, 4);
    EXPECT_EQ(+list_.At(1)->code, 0x11);
    EXPECT_EQ(+list_.At(2)->node, 5);
}

TEST_F(FaultListTest, EveryRecordAgesInAPassThatRemovesOne) {
    list_.Report(1, Fields(0x10, 1));
    list_.Report(1, Fields(0x10, 0));  // first record: 3 s left
    list_.Report(2, Fields(0x20, 1));
    list_.Report(3, Fields(0x30, 1));
    AgePasses(12);
    ASSERT_EQ(list_.Count(), 2);
    EXPECT_EQ(+list_.At(0)->node, 2);
    EXPECT_EQ(+list_.At(0)->life_ms, klp::kFaultLifeMs - 12 * 250);
    EXPECT_EQ(+list_.At(1)->life_ms, klp::kFaultLifeMs - 12 * 250);
}

TEST_F(FaultListTest, LookupsOutsideTheListGiveNothing) {
    list_.Report(1, Fields(0x10, 1));
    EXPECT_TRUE(list_.At(0).has_value());
    EXPECT_FALSE(list_.At(1).has_value());
    EXPECT_FALSE(list_.At(-1).has_value());
    list_.Free();
    EXPECT_FALSE(list_.At(0).has_value());
    list_.Report(1, Fields(0x10, 1));  // no list, nothing to add to
    EXPECT_EQ(list_.Count(), 0);
}

// One fault monitor with its own buffers and mailbox, a node 1 that answers the format read as
// told, and a stop after a given number of rounds. A round that finds the mailbox empty stands
// for a whole wait of kFaultWaitTicks without a fault frame.
class FaultRig final : public klp::FaultPort {
public:
    FaultRig() : monitor(*this) {}

    void ReleaseBuffer(klp::CANBuf* buf) override { buffers.Give(buf); }
    void Forward(klp::CANBuf* buf) override { mailbox.push_back(buf); }
    klp::CANBuf* Wait(std::int16_t ticks) override {
        EXPECT_EQ(ticks, klp::kFaultWaitTicks);
        if (mailbox.empty()) return nullptr;
        klp::CANBuf* buf = mailbox.front();
        mailbox.pop_front();
        return buf;
    }
    bool Stopping() override { return rounds_left-- <= 0; }
    bool Broken() override { return false; }
    void Pause() override { ADD_FAILURE() << "paused on a stack that is not broken"; }
    klp::SdoResult Upload(std::uint8_t node, std::uint16_t index, std::uint8_t sub_index, std::uint8_t* data,
                          std::int32_t length) override {
        ++format_reads;
        EXPECT_EQ(node, 1);
        EXPECT_EQ(index, 0x100B);
        EXPECT_EQ(sub_index, 0);
        klp::SdoResult result;
        if (node_one_format == 0 || length < 2) return result;
        data[0] = 0x00;
        data[1] = node_one_format;
        result.outcome = klp::SdoOutcome::kDone;
        result.bytes = 2;
        return result;
    }

    // A fault frame of `node` as the dispatcher hands it on.
    void Report(std::uint16_t node, std::initializer_list<std::uint8_t> data) {
        monitor.Queue(buffers.Take(node, data));
    }
    // Runs the fault thread's loop (which creates the list) on the test's thread for that many
    // rounds.
    void Run(int rounds) {
        rounds_left = rounds;
        monitor.Run();
    }
    // More rounds of a loop that has run.
    void Serve(int rounds) {
        for (int i = 0; i < rounds; ++i) monitor.Serve();
    }

    klp_test::BufferStore buffers;
    std::deque<klp::CANBuf*> mailbox;
    int rounds_left = 0;
    std::uint8_t node_one_format = 0;  // 0: node 1 does not answer
    int format_reads = 0;
    klp::FaultMonitor monitor;
};

TEST(FaultMonitorEngine, FreshInstanceRecordsAgesAndReadsTheFormatOnce) {
    FaultRig rig;
    rig.node_one_format = 2;
    EXPECT_FALSE(rig.monitor.List().Exists());
    rig.Report(5, {0x34, 0x12, 0x02, 0x00, 0x01, 0xCD, 0xAB});
    rig.Report(6, {0x35, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(rig.monitor.Backlog(), 2);
    rig.Run(2);
    EXPECT_FALSE(rig.monitor.Running());
    EXPECT_EQ(rig.monitor.Backlog(), 0);
    EXPECT_EQ(rig.format_reads, 1);
    ASSERT_EQ(rig.monitor.List().Count(), 2);
    const TFAULTRECORD first = *rig.monitor.List().At(0);
    EXPECT_EQ(+first.node, 5);
    EXPECT_EQ(+first.code, 0x1234);
    EXPECT_EQ(+first.fault_class, 2);
    EXPECT_EQ(+first.flag, 1);
    EXPECT_EQ(+first.extra, 0xABCD);
    EXPECT_EQ(+rig.monitor.List().At(1)->code, 0x1235);

    // Quiet rounds age the list by one step each: a record lives 240 of them.
    rig.Serve(239);
    EXPECT_EQ(rig.monitor.List().Count(), 2);
    EXPECT_EQ(+rig.monitor.List().At(0)->life_ms, klp::kFaultAgeingStepMs);
    rig.Serve(1);
    EXPECT_EQ(rig.monitor.List().Count(), 0);
    EXPECT_EQ(rig.buffers.Outstanding(), 0u);
}

TEST(FaultMonitorEngine, UnknownFormatIsAskedAgainWithEachReport) {
    FaultRig rig;
    rig.Report(3, {0x05, 0x35});
    rig.Report(3, {0x06, 0x35});
    rig.Run(2);
    EXPECT_EQ(rig.format_reads, 2);
    // Without a format the fields stay 0: both reports are the same fault.
    ASSERT_EQ(rig.monitor.List().Count(), 1);
    EXPECT_EQ(+rig.monitor.List().At(0)->code, 0);
    rig.node_one_format = 1;
    rig.Report(3, {0x05, 0x35});
    rig.Report(3, {0x05, 0x35});
    rig.Serve(2);
    EXPECT_EQ(rig.format_reads, 3);
    EXPECT_EQ(rig.monitor.List().Count(), 2);
    EXPECT_EQ(+rig.monitor.List().At(1)->code, 0x105);
}

TEST(FaultMonitorEngine, BacklogIsCappedPerInstance) {
    FaultRig rig;
    FaultRig other;
    for (int i = 0; i < klp::kFaultBacklogMax + 5; ++i) rig.Report(4, {1, 0});
    other.Report(4, {1, 0});
    EXPECT_EQ(rig.monitor.Backlog(), klp::kFaultBacklogMax);
    EXPECT_EQ(rig.mailbox.size(), static_cast<std::size_t>(klp::kFaultBacklogMax));
    EXPECT_EQ(rig.buffers.Outstanding(), static_cast<std::size_t>(klp::kFaultBacklogMax));
    EXPECT_EQ(other.monitor.Backlog(), 1);
    rig.Run(klp::kFaultBacklogMax);
    EXPECT_EQ(rig.monitor.Backlog(), 0);
    EXPECT_EQ(rig.buffers.Outstanding(), 0u);
    EXPECT_EQ(rig.monitor.List().Count(), 1);
}

class FaultThreadTest : public ProtocolStackTest {
protected:
    void OpenAndResume() {
        OpenProtocol();
        klp::CAN_SetSdoChannelOpen(true);
        klp::OS_ResumeFaultThread();
        ASSERT_TRUE(WaitUntil([] { return klp::FAULT_Running(); }));
    }
};

TEST_F(FaultThreadTest, ReadsReportFormatFromNodeOneAndDecodes) {
    // As node 1 the library answers the format query itself: its 0x100B holds 0x0100, format 1.
    OpenAndResume();
    AssignId(1);
    Inject(0x045, {0x05, 0x35, 0x34, 0x12});
    ASSERT_TRUE(WaitUntil([] { return klp::TheFaultMonitor()->List().Count() == 1; }));
    const TFAULTRECORD r = *klp::TheFaultMonitor()->List().At(0);
    EXPECT_EQ(+r.node, 5);
    EXPECT_EQ(+r.life_ms, klp::kFaultLifeMs);
    EXPECT_EQ(+r.code, 0x105);
    EXPECT_EQ(+r.fault_class, 10);
    EXPECT_EQ(+r.flag, 1);
    EXPECT_EQ(+r.extra, 0x1234);
    // The format query went out once, on the own node's request channel.
    EXPECT_FALSE(klp_test::SentOn(0x7A1).empty());
}

TEST_F(FaultThreadTest, AgesOnlyWhileNoFaultFrameArrives) {
    UseManualTicks();
    OpenAndResume();
    Inject(0x043, {1, 0});  // node 3; no id, so the format stays unknown and fields 0
    ASSERT_TRUE(WaitUntil([] { return klp::TheFaultMonitor()->List().Count() == 1; }));
    // A frame of another node after every fourth tick ends each wait before its fifth.
    for (int i = 0; i < 20; ++i) {
        for (int tick = 1; tick < klp::kFaultWaitTicks; ++tick) klp::OS_TickForTests();
        Inject(0x044, {1, 0});
        Settle();
        ASSERT_TRUE(WaitUntil([] { return klp::FAULT_Backlog() == 0; }));
    }
    EXPECT_EQ(+klp::TheFaultMonitor()->List().At(0)->life_ms, klp::kFaultLifeMs);
    // Quiet ticks: the wait ends at the fifth and the list ages by one step. The life is read after
    // each tick, so a second step (five more ticks into the next wait) cannot slip in unseen.
    ASSERT_TRUE(WaitUntil([] {
        klp::OS_TickForTests();
        return klp::TheFaultMonitor()->List().At(0)->life_ms < klp::kFaultLifeMs;
    }));
    EXPECT_EQ(+klp::TheFaultMonitor()->List().At(0)->life_ms, klp::kFaultLifeMs - klp::kFaultAgeingStepMs);
}

TEST_F(FaultThreadTest, BacklogOfSuspendedThreadIsCapped) {
    OpenProtocol();
    const int free_before = klp::POOL_FreeCount();
    for (int i = 0; i < klp::kFaultBacklogMax + 50; ++i) Inject(0x045, {1, 0});
    Settle();
    EXPECT_EQ(klp::FAULT_Backlog(), klp::kFaultBacklogMax);
    EXPECT_GE(klp::POOL_FreeCount(), free_before - klp::kFaultBacklogMax - 10);
    // Once resumed, the thread drains the backlog into one record.
    klp::OS_ResumeFaultThread();
    ASSERT_TRUE(WaitUntil([] { return klp::FAULT_Backlog() == 0; }));
    EXPECT_EQ(klp::TheFaultMonitor()->List().Count(), 1);
}

// Node 1 never answers the format query: the read would last its 41 ticks (2.05 s), longer than
// the close waits for the fault thread. The close ends the read and completes.
TEST_F(FaultThreadTest, CloseDuringAPendingFormatReadCompletes) {
    OpenAndResume();
    AssignId(5);
    Inject(0x043, {1, 0});
    ASSERT_TRUE(klp_test::WaitSent(0x7A1, 1));  // the format query is out and waits
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(klp::close_KLP());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_TRUE(sinks_.Boxes().empty());  // no fatal error shown
    EXPECT_FALSE(klp::FAULT_Running());
    ExpectNothingLeft();
}

// Nothing of a run carries over to the next start: not the frames still queued for a thread
// that was never resumed, nor the report format read from node 1.
TEST_F(FaultThreadTest, EachStartBeginsWithAFreshMonitor) {
    OpenProtocol();
    Inject(0x045, {1, 0});
    Inject(0x046, {1, 0});
    ASSERT_TRUE(WaitUntil([] { return klp::FAULT_Backlog() == 2; }));
    klp::close_KLP();

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        canapi_recorder_reset();
        OpenAndResume();
        EXPECT_EQ(klp::FAULT_Backlog(), 0);
        // As node 1 the library answers the format query itself.
        AssignId(1);
        Inject(0x045, {0x05, 0x35});
        ASSERT_TRUE(WaitUntil([] { return klp::TheFaultMonitor()->List().Count() == 1; }));
        EXPECT_EQ(+klp::TheFaultMonitor()->List().At(0)->code, 0x105);
        EXPECT_EQ(klp_test::SentOn(0x7A1).size(), 1u) << "the format is read again in each run";
        klp::close_KLP();
    }
}

TEST_F(FaultThreadTest, CloseFreesTheList) {
    OpenAndResume();
    Inject(0x045, {1, 0});
    ASSERT_TRUE(WaitUntil([] { return klp::TheFaultMonitor()->List().Count() == 1; }));
    klp::close_KLP();
    EXPECT_FALSE(klp::TheFaultMonitor()->List().Exists());
    EXPECT_FALSE(klp::FAULT_Running());
    ExpectNothingLeft();
}

}  // namespace
