/*
 * Answers the SDO requests addressed to one node as a simulated server backed by an
 * ObjectDictionary, covering expedited and segmented downloads and uploads, block uploads and
 * block downloads. OnRequest routes each frame by the transfer state in state_. The handlers check
 * the request, move bytes between frames and buffer_, queue replies in the Outbox, and return to
 * idle through Finish on completion or abort. SdoBehaviour injects faults: silence, per-index
 * aborts, refused block transfers, dropped segments, and delayed, withheld or repeated block
 * confirmations. A delayed confirmation waits in pending_confirm_ until Poll is called at or after
 * the time NextWake gives.
 */
#include "tools/devsim/sdo_server.h"

#include <algorithm>
#include <cstring>

namespace devsim {

namespace {

namespace cmd = sdo::cmd;
namespace ccs = sdo::ccs;

constexpr std::size_t kSegmentBytes = sdo::kSegmentBytes;

// The command specifier and the block subcommand come from data byte 0. Command frames carry the
// index in bytes 1-2 and the sub-index in byte 3.
int Ccs(const Frame& frame) { return sdo::CommandSpecifier(frame.data[0]); }
std::uint8_t Subcommand(const Frame& frame) { return frame.data[0] & cmd::kBlockSubcommand; }
std::uint16_t FrameIndex(const Frame& frame) { return Get16(frame, 1); }
std::uint8_t FrameSubIndex(const Frame& frame) { return frame.data[3]; }

}  // namespace

SdoServer::SdoServer(std::uint8_t node, ObjectDictionary& dictionary, SdoBehaviour behaviour)
    : node_(node), dictionary_(dictionary), behaviour_(std::move(behaviour)) {
    // A configured block size outside 1..kMaxBlockSize is pulled into range, so 0 becomes 1. This
    // value is sent to the client in the block-download initiate answer and in every confirmation.
    behaviour_.block_size = std::clamp<std::uint8_t>(behaviour_.block_size, 1, sdo::kMaxBlockSize);
}

// Every reply goes out on kResponseBase plus the node number with all 8 data bytes. Callers fill
// in everything after the command byte.
Frame SdoServer::Response(std::uint8_t command) const {
    Frame frame;
    frame.id = static_cast<std::uint16_t>(sdo::kResponseBase + node_);
    frame.dlc = 8;
    frame.data[0] = command;
    return frame;
}

// Replies are queued at `now`; the only delayed reply is a block confirmation, which goes through
// pending_confirm_ instead.
void SdoServer::Answer(const Frame& frame, TimePoint now, Outbox& out) { out.SendAt(now, frame); }

// The abort frame carries the index in bytes 1-2, the sub-index in byte 3 and the 32-bit code in
// bytes 4-7. It leaves state_ alone, so callers that are inside a transfer call Finish after it.
void SdoServer::Abort(std::uint16_t index, std::uint8_t sub_index, std::uint32_t code, TimePoint now, Outbox& out) {
    Frame frame = Response(cmd::kAbort);
    Put16(frame, 1, index);
    frame.data[3] = sub_index;
    Put32(frame, 4, code);
    ++stats_.aborts_sent;
    Answer(frame, now, out);
}

void SdoServer::Abort(std::uint16_t index, std::uint8_t sub_index, AbortCode code, TimePoint now, Outbox& out) {
    Abort(index, sub_index, static_cast<std::uint32_t>(code), now, out);
}

// A code in behaviour_.aborts forces an abort for every initiate request naming that index,
// whatever its sub-index.
std::optional<std::uint32_t> SdoServer::InjectedAbort(std::uint16_t index) const {
    auto it = behaviour_.aborts.find(index);
    if (it == behaviour_.aborts.end()) return std::nullopt;
    return it->second;
}

// Besides resetting the state, this drops any pending confirmation and asks for the buffer's
// memory back, so a large finished transfer does not keep holding it.
void SdoServer::Finish() {
    state_ = State::kIdle;
    pending_confirm_.reset();
    buffer_.clear();
    buffer_.shrink_to_fit();
}

// Identifies frames that begin a new transfer. Arriving mid-transfer, such a frame ends the
// current one without an abort and is then handled as if the server were idle.
bool SdoServer::RestartsTransfer(const Frame& request) const {
    switch (Ccs(request)) {
    case ccs::kInitiateDownload:
    case ccs::kInitiateUpload:
        return true;
    case ccs::kBlockUpload:
        return Subcommand(request) == cmd::kBlockInitiate;
    case ccs::kBlockDownload:  // bit 0 tells the end from the initiation
        return (request.data[0] & cmd::kBlockEnd) == 0;
    default:
        return false;
    }
}

void SdoServer::OnRequest(const Frame& request, TimePoint now, Outbox& out) {
    // A silent server ignores every frame, so any transfer in progress stays exactly where it was.
    if (behaviour_.silent) return;
    if (state_ == State::kBlockDownload) {
        // Segments carry a bare sequence number in data[0]; only frames that cannot be one of
        // this transfer's segments are read as commands.
        BlockSegment(request, now, out);
        return;
    }
    if (state_ == State::kIdle) {
        Idle(request, now, out);
        return;
    }
    // A client abort in the middle of a transfer ends it without a reply; only the counter records
    // it.
    if (Ccs(request) == ccs::kAbort) {
        ++stats_.aborts_received;
        Finish();
        return;
    }
    if (RestartsTransfer(request)) {
        Finish();
        Idle(request, now, out);
        return;
    }
    switch (state_) {
    case State::kSegmentedDownload:
        if (Ccs(request) == ccs::kDownloadSegment) return DownloadSegment(request, now, out);
        break;
    case State::kSegmentedUpload:
        if (Ccs(request) == ccs::kUploadSegment) return UploadSegment(request, now, out);
        break;
    case State::kBlockUploadInitiated:
        if (Ccs(request) == ccs::kBlockUpload && Subcommand(request) == cmd::kBlockStart) {
            state_ = State::kBlockUpload;
            return SendUploadBlock(now, out);
        }
        break;
    case State::kBlockUpload:
        if (Ccs(request) == ccs::kBlockUpload && Subcommand(request) == cmd::kBlockConfirmation)
            return BlockUploadConfirm(request, now, out);
        break;
    default:
        break;
    }
    // Any other frame in the middle of a transfer is refused under the object being transferred,
    // not the object the frame names, and the transfer ends.
    Abort(index_, sub_index_, AbortCode::kUploadToggleOrBadCommand, now, out);
    Finish();
}

void SdoServer::Idle(const Frame& request, TimePoint now, Outbox& out) {
    switch (Ccs(request)) {
    case ccs::kInitiateDownload:
        return InitiateDownload(request, now, out);
    case ccs::kInitiateUpload:
        return InitiateUpload(request, now, out);
    case ccs::kBlockUpload:
        return BlockUploadCommand(request, now, out);
    case ccs::kBlockDownload:
        // A block-download end frame that arrives while idle falls through to the bad-command
        // abort.
        if ((request.data[0] & cmd::kBlockEnd) == 0) return InitiateBlockDownload(request, now, out);
        break;
    // An abort with no transfer running needs no reply.
    case ccs::kAbort:
        ++stats_.aborts_received;
        return;
    default:
        break;
    }
    Abort(FrameIndex(request), FrameSubIndex(request), AbortCode::kUploadToggleOrBadCommand, now, out);
}

void SdoServer::InitiateDownload(const Frame& request, TimePoint now, Outbox& out) {
    const std::uint16_t index = FrameIndex(request);
    const std::uint8_t sub = FrameSubIndex(request);
    if (auto code = InjectedAbort(index)) return Abort(index, sub, *code, now, out);
    // In an expedited download the data rides in bytes 4-7 of this same frame. Without a size
    // indicated, all 4 bytes are written.
    const bool expedited = (request.data[0] & cmd::kExpedited) != 0;
    const bool size_given = (request.data[0] & cmd::kSizeIndicated) != 0;
    Frame answer = Response(cmd::kInitiateDownloadResponse);
    // The answer echoes the index and sub-index from request bytes 1-3.
    std::memcpy(&answer.data[1], &request.data[1], 3);
    if (expedited) {
        const std::size_t n = size_given ? static_cast<std::size_t>(sdo::ExpeditedSize(request.data[0])) : 4;
        if (AbortCode code = dictionary_.CheckWrite(index, sub, n); code != AbortCode::kNone)
            return Abort(index, sub, code, now, out);
        dictionary_.Write(index, sub, Bytes(request.data.begin() + 4, request.data.begin() + 4 + n));
        ++stats_.downloads_completed;
        return Answer(answer, now, out);
    }
    // A segmented download needs its total size up front, because both CheckWrite and the later
    // segment length checks rely on it.
    if (!size_given) return Abort(index, sub, AbortCode::kUploadToggleOrBadCommand, now, out);
    const std::size_t size = Get32(request, 4);
    if (AbortCode code = dictionary_.CheckWrite(index, sub, size); code != AbortCode::kNone)
        return Abort(index, sub, code, now, out);
    state_ = State::kSegmentedDownload;
    index_ = index;
    sub_index_ = sub;
    toggle_ = 0;
    size_ = size;
    buffer_.clear();
    buffer_.reserve(size);
    Answer(answer, now, out);
}

void SdoServer::DownloadSegment(const Frame& request, TimePoint now, Outbox& out) {
    // toggle_ holds the toggle bit as it sits in the command byte. It starts at 0 and flips after
    // every accepted segment.
    if ((request.data[0] & cmd::kToggle) != toggle_) {
        Abort(index_, sub_index_, AbortCode::kNoSizeOrToggle, now, out);
        return Finish();
    }
    const auto n = static_cast<std::size_t>(sdo::SegmentSize(request.data[0]));
    const bool last = (request.data[0] & cmd::kLastSegment) != 0;
    const std::size_t total = buffer_.size() + n;
    // For example, with size_ 10 and 7 bytes already held, a 7-byte segment gives 14 > 10 and
    // aborts. A last segment of 2 gives 9, which differs from 10, and aborts too.
    if (total > size_ || (last && total != size_)) {
        Abort(index_, sub_index_, AbortCode::kLengthMismatch, now, out);
        return Finish();
    }
    buffer_.insert(buffer_.end(), request.data.begin() + 1, request.data.begin() + 1 + n);
    // The answer carries the toggle of the segment it answers, so it is built before the flip.
    Frame answer = Response(static_cast<std::uint8_t>(cmd::kDownloadSegmentResponse | toggle_));
    toggle_ ^= cmd::kToggle;
    // The object is written only once the full size has arrived. Write copies buffer_ before
    // Finish clears it.
    if (last) {
        dictionary_.Write(index_, sub_index_, buffer_);
        ++stats_.downloads_completed;
        Finish();
    }
    Answer(answer, now, out);
}

void SdoServer::InitiateUpload(const Frame& request, TimePoint now, Outbox& out) {
    const std::uint16_t index = FrameIndex(request);
    const std::uint8_t sub = FrameSubIndex(request);
    if (auto code = InjectedAbort(index)) return Abort(index, sub, *code, now, out);
    ReadResult read = dictionary_.Read(index, sub);
    if (read.abort != AbortCode::kNone) return Abort(index, sub, read.abort, now, out);
    const std::size_t size = read.data.size();
    // Objects of up to 4 bytes go back expedited in the initiate answer itself. An empty object
    // never reaches this point, because Read refuses it with kNoData.
    if (size <= 4) {
        Frame answer = Response(static_cast<std::uint8_t>(cmd::kInitiateUploadExpedited |
                                                          sdo::ExpeditedSizeBits(static_cast<std::uint32_t>(size))));
        std::memcpy(&answer.data[1], &request.data[1], 3);
        std::copy(read.data.begin(), read.data.end(), answer.data.begin() + 4);
        ++stats_.uploads_completed;
        return Answer(answer, now, out);
    }
    state_ = State::kSegmentedUpload;
    index_ = index;
    sub_index_ = sub;
    toggle_ = 0;
    buffer_ = std::move(read.data);
    position_ = 0;
    Frame answer = Response(cmd::kInitiateUploadSegmented);
    std::memcpy(&answer.data[1], &request.data[1], 3);
    Put32(answer, 4, static_cast<std::uint32_t>(size));
    Answer(answer, now, out);
}

void SdoServer::UploadSegment(const Frame& request, TimePoint now, Outbox& out) {
    if ((request.data[0] & cmd::kToggle) != toggle_) {
        Abort(index_, sub_index_, AbortCode::kNoSizeOrToggle, now, out);
        return Finish();
    }
    // The last segment takes whatever remains. With a kSegmentBytes of 7 and 10 bytes, the first
    // segment carries 7 and the second carries 3, flagged last.
    const std::size_t n = std::min(kSegmentBytes, buffer_.size() - position_);
    const bool last = position_ + n == buffer_.size();
    Frame answer = Response(static_cast<std::uint8_t>(toggle_ | sdo::SegmentSizeBits(static_cast<std::uint32_t>(n)) |
                                                      (last ? cmd::kLastSegment : 0)));
    std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(position_), n, answer.data.begin() + 1);
    position_ += n;
    toggle_ ^= cmd::kToggle;
    if (last) {
        ++stats_.uploads_completed;
        Finish();
    }
    Answer(answer, now, out);
}

void SdoServer::BlockUploadCommand(const Frame& request, TimePoint now, Outbox& out) {
    const std::uint16_t index = FrameIndex(request);
    const std::uint8_t sub = FrameSubIndex(request);
    // From idle, only an initiation may start a block upload. A start or confirmation arriving
    // without one is refused.
    if (Subcommand(request) != cmd::kBlockInitiate)
        return Abort(index, sub, AbortCode::kUploadToggleOrBadCommand, now, out);
    if (auto code = InjectedAbort(index)) return Abort(index, sub, *code, now, out);
    if (behaviour_.refuse_block) return Abort(index, sub, *behaviour_.refuse_block, now, out);
    // The client's block size is in byte 4 and its switch threshold in byte 5.
    const std::uint8_t block_size = request.data[4];
    if (block_size < 1 || block_size > sdo::kMaxBlockSize)
        return Abort(index, sub, AbortCode::kUnexpectedInUploadOrBlockSize, now, out);
    ReadResult read = dictionary_.Read(index, sub);
    if (read.abort != AbortCode::kNone) return Abort(index, sub, read.abort, now, out);
    const std::size_t threshold = request.data[5];
    if (read.data.size() <= threshold) {
        // Small objects go the plain way, as the client's protocol switch threshold asks.
        return InitiateUpload(request, now, out);
    }
    // Nothing is sent yet; OnRequest sends the first block once the client's start subcommand
    // arrives.
    state_ = State::kBlockUploadInitiated;
    index_ = index;
    sub_index_ = sub;
    block_size_ = block_size;
    buffer_ = std::move(read.data);
    position_ = 0;
    final_sent_ = false;
    Frame answer = Response(cmd::kBlockUploadInitiateResponse);
    std::memcpy(&answer.data[1], &request.data[1], 3);
    Put32(answer, 4, static_cast<std::uint32_t>(buffer_.size()));
    Answer(answer, now, out);
}

void SdoServer::SendUploadBlock(TimePoint now, Outbox& out) {
    // The block's starting position is remembered so that a confirmation can rewind to the first
    // unacknowledged segment.
    block_start_position_ = position_;
    // Sends up to block_size_ segments numbered from 1, all at once. It stops early at the
    // object's end, flagging that segment last and setting final_sent_. For example, with a
    // kSegmentBytes of 7 and 20 bytes left, it sends segments 1-3 holding 7, 7 and 6 bytes.
    for (std::uint8_t seq = 1; seq <= block_size_; ++seq) {
        const std::size_t n = std::min(kSegmentBytes, buffer_.size() - position_);
        const bool last = position_ + n == buffer_.size();
        Frame segment = Response(static_cast<std::uint8_t>(seq | (last ? cmd::kLastBlockSegment : 0)));
        std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(position_), n, segment.data.begin() + 1);
        position_ += n;
        last_sent_ = seq;
        Answer(segment, now, out);
        if (last) {
            final_sent_ = true;
            return;
        }
    }
}

void SdoServer::BlockUploadConfirm(const Frame& request, TimePoint now, Outbox& out) {
    const std::uint8_t ack = request.data[1];
    // An acknowledgment beyond the last segment sent is treated as a sequence error.
    if (ack > last_sent_) {
        Abort(index_, sub_index_, AbortCode::kDownloadToggleOrSequence, now, out);
        return Finish();
    }
    // Once the final block is fully acknowledged, the upload counts as done and the server sends
    // nothing more.
    if (ack == last_sent_ && final_sent_) {
        ++stats_.uploads_completed;
        return Finish();
    }
    const std::uint8_t next_size = request.data[2];
    if (next_size < 1 || next_size > sdo::kMaxBlockSize) {
        Abort(index_, sub_index_, AbortCode::kUnexpectedInUploadOrBlockSize, now, out);
        return Finish();
    }
    // Segments after the acknowledged one were lost: the next block starts right behind it.
    position_ = block_start_position_ + static_cast<std::size_t>(ack) * kSegmentBytes;
    // For example, a block that started at byte 14 with ack 2 restarts at 14 + 2 * kSegmentBytes.
    // SendUploadBlock sets final_sent_ again if the new block reaches the end.
    final_sent_ = false;
    block_size_ = next_size;
    SendUploadBlock(now, out);
}

void SdoServer::InitiateBlockDownload(const Frame& request, TimePoint now, Outbox& out) {
    const std::uint16_t index = FrameIndex(request);
    const std::uint8_t sub = FrameSubIndex(request);
    if (auto code = InjectedAbort(index)) return Abort(index, sub, *code, now, out);
    if (behaviour_.refuse_block) return Abort(index, sub, *behaviour_.refuse_block, now, out);
    // The total size must be indicated, because the whole buffer is allocated at that size
    // straight away.
    if ((request.data[0] & cmd::kBlockSizeIndicated) == 0)
        return Abort(index, sub, AbortCode::kUploadToggleOrBadCommand, now, out);
    const std::size_t size = Get32(request, 4);
    if (AbortCode code = dictionary_.CheckWrite(index, sub, size); code != AbortCode::kNone)
        return Abort(index, sub, code, now, out);
    state_ = State::kBlockDownload;
    index_ = index;
    sub_index_ = sub;
    size_ = size;
    // Segments are copied in place at their offsets, so the buffer holds the full size from the
    // start.
    buffer_.assign(size, 0);
    block_base_ = 0;
    // The block size comes from the behaviour, not from the client's request, and is sent to the
    // client in byte 4.
    block_size_ = behaviour_.block_size;
    // expected_ is the next in-order sequence number. block_start_ is the number the client may
    // restart from, last_seen_ is the last number received, and last_stored_ tells whether the
    // final segment has been stored.
    expected_ = 1;
    block_start_ = 1;
    last_seen_ = 0;
    last_stored_ = false;
    dropped_.clear();
    pending_confirm_.reset();
    Frame answer = Response(cmd::kBlockDownloadInitiateResponse);
    std::memcpy(&answer.data[1], &request.data[1], 3);
    answer.data[4] = block_size_;
    Answer(answer, now, out);
}

void SdoServer::BlockSegment(const Frame& request, TimePoint now, Outbox& out) {
    const std::uint8_t seq = request.data[0] & cmd::kSequenceMask;
    const bool last = (request.data[0] & cmd::kLastBlockSegment) != 0;
    // For example, with block_base_ 0, seq 3 lies at offset 2 * kSegmentBytes. left is what
    // remains of the object from that offset, and 0 when seq is 0 or lies past the end.
    const std::size_t offset = block_base_ + (static_cast<std::size_t>(seq) - 1) * kSegmentBytes;
    const std::size_t left = seq >= 1 && offset < size_ ? size_ - offset : 0;
    // A segment's number must fit the block and its place the object: the final segment holds
    // the last 1..7 bytes, every other one 7 bytes with more to follow. The client numbers its
    // frames consecutively and only ever restarts where it began sending in this block, so a
    // command frame of a new transfer (after the client gave this one up without an abort) is not
    // taken for a segment.
    bool segment = seq >= 1 && seq <= block_size_ && (last ? left >= 1 && left <= kSegmentBytes : left > kSegmentBytes);
    if (segment && seq != last_seen_ + 1 && seq != block_start_) segment = false;
    if (!segment) {
        // A frame that is not a segment ends the block download without an abort and is handled as
        // a fresh request from idle.
        Finish();
        Idle(request, now, out);
        return;
    }
    ++stats_.segments_received;
    last_seen_ = seq;
    // position counts segments across the whole object from 1, so drop_segments names a segment
    // whatever block it falls in. dropped_ makes each drop happen only once, so the re-send gets
    // through.
    const std::size_t position = offset / kSegmentBytes + 1;
    if (behaviour_.drop_segments.count(position) != 0 && dropped_.insert(position).second) {
        // Lost on the way: the numbering goes on, but nothing of it is stored, and a lost block
        // end leaves the block without its confirmation, so the client has to send it again.
        ++stats_.segments_dropped;
        return;
    }
    // Only in-order data is stored. With expected_ at 3, seq 5 follows a gap and is not kept,
    // while a repeat of seq 2 is rewritten in place.
    if (seq <= expected_) {
        const std::size_t n = last ? left : kSegmentBytes;
        std::copy_n(request.data.begin() + 1, n, buffer_.begin() + static_cast<std::ptrdiff_t>(offset));
        if (seq == expected_) {
            expected_ = static_cast<std::uint8_t>(seq + 1);
            last_stored_ = last;
        }
    }
    // A confirmation becomes due only at the block's last numbered segment or at the object's
    // final segment.
    if (!last && seq != block_size_) return;

    // End of the block as the client sends it. A re-send that overtakes a late confirmation
    // still gets that one answer, so the client never sees two for one block.
    if (!pending_confirm_) pending_confirm_ = PendingConfirm{now + behaviour_.confirm_delay};
    // With withhold_confirm the confirmation stays pending for good, and Poll and NextWake ignore
    // it too.
    if (behaviour_.withhold_confirm) return;
    // With no confirm_delay it goes out at once; otherwise Poll sends it once it is due.
    if (pending_confirm_->due <= now) ReleaseConfirm(now, out);
}

void SdoServer::ReleaseConfirm(TimePoint now, Outbox& out) {
    pending_confirm_.reset();
    Frame answer = Response(cmd::kBlockConfirm);
    // Byte 2 tells the client the size of the next block, which is always the configured one.
    answer.data[2] = behaviour_.block_size;
    ++stats_.confirmations_sent;
    if (behaviour_.resend_blocks) {
        // Nothing of the block counts as arrived (last good segment 0): the client has to send
        // all of it again, from the block's first segment, and never gets further.
        answer.data[1] = 0;
        expected_ = 1;
        block_start_ = 1;
        last_seen_ = 0;
        last_stored_ = false;
        ++stats_.blocks_asked_again;
        Answer(answer, now, out);
        return;
    }
    // Acknowledge what has arrived in order by now, which a late confirmation may have seen grow.
    const std::uint8_t ack = static_cast<std::uint8_t>(expected_ - 1);
    answer.data[1] = ack;
    // The final segment stored in order completes the object, so it is written and the transfer
    // ends.
    if (last_stored_) {
        dictionary_.Write(index_, sub_index_, buffer_);
        ++stats_.downloads_completed;
        Finish();
    } else if (ack == block_size_) {
        block_base_ += static_cast<std::size_t>(block_size_) * kSegmentBytes;
        block_size_ = behaviour_.block_size;
        expected_ = 1;
        block_start_ = 1;
        last_seen_ = 0;
    } else {
        // The client goes on behind the acknowledged segment, numbering on inside this block.
        block_start_ = expected_;
        last_seen_ = ack;
    }
    Answer(answer, now, out);
}

// Call this regularly, at the latest at the time NextWake returns, to release a delayed block
// confirmation.
void SdoServer::Poll(TimePoint now, Outbox& out) {
    if (behaviour_.silent || behaviour_.withhold_confirm) return;
    if (state_ == State::kBlockDownload && pending_confirm_ && pending_confirm_->due <= now) ReleaseConfirm(now, out);
}

// Returns when the pending block confirmation is due, or nothing when no block download is waiting
// on one.
std::optional<TimePoint> SdoServer::NextWake() const {
    if (behaviour_.withhold_confirm || state_ != State::kBlockDownload || !pending_confirm_) return std::nullopt;
    return pending_confirm_->due;
}

}  // namespace devsim
