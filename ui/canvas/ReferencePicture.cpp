#include "ReferencePicture.h"

#include "PictureGlyphs.h"

#include <QPainter>

#include <algorithm>

void ReferencePicture::set(const QImage &picture, const QString &file)
{
    m_picture = nfo::OnPaper(picture);
    m_file = file;
    m_place = {};
    m_scale = 1;
    m_shown = true;
    lighten();
}

void ReferencePicture::clear()
{
    m_picture = m_light = QImage();
    m_file.clear();
}

void ReferencePicture::setOpacity(int percent)
{
    m_opacity = std::clamp(percent, 1, 100);
    lighten();
}

void ReferencePicture::setScale(double scale)
{
    m_scale = std::clamp(scale, 1.0 / 64, 64.0);
}

void ReferencePicture::lighten()
{
    if (m_picture.isNull())
        return;
    m_light = m_picture;
    const int keep = m_opacity * 256 / 100;
    for (int y = 0; y < m_light.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(m_light.scanLine(y));
        for (int x = 0; x < m_light.width(); ++x) {
            const QRgb p = line[x];
            const auto mix = [&](int v) { return 255 - (((255 - v) * keep) >> 8); };
            line[x] = qRgb(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p)));
        }
    }
}

void ReferencePicture::paint(QPainter &painter, const QRect &canvasPixels) const
{
    if (!m_shown || m_light.isNull())
        return;
    const QRectF placed(m_place, QSizeF(m_light.size()) * m_scale);
    if (!placed.intersects(canvasPixels))
        return;
    const QRegion paper = m_paper(canvasPixels);
    if (paper.isEmpty())
        return;
    painter.save();
    painter.setClipRegion(paper, Qt::IntersectClip);
    // Over white paper, a multiply leaves the picture; over ink, the ink.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.drawImage(placed, m_light);
    painter.restore();
}
