// Turns the icon's PNGs into the cardinals of an X window's _NET_WM_ICON, as C++ source: for
// each picture its width, its height and its pixels as 0xAARRGGBB, row by row. Reads the PNGs
// scripts/icons.sh makes (8 bits, RGBA or RGB, not interlaced) and nothing else.
//   pngCardinals OUT.cpp IN.png...

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

// The output is opened only after all pictures are decoded, so a failure here leaves an existing
// output file as it was.
[[noreturn]] void fail(const std::string& path, const char* why) {
    std::fprintf(stderr, "pngCardinals: %s: %s\n", path.c_str(), why);
    std::exit(1);
}

// PNG stores its numbers with the high byte first: 00 00 01 00 is 256. The bytes are widened
// before the shift, since a high byte of 0x80 or more would overflow an int.
uint32_t bigEndian(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Picks whichever of left, up and upper left is nearest to a + b - c. For 10, 20 and 15 that is
// 15, so c wins. Ties go to a, then b, and this order must match the encoder's.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

void appendPicture(const std::string& path, std::vector<uint32_t>& out) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> png{std::istreambuf_iterator<char>(file), {}};
    if (png.size() < 8 || png[1] != 'P' || png[2] != 'N' || png[3] != 'G')
        fail(path, "not a PNG");
    uint32_t width = 0, height = 0;
    int channels = 0;
    std::vector<unsigned char> compressed;
    // Chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and
    // a 4-byte checksum, hence the 12: a header with 13 bytes of data puts the next chunk at 33.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = bigEndian(&png[at]);
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        const unsigned char* data = &png[at + 8];
        if (at + 12 + length > png.size())
            fail(path, "cut short");
        if (type == "IHDR") {
            width = bigEndian(data);
            height = bigEndian(data + 4);
            // Colour type 6 is RGBA and 2 is RGB. Others, such as palette or grey, give 0 channels
            // and are refused below.
            channels = data[9] == 6 ? 4 : data[9] == 2 ? 3 : 0;
            if (data[8] != 8 || !channels || data[12] != 0)
                fail(path, "not 8-bit RGB or RGBA without interlacing");
        } else if (type == "IDAT") {
            // The chunks may split the zlib stream at any byte, so they are joined before it is
            // unpacked.
            compressed.insert(compressed.end(), data, data + length);
        }
        at += 12 + length;
    }
    const size_t stride = size_t{width} * channels;
    // Each row has one filter byte ahead of its pixels: 16 by 16 in RGBA gives 16 rows of 65
    // bytes, 1040 in all.
    std::vector<unsigned char> rows(height * (stride + 1));
    uLongf size = rows.size();
    // A file without a header chunk still has width 0 and ends here. uncompress sets size to what
    // it wrote, so data too short for the picture is caught as well.
    if (!width || uncompress(rows.data(), &size, compressed.data(), compressed.size()) != Z_OK ||
        size != rows.size())
        fail(path, "bad image data");

    out.push_back(width);
    out.push_back(height);
    // The row above the first one counts as all zeros, which is what previous starts as.
    std::vector<unsigned char> previous(stride), row(stride);
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char filter = rows[y * (stride + 1)];
        const unsigned char* raw = &rows[y * (stride + 1) + 1];
        for (size_t i = 0; i < stride; ++i) {
            // Prediction works on decoded bytes of the same channel, one pixel back, so the
            // distance is the channel count and the first pixel has 0 to its left.
            const int left = i >= size_t(channels) ? row[i - channels] : 0;
            const int up = previous[i];
            const int upLeft = i >= size_t(channels) ? previous[i - channels] : 0;
            const int predicted = filter == 1   ? left
                                  : filter == 2 ? up
                                  : filter == 3 ? (left + up) / 2
                                  : filter == 4 ? paeth(left, up, upLeft)
                                                : 0;
            // The sum wraps at 256, as the filters require: 250 plus a prediction of 10 gives 4.
            row[i] = static_cast<unsigned char>(raw[i] + predicted);
        }
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &row[x * channels];
            const uint32_t alpha = channels == 4 ? p[3] : 0xff;
            out.push_back(alpha << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
        }
        // The old contents left in row do no harm, as each byte is written before it is read as a
        // left neighbour.
        previous.swap(row);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fputs("usage: pngCardinals OUT.cpp IN.png...\n", stderr);
        return 2;
    }
    std::vector<uint32_t> cardinals;
    for (int i = 2; i < argc; ++i)
        appendPicture(argv[i], cardinals);
    std::ofstream out(argv[1]);
    out << "// Made at build time from the icon's PNGs by cmake/pngCardinals.cpp.\n"
           "#include \"linux/programIcon.h\"\n\nconst uint32_t ofProgramIcon[] = {";
    char word[24];
    for (size_t i = 0; i < cardinals.size(); ++i) {
        // Eight values go on a line. The longest piece, with the line break and indent, takes 17
        // bytes including the terminator.
        std::snprintf(word, sizeof word, "%s0x%08x,", i % 8 ? " " : "\n    ",
                      static_cast<unsigned>(cardinals[i]));
        out << word;
    }
    out << "\n};\nconst size_t ofProgramIconSize = " << cardinals.size() << ";\n";
    return out ? 0 : 1;
}
