/*
 * Builds a complete PNG in memory and writes it out in one go. write_png checks the picture's
 * size, puts a filter byte before each row and hands the rows to zlib, which packs them through a
 * BitWriter; chunk then wraps header, packed rows and end mark with their length and checksum.
 * Three orders meet here and must not be mixed: PNG's numbers go highest byte first, deflate's
 * plain fields lowest bit first, and its Huffman codes highest bit first.
 */
#include "ui/kit/testing/png_file.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace tovan::kit::testing {

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0)
{
    // Built once, on the first call: entry n is what eight shifts make of the byte n, so the loop
    // below takes a whole byte per step.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void chunk(Bytes& out, const char (&type)[5], const Bytes& data)
{
    put32(out, static_cast<std::uint32_t>(data.size()));
    // The length counts the data alone but the checksum covers type and data, so `start` is taken
    // after the length is out.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// Bits into bytes, the first bit into the lowest place, as deflate packs them.
class BitWriter {
public:
    explicit BitWriter(Bytes& out) : out_(out) {}
    void bits(std::uint32_t value, int count)  // lowest bit first
    {
        for (int i = 0; i < count; ++i) {
            byte_ |= ((value >> i) & 1U) << used_;
            if (++used_ == 8)
                flush();
        }
    }
    void code(std::uint32_t value, int count)  // a Huffman code: highest bit first
    {
        // Each bit goes alone from the top: code(6, 3) writes 1, 1, 0, where bits(6, 3) would
        // write 0, 1, 1.
        for (int i = count - 1; i >= 0; --i)
            bits(value >> i, 1);
    }
    void flush()
    {
        if (used_ == 0)
            return;
        out_.push_back(static_cast<std::uint8_t>(byte_));
        byte_ = 0;
        used_ = 0;
    }

private:
    Bytes& out_;
    std::uint32_t byte_ = 0;
    int used_ = 0;
};

// A literal or length symbol in the fixed Huffman code.
void symbol(BitWriter& w, int value)
{
    // Literal 65 becomes 0x71 in 8 bits, and 256, the end mark, seven zero bits.
    if (value < 144)
        w.code(0x30 + value, 8);
    else if (value < 256)
        w.code(0x190 + value - 144, 9);
    else if (value < 280)
        w.code(value - 256, 7);
    else
        w.code(0xC0 + value - 280, 8);
}

// Entry l belongs to symbol 257 + l. 258 is an entry of its own, so slot() gives the longest match
// the last symbol, without extra bits.
constexpr int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Index of the last base not above `value`.
template <std::size_t N>
int slot(const int (&bases)[N], int value)
{
    int i = 0;
    while (i + 1 < static_cast<int>(N) && bases[i + 1] <= value)
        ++i;
    return i;
}

// The zlib stream of `raw`: one deflate block with the fixed codes, repeats
// found through a hash of the next three bytes (pictures of windows are
// mostly runs and repeated rows).
Bytes zlib(const Bytes& raw)
{
    constexpr int kWindow = 32768;
    constexpr int kMaxMatch = 258;
    Bytes out{0x78, 0x01};
    BitWriter w(out);
    w.bits(1, 1);  // the last block
    w.bits(1, 2);  // fixed codes
    // The latest position of each hash, -1 for none. A collision does no harm, as the bytes
    // themselves are compared below.
    std::vector<int> last(1 << 16, -1);
    const auto hash = [&](std::size_t at) {
        return ((raw[at] << 8) ^ (raw[at + 1] << 4) ^ raw[at + 2] ^ (raw[at + 1] << 12)) & 0xFFFF;
    };
    std::size_t at = 0;
    while (at < raw.size()) {
        int length = 0;
        int distance = 0;
        if (at + 3 <= raw.size()) {
            const int h = hash(at);
            const int candidate = last[h];
            last[h] = static_cast<int>(at);
            if (candidate >= 0 && static_cast<int>(at) - candidate <= kWindow) {
                const std::size_t limit = std::min<std::size_t>(kMaxMatch, raw.size() - at);
                std::size_t n = 0;
                // The match may run past `at` into the bytes it is making: in a run of equal bytes
                // a distance of 1 serves for up to 258.
                while (n < limit && raw[candidate + n] == raw[at + n])
                    ++n;
                if (n >= 3) {
                    length = static_cast<int>(n);
                    distance = static_cast<int>(at) - candidate;
                }
            }
        }
        if (length == 0) {
            symbol(w, raw[at]);
            ++at;
            continue;
        }
        // Length 20: slot 12 with base 19, so symbol 269 and the rest, 1, in two bits.
        const int l = slot(kLengthBase, length);
        symbol(w, 257 + l);
        w.bits(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
        const int d = slot(kDistanceBase, distance);
        w.code(static_cast<std::uint32_t>(d), 5);
        w.bits(static_cast<std::uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
        // Positions inside the match are entered too, so that later repeats can start there;
        // hash() reads three bytes, hence the bound.
        for (std::size_t end = at + length, i = at + 1; i < end; ++i) {
            if (i + 3 <= raw.size())
                last[hash(i)] = static_cast<int>(i);
        }
        at += length;
    }
    symbol(w, 256);  // the end of the block
    // put32 appends to `out` directly, so the last partial byte must be out before the checksum.
    w.flush();
    std::uint32_t a = 1, b = 0;  // Adler-32
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(out, (b << 16) | a);
    return out;
}

}  // namespace

int write_png(const std::string& path, int width, int height, const Bytes& rgb)
{
    // Also keeps the row copies below within `rgb`; the cast comes first so that the product is
    // not formed in int.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3)
        return -1;
    Bytes raw;  // each row after its filter byte (none)
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + static_cast<std::ptrdiff_t>(y * row),
                   rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    Bytes header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", zlib(raw));
    chunk(file, "IEND", {});
    // Through u8string the path is read as UTF-8, whatever the system's narrow encoding.
    std::ofstream out(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return out.good() ? 0 : -1;
}

}  // namespace tovan::kit::testing
