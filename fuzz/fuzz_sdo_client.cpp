// The SDO client engine against a node whose answers come from the input, on a tick source the
// input drives: every transfer must end, with success or its coded error, within the bound its
// time-outs give, and must never send or store past the caller's data.
//
// Each input runs one transfer of the client (a caller thread, as a program's) to node 7 and plays
// the dispatcher on the fuzzing thread. The input:
//   byte 0   bit 0: upload (else download); bits 1-2: the caller's SDO time-out (the default
//            2 s, 0.5 s, 1 s or 5 s)
//   byte 1   the caller's length, 0..48 (a download sends at least one byte)
//   then operations, each an operation byte whose low two bits say what follows:
//     0  a frame of the node: 8 bytes
//     1  a frame of the node about the transfer's object: 8 bytes, bytes 1..3 replaced by it
//     2  ticks: one byte, 1..256 ticks
//     3  a stream: a count (1..256), the ticks between (0..63) and 8 bytes, sent count times
//   and, for frames and streams, bit 2: byte 0's low seven bits replaced by the next sequence
//   number (1..127, then 1 again; bit 3 starts the numbers again at 1), bit 4 (streams only):
//   bytes 1..3 replaced by the object.
// When the operations run out the node falls silent, and ticks go on until the transfer ends.
//
// Checks: the ticks a transfer lives (while the node streams or is silent) never pass the bound
// its time-outs give for its length; once ended it sends nothing more; every data byte it sends
// comes from the caller's data (the bytes after the data are marked, and no request may carry
// the mark); an upload never stores past the caller's length; the result is success or a coded
// error (an abort with its code, a time-out, a failure), with no more bytes than the length.
//
// Seeds: fuzz/corpus/fuzz_sdo_client, made by make_seed_corpus.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "library/os_layer.h"
#include "library/sdo_client.h"
#include "library/sdo_port.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kNode = 7;
constexpr std::uint16_t kIndex = 0x2100;
constexpr std::size_t kMostLength = 48;
constexpr std::uint8_t kMark = 0xEE;  // after the caller's data; no data byte has this value
constexpr std::uint32_t kTimeoutsMs[] = {2000, 500, 1000, 5000};  // 2 s: what the client sets when none is

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_sdo_client: %s\n", what);
    std::abort();
}

// The caller's thread, one for all inputs: a thread started for each input would cost more than
// the input's run. The fuzzing thread waits for it by polling, which keeps the hand-overs short
// on a busy machine.
class Caller {
public:
    Caller() : thread_([this] { Loop(); }) {}
    ~Caller() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

    void Begin(std::function<klp::SdoResult()> call) {
        {
            std::lock_guard lock(mutex_);
            call_ = std::move(call);
            ended_.store(false);
        }
        cv_.notify_all();
    }
    bool Ended() const { return ended_.load(); }
    // The call's result once it has returned within `limit`.
    std::optional<klp::SdoResult> Result(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!Ended()) {
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::yield();
        }
        return result_;
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            cv_.wait(lock, [&] { return stop_ || call_; });
            if (stop_) return;
            auto call = std::move(call_);
            call_ = nullptr;
            lock.unlock();
            klp::SdoResult result;
            try {
                result = call();
            } catch (...) {
                Fail("the transfer raised");
            }
            lock.lock();
            result_ = result;
            ended_.store(true);
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::function<klp::SdoResult()> call_;
    klp::SdoResult result_;
    std::atomic<bool> ended_{true};
    bool stop_ = false;
    std::thread thread_;
};

Caller& TheCaller() {
    static Caller caller;
    return caller;
}

// The client's stack services: buffers, the requests it sends, the frames it reposts.
class Port final : public klp::SdoClientPort {
public:
    bool OwnNodeReady() override { return true; }
    klp::CANBuf* TakeBuffer() override {
        std::lock_guard lock(mutex_);
        if (free_.empty()) {
            storage_.emplace_back();
            free_.push_back(&storage_.back());
        }
        klp::CANBuf* b = free_.back();
        free_.pop_back();
        std::fill(std::begin(b->data), std::end(b->data), 0);
        ++outstanding_;
        return b;
    }
    void ReleaseBuffer(klp::CANBuf* buf) override {
        std::lock_guard lock(mutex_);
        free_.push_back(buf);
        --outstanding_;
    }
    void Send(klp::CANBuf* buf) override {
        if (buf->cob_id != 0x7A0 + kNode || buf->dlc != 8) Fail("a request with another address or length");
        for (std::uint8_t b : buf->data) {
            if (b == kMark) Fail("a request carries a byte from past the caller's data");
        }
        ReleaseBuffer(buf);
        sent_.fetch_add(1);
    }
    void Repost(klp::CANBuf* buf) override {
        std::lock_guard lock(mutex_);
        reposted_.push_back(buf);
    }
    void ArmTimer() override {}

    // The dispatcher's part: reposted frames back to the client.
    void RunReposted(klp::SdoClient& client) {
        for (;;) {
            klp::CANBuf* buf = nullptr;
            {
                std::lock_guard lock(mutex_);
                if (reposted_.empty()) return;
                buf = reposted_.front();
                reposted_.pop_front();
            }
            client.Handle(klp::msg::kFrame, buf);
        }
    }
    std::size_t Sent() const { return sent_.load(); }
    // Waits until the caller's first request is out, or the caller has returned.
    void WaitForFirstRequest(const Caller& caller) const {
        while (Sent() == 0 && !caller.Ended()) std::this_thread::yield();
    }
    int Outstanding() {
        std::lock_guard lock(mutex_);
        return outstanding_;
    }

private:
    std::mutex mutex_;
    std::deque<klp::CANBuf> storage_;
    std::vector<klp::CANBuf*> free_;
    std::deque<klp::CANBuf*> reposted_;
    std::atomic<std::size_t> sent_{0};
    int outstanding_ = 0;
};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

class Run {
public:
    Run(std::uint32_t reload_ticks, std::size_t length) {
        // With the node silent a transfer ends within its longest wait: an initiation's (the
        // caller's time-out, or 20 or 40 ticks), or a block download's confirmation (100 ticks)
        // for every re-send the time-out allows ((ticks div 20) - 1) and the last one.
        const std::uint32_t wait = std::max<std::uint32_t>(reload_ticks, 100);
        silent_bound_ = (reload_ticks / 20 + 1) * 100 + wait;
        // Every answer that keeps it going must move it on: one byte at least (a segmented upload
        // may bring a byte a segment), or one of the few steps around the data.
        live_bound_ = (static_cast<std::uint32_t>(length) + 4) * wait + silent_bound_;
        client_.Start();
    }
    ~Run() { client_.Close(); }

    klp::SdoClient& client() { return client_; }
    Port& port() { return port_; }

    void Frame(const std::uint8_t (&bytes)[8]) {
        klp::CANBuf* buf = port_.TakeBuffer();
        buf->cob_id = 0x780 + kNode;
        buf->dlc = 8;
        std::copy(std::begin(bytes), std::end(bytes), buf->data);
        client_.Handle(klp::msg::kFrame, buf);
        port_.RunReposted(client_);
        Check();
    }
    void Tick() {
        // Ticks long after the end show nothing new and cost the most of a run's time.
        if (ended_ && ++ticks_after_end_ > kTicksAfterEnd) return;
        client_.Handle(klp::msg::kTick, port_.TakeBuffer());
        port_.RunReposted(client_);
        if (client_.Busy(kNode)) ++ticks_alive_;
        Check();
    }
    // With the node silent: ticks until the transfer ends, which must be within the bound.
    void TickUntilEnded() {
        for (std::uint32_t i = 0; i <= silent_bound_ && client_.Busy(kNode); ++i) Tick();
        if (client_.Busy(kNode)) Fail("a transfer outlived its time-outs with the node silent");
    }

private:
    void Check() {
        if (client_.Busy(kNode)) {
            if (ticks_alive_ > live_bound_) Fail("a transfer outlived the bound its time-outs give");
            return;
        }
        // Ended: nothing more goes out, whatever the node sends.
        if (!ended_) {
            ended_ = true;
            sent_at_end_ = port_.Sent();
        } else if (port_.Sent() != sent_at_end_) {
            Fail("a request after the transfer ended");
        }
    }

    Port port_;
    klp::SdoClient client_{port_};
    std::uint32_t silent_bound_ = 0;
    std::uint32_t live_bound_ = 0;
    static constexpr std::uint32_t kTicksAfterEnd = 200;  // longer than any wait of a transfer
    std::uint32_t ticks_alive_ = 0;
    std::uint32_t ticks_after_end_ = 0;
    bool ended_ = false;
    std::size_t sent_at_end_ = 0;
};

void PutObject(std::uint8_t (&frame)[8]) {
    frame[1] = static_cast<std::uint8_t>(kIndex);
    frame[2] = static_cast<std::uint8_t>(kIndex >> 8);
    frame[3] = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t mode = in.Byte();
    const bool upload = (mode & 1) != 0;
    const std::uint32_t timeout_ms = kTimeoutsMs[(mode >> 1) & 3];
    std::size_t length = in.Byte() % (kMostLength + 1);
    if (!upload && length == 0) length = 1;
    const auto reload = static_cast<std::uint32_t>(klp::OS_SetSdoTimeoutMs(timeout_ms));

    // The caller's data (a download's bytes 1..length, an upload's area filled with the mark),
    // then marked bytes the transfer must never send or touch.
    std::vector<std::uint8_t> area(length + 16, kMark);
    if (!upload) {
        for (std::size_t i = 0; i < length; ++i) area[i] = static_cast<std::uint8_t>(i + 1);
    }

    Run run(reload, length);
    Caller& caller = TheCaller();
    caller.Begin([&] {
        // The thread's time-out stays from input to input: set it each time.
        klp::OS_SetSdoTimeoutMs(timeout_ms);
        return run.client().Communicate(kNode, kIndex, 0, area.data(), static_cast<std::int32_t>(length),
                                        upload ? klp::SdoService::kUpload : klp::SdoService::kDownload);
    });
    run.port().WaitForFirstRequest(caller);

    std::uint8_t sequence = 0;
    auto next_sequence = [&sequence](std::uint8_t op) {
        if ((op & 8) != 0) sequence = 0;
        sequence = static_cast<std::uint8_t>(sequence % 127 + 1);
        return sequence;
    };
    while (!in.Empty()) {
        const std::uint8_t op = in.Byte();
        const int kind = op & 3;
        if (kind == 2) {
            const int ticks = in.Byte() + 1;
            for (int i = 0; i < ticks; ++i) run.Tick();
            continue;
        }
        int count = 1;
        int ticks_between = 0;
        if (kind == 3) {
            count = in.Byte() + 1;
            ticks_between = in.Byte() % 64;
        }
        std::uint8_t frame[8];
        for (auto& b : frame) b = in.Byte();
        if (kind == 1 || (kind == 3 && (op & 16) != 0)) PutObject(frame);
        for (int n = 0; n < count; ++n) {
            if ((op & 4) != 0) {
                frame[0] = static_cast<std::uint8_t>((frame[0] & 0x80) | next_sequence(n == 0 ? op : 0));
            }
            run.Frame(frame);
            for (int i = 0; i < ticks_between; ++i) run.Tick();
        }
    }
    run.TickUntilEnded();

    const std::optional<klp::SdoResult> ended = caller.Result(10s);
    if (!ended) Fail("the caller was not woken at the transfer's end");
    const klp::SdoResult result = *ended;
    switch (result.outcome) {
    case klp::SdoOutcome::kDone:
        if (result.bytes < 0 || static_cast<std::size_t>(result.bytes) > length) Fail("more bytes than the length");
        break;
    case klp::SdoOutcome::kAborted:
        if (result.abort == sdo::AbortCode::kNone) Fail("an abort without its code");
        break;
    case klp::SdoOutcome::kTimedOut:
    case klp::SdoOutcome::kFailed:
        break;
    case klp::SdoOutcome::kRefused:
    case klp::SdoOutcome::kStopped:
        Fail("a transfer that was refused or stopped");
    }
    run.port().RunReposted(run.client());
    if (run.port().Outstanding() != 0) Fail("a buffer was not given back");
    for (std::size_t i = length; i < area.size(); ++i) {
        if (area[i] != kMark) Fail("an upload stored past the caller's length");
    }
    return 0;
}
