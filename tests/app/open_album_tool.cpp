// qbk-open-album: opens an album file into the real main window of a chosen family and says how
// many cards it got, or the error that refused it, and how long it took. With --write-run-length,
// writes an album of run-length coded pictures of the family's screen instead: about a kilobyte
// a record whatever the screen, the file for measuring what opening takes under a memory limit
// (e.g. `bash -c 'ulimit -v 4000000; /usr/bin/time -v qbk-open-album 1 many.ZRB'`).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "app/device_family.h"
#include "app/main_form.h"
#include "tests/support/render.h"
#include "tests/support/temp_folder.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// An 8-bit run-length coded bitmap of w x h: a 16-colour palette, each row one run and its end.
std::vector<std::uint8_t> RunLengthPicture(int w, int h) {
    std::vector<std::uint8_t> codes;
    for (int y = 0; y < h; ++y) {
        // A row's end code leaves what no run reached the first colour.
        codes.push_back(static_cast<std::uint8_t>(std::min(255, w)));
        codes.push_back(static_cast<std::uint8_t>(y % 16));
        codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});
    const std::uint32_t offset = 14 + 40 + 16 * 4;
    std::vector<std::uint8_t> bmp{'B', 'M'};
    Put32(bmp, offset + static_cast<std::uint32_t>(codes.size()));
    Put32(bmp, 0);
    Put32(bmp, offset);
    Put32(bmp, 40);
    Put32(bmp, static_cast<std::uint32_t>(w));
    Put32(bmp, static_cast<std::uint32_t>(h));
    Put16(bmp, 1);
    Put16(bmp, 8);
    Put32(bmp, 1);  // RLE8
    Put32(bmp, static_cast<std::uint32_t>(codes.size()));
    Put32(bmp, 2835);
    Put32(bmp, 2835);
    Put32(bmp, 16);
    Put32(bmp, 0);
    for (std::uint32_t c = 0; c < 16; ++c) Put32(bmp, c * 0x101010);
    bmp.insert(bmp.end(), codes.begin(), codes.end());
    return bmp;
}

int WriteRunLengthAlbum(int family, int count, const char* file) {
    const std::vector<std::uint8_t> picture = RunLengthPicture(app::ScreenWidth(family), app::ScreenHeight(family));
    std::vector<std::uint8_t> bytes;
    Put16(bytes, 2);
    Put16(bytes, static_cast<std::uint32_t>(family));
    Put16(bytes, static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string caption = "Picture " + std::to_string(i + 1);
        Put16(bytes, static_cast<std::uint32_t>(caption.size()));
        bytes.insert(bytes.end(), caption.begin(), caption.end());
        Put32(bytes, static_cast<std::uint32_t>(picture.size()));
        bytes.insert(bytes.end(), picture.begin(), picture.end());
    }
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%zu bytes, %d records\n", bytes.size(), count);
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--write-run-length" && argc == 5) {
        return WriteRunLengthAlbum(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    }
    if (argc != 3 || mode.empty() || mode[0] == '-') {
        std::fprintf(stderr,
                     "usage: qbk-open-album <family> <album.ZRB>\n"
                     "       qbk-open-album --write-run-length <family> <count> <album.ZRB>\n");
        return 2;
    }
    const int family = std::atoi(argv[1]);
    const test_support::ScratchFolder settings("qbk-open-album-");
    ::setenv("XDG_CONFIG_HOME", settings.Path().c_str(), 1);
    test_support::EnsureApplication();
    app::TQuillbookForm form(nullptr);
    ui::TRadioButton* const buttons[] = {form.HCRadioButton, form.EDRadioButton, nullptr, form.V2HCRadioButton,
                                         form.V2EDRadioButton};
    if (family < 0 || family > 4 || buttons[family] == nullptr) {
        std::fprintf(stderr, "no such family: %d\n", family);
        return 2;
    }
    buttons[family]->Click();
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    try {
        form.OpenAlbum(argv[2]);
    } catch (const std::exception& error) {
        std::printf("refused: %s\n", error.what());
        status = 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%d cards, %.3f s\n", form.PicCardList->Cards().Count(), took.count());
    return status;
}
