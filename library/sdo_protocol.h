// The service-data protocol as this bus speaks it: COB-ID bases, command bytes and abort codes,
// shared by the library's client and server and by the simulated display nodes, so that both
// sides of every transfer read the same names.
//
// Byte 0 of every frame carries the command: its top three bits are the command specifier (ccs
// from a client, scs from a server), the low bits its flags. Block segments are the exception:
// byte 0 is the sequence number (1..127) with bit 7 set on the last segment.
#pragma once

#include <cstdint>

namespace sdo {

// COB-IDs, + node id: requests of a client to the node's main channel, and the node's answers.
inline constexpr std::uint16_t kRequestBase = 0x7A0;
inline constexpr std::uint16_t kResponseBase = 0x780;

// The software-update unlock: this value written to the object makes a node that refused block
// transfers accept them again (and the library's client try them again).
inline constexpr std::uint16_t kUnlockIndex = 0x1018;
inline constexpr std::uint32_t kUnlockValue = 0x5E17A0C4;

inline constexpr int kSegmentBytes = 7;             // data bytes of a segment
inline constexpr std::uint8_t kMaxBlockSize = 127;  // sequence numbers have 7 bits

constexpr int CommandSpecifier(std::uint8_t command) { return command >> 5; }

// Command specifiers of a client's request.
namespace ccs {
inline constexpr int kDownloadSegment = 0;
inline constexpr int kInitiateDownload = 1;
inline constexpr int kInitiateUpload = 2;
inline constexpr int kUploadSegment = 3;
inline constexpr int kAbort = 4;
inline constexpr int kBlockUpload = 5;
inline constexpr int kBlockDownload = 6;
}  // namespace ccs

// Command specifiers of a server's answer.
namespace scs {
inline constexpr int kUploadSegment = 0;
inline constexpr int kDownloadSegment = 1;
inline constexpr int kInitiateUpload = 2;
inline constexpr int kInitiateDownload = 3;
inline constexpr int kAbort = 4;
inline constexpr int kBlockDownload = 5;
inline constexpr int kBlockUpload = 6;
inline constexpr int kReserved = 7;
}  // namespace scs

// Whole command bytes and the flags inside them.
namespace cmd {
inline constexpr std::uint8_t kAbort = 0x80;

// Initiate download (client) and its flags; the expedited size bits say how many of the four
// data bytes are unused.
inline constexpr std::uint8_t kInitiateDownload = 0x20;
inline constexpr std::uint8_t kSizeIndicated = 0x01;
inline constexpr std::uint8_t kExpedited = 0x02;
inline constexpr std::uint8_t kInitiateDownloadExpedited = kInitiateDownload | kExpedited | kSizeIndicated;  // 0x23
inline constexpr std::uint8_t kInitiateDownloadResponse = 0x60;

// Initiate upload (client) and the server's two answers to it.
inline constexpr std::uint8_t kInitiateUpload = 0x40;
inline constexpr std::uint8_t kInitiateUploadSegmented = 0x41;  // size in bytes 4..7
inline constexpr std::uint8_t kInitiateUploadExpedited = 0x43;  // data in bytes 4..7

// Segments: the toggle alternates from 0 with every segment of a transfer; the last one of a
// segmented transfer carries the end flag and the count of unused data bytes.
inline constexpr std::uint8_t kToggle = 0x10;
inline constexpr std::uint8_t kLastSegment = 0x01;
inline constexpr std::uint8_t kUploadSegmentRequest = 0x60;     // | toggle
inline constexpr std::uint8_t kDownloadSegmentResponse = 0x20;  // | toggle

// Block transfers, without CRC. The low two bits of a block command are its subcommand.
inline constexpr std::uint8_t kBlockSubcommand = 0x03;
inline constexpr std::uint8_t kBlockInitiate = 0;
inline constexpr std::uint8_t kBlockEnd = 1;
inline constexpr std::uint8_t kBlockConfirmation = 2;
inline constexpr std::uint8_t kBlockStart = 3;
inline constexpr std::uint8_t kBlockSizeIndicated = 0x02;
inline constexpr std::uint8_t kBlockDownloadInitiate = 0xC2;          // client, size indicated
inline constexpr std::uint8_t kBlockUploadInitiateResponse = 0xC2;    // server, size indicated
inline constexpr std::uint8_t kBlockUploadInitiate = 0xA0;            // client
inline constexpr std::uint8_t kBlockDownloadInitiateResponse = 0xA0;  // server
inline constexpr std::uint8_t kBlockUploadStart = 0xA3;               // client
inline constexpr std::uint8_t kBlockConfirm = 0xA2;  // either side: last good sequence, next block size
inline constexpr std::uint8_t kLastBlockSegment = 0x80;
inline constexpr std::uint8_t kSequenceMask = 0x7F;
}  // namespace cmd

// Data bytes an expedited frame carries (1..4) and the flags that say so.
constexpr int ExpeditedSize(std::uint8_t command) { return 4 - ((command >> 2) & 3); }
constexpr std::uint8_t ExpeditedSizeBits(std::uint32_t size) {
    return static_cast<std::uint8_t>(((4 - size) & 3) << 2);
}
// Data bytes of a segment (0..7) and the flags that say so.
constexpr int SegmentSize(std::uint8_t command) { return kSegmentBytes - ((command >> 1) & 7); }
constexpr std::uint8_t SegmentSizeBits(std::uint32_t size) { return static_cast<std::uint8_t>(((7 - size) & 7) << 1); }

// Abort codes, little-endian in bytes 4..7 of an abort frame, one name a value, in the order of
// their values. The library's client and server speak the device family's dialect, whose table
// gives some values another meaning than the standard list the simulated display nodes follow:
// where the two differ, the name covers both. Each comment says who sends the value, and why.
enum class AbortCode : std::uint32_t {
    kNone = 0,

    // Client: a segment that does not fit the caller's room, or a block upload segment past the
    // size the server announced.
    kBeyondArea = 0x04000000,
    // Server: a block upload command other than the initiation or the start.
    kBadBlockUploadCommand = 0x05010000,
    // Client: the last segment of a block upload out of order.
    kBadLastSequence = 0x05010001,
    // Client: a block upload segment out of order, or a block download confirmation the block
    // cannot bear (segments never sent, or a resume the next block cannot hold).
    kBadSequence = 0x05010002,
    // A node refusing block transfers: the client falls back to the plain forms.
    kFallBackIdle = 0x05020000,
    // Client: an answer its download does not expect (a segment or upload answer to a download
    // initiation, a block download's initiation answered again, a confirmation before the first
    // block). Server: a block upload confirmation of another segment than the last one sent.
    kUnexpectedAnswer = 0x05020001,
    // Client: a download answer to an upload initiation.
    kUploadUnexpected = 0x05020003,
    // Server: a download initiation without a size. Simulated nodes: a segment's toggle out of
    // turn.
    kNoSizeOrToggle = 0x05030000,
    // Server: a command it does not handle while no transfer runs. From a node refusing block
    // transfers, the client falls back to the plain forms.
    kCommandNotHandled = 0x05040000,
    // Server: an upload segment request with the toggle out of turn. Simulated nodes: a command
    // specifier not valid there.
    kUploadToggleOrBadCommand = 0x05040001,
    // Server: another request during an upload. Simulated nodes: a block size out of range.
    kUnexpectedInUploadOrBlockSize = 0x05040002,
    // Server: a download segment with the toggle out of turn. Simulated nodes: a block download
    // segment out of sequence.
    kDownloadToggleOrSequence = 0x05040003,
    // Server: another request during a segmented download.
    kUnexpectedInDownload = 0x05040004,
    // Server: a transfer that timed out (its channels have no time-out running).
    kChannelTimeout = 0x05040005,
    // Server: a block download of an object it cannot write.
    kBlockDownloadRefused = 0x06000000,
    // A node refusing block transfers while they are switched off: the client falls back to the
    // plain forms.
    kFallBackBlocksOff = 0x06000002,
    // A server refusing block uploads for good: the client's upload ends.
    kNoBlockUpload = 0x06000003,
    // Client: the object's announced size exceeds the caller's room.
    kTooLarge = 0x06010000,
    // Simulated nodes: a read of a write-only object.
    kWriteOnly = 0x06010001,
    // Simulated nodes: a write of a read-only object.
    kReadOnly = 0x06010002,
    // Server: a segmented download of an object it cannot write. Simulated nodes: no such object.
    kObjectRefused = 0x06020000,
    // Server: an expedited download of an object it cannot write.
    kExpeditedDownloadRefused = 0x06020001,
    // Server: an upload of an object it does not have.
    kNoObject = 0x06020002,
    // Simulated nodes: a write whose length the object does not take.
    kLengthMismatch = 0x06070010,
    // Client: a segmented or block upload whose data stops short of the announced size (a last
    // segment too early, or a segment without data). Server: an object that delivers less than
    // its size (not in its own table).
    kGeneralError = 0x08000000,
    // Server: a request while its own node is not ready (NM state neither 4 nor 8).
    kNotReadyDownloadSegment = 0x08000013,
    kNotReadyUploadSegment = 0x08000014,
    kNotReadyUploadInitiate = 0x08000015,
    kNotReadyDownloadInitiate = 0x08000016,
    // Simulated nodes: a read of an object that holds no data.
    kNoData = 0x08000024,
};

constexpr std::uint32_t Value(AbortCode code) { return static_cast<std::uint32_t>(code); }

// Whether a refused block initiation makes the library's client switch to the plain forms.
constexpr bool IsFallBackCode(std::uint32_t code) {
    return code == Value(AbortCode::kFallBackIdle) || code == Value(AbortCode::kCommandNotHandled) ||
           code == Value(AbortCode::kFallBackBlocksOff);
}

}  // namespace sdo
