// The recording backend's state inside libcanapi.so: the call log, the accepted transmits, the
// failures a test asked for, and the open session's receive queue for injected records.
// The test-facing C functions (recorder.h) are thin wrappers over this.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/canapi/receive_queue.h"

namespace canapi {

enum class FailableCall { ResetCanCard, InitCanCard, Instruction, Transmit };
inline constexpr std::size_t kFailableCalls = 4;

class Recorder {
public:
    static Recorder& Instance();

    void Reset();
    void Log(std::string line);
    std::vector<std::string> LogLines() const;

    // True when the test asked this call to fail (one failure used up).
    bool ConsumeFailure(FailableCall call);
    void FailNext(FailableCall call, std::int32_t count);

    // While the queue is full, a transmit waits for room up to `timeout`: true when room came.
    bool WaitForRoom(std::chrono::milliseconds timeout);
    void SetQueueFull(bool full);

    // Waits while transmits are held (a bus paused at a frame the test chose, with no time-out),
    // then records it.
    void AddTransmit(const Record& record);
    void HoldTransmits(bool hold);
    std::size_t HeldTransmits() const;
    // One accepted transmit at a time, so that a reader walking them while senders add more
    // copies each once and holds the lock only briefly.
    std::size_t TransmitCount() const;
    // False when `index` is out of range.
    bool Transmit(std::size_t index, Record& record) const;

    // The recording session's queue, or null between sessions.
    void Attach(ReceiveQueue* queue);
    bool Inject(const Record& record);
    std::size_t Pending() const;

private:
    Recorder() = default;
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
    std::vector<Record> transmits_;
    bool hold_transmits_ = false;
    std::size_t held_transmits_ = 0;  // transmits waiting for the hold to end
    std::condition_variable released_;
    std::array<std::int32_t, kFailableCalls> failures_{};
    bool queue_full_ = false;
    std::condition_variable room_;
    ReceiveQueue* queue_ = nullptr;
};

}  // namespace canapi
