#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace nfo {

// Stand-in for the "Terminal" raster font: the bitmap strikes of the embedded
// Terminus face, rendered monochrome with FreeType.
class TerminalFont {
public:
    // round(points * dpi / 72), as the system requests a font height.
    static int RequestedPixelSize(double points, double dpi);
    // The strike nearest to the request; a tie goes to the smaller strike.
    static int NearestStrike(int requestedPixels, std::span<const int> strikeHeights);

    // Throws std::runtime_error when the face cannot be read.
    explicit TerminalFont(int requestedPixels, bool bold = false);
    ~TerminalFont();
    TerminalFont(const TerminalFont &) = delete;
    TerminalFont &operator=(const TerminalFont &) = delete;

    int height() const { return m_height; }
    int ascender() const { return m_ascender; }

    // Ink and paper, and each byte of a mono bitmap as its eight pixels.
    struct Colours {
        Colours(std::uint32_t ink, std::uint32_t paper);
        std::uint32_t ink, paper;
        std::array<std::array<std::uint32_t, 8>, 256> bytes;
    };
    // Appends the glyph's pixels to `pixels`, its advance by height(), and
    // returns the advance; the glyph is clipped to that cell.
    int render(std::uint8_t code, std::vector<std::uint32_t> &pixels, const Colours &colours) const;

private:
    struct Face;
    std::unique_ptr<Face> m_face;
    std::vector<int> m_strikes;
    int m_height = 0;
    int m_ascender = 0;
    bool m_bold = false;
};

} // namespace nfo
