#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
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
    // A font of pixel outlines (the PC ROM fonts of fonts-pc), at the size
    // where one pixel is 100 of its units, so that every pixel is exactly the
    // font's; its cell is as high as its ascender and descender reach.
    // Throws std::runtime_error naming the file and the reason.
    explicit TerminalFont(const std::string &outlineFile);
    ~TerminalFont();
    TerminalFont(const TerminalFont &) = delete;
    TerminalFont &operator=(const TerminalFont &) = delete;

    int height() const { return m_height; }
    int ascender() const { return m_ascender; }

    // The widest glyph a row holds.
    static constexpr int MaxWidth = 32;
    // Writes the glyph's height() rows of ink, leftmost pixel in the top bit,
    // and returns its advance; the glyph is clipped to that cell.
    int renderRows(std::uint8_t code, std::uint32_t *rows) const;

private:
    struct Face;
    std::unique_ptr<Face> m_face;
    std::vector<int> m_strikes;
    int m_height = 0;
    int m_ascender = 0;
    bool m_bold = false;
};

} // namespace nfo
