// The reading half of the album file format, kept apart from the writer so that it needs
// nothing but the byte reader, the stream, the bitmap header and the text conversion (the fuzz
// target builds it alone).
#include <algorithm>
#include <string>
#include <utility>

#include "app/album_file_format.h"
#include "app/byte_io.h"
#include "app/texts.h"
#include "platform/ui/core/sysutils.h"
#include "platform/ui/graphics/bmp_codec.h"

namespace app {
namespace {

constexpr const char* kInvalid = text::kAlbumFileNotValid;

// Room in a picture's data beside its pixels: the file and info headers, bit-field masks, a
// palette and any gap a writer leaves before the pixels take far less.
constexpr std::uint64_t kBitmapHeadersAtMost = 64 * 1024;

// Every card holds its picture at the screen's size, whatever the record holds, so a record of a
// few bytes (run-length coded, or a tiny picture fitted up) still costs a whole screen. A file
// honestly holds its cards when it has at least a byte for each of their pixels (the writer
// writes four; an 8-bit picture of the screen's size has one). Albums whose cards fit in a small
// budget open whatever their size.
constexpr std::uint64_t kCardBytesPerFileByte = 4;
constexpr std::uint64_t kCardBytesAlwaysAllowed = std::uint64_t{64} << 20;

}  // namespace

AlbumFileHeader ReadAlbumFileHeader(ui::TStream& in) {
    StreamByteReader reader(in, kInvalid);
    AlbumFileHeader header;
    header.version = reader.U16("its header");
    if (header.version == kAlbumFileVersion) header.family = reader.U16("its header");
    header.count = reader.U16("its header");
    return header;
}

void RequireAlbumFileHolds(ui::TStream& in, const AlbumFileHeader& header, const AlbumPictureBounds& screen) {
    const StreamByteReader reader(in, kInvalid);
    const auto file_bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(in.Size(), 0));
    const std::uint64_t card_bytes = std::uint64_t{header.count} * static_cast<std::uint64_t>(screen.width) *
                                     static_cast<std::uint64_t>(screen.height) * 4;
    if (card_bytes > std::max(kCardBytesPerFileByte * file_bytes, kCardBytesAlwaysAllowed)) {
        reader.Fail("its " + std::to_string(header.count) + " pictures would take " + std::to_string(card_bytes) +
                    " bytes, more than a file of " + std::to_string(file_bytes) + " bytes holds");
    }
}

AlbumFileRecord ReadAlbumFileRecord(ui::TStream& in, std::size_t index, const AlbumPictureBounds& bounds) {
    StreamByteReader reader(in, kInvalid);
    AlbumFileRecord record;
    const std::uint16_t caption_length = reader.U16("a caption");
    const std::vector<std::uint8_t> caption = reader.Bytes(caption_length, "a caption");
    record.caption = ui::Cp1252ToUtf8(std::string(caption.begin(), caption.end()));
    const std::uint32_t data_length = reader.U32("a picture");
    // Never written: a record is read as its lengths say, and a picture of no bytes is a length
    // that lies about where the next record starts.
    if (data_length == 0) reader.Fail("a picture has no data");
    reader.Need(data_length, "a picture");
    // Neither the data nor the pixels of a picture may take more room than the largest picture an
    // album holds: a few bytes that claim 8192 x 8192 are refused before anything decodes them.
    const std::string picture = "picture " + std::to_string(index + 1);
    const auto screen_bytes = static_cast<std::uint64_t>(bounds.width) * static_cast<std::uint64_t>(bounds.height) * 4;
    if (data_length > kBitmapHeadersAtMost + screen_bytes) {
        reader.Fail(picture + " holds " + std::to_string(data_length) +
                    " bytes, more than a picture of any device's screen takes");
    }
    record.data = reader.Bytes(data_length, "a picture");
    const ui::bmp::BmpLayout layout = ui::bmp::ReadLayout(record.data.data(), record.data.size());
    if (layout.width > bounds.width || layout.height > bounds.height) {
        reader.Fail(picture + " is " + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                    " pixels, larger than any device's screen");
    }
    return record;
}

void RequireAlbumFileEnd(ui::TStream& in) {
    // The last record ends the file; more bytes mean the lengths do not describe it.
    const StreamByteReader reader(in, kInvalid);
    if (reader.Remaining() != 0) reader.Fail("it goes on after its last picture");
}

}  // namespace app
