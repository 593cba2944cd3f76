#pragma once

#include <QRect>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace nfo {

// Storage that resize() leaves as it finds it: where every pixel is written
// anyway, zeroing them first would be a second pass over them all.
template<typename T>
struct UnzeroedAllocator : std::allocator<T> {
    template<typename U>
    struct rebind {
        using other = UnzeroedAllocator<U>;
    };
    template<typename U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template<typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

// RGB32 pixels in memory, `stride` pixels from a line to the next: what the
// drawing code writes, whether an image of the window's or a converter's band.
// It needs nothing of a GUI, so that the converter runs without one.
struct Pixels {
    std::uint32_t *bits = nullptr;
    int width = 0;
    int height = 0;
    qsizetype stride = 0;

    std::uint32_t *line(int y) const { return bits + y * stride; }
    QRect rect() const { return QRect(0, 0, width, height); }
};

// A band of a picture's lines: its own pixels, or a view of pixels that live
// elsewhere for as long as the band does.
class PixelBand {
public:
    // Pixels of its own, not yet written.
    PixelBand(int width, int height)
        : m_own(std::size_t(std::max(0, width)) * std::size_t(std::max(0, height)))
    {
        m_pixels = {m_own.data(), width, height, width};
    }
    PixelBand(Pixels view, std::shared_ptr<const void> keep) : m_pixels(view), m_keep(std::move(keep)) {}
    PixelBand(PixelBand &&) = default;
    PixelBand &operator=(PixelBand &&) = default;

    int width() const { return m_pixels.width; }
    int height() const { return m_pixels.height; }
    const std::uint32_t *line(int y) const { return m_pixels.line(y); }
    Pixels pixels() { return m_pixels; }

private:
    std::vector<std::uint32_t, UnzeroedAllocator<std::uint32_t>> m_own;
    Pixels m_pixels;
    std::shared_ptr<const void> m_keep;
};

} // namespace nfo
