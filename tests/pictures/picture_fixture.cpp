/*
 * Builds picture files as byte vectors for the picture tests. PngFile fills an image and saves it
 * through the platform's PNG encoding. Build writes a GIF89a byte by byte: the header and a
 * 4-colour palette, then for each frame a graphic control extension, an image descriptor and LZW
 * data from SolidImageData. GifFile and GifMarkerOffsets both run Build with the same arguments,
 * so the offsets match the file. SetBytes and WriteTempFile pass such bytes to a stream or to a
 * file on disk.
 */
#include "tests/pictures/picture_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/ui/core/streams.h"
#include "platform/ui/graphics/decoded_image.h"

namespace pictures_test {

// Fills a PNG-format decoded image with the colour and returns the bytes it saves to a memory
// stream.
std::vector<std::uint8_t> PngFile(int width, int height, ui::TColor color) {
    ui::TDecodedImage image(ui::TDecodedFormat::dfPNG);
    image.SetSize(width, height);
    image.Canvas().Brush().SetColor(color);
    image.Canvas().FillRect(ui::Rect(0, 0, width, height));
    ui::TMemoryStream stream;
    image.SaveToStream(stream);
    return stream.Bytes();
}

namespace {

// Appends a 16-bit value low byte first, as GIF stores sizes: 8 gives 0x08, 0x00.
void Word(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// LZW data of a solid run of pixels at minimum code size 2: a clear code before every second
// pixel keeps the codes 3 bits wide, so no dictionary is needed.
std::vector<std::uint8_t> SolidImageData(int pixels, int index) {
    constexpr int kClear = 4, kEnd = 5, kBits = 3;
    std::vector<int> codes;
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0) codes.push_back(kClear);
        codes.push_back(index);
    }
    codes.push_back(kEnd);
    // Codes are packed low bits first: each 3-bit code goes above the bits already held, and whole
    // bytes leave from the bottom. Three pixels give codes 4, i, i, 4, i, 5, which is 18 bits: two
    // full bytes and a last byte holding 2 bits.
    std::vector<std::uint8_t> bytes;
    unsigned accumulator = 0;
    int filled = 0;
    for (int code : codes) {
        accumulator |= static_cast<unsigned>(code) << filled;
        filled += kBits;
        while (filled >= 8) {
            bytes.push_back(static_cast<std::uint8_t>(accumulator & 0xFF));
            accumulator >>= 8;
            filled -= 8;
        }
    }
    if (filled > 0) bytes.push_back(static_cast<std::uint8_t>(accumulator & 0xFF));
    std::vector<std::uint8_t> out{2};  // minimum code size
    // The data goes out in sub-blocks of at most 255 bytes, each behind its length, and a
    // zero-length block ends it; 600 bytes would become blocks of 255, 255 and 90.
    for (std::size_t i = 0; i < bytes.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, bytes.size() - i);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                   bytes.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    out.push_back(0);
    return out;
}

std::vector<std::uint8_t> Build(int sw, int sh, const std::vector<GifFrameSpec>& frames,
                                std::vector<std::size_t>* markers) {
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    Word(out, sw);
    Word(out, sh);
    out.push_back(0x81);  // global colour table of 4 entries
    out.push_back(0);
    out.push_back(0);
    for (ui::TColor c : kGifPalette) {
        out.push_back(ui::RedOf(c));
        out.push_back(ui::GreenOf(c));
        out.push_back(ui::BlueOf(c));
    }
    for (const GifFrameSpec& f : frames) {
        if (markers) markers->push_back(out.size());
        // Graphic control extension: block size 4, no disposal or transparency flags, a delay of
        // 10 hundredths of a second, then its terminator.
        out.insert(out.end(), {0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00});
        out.push_back(0x2C);
        Word(out, f.left);
        Word(out, f.top);
        Word(out, f.width);
        Word(out, f.height);
        // Packed byte 0 means no local colour table and no interlacing, so the global palette
        // applies.
        out.push_back(0);
        const std::vector<std::uint8_t> data = SolidImageData(f.width * f.height, f.color_index);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

}  // namespace

std::vector<std::uint8_t> GifFile(int screen_width, int screen_height, const std::vector<GifFrameSpec>& frames) {
    return Build(screen_width, screen_height, frames, nullptr);
}

std::vector<std::size_t> GifMarkerOffsets(int screen_width, int screen_height,
                                          const std::vector<GifFrameSpec>& frames) {
    std::vector<std::size_t> markers;
    Build(screen_width, screen_height, frames, &markers);
    return markers;
}

void SetBytes(ui::TMemoryStream& stream, const std::vector<std::uint8_t>& bytes) {
    stream.Clear();
    // An empty vector leaves the stream empty; either way the position goes back to 0, so the next
    // read starts at the first byte.
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.Seek(0, ui::TSeekOrigin::soBeginning);
}

std::string WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const char* dir = std::getenv("TMPDIR");
    // TMPDIR when it is set and not empty, else /tmp; the process id keeps files from test runs in
    // separate processes apart.
    const std::string path =
        std::string(dir && *dir ? dir : "/tmp") + "/qbk_panel_" + std::to_string(::getpid()) + "_" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace pictures_test
