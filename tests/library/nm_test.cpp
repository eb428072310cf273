// Network management of the library's node: announcements, id assignment, NM commands and node
// guarding. A fresh engine is driven alone through a port; the library's instance is driven on the
// running stack, with the bus master played through the recording channel.
#include <gtest/gtest.h>

#include <vector>

#include "library/nm.h"
#include "library/os_layer.h"
#include "tests/library/buffer_store.h"
#include "tests/library/protocol_fixture.h"

namespace {

using klp_test::Bytes;
using klp_test::ProtocolStackTest;
using klp_test::SentOn;
using klp_test::WaitSent;

// COB-ID of the announcements of identity word 15, which is the library's own node: its
// announcement data starts with 0x0F.
constexpr std::uint16_t kAnnounce = 0x7EF;

// Every NM period is counted in timer ticks, which these tests give themselves: one tick is 50 ms
// of the running library.
class NmTest : public ProtocolStackTest {
protected:
    // The base set-up runs first, then the tests take over the timer ticks, so that no NM period
    // runs out unless a test calls Tick.
    void SetUp() override {
        ProtocolStackTest::SetUp();
        UseManualTicks();
    }
    // Counts every frame recorded on the announcement COB-ID so far, not only those since the last
    // check.
    static std::size_t Announced() { return SentOn(kAnnounce).size(); }
};

constexpr int kAnnounceTicks = 10;   // 500 ms
// The supervision period: an operational node that gets no guard request for this many ticks drops
// its id and announces again.
constexpr int kSuperviseTicks = 20;  // 1 s

// One network management engine with its own buffers, a bus that records what it sends and
// timer 0 counted down by the test. Events the engine posts, and the timer's expiry, reach it as
// the dispatcher would hand them on, on the test's thread.
class NmRig final : public klp::NmPort {
public:
    // The engine takes the rig as its port. buffers is declared before nm, so the store already
    // exists when the engine is built.
    NmRig() : nm(*this) {}

    void ReleaseBuffer(klp::CANBuf* buf) override { buffers.Give(buf); }
    // Records a copy of the frame, then hands the buffer back at once. Every buffer the engine
    // sends is therefore returned, which lets Outstanding reach 0.
    void Send(klp::CANBuf* buf) override {
        klp_test::SentFrame f;
        f.cob_id = buf->cob_id;
        f.dlc = buf->dlc;
        f.rtr = buf->rtr != 0;
        std::copy(std::begin(buf->data), std::end(buf->data), f.data.begin());
        sent.push_back(f);
        buffers.Give(buf);
    }
    // Only stores the count. Tick counts it down, and a value of 0 means the timer is not running.
    void StartTimer(std::uint8_t ticks) override { timer_ticks = ticks; }
    void StopTimer() override { timer_ticks = 0; }
    // Posting only counts the event. The engine gets it later from DeliverPosted, never from
    // inside the Handle call that posted it.
    void PostTimerEvent() override { ++posted; }

    // Loops until the count is 0, so events posted while an earlier one is handled are delivered
    // too. Each event comes with a fresh buffer.
    void DeliverPosted() {
        while (posted > 0) {
            --posted;
            nm.Handle(klp::nm_event::kTimer, buffers.Take());
        }
    }
    // After StartTimer(10), nine calls leave one tick and the tenth call fires kTimer. The expired
    // timer stays stopped unless the engine arms it again while handling that event.
    void Tick(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) {
            if (timer_ticks > 0 && --timer_ticks == 0) nm.Handle(klp::nm_event::kTimer, buffers.Take());
            DeliverPosted();
        }
    }
    // The frame reaches the engine in a buffer from the store, and any events it posts follow
    // before Receive returns.
    void Receive(std::uint8_t event, std::uint16_t cob_id, std::initializer_list<std::uint8_t> data,
                 bool remote = false) {
        nm.Handle(event, buffers.Take(cob_id, data, remote));
        DeliverPosted();
    }
    std::vector<klp_test::SentFrame> SentOn(std::uint16_t cob_id) const {
        std::vector<klp_test::SentFrame> frames;
        for (const klp_test::SentFrame& f : sent) {
            if (f.cob_id == cob_id) frames.push_back(f);
        }
        return frames;
    }

    klp_test::BufferStore buffers;
    klp::NetworkManagement nm;
    // Only one running timer is modelled: a new StartTimer replaces the count.
    int timer_ticks = 0;  // 0: stopped
    int posted = 0;
    std::vector<klp_test::SentFrame> sent;
};

TEST(NmEngine, FreshInstanceLivesTheNodeCycleAlone) {
    NmRig rig;
    EXPECT_EQ(rig.nm.State(), 0);
    EXPECT_EQ(rig.nm.OwnNodeId(), klp::kNoNodeId);
    EXPECT_FALSE(rig.nm.Ready());
    EXPECT_FALSE(rig.nm.Stopped());

    // Announces at once, then every 10 ticks.
    rig.nm.Start(true);
    // The first announcement needs no tick; delivering the events posted by Start is enough.
    rig.DeliverPosted();
    EXPECT_EQ(rig.nm.State(), klp::kNmNoId);
    ASSERT_EQ(rig.SentOn(kAnnounce).size(), 1u);
    EXPECT_EQ(rig.SentOn(kAnnounce)[0].data, Bytes({0x0F, 0x00, 0x0A, 0, 0, 0, 0x01, 0x00}));
    // Nine ticks send nothing more, and the tenth brings the second announcement.
    rig.Tick(9);
    EXPECT_EQ(rig.SentOn(kAnnounce).size(), 1u);
    rig.Tick();
    EXPECT_EQ(rig.SentOn(kAnnounce).size(), 2u);

    // The master's assignment: the id, the reply, no more announcements.
    rig.Receive(klp::nm_event::kAssign, 0x7EA, {1, 5, 0x0F, 0x00, 0x0A, 0, 0, 0});
    EXPECT_EQ(rig.nm.State(), klp::kNmAssigned);
    EXPECT_EQ(rig.nm.OwnNodeId(), 5);
    EXPECT_TRUE(rig.nm.Ready());
    ASSERT_EQ(rig.SentOn(0x7E9).size(), 1u);
    EXPECT_EQ(rig.SentOn(0x7E9)[0].data, Bytes({1, 5, 0x01, 0x00, 0x0A, 0, 0, 0}));
    // Sixty ticks are six announcement periods, with not one announcement.
    rig.Tick(60);
    EXPECT_EQ(rig.SentOn(kAnnounce).size(), 2u);

    // Started and guarded: replies with the toggling state.
    rig.Receive(klp::nm_event::kCommand, 0x000, {1, 0, 0});
    EXPECT_TRUE(rig.nm.Operational());
    rig.Receive(klp::nm_event::kGuard, 0x7C5, {}, true);
    // A guard request one tick before the period ends starts the supervision period again.
    rig.Tick(kSuperviseTicks - 1);
    rig.Receive(klp::nm_event::kGuard, 0x7C5, {}, true);
    const std::vector<klp_test::SentFrame> replies = rig.SentOn(0x7C5);
    ASSERT_EQ(replies.size(), 2u);
    // The state byte is 0x08, and bit 7 toggles from one reply to the next: 0x08, then 0x88.
    EXPECT_EQ(replies[0].data[0], 0x08);
    EXPECT_EQ(replies[1].data[0], 0x88);
    EXPECT_EQ(replies[1].dlc, 1);
    EXPECT_FALSE(replies[1].rtr);

    // No guard for a whole supervision period: back to no id, announcing at once.
    rig.Tick(kSuperviseTicks - 1);
    EXPECT_TRUE(rig.nm.Operational());
    rig.Tick();
    EXPECT_EQ(rig.nm.State(), klp::kNmNoId);
    EXPECT_EQ(rig.nm.OwnNodeId(), klp::kNoNodeId);
    // The fallback announces at once, without waiting a period.
    EXPECT_EQ(rig.SentOn(kAnnounce).size(), 3u);
    // Every buffer taken from the store has come back, including those handed in with events and
    // frames.
    EXPECT_EQ(rig.buffers.Outstanding(), 0u);
}

// Two engines side by side: frames and commands fed to one must not reach the state, timer or bus
// of the other.
TEST(NmEngine, InstancesKeepTheirOwnState) {
    NmRig a;
    NmRig b;
    a.nm.Start(false);
    b.nm.Start(false);
    a.Receive(klp::nm_event::kAssign, 0x7EA, {1, 7, 0x0F, 0x00, 0x0A, 0, 0, 0});
    // Command 2 with node 0 stops every node.
    a.Receive(klp::nm_event::kCommand, 0x000, {2, 0, 0});  // stop to every node
    EXPECT_EQ(a.nm.OwnNodeId(), 7);
    EXPECT_TRUE(a.nm.Stopped());
    EXPECT_EQ(b.nm.State(), klp::kNmNoId);
    EXPECT_EQ(b.nm.OwnNodeId(), klp::kNoNodeId);
    EXPECT_FALSE(b.nm.Stopped());
    // b's timer was never armed by a's traffic.
    EXPECT_EQ(b.timer_ticks, 0);
    EXPECT_TRUE(b.sent.empty());
}

TEST(NmAnnounceFrame, CobIdAndDataFollowTheIdentityWord) {
    struct Case {
        std::uint16_t identity_word;
        std::uint16_t cob_id;
        std::uint8_t dlc;
        std::array<std::uint8_t, 8> data;
    };
    const Case cases[] = {
        {15, 0x7EF, 8, Bytes({0x0F, 0x00, 0x0A, 0, 0, 0, 0x01, 0x00})},
        {3, 0x7F0, 8, Bytes({0x03, 0x00, 0x0A, 0, 0, 0, 0x01, 0x00})},
        {7, 0x7EC, 0, Bytes({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity_word);
        // The buffer is filled with 0xEE and its remote flag set, so the checks show that the
        // builder writes every byte and the flag rather than leaving old values.
        klp::CANBuf buf{};
        for (std::uint8_t& b : buf.data) b = 0xEE;
        buf.rtr = 1;
        klp::NM_BuildAnnounce(c.identity_word, buf);
        EXPECT_EQ(buf.cob_id, c.cob_id);
        EXPECT_EQ(buf.dlc, c.dlc);
        EXPECT_EQ(buf.rtr, 0);
        EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), buf.data));
    }
}

TEST_F(NmTest, AnnouncesAtOnceThenEvery500ms) {
    OpenProtocol();
    EXPECT_EQ(klp::NM_State(), klp::kNmNoId);
    EXPECT_EQ(klp::NM_OwnNodeId(), klp::kNoNodeId);
    // WaitSent is used because the stack runs on its own thread. The first frame needs no tick.
    ASSERT_TRUE(WaitSent(kAnnounce, 1)) << "the first announcement needs no tick";
    // Two periods: nine ticks add nothing, and the tenth adds one announcement.
    for (std::size_t announced = 1; announced < 3; ++announced) {
        Tick(kAnnounceTicks - 1);
        EXPECT_EQ(Announced(), announced);
        Tick();
        EXPECT_EQ(Announced(), announced + 1);
    }
    const klp_test::SentFrame first = SentOn(kAnnounce).front();
    EXPECT_EQ(first.dlc, 8);
    EXPECT_EQ(first.data, Bytes({0x0F, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x01, 0x00}));
}

TEST_F(NmTest, MatchingAssignmentGivesIdAndReplyAndEndsAnnouncements) {
    OpenProtocol();
    ASSERT_TRUE(WaitSent(kAnnounce, 1));
    AssignId(5);
    ASSERT_TRUE(WaitSent(0x7E9, 1));
    const klp_test::SentFrame reply = SentOn(0x7E9).front();
    EXPECT_EQ(reply.dlc, 8);
    EXPECT_EQ(reply.data, Bytes({1, 5, 0x01, 0x00, 0x0A, 0, 0, 0}));
    const std::size_t announced = Announced();
    Tick(3 * kAnnounceTicks);
    EXPECT_EQ(Announced(), announced);
}

// All cases run on one open stack, so a rejected frame must leave nothing behind that would change
// how the next case is judged.
TEST_F(NmTest, AssignmentsThatDoNotFitAreIgnored) {
    struct Case {
        const char* name;
        std::initializer_list<std::uint8_t> data;
    };
    const Case cases[] = {
        {"other identity value", {1, 5, 0x0F, 0x00, 0x0B, 0, 0, 0}},
        {"other identity word", {1, 5, 0x0E, 0x00, 0x0A, 0, 0, 0}},
        {"id 0", {1, 0, 0x0F, 0x00, 0x0A, 0, 0, 0}},
        {"id 32", {1, 32, 0x0F, 0x00, 0x0A, 0, 0, 0}},
        {"id 255", {1, 255, 0x0F, 0x00, 0x0A, 0, 0, 0}},
        {"DLC 7", {1, 5, 0x0F, 0x00, 0x0A, 0, 0}},
    };
    OpenProtocol();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inject(0x7EA, c.data);
        Settle();
        EXPECT_EQ(klp::NM_OwnNodeId(), klp::kNoNodeId);
        EXPECT_EQ(klp::NM_State(), klp::kNmNoId);
    }
    EXPECT_TRUE(SentOn(0x7E9).empty());
}

// A non-matching assignment arrives two ticks after the announcement. The next announcement then
// waits 20 ticks from that frame, not the 8 ticks left of its period, and after that the 10-tick
// rhythm returns.
TEST_F(NmTest, AssignmentFramePushesNextAnnouncementToOneSecond) {
    OpenProtocol();
    ASSERT_TRUE(WaitSent(kAnnounce, 1));
    Tick(2);
    Inject(0x7EA, {1, 5, 0x0F, 0x00, 0x0B, 0, 0, 0});
    Settle();
    Tick(kSuperviseTicks - 1);
    EXPECT_EQ(Announced(), 1u);
    Tick();
    EXPECT_EQ(Announced(), 2u);
    // Then every 500 ms again.
    Tick(kAnnounceTicks);
    EXPECT_EQ(Announced(), 3u);
}

TEST_F(NmTest, RangeAndBoundQueriesAnswerOnlyForTheIdentity) {
    struct Case {
        const char* name;
        std::vector<std::array<std::uint8_t, 8>> frames;
        std::size_t answers;
    };
    // Command 6 asks for a range of identity words (low and high, 16 bits each), and 15 must lie
    // inside it. Command 7 sets a lower bound on the identity value, and command 8 sets an upper
    // bound; the node answers command 8 only when 10 lies between the bounds. The last case shows
    // that a lower bound is used up by one upper bound.
    const Case cases[] = {
        {"range holding 15", {Bytes({6, 0x0F, 0, 0x0F, 0})}, 1},
        {"range below", {Bytes({6, 0x00, 0, 0x0E, 0})}, 0},
        {"range above", {Bytes({6, 0x10, 0, 0xFF, 0})}, 0},
        {"bounds around 10", {Bytes({7, 0x0F, 0, 5, 0, 0, 0}), Bytes({8, 0x0F, 0, 0x20, 0, 0, 0})}, 1},
        {"lower bound above 10", {Bytes({7, 0x0F, 0, 11, 0, 0, 0}), Bytes({8, 0x0F, 0, 0x20, 0, 0, 0})}, 0},
        {"upper bound below 10", {Bytes({7, 0x0F, 0, 5, 0, 0, 0}), Bytes({8, 0x0F, 0, 9, 0, 0, 0})}, 0},
        {"upper bound without lower", {Bytes({8, 0x0F, 0, 0x20, 0, 0, 0})}, 0},
        {"lower bound of another word", {Bytes({7, 0x0E, 0, 5, 0, 0, 0}), Bytes({8, 0x0F, 0, 0x20, 0, 0, 0})}, 0},
        {"upper bound used up",
         {Bytes({7, 0x0F, 0, 5, 0, 0, 0}), Bytes({8, 0x0F, 0, 0x20, 0, 0, 0}), Bytes({8, 0x0F, 0, 0x20, 0, 0, 0})},
         1},
    };
    OpenProtocol();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts only the answers added by this case's frames, since all cases share one
        // recording.
        const std::size_t before = SentOn(0x7E6).size();
        for (const auto& f : c.frames) {
            ASSERT_TRUE(canapi_recorder::Inject(
                canapi_recorder::ReceiveRecord(0x7EA, {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]})));
        }
        Settle();
        const std::vector<klp_test::SentFrame> answers = SentOn(0x7E6);
        ASSERT_EQ(answers.size() - before, c.answers);
        // Answers to queries are empty frames with DLC 0.
        for (std::size_t i = before; i < answers.size(); ++i) EXPECT_EQ(answers[i].dlc, 0);
    }
}

TEST_F(NmTest, CommandsChangeStateAndStoppedFlag) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> commands;
        std::uint8_t state;
        bool stopped;
    };
    // The table expects state 8 after a start, 4 while the node is assigned but not running, and 2
    // after a reset, which also drops the id. A start with DLC 2 or addressed to another node
    // leaves the state at 4.
    const Case cases[] = {
        {"start to every node", {{1, 0, 0}}, 8, false},
        {"start to own id", {{1, 5, 0}}, 8, false},
        {"start to another node", {{1, 6, 0}}, 4, false},
        {"start with DLC 2", {{1, 0}}, 4, false},
        {"stop to every node", {{1, 0, 0}, {2, 0, 0}}, 4, true},
        {"stop to own id", {{1, 0, 0}, {2, 5, 0}}, 4, false},
        {"stopped flag cleared", {{2, 0, 0}, {0x82, 0, 0}}, 4, false},
        {"reset", {{1, 0, 0}, {0x81, 0, 0}}, 2, true},
        {"unknown command", {{0x33, 0, 0}}, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts over with a clean recording and a freshly opened stack, then is
        // assigned id 5.
        canapi_recorder_reset();
        OpenProtocol();
        AssignId(5);
        for (const auto& cmd : c.commands) {
            canapi_recorder::Record r{};
            r[0] = 0x7001;
            r[1] = 0x000;
            // The record's third word carries the DLC, so a two-byte command goes out as a
            // two-byte frame.
            r[2] = static_cast<std::uint32_t>(cmd.size());
            for (std::size_t i = 0; i < cmd.size(); ++i) r[3 + i] = cmd[i];
            ASSERT_TRUE(canapi_recorder::Inject(r));
        }
        Settle();
        EXPECT_EQ(klp::NM_State(), c.state);
        EXPECT_EQ(klp::NM_Stopped(), c.stopped);
        // Only state 2 loses the id; every other row keeps 5.
        EXPECT_EQ(klp::NM_OwnNodeId(), c.state == 2 ? klp::kNoNodeId : 5);
        if (c.state == 2) {
            // Back to announcing, the first one after 500 ms.
            const std::size_t announced = Announced();
            Tick(kAnnounceTicks - 1);
            EXPECT_EQ(Announced(), announced);
            Tick();
            EXPECT_EQ(Announced(), announced + 1);
        }
        // Closed so that the next case opens the stack anew.
        klp::close_KLP();
    }
}

TEST_F(NmTest, CommandsBeforeAssignmentAreIgnored) {
    OpenProtocol();
    Inject(0x000, {1, 0, 0});
    Settle();
    EXPECT_EQ(klp::NM_State(), klp::kNmNoId);
}

TEST_F(NmTest, OperationalNodeAnswersGuardsWithTogglingState) {
    OpenProtocol();
    AssignId(5);
    StartNode();
    Inject(0x7C5, {}, true);
    ASSERT_TRUE(WaitSent(0x7C5, 1));
    Inject(0x7C5, {}, true);
    ASSERT_TRUE(WaitSent(0x7C5, 2));
    Inject(0x7C5, {}, true);
    ASSERT_TRUE(WaitSent(0x7C5, 3));
    // Settle lets any frame caused by the node's own replies be handled before the replies are
    // counted.
    Settle();
    // Three requests, three replies: the node never answers its own reply.
    const std::vector<klp_test::SentFrame> replies = SentOn(0x7C5);
    ASSERT_EQ(replies.size(), 3u);
    const std::uint8_t expected[] = {0x08, 0x88, 0x08};
    for (std::size_t i = 0; i < replies.size(); ++i) {
        EXPECT_EQ(replies[i].dlc, 1) << i;
        EXPECT_FALSE(replies[i].rtr) << i;
        EXPECT_EQ(replies[i].data[0], expected[i]) << i;
    }
}

TEST_F(NmTest, GuardsAreNotAnsweredBeforeStart) {
    OpenProtocol();
    AssignId(5);
    Inject(0x7C5, {}, true);
    Settle();
    // Assigned but not started, the node sends no reply to a guard request and keeps its state.
    EXPECT_TRUE(SentOn(0x7C5).empty());
    EXPECT_EQ(klp::NM_State(), klp::kNmAssigned);
}

TEST_F(NmTest, WithoutGuardingFallsBackAfterOneSecond) {
    OpenProtocol();
    AssignId(5);
    StartNode();
    const std::size_t announced = Announced();
    Tick(kSuperviseTicks - 1);
    EXPECT_EQ(klp::NM_State(), klp::kNmOperational);
    Tick();
    EXPECT_EQ(klp::NM_State(), klp::kNmNoId);
    EXPECT_EQ(klp::NM_OwnNodeId(), klp::kNoNodeId);
    // The fallback announcement goes out at once, with no tick added after the 20th.
    EXPECT_EQ(Announced(), announced + 1) << "announces again at once";
}

TEST_F(NmTest, RegularGuardingKeepsNodeOperational) {
    OpenProtocol();
    AssignId(5);
    StartNode();
    // Each guard comes one tick before the supervision period would end.
    for (int i = 0; i < 6; ++i) {
        Inject(0x7C5, {}, true);
        Settle();
        Tick(kSuperviseTicks - 1);
        EXPECT_EQ(klp::NM_State(), klp::kNmOperational) << i;
    }
    EXPECT_EQ(SentOn(0x7C5).size(), 6u);
}

}  // namespace
