// Test helper: message buffers for a protocol engine driven alone, without the stack's pool. Each
// buffer taken is counted until it is given back, so a test sees a buffer lost or given back twice.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <set>

#include "library/os_layer.h"

namespace klp_test {

class BufferStore {
public:
    BufferStore() = default;
    BufferStore(const BufferStore&) = delete;
    BufferStore& operator=(const BufferStore&) = delete;

    // A buffer holding a frame; its other data bytes hold 0xEE, as a pooled buffer keeps old bytes.
    klp::CANBuf* Take(std::uint16_t cob_id = 0, std::initializer_list<std::uint8_t> data = {}, bool remote = false) {
        klp::CANBuf& buf = storage_.emplace_back();
        std::fill(std::begin(buf.data), std::end(buf.data), 0xEE);
        buf.cob_id = cob_id;
        buf.rtr = remote ? 1 : 0;
        buf.dlc = static_cast<std::uint8_t>(data.size());
        std::copy(data.begin(), data.end(), buf.data);
        held_.insert(&buf);
        return &buf;
    }
    void Give(klp::CANBuf* buf) {
        if (buf == nullptr) return;
        EXPECT_EQ(held_.erase(buf), 1u) << "a buffer given back that was not out";
    }
    std::size_t Outstanding() const { return held_.size(); }

private:
    std::deque<klp::CANBuf> storage_;  // a deque keeps every buffer where it is
    std::set<const klp::CANBuf*> held_;
};

}  // namespace klp_test
