/*
 * Serves reads and writes of the own node's object dictionary over five channels. The four side
 * channels answer on 0x680..0x6E0, and the main channel answers on the common response base, each
 * plus the own node id. Frames and ticks arrive through Handle on the dispatcher. HandleFrame
 * picks the channel from the COB-ID and passes the frame to the function for that channel's state
 * (idle, segmented download, block download or upload), which answers, aborts or moves the state
 * on. Each channel keeps the multiplexer, size, toggle, sequence, a staging area and a tick
 * counter between frames. Start gives every channel its response base and number.
 */
#include "library/sdo_server.h"

#include <algorithm>
#include <cstring>

#include "library/byte_order.h"
#include "library/os_layer.h"

namespace klp {

namespace {

using sdo::AbortCode;
namespace cmd = sdo::cmd;
namespace ccs = sdo::ccs;

using TransferState = SdoServer::TransferState;

// Channels 0..3 answer on these bases, channel 4 (the main one) on the common response base.
constexpr std::array<std::uint16_t, SdoServer::kChannels> kResponseBases = {0x680, 0x6A0, 0x6C0, 0x6E0,
                                                                            sdo::kResponseBase};
// Function codes (COB-ID >> 5) of the requests: channels 0..3 and the main channel.
constexpr int kFirstChannelFunction = 0x700 >> 5;
// 0x700 >> 5 is 0x38 and 0x760 >> 5 is 0x3B, so side functions 0x38..0x3B map by their low two
// bits to channels 0..3; the main request base 0x7A0 gives function 0x3D.
constexpr int kLastChannelFunction = 0x760 >> 5;
constexpr int kMainChannelFunction = sdo::kRequestBase >> 5;
// Every channel has its response base, and every channel its request function: one each for
// channels 0..3, and the main channel's.
static_assert(std::ranges::none_of(kResponseBases, [](std::uint16_t base) { return base == 0; }));
// Four side channels plus the main one, so kChannels must be 5.
static_assert((kLastChannelFunction - kFirstChannelFunction + 1) + 1 == SdoServer::kChannels);

// 7-bit sequence numbers: a block has 1..127 segments.
std::uint8_t BlockSize(std::uint32_t wanted) {
    // A wanted size of 0 becomes 1 and 200 becomes 127, so every block has at least one segment
    // and its numbers fit seven bits.
    return static_cast<std::uint8_t>(std::clamp<std::uint32_t>(wanted, 1, sdo::kMaxBlockSize));
}

}  // namespace

SdoServer::SdoServer(ObjectDictionary& dictionary, SdoServerPort& port) : access_(dictionary), port_(port) {}

// Replaces every channel with a default Channel, dropping any running transfer without an abort,
// then sets its response base and its own index as number.
void SdoServer::Start() {
    for (int i = 0; i < kChannels; ++i) {
        channels_[i] = Channel{};
        channels_[i].response_base = kResponseBases[i];
        channels_[i].number = static_cast<std::uint8_t>(i);
    }
    port_.ArmTimer();
}

// Maps the state to 0 idle, 1 segmented download, 2 block download, 3 upload (segmented or block),
// and -1 for a channel outside 0..kChannels-1.
std::int32_t SdoServer::ChannelState(int channel) const {
    if (channel < 0 || channel >= kChannels) return -1;
    switch (channels_[channel].state) {
    case TransferState::kIdle:
        return 0;
    case TransferState::kSegmentedDownload:
        return 1;
    case TransferState::kBlockDownload:
        return 2;
    case TransferState::kUpload:
        return 3;
    }
    return -1;
}

void SdoServer::Handle(std::uint8_t subtype, CANBuf* buf) {
    if (subtype == msg::kFrame) {
        HandleFrame(buf);
    } else if (subtype == msg::kTick) {
        HandleTick(buf);
    } else {
        port_.ReleaseBuffer(buf);
    }
}

// HandleTick skips a counter of -1, so an ended transfer can no longer time out.
void SdoServer::EndTransfer(Channel& ch) {
    ch.state = TransferState::kIdle;
    ch.counter = -1;
}

// Returns false only when the own node is ready and the frame's toggle bit equals the expected
// one. Otherwise it ends the transfer and aborts, and a not-ready node takes precedence over a
// wrong toggle in the choice of code.
bool SdoServer::RefuseSegment(Channel& ch, PoolBuffer& buf, AbortCode not_ready, AbortCode toggle) {
    const bool ready = port_.OwnNodeReady();
    if (ready && (buf.data()[0] & cmd::kToggle) == ch.toggle) return false;
    EndTransfer(ch);
    Abort(ch, buf.release(), ready ? toggle : not_ready);
    return true;
}

// A client abort ends the transfer without any answer; any other non-segment request is aborted
// with the given code.
void SdoServer::NotASegment(Channel& ch, PoolBuffer& buf, int ccs, AbortCode unexpected) {
    EndTransfer(ch);
    if (ccs != ccs::kAbort) Abort(ch, buf.release(), unexpected);
}

// Example: channel 1 of node 5 answers on 0x6A0 + 5 = 0x6A5, always as an 8-byte data frame.
void SdoServer::Answer(const Channel& ch, CANBuf* buf) {
    buf->cob_id = static_cast<std::uint16_t>(ch.response_base + port_.OwnNodeId());
    buf->dlc = 8;
    buf->rtr = 0;
    port_.Send(buf);
}

// Bytes 1..3 repeat the channel's stored multiplexer, so an abort sent before TakeMultiplexer
// names the channel's previous object.
void SdoServer::Abort(const Channel& ch, CANBuf* buf, AbortCode code) {
    std::uint8_t* d = buf->data;
    d[0] = cmd::kAbort;
    le::Put16(d + 1, ch.index);
    d[3] = ch.sub_index;
    le::Put32(d + 4, sdo::Value(code));
    Answer(ch, buf);
}

// The tick's buffer is released first, and each running counter is decremented; a channel whose
// counter hits 0 is set idle and aborted in a fresh buffer. The timer is re-armed for the next
// tick.
void SdoServer::HandleTick(CANBuf* buf) {
    port_.ReleaseBuffer(buf);
    for (auto& ch : channels_) {
        if (ch.counter < 0) continue;
        if (--ch.counter == 0) {
            ch.state = TransferState::kIdle;
            Abort(ch, port_.TakeBuffer(), AbortCode::kChannelTimeout);
        }
    }
    port_.ArmTimer();
}

void SdoServer::HandleFrame(CANBuf* frame) {
    PoolBuffer buf(port_, frame);
    // While the own node is not ready, each frame resets all channels instead of getting an
    // answer.
    if (!port_.OwnNodeReady()) {
        Start();
        return;
    }
    const std::uint16_t cob = frame->cob_id;
    // The node id sits in the low five bits of the COB-ID, so frames for other nodes are ignored.
    if ((cob & 0x1F) != port_.OwnNodeId()) return;
    // Example: COB-ID 0x725 is node 5 with function 0x39, which is side channel 1; 0x7A5 has
    // function 0x3D, the main channel 4.
    const int function = (cob >> 5) & 0x3F;
    int channel = -1;
    if (function >= kFirstChannelFunction && function <= kLastChannelFunction) {
        channel = function & 3;
    } else if (function == kMainChannelFunction) {
        channel = 4;
    } else {
        return;
    }
    Channel& ch = channels_[channel];
    switch (ch.state) {
    case TransferState::kIdle:
        Idle(ch, buf.release());
        return;
    case TransferState::kSegmentedDownload:
        SegmentedDownload(ch, buf.release());
        return;
    case TransferState::kBlockDownload:
        BlockDownload(ch, buf.release());
        return;
    case TransferState::kUpload:
        Upload(ch, buf.release());
        return;
    }
}

// With no transfer running, only the initiations start one. A client abort has nothing to end and
// gets no answer. Other specifiers are aborted with the multiplexer the channel last stored.
void SdoServer::Idle(Channel& ch, CANBuf* frame) {
    PoolBuffer buf(port_, frame);
    switch (sdo::CommandSpecifier(buf.data()[0])) {
    case ccs::kInitiateDownload:
        InitiateDownload(ch, buf);
        return;
    case ccs::kInitiateUpload:
        InitiateUpload(ch, buf);
        return;
    case ccs::kBlockUpload:
        BlockUploadCommand(ch, buf);
        return;
    case ccs::kBlockDownload:
        InitiateBlockDownload(ch, buf);
        return;
    case ccs::kAbort:
        return;
    default:  // a segment with no transfer running, or a reserved specifier
        Abort(ch, buf.release(), AbortCode::kCommandNotHandled);
        return;
    }
}

// Stored in the channel so that later answers and aborts of the transfer name the object.
void SdoServer::TakeMultiplexer(Channel& ch, const std::uint8_t* d) {
    ch.index = le::Get16(d + 1);
    ch.sub_index = d[3];
}

void SdoServer::InitiateDownload(Channel& ch, PoolBuffer& buf) {
    std::uint8_t* d = buf.data();
    // The multiplexer is taken before any check, so every abort below names the requested object.
    TakeMultiplexer(ch, d);
    if (!port_.OwnNodeReady()) {
        Abort(ch, buf.release(), AbortCode::kNotReadyDownloadInitiate);
        return;
    }
    // Example: 0x21 starts a segmented download of the size in bytes 4..7. 0x2B is expedited with
    // size bits 2, so 4 - 2 = 2 bytes are written at once and the channel stays idle. Command
    // bytes without the size flag are aborted.
    const int kind = d[0] & (cmd::kExpedited | cmd::kSizeIndicated);
    if (kind == cmd::kSizeIndicated) {
        ch.size = le::Get32(d + 4);
        if (!access_.WritePrepare(ch.number, ch.index, ch.sub_index, ch.size)) {
            Abort(ch, buf.release(), AbortCode::kObjectRefused);
            return;
        }
        ch.counter = ch.timeout_value;
        ch.toggle = 0;
        ch.state = TransferState::kSegmentedDownload;
    } else if (kind == (cmd::kExpedited | cmd::kSizeIndicated)) {
        const auto n = static_cast<std::uint32_t>(sdo::ExpeditedSize(d[0]));
        if (!access_.WritePrepare(ch.number, ch.index, ch.sub_index, n)) {
            Abort(ch, buf.release(), AbortCode::kExpeditedDownloadRefused);
            return;
        }
        access_.Write(ch.number, d + 4, n);
    } else {
        Abort(ch, buf.release(), AbortCode::kNoSizeOrToggle);
        return;
    }
    // The answer reuses the request frame, which keeps the multiplexer in bytes 1..3.
    d[0] = cmd::kInitiateDownloadResponse;
    std::memset(d + 4, 0, 4);
    Answer(ch, buf.release());
}

void SdoServer::InitiateUpload(Channel& ch, PoolBuffer& buf) {
    std::uint8_t* d = buf.data();
    TakeMultiplexer(ch, d);
    if (!port_.OwnNodeReady()) {
        Abort(ch, buf.release(), AbortCode::kNotReadyUploadInitiate);
        return;
    }
    // ReadPrepare's size picks the form: 0 means no object, 1..4 gives an expedited answer, and
    // larger sizes give a segmented upload announced with that size.
    ch.size = access_.ReadPrepare(ch.number, ch.index, ch.sub_index);
    if (ch.size == 0) {
        Abort(ch, buf.release(), AbortCode::kNoObject);
        return;
    }
    std::memset(d + 4, 0, 4);
    if (ch.size <= 4) {
        bool end = false;
        const std::size_t n = access_.Read(ch.number, d + 4, 4, end);
        // The size bits come from the bytes actually read: 3 bytes give 0x43 | 0x04 = 0x47. The
        // channel stays idle.
        d[0] = static_cast<std::uint8_t>(cmd::kInitiateUploadExpedited | sdo::ExpeditedSizeBits(n));
    } else {
        d[0] = cmd::kInitiateUploadSegmented;
        le::Put32(d + 4, ch.size);
        ch.state = TransferState::kUpload;
        ch.toggle = 0;
        ch.end = false;
        ch.counter = ch.timeout_value;
    }
    Answer(ch, buf.release());
}

// Both block upload requests arrive while the channel is idle, because the initiation answer
// leaves the state unchanged: subcommand 0 asks for the transfer and 3 starts the first block.
void SdoServer::BlockUploadCommand(Channel& ch, PoolBuffer& buf) {
    std::uint8_t* d = buf.data();
    const int sub_command = d[0] & cmd::kBlockSubcommand;
    if (sub_command == cmd::kBlockInitiate) {
        TakeMultiplexer(ch, d);
        ch.block_size = BlockSize(d[4]);
        ch.size = ch.block_remaining = access_.ReadPrepare(ch.number, ch.index, ch.sub_index);
        // Example: with byte 5 at 20 and a 12-byte object, the request is rewritten and reposted,
        // comes back through Idle and becomes a segmented upload. A missing object (size 0) always
        // takes this path and is aborted with kNoObject.
        if (d[5] < ch.size) {
            d[0] = cmd::kBlockUploadInitiateResponse;
            le::Put32(d + 4, ch.size);
            Answer(ch, buf.release());
        } else {
            // Small enough for a plain upload: handle it as one.
            d[0] = cmd::kInitiateUpload;
            std::memset(d + 4, 0, 4);
            port_.Repost(buf.release());
        }
    } else if (sub_command == cmd::kBlockStart) {
        // Each block upload starts with an empty staging area and the block size from the
        // initiation. If SendBlock fails it has already aborted, and the channel stays idle with
        // its counter stopped.
        ch.staging_fill = 0;
        if (SendBlock(ch, 1, ch.block_size)) {
            ch.counter = ch.timeout_value;
            ch.state = TransferState::kUpload;
        } else {
            ch.counter = -1;
        }
    } else {
        Abort(ch, buf.release(), AbortCode::kBadBlockUploadCommand);
    }
}

void SdoServer::InitiateBlockDownload(Channel& ch, PoolBuffer& buf) {
    std::uint8_t* d = buf.data();
    TakeMultiplexer(ch, d);
    ch.size = le::Get32(d + 4);
    if (!access_.WritePrepare(ch.number, ch.index, ch.sub_index, ch.size)) {
        Abort(ch, buf.release(), AbortCode::kBlockDownloadRefused);
        return;
    }
    // The block size is the object's segment count: 20 bytes give (20 + 6) / 7 = 3, 0 bytes give
    // 1, and 1000 bytes give 143, which is clamped to 127.
    ch.block_size = BlockSize((ch.size + sdo::kSegmentBytes - 1) / sdo::kSegmentBytes);
    d[0] = cmd::kBlockDownloadInitiateResponse;
    std::memset(d + 4, 0, 4);
    d[4] = ch.block_size;
    ch.counter = ch.timeout_value;
    ch.state = TransferState::kBlockDownload;
    ch.sequence = 1;
    // Nothing has arrived yet: a resume before the first good segment starts at 1.
    ch.last_good = 0;
    Answer(ch, buf.release());
}

void SdoServer::SegmentedDownload(Channel& ch, CANBuf* frame) {
    PoolBuffer buf(port_, frame);
    std::uint8_t* d = buf.data();
    const int ccs = sdo::CommandSpecifier(d[0]);
    if (ccs == ccs::kDownloadSegment) {
        if (RefuseSegment(ch, buf, AbortCode::kNotReadyDownloadSegment, AbortCode::kDownloadToggleOrSequence)) return;
        // Example: 0x0B has toggle 0, size bits 5 and the last flag, so 7 - 5 = 2 bytes are
        // written.
        const auto n = static_cast<std::size_t>(sdo::SegmentSize(d[0]));
        access_.Write(ch.number, d + 1, n);
        ch.counter = ch.timeout_value;
        const bool last = (d[0] & cmd::kLastSegment) != 0;
        // Clearing the whole frame drops the multiplexer. The answer carries the toggle of the
        // segment just taken, and only a non-last segment flips the expected toggle.
        std::memset(d, 0, 8);
        d[0] = static_cast<std::uint8_t>(cmd::kDownloadSegmentResponse | ch.toggle);
        if (last) {
            EndTransfer(ch);
        } else {
            ch.toggle ^= cmd::kToggle;
        }
        Answer(ch, buf.release());
    } else {
        NotASegment(ch, buf, ccs, AbortCode::kUnexpectedInDownload);
    }
}

void SdoServer::BlockDownload(Channel& ch, CANBuf* frame) {
    PoolBuffer buf(port_, frame);
    std::uint8_t* d = buf.data();
    // Every segment, whether in order or not, restarts the time-out.
    ch.counter = ch.timeout_value;
    const std::uint8_t number = d[0] & cmd::kSequenceMask;
    if ((d[0] & cmd::kLastBlockSegment) == 0) {
        if (number != ch.sequence) return;  // lost in between: the client sends it again
        ++ch.sequence;
        ch.last_good = number;
        // Only the bytes still owed are written, so padding past the object's size is dropped
        // while ch.size counts down.
        const auto n = std::min<std::uint32_t>(ch.size, sdo::kSegmentBytes);
        access_.Write(ch.number, d + 1, n);
        ch.size -= n;
        // A full block received in order is confirmed with its own size as both the last good
        // sequence and the next block size, and numbering restarts at 1.
        if (number == ch.block_size) {
            ch.sequence = 1;
            ch.last_good = 0;
            std::memset(d, 0, 8);
            d[0] = cmd::kBlockConfirm;
            d[1] = d[2] = ch.block_size;
            Answer(ch, buf.release());
        }
        return;
    }
    std::uint8_t ack = 0;
    std::uint8_t next_block = 0;
    // Only a segment with bit 7 set can trigger a resume. Example: block size 5, segment 3 lost,
    // segment 4 ignored, then the last segment 5 arrives while 3 is still expected. The
    // confirmation acks 2 and asks for 5 more.
    if (number == ch.sequence) {
        access_.Write(ch.number, d + 1, std::min<std::uint32_t>(ch.size, sdo::kSegmentBytes));
        ch.size = 0;
        ch.state = TransferState::kIdle;
        ack = number;
    } else {
        // A segment of the block went missing: the client resumes after the last good one, with
        // the block's numbering and size.
        ack = ch.last_good;
        ch.sequence = static_cast<std::uint8_t>(ch.last_good + 1);
        next_block = ch.block_size;
    }
    std::memset(d, 0, 8);
    d[0] = cmd::kBlockConfirm;
    d[1] = ack;
    d[2] = next_block;
    Answer(ch, buf.release());
}

void SdoServer::Upload(Channel& ch, CANBuf* frame) {
    PoolBuffer buf(port_, frame);
    std::uint8_t* d = buf.data();
    const int ccs = sdo::CommandSpecifier(d[0]);
    if (ccs == ccs::kUploadSegment) {
        if (RefuseSegment(ch, buf, AbortCode::kNotReadyUploadSegment, AbortCode::kUploadToggleOrBadCommand)) return;
        std::memset(d, 0, 8);
        bool end = false;
        const std::size_t n = access_.Read(ch.number, d + 1, sdo::kSegmentBytes, end);
        ch.end = end;
        ch.counter = ch.timeout_value;
        // Example: 3 bytes read with the end reached and toggle 0x10 give 0x08 | 0x10 | 0x01 =
        // 0x19.
        d[0] = static_cast<std::uint8_t>(sdo::SegmentSizeBits(static_cast<std::uint32_t>(n)) | ch.toggle);
        if (end) {
            d[0] |= cmd::kLastSegment;
            EndTransfer(ch);
        } else {
            ch.toggle ^= cmd::kToggle;
        }
        Answer(ch, buf.release());
    } else if (ccs == ccs::kBlockUpload) {
        if (d[1] != ch.sequence) {
            Abort(ch, buf.release(), AbortCode::kUnexpectedAnswer);
            return;
        }
        // Once the last segment is confirmed, nothing is left and the transfer ends without an end
        // exchange or answer.
        if (ch.block_remaining == 0) {
            EndTransfer(ch);
            return;
        }
        ch.block_size = BlockSize(d[2]);
        if (SendBlock(ch, 1, ch.block_size)) {
            ch.counter = ch.timeout_value;
        } else {
            EndTransfer(ch);
        }
    } else {
        NotASegment(ch, buf, ccs, AbortCode::kUnexpectedInUploadOrBlockSize);
    }
}

// Sends segments first..block_size of a block upload. The channel's staging area holds the bytes
// read from the dictionary but not yet sent; reads stop before a fixed-size sub-entry that would not
// fit whole, so a read may bring fewer bytes than asked for, and the fill level is whatever is
// left after each segment, never a fixed count.
bool SdoServer::SendBlock(Channel& ch, std::uint8_t first, std::uint8_t block_size) {
    constexpr std::size_t kSegment = sdo::kSegmentBytes;
    for (int s = first; s <= block_size; ++s) {
        PoolBuffer seg(port_, port_.TakeBuffer());
        std::uint8_t* d = seg.data();
        std::memset(d, 0, 8);
        d[0] = static_cast<std::uint8_t>(s);
        // ch.sequence ends as the number of the last segment sent, and Upload checks the client's
        // confirmation against it.
        ch.sequence = static_cast<std::uint8_t>(s);
        bool end = false;
        // Trace for 17 bytes with reads returning 10 then 7: segment 1 sends 7 bytes, leaving 3
        // staged and 10 remaining. Segment 2 tops up to 10 staged and sends 7, leaving 3 and 3.
        // Segment 3 asks for 0 more bytes and sends 3 as 0x83, ending the block early.
        if (ch.block_remaining <= kSegment) {
            const std::size_t want = ch.block_remaining - std::min<std::size_t>(ch.staging_fill, ch.block_remaining);
            ch.staging_fill += access_.Read(ch.number, ch.staging.data() + ch.staging_fill, want, end);
            if (ch.staging_fill < ch.block_remaining) {
                Abort(ch, seg.release(), AbortCode::kGeneralError);
                return false;
            }
            std::memcpy(d + 1, ch.staging.data(), ch.block_remaining);
            ch.block_remaining = 0;
            ch.staging_fill = 0;
            d[0] |= cmd::kLastBlockSegment;
            Answer(ch, seg.release());
            return true;
        }
        if (ch.staging_fill < kSegment) {
            ch.staging_fill +=
                access_.Read(ch.number, ch.staging.data() + ch.staging_fill, ch.staging.size() - ch.staging_fill, end);
        }
        if (ch.staging_fill < kSegment) {
            // The object delivered less than its size announced.
            Abort(ch, seg.release(), AbortCode::kGeneralError);
            return false;
        }
        std::memcpy(d + 1, ch.staging.data(), kSegment);
        // Staged bytes beyond this segment move to the front, so the fill level stays the only
        // count of staged data.
        std::memmove(ch.staging.data(), ch.staging.data() + kSegment, ch.staging_fill - kSegment);
        ch.staging_fill -= kSegment;
        ch.block_remaining -= kSegment;
        Answer(ch, seg.release());
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The library's server over the running stack

namespace {

// Function-local statics are built on the first call, port and dictionary before the server that
// refers to them, and are destroyed in reverse order.
SdoServer& LibraryServer() {
    static StackSdoPort port(msg::kSdoServer, kSdoServerTimer);
    static ObjectDictionary dictionary = ObjectDictionary::LibraryNode();
    static SdoServer server(dictionary, port);
    return server;
}

}  // namespace

void SDOS_Handler(std::uint8_t subtype, CANBuf* buf) { LibraryServer().Handle(subtype, buf); }
void SDOS_Start() { LibraryServer().Start(); }

}  // namespace klp
