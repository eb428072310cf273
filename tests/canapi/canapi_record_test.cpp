/*
 * Tests the recording channel of the ca_ API, selected by CANAPI_CHANNEL=record. Each call is
 * logged as text with its arguments, and accepted transmit records are kept for inspection.
 * Injected records queue for ca_GetData_1 and signal a named event, while requested failures or
 * holds change what calls return. The fixture sets the variable before each test, then closes the
 * API and resets the recorder afterwards, so no log, hold or failure count carries over. Open runs
 * the init, reset and card-init sequence that starts a session.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/canapi/canapi.h"
#include "platform/canapi/recorder.h"
#include "platform/kernel/sync.h"

using namespace std::chrono_literals;
using canapi_recorder::Record;

namespace {

// The blocks the interface library passes.
Record InitBlock() { return {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255}; }
Record InstructionBlock() { return {101, 0, 1, 244, 1, 244, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255}; }
// Slot 0 holds the id, slot 1 the byte count, slots 2 onward the data, and slot 11 the remote
// flag; every other slot is zero. For example, 0x7A1 with four bytes becomes
// [1953,4,64,0,16,0,0,…], as logged below.
Record TransmitRecord(std::uint32_t id, std::initializer_list<std::uint32_t> data, bool remote = false) {
    Record r{};
    r[0] = id;
    r[1] = static_cast<std::uint32_t>(data.size());
    std::size_t i = 2;
    for (auto b : data) r[i++] = b;
    r[11] = remote ? 1 : 0;
    return r;
}

class CanapiRecording : public ::testing::Test {
protected:
    void SetUp() override {
        // The third argument overwrites any existing value, so a channel chosen by the environment
        // cannot leak in.
        setenv("CANAPI_CHANNEL", "record", 1);
        canapi_recorder_reset();
    }
    void TearDown() override {
        ca_CloseApi();
        canapi_recorder_reset();
        unsetenv("CANAPI_CHANNEL");
    }
    static void Open() {
        ASSERT_EQ(ca_InitApi_1(11, 0x300), 1);
        ASSERT_EQ(ca_ResetCanCard_1(), 1);
        const Record init = InitBlock();
        ASSERT_EQ(ca_InitCanCard_1(1, 0, 0, 0, init.data(), 7, 0x7F, 0, 0, 0), 1);
    }
};

TEST_F(CanapiRecording, LogsEveryCallWithItsArguments) {
    const Record init = InitBlock(), instruction = InstructionBlock();
    const Record tx = TransmitRecord(0x7A1, {0x40, 0x00, 0x10, 0x00}, false);
    Record rx{};
    std::uint8_t chars[4];
    EXPECT_EQ(ca_InitApi_1(11, 0x300), 1);
    EXPECT_EQ(ca_ResetCanCard_1(), 1);
    EXPECT_EQ(ca_InitCanCard_1(1, 0, 0, 0, init.data(), 7, 0x7F, 0, 0, 0), 1);
    EXPECT_EQ(ca_Instruction_1(instruction.data()), 1);
    EXPECT_EQ(ca_TransmitCanCard_1(1, 0, tx.data()), 1);
    EXPECT_EQ(ca_GetData_1(rx.data()), 0);  // nothing injected
    EXPECT_EQ(ca_ResetSoftwareFilterMask_1(1), 1);
    EXPECT_EQ(ca_SetAllId_1(1, 2), 1);
    EXPECT_EQ(ca_SetFilterId_1(1, 0x7E9, 1), 1);
    EXPECT_EQ(ca_GetCharData_1(chars, 4), 1);
    EXPECT_EQ(ca_GetCharCplxData_1(nullptr, 0), 1);
    EXPECT_EQ(ca_ClearFifo_1(1), 1);
    EXPECT_EQ(ca_SetFilterVar_1(1, 2, 3), 1);
    EXPECT_EQ(ca_CloseApi(), 1);

    // The log prints numbers in decimal (0x300 as 768), records as bracketed lists, output
    // pointers as "out" and a null pointer as "null".
    const std::vector<std::string> expected = {
        "ca_InitApi_1(11,768)",
        "ca_ResetCanCard_1()",
        "ca_InitCanCard_1(1,0,0,0,[0,0,0,0,255,255,255,255,0,0,0,0,255,255,255,255],7,127,0,0,0)",
        "ca_Instruction_1([101,0,1,244,1,244,255,255,0,0,0,0,255,255,255,255])",
        "ca_TransmitCanCard_1(1,0,[1953,4,64,0,16,0,0,0,0,0,0,0,0,0,0,0])",
        "ca_GetData_1(out)",
        "ca_ResetSoftwareFilterMask_1(1)",
        "ca_SetAllId_1(1,2)",
        "ca_SetFilterId_1(1,2025,1)",
        "ca_GetCharData_1(out,4)",
        "ca_GetCharCplxData_1(null,0)",
        "ca_ClearFifo_1(1)",
        "ca_SetFilterVar_1(1,2,3)",
        "ca_CloseApi()",
    };
    EXPECT_EQ(canapi_recorder::Log(), expected);
    ASSERT_EQ(canapi_recorder::Transmits().size(), 1u);
    EXPECT_EQ(canapi_recorder::Transmits()[0], tx);

    // The log outlives the session; reset clears it.
    canapi_recorder_reset();
    EXPECT_TRUE(canapi_recorder::Log().empty());
    EXPECT_EQ(canapi_recorder_log_line(0, nullptr, 0), 0u);
}

TEST_F(CanapiRecording, LogLineCopyTruncatesSafely) {
    ca_InitApi_1(11, 0x300);
    char small[8];
    // The full length of the line, 20, is returned even though only seven characters and a
    // terminator fit into the 8-byte buffer.
    EXPECT_EQ(canapi_recorder_log_line(0, small, sizeof(small)), std::string("ca_InitApi_1(11,768)").size());
    EXPECT_STREQ(small, "ca_Init");
}

TEST_F(CanapiRecording, InjectedRecordsSetTheSharedEventAndArriveInOrder) {
    // Injection is refused until a session has been opened.
    EXPECT_EQ(canapi_recorder_inject(Record{}.data()), 0);  // no session yet
    Open();
    // The event created inside libcanapi.so is the one this process sees by name.
    auto event = kernel::OpenEvent(CANAPI_INPUT_EVENT_NAME);
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(event->IsSignaled());

    const Record frame = canapi_recorder::ReceiveRecord(0x581, {0x60, 0x00, 0x10, 0x00});
    const Record status = canapi_recorder::StatusRecord(kCanapiStatusBusOff);
    ASSERT_TRUE(canapi_recorder::Inject(frame));
    ASSERT_TRUE(canapi_recorder::Inject(status));
    EXPECT_EQ(event->Wait(1s), kernel::WaitResult::Signaled);
    EXPECT_EQ(canapi_recorder_pending(), 2u);

    Record got{};
    ASSERT_EQ(ca_GetData_1(got.data()), 1);
    EXPECT_EQ(got, frame);
    ASSERT_EQ(ca_GetData_1(got.data()), 1);
    EXPECT_EQ(got, status);
    // An empty queue and a null output pointer both return 0.
    EXPECT_EQ(ca_GetData_1(got.data()), 0);
    EXPECT_EQ(ca_GetData_1(nullptr), 0);

    // Closing drops the session's hold on the event and its pending records.
    ASSERT_TRUE(canapi_recorder::Inject(frame));
    // Closing empties the pending queue, and injection is refused again, as it was before a
    // session.
    ca_CloseApi();
    EXPECT_EQ(canapi_recorder_pending(), 0u);
    EXPECT_EQ(canapi_recorder_inject(frame.data()), 0);
    const kernel::Event* seen = event.get();
    // Once the test drops its own handle, the name no longer opens an event, which shows the
    // closed session kept no hold on it.
    event.reset();
    EXPECT_EQ(kernel::OpenEvent(CANAPI_INPUT_EVENT_NAME), nullptr) << seen;
}

TEST_F(CanapiRecording, RequestedFailuresComeFirstThenCallsSucceed) {
    // The next two transmits will fail. Named failures can be requested for reset, card-init and
    // instruction calls, but not for ca_GetData_1 or a null name, which return 0.
    canapi_recorder_fail_transmits(2);
    ASSERT_EQ(canapi_recorder_fail_calls("ca_ResetCanCard_1", 1), 1);
    ASSERT_EQ(canapi_recorder_fail_calls("ca_InitCanCard_1", 1), 1);
    ASSERT_EQ(canapi_recorder_fail_calls("ca_Instruction_1", 1), 1);
    EXPECT_EQ(canapi_recorder_fail_calls("ca_GetData_1", 1), 0);
    EXPECT_EQ(canapi_recorder_fail_calls(nullptr, 1), 0);

    const Record init = InitBlock(), instruction = InstructionBlock();
    ca_InitApi_1(11, 0x300);
    // Each failure count is used up by the first matching calls; the calls after that succeed.
    EXPECT_EQ(ca_ResetCanCard_1(), 0);
    EXPECT_EQ(ca_ResetCanCard_1(), 1);
    EXPECT_EQ(ca_InitCanCard_1(1, 0, 0, 0, init.data(), 7, 0x7F, 0, 0, 0), 0);
    EXPECT_EQ(ca_InitCanCard_1(1, 0, 0, 0, init.data(), 7, 0x7F, 0, 0, 0), 1);
    EXPECT_EQ(ca_Instruction_1(instruction.data()), 0);
    EXPECT_EQ(ca_Instruction_1(instruction.data()), 1);

    const Record first = TransmitRecord(0x100, {1}), second = TransmitRecord(0x7ED, {}, true);
    EXPECT_EQ(ca_TransmitCanCard_1(1, 0, first.data()), 0);
    EXPECT_EQ(ca_TransmitCanCard_1(1, 0, first.data()), 0);
    EXPECT_EQ(ca_TransmitCanCard_1(1, 0, first.data()), 1);
    EXPECT_EQ(ca_TransmitCanCard_1(1, 0, second.data()), 1);
    // Failed attempts are not kept, so only the third attempt and the remote request are recorded.
    EXPECT_EQ(canapi_recorder::Transmits(), (std::vector<Record>{first, second}));

    std::size_t transmit_lines = 0;
    // rfind with position 0 matches only at the start, which makes this a prefix test.
    for (const auto& line : canapi_recorder::Log()) transmit_lines += line.rfind("ca_TransmitCanCard_1(", 0) == 0;
    EXPECT_EQ(transmit_lines, 4u);  // failed attempts are logged too
}

// A held transmit waits, as on a bus whose queue takes no frames, and is accepted once the hold
// ends; a reset ends a hold too, so a failed test cannot leave the next one's transmits waiting.
TEST_F(CanapiRecording, HeldTransmitsWaitUntilTheHoldEnds) {
    Open();
    const Record frame = TransmitRecord(0x7A3, {0xA2, 1, 2});
    for (const bool by_reset : {false, true}) {
        SCOPED_TRACE(by_reset ? "ended by a reset" : "ended by the test");
        // A hold of 1 blocks the next transmit. The loop polls for up to 3000 × 10 ms, that is 30
        // s, until the recorder reports it held.
        canapi_recorder_hold_transmits(1);
        auto transmit = std::async(std::launch::async, [&] { return ca_TransmitCanCard_1(1, 0, frame.data()); });
        std::size_t held = 0;
        for (int i = 0; i < 3000 && held == 0; ++i) {
            std::this_thread::sleep_for(10ms);
            held = canapi_recorder_held_transmits();
        }
        ASSERT_EQ(held, 1u);
        EXPECT_EQ(transmit.wait_for(50ms), std::future_status::timeout);
        EXPECT_TRUE(canapi_recorder::Transmits().empty());
        if (by_reset) {
            // Either a reset or a hold of 0 releases the call. In both cases the frame is recorded
            // after the release, so even a reset leaves it in Transmits.
            canapi_recorder_reset();
        } else {
            canapi_recorder_hold_transmits(0);
        }
        EXPECT_EQ(transmit.get(), 1);
        EXPECT_EQ(canapi_recorder_held_transmits(), 0u);
        EXPECT_EQ(canapi_recorder::Transmits(), std::vector<Record>{frame});
        canapi_recorder_reset();
    }
    // The resets did not end the session, so a transmit still succeeds; outside a session it would
    // return 0.
    EXPECT_EQ(ca_TransmitCanCard_1(1, 0, frame.data()), 1);  // no hold left
}

TEST_F(CanapiRecording, TransmitsAreReadOneByIndex) {
    Open();
    const Record first = TransmitRecord(0x101, {1}), second = TransmitRecord(0x102, {2, 3}, true);
    ASSERT_EQ(ca_TransmitCanCard_1(1, 0, first.data()), 1);
    ASSERT_EQ(ca_TransmitCanCard_1(1, 0, second.data()), 1);
    EXPECT_EQ(canapi_recorder_transmit_count(), 2u);
    Record read{};
    // Indexes start at zero, so index 1 reads the second transmit.
    ASSERT_EQ(canapi_recorder_transmit(1, read.data()), 1);
    EXPECT_EQ(read, second);
    // Past the end or without room for the copy: nothing is written.
    Record untouched{};
    // The buffer is filled with 0xA5 so that any write by a refused read would show.
    untouched.fill(0xA5);
    read = untouched;
    EXPECT_EQ(canapi_recorder_transmit(2, read.data()), 0);
    EXPECT_EQ(read, untouched);
    EXPECT_EQ(canapi_recorder_transmit(0, nullptr), 0);
    canapi_recorder_reset();
    EXPECT_EQ(canapi_recorder_transmit_count(), 0u);
    EXPECT_EQ(canapi_recorder_transmit(0, read.data()), 0);
}

TEST_F(CanapiRecording, RefusesBadRecordsAndCallsOutsideASession) {
    const Record good = TransmitRecord(0x100, {1});
    // Before Open, both the reset and the transmit return 0, and they are still logged.
    EXPECT_EQ(ca_ResetCanCard_1(), 0);
    EXPECT_EQ(ca_TransmitCanCard_1(1, 0, good.data()), 0);
    Open();
    Record high = good, long_dlc = good;
    // The id 0x800 and the byte count 9 are each refused, and neither is added to Transmits.
    high[0] = 0x800;
    long_dlc[1] = 9;
    EXPECT_EQ(ca_TransmitCanCard_1(1, 0, high.data()), 0);
    EXPECT_EQ(ca_TransmitCanCard_1(1, 0, long_dlc.data()), 0);
    EXPECT_EQ(ca_TransmitCanCard_1(1, 0, nullptr), 0);
    EXPECT_EQ(ca_InitCanCard_1(1, 0, 0, 0, nullptr, 7, 0x7F, 0, 0, 0), 0);
    EXPECT_EQ(ca_Instruction_1(nullptr), 0);
    EXPECT_TRUE(canapi_recorder::Transmits().empty());
    EXPECT_EQ(canapi_recorder::Log().front(), "ca_ResetCanCard_1()");  // logged before the session too
}

}  // namespace
