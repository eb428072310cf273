// Recording backend state and the exported test interface.
#define CANAPI_BUILDING 1
#include "platform/canapi/recorder.h"

#include <cstring>

#include "platform/canapi/recorder_state.h"

namespace canapi {

// A function-local static, so it is built on first use and every caller, C or C++, shares this one
// recorder.
Recorder& Recorder::Instance() {
    static Recorder recorder;
    return recorder;
}

// Both condition variables are notified after their flags are cleared, so a transmit blocked in
// WaitForRoom or AddTransmit sees its predicate true and goes on. Clearing the attached queue
// drops injected records of the open session.
void Recorder::Reset() {
    std::lock_guard lock(mutex_);
    log_.clear();
    transmits_.clear();
    failures_.fill(0);
    queue_full_ = false;
    room_.notify_all();
    hold_transmits_ = false;
    released_.notify_all();
    if (queue_ != nullptr) queue_->Clear();
}

void Recorder::Log(std::string line) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(line));
}

std::vector<std::string> Recorder::LogLines() const {
    std::lock_guard lock(mutex_);
    return log_;
}

// Counts down one failure per call: after FailNext(Transmit, 2) the next two calls return true and
// the third returns false.
bool Recorder::ConsumeFailure(FailableCall call) {
    std::lock_guard lock(mutex_);
    auto& left = failures_[static_cast<std::size_t>(call)];
    if (left <= 0) return false;
    --left;
    return true;
}

void Recorder::FailNext(FailableCall call, std::int32_t count) {
    std::lock_guard lock(mutex_);
    // Negative counts are stored as 0, which clears any pending failures.
    failures_[static_cast<std::size_t>(call)] = count > 0 ? count : 0;
}

bool Recorder::WaitForRoom(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // wait_for with a predicate returns the predicate's last value, so false means the time-out
    // passed while the queue was still full.
    return room_.wait_for(lock, timeout, [this] { return !queue_full_; });
}

void Recorder::SetQueueFull(bool full) {
    {
        std::lock_guard lock(mutex_);
        queue_full_ = full;
    }
    // Notified after the lock is released, so woken waiters do not block at once on the mutex.
    room_.notify_all();
}

void Recorder::AddTransmit(const Record& record) {
    std::unique_lock lock(mutex_);
    // The counter brackets the wait so HeldTransmits can report the waiters. The wait releases
    // mutex_, so other recorder calls run meanwhile. Released transmits are appended in the order
    // they retake the lock.
    ++held_transmits_;
    released_.wait(lock, [&] { return !hold_transmits_; });
    --held_transmits_;
    transmits_.push_back(record);
}

void Recorder::HoldTransmits(bool hold) {
    std::lock_guard lock(mutex_);
    hold_transmits_ = hold;
    released_.notify_all();
}

std::size_t Recorder::HeldTransmits() const {
    std::lock_guard lock(mutex_);
    // Reports 0 once the hold ends, even if woken waiters have not yet decremented the counter.
    return hold_transmits_ ? held_transmits_ : 0;
}

std::size_t Recorder::TransmitCount() const {
    std::lock_guard lock(mutex_);
    return transmits_.size();
}

bool Recorder::Transmit(std::size_t index, Record& record) const {
    std::lock_guard lock(mutex_);
    // Copies a single record under the lock, so a reader can walk indexes while senders append.
    if (index >= transmits_.size()) return false;
    record = transmits_[index];
    return true;
}

void Recorder::Attach(ReceiveQueue* queue) {
    std::lock_guard lock(mutex_);
    queue_ = queue;
}

bool Recorder::Inject(const Record& record) {
    std::lock_guard lock(mutex_);
    // The result of the queue's Push is passed through. Without an attached session it returns
    // false.
    return queue_ != nullptr && queue_->Push(record);
}

std::size_t Recorder::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_ != nullptr ? queue_->Size() : 0;
}

}  // namespace canapi

using canapi::Recorder;

extern "C" {

void canapi_recorder_reset(void) { Recorder::Instance().Reset(); }

size_t canapi_recorder_log_size(void) { return Recorder::Instance().LogLines().size(); }

size_t canapi_recorder_log_line(size_t index, char* buffer, size_t size) {
    // Reads a snapshot of the log. The full length is returned so a caller can size its buffer:
    // first call with a null buffer, then with length + 1.
    const auto lines = Recorder::Instance().LogLines();
    if (index >= lines.size()) {
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return 0;
    }
    const std::string& line = lines[index];
    if (buffer != nullptr && size > 0) {
        // For example, a 17-character line with size 10 copies 9 characters, writes the NUL and
        // returns 17.
        const size_t n = line.size() < size - 1 ? line.size() : size - 1;
        std::memcpy(buffer, line.data(), n);
        buffer[n] = '\0';
    }
    return line.size();
}

size_t canapi_recorder_transmit_count(void) { return Recorder::Instance().TransmitCount(); }

int32_t canapi_recorder_transmit(size_t index, uint32_t* record) {
    canapi::Record copy{};
    if (record == nullptr || !Recorder::Instance().Transmit(index, copy)) return 0;
    // The caller's buffer must hold a whole Record, because sizeof(canapi::Record) bytes are
    // copied.
    std::memcpy(record, copy.data(), sizeof(canapi::Record));
    return 1;
}

int32_t canapi_recorder_inject(const uint32_t* record) {
    if (record == nullptr) return 0;
    canapi::Record r{};
    // The caller's words are copied into a local Record before they are queued.
    std::memcpy(r.data(), record, sizeof(r));
    return Recorder::Instance().Inject(r) ? 1 : 0;
}

size_t canapi_recorder_pending(void) { return Recorder::Instance().Pending(); }

void canapi_recorder_queue_full(int32_t full) { Recorder::Instance().SetQueueFull(full != 0); }

void canapi_recorder_fail_transmits(int32_t n) { Recorder::Instance().FailNext(canapi::FailableCall::Transmit, n); }

void canapi_recorder_hold_transmits(int32_t hold) { Recorder::Instance().HoldTransmits(hold != 0); }

size_t canapi_recorder_held_transmits(void) { return Recorder::Instance().HeldTransmits(); }

int32_t canapi_recorder_fail_calls(const char* function, int32_t n) {
    if (function == nullptr) return 0;
    // Exact-name lookup. An unknown name returns 0 and leaves every failure count unchanged.
    static constexpr struct {
        const char* name;
        canapi::FailableCall call;
    } kCalls[] = {
        {"ca_ResetCanCard_1", canapi::FailableCall::ResetCanCard},
        {"ca_InitCanCard_1", canapi::FailableCall::InitCanCard},
        {"ca_Instruction_1", canapi::FailableCall::Instruction},
        {"ca_TransmitCanCard_1", canapi::FailableCall::Transmit},
    };
    for (const auto& entry : kCalls) {
        if (std::strcmp(entry.name, function) == 0) {
            Recorder::Instance().FailNext(entry.call, n);
            return 1;
        }
    }
    return 0;
}

}  // extern "C"
