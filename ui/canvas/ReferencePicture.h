#pragma once

#include "ImageView.h"

#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QString>

#include <functional>

// A picture shown under the glyphs to trace over: the paper of blank cells
// shows it lightened, ink stays as it is. It is never part of the document,
// so never in a save, an export, the clipboard or the history.
class ReferencePicture : public CanvasUnderlay {
public:
    // The blank cells within a part of the canvas, in canvas pixels.
    using PaperOf = std::function<QRegion(const QRect &canvasPixels)>;
    explicit ReferencePicture(PaperOf paper) : m_paper(std::move(paper)) {}

    // A new picture, at the canvas's top-left, a picture pixel a canvas pixel.
    void set(const QImage &picture, const QString &file);
    void clear();
    bool has() const { return !m_picture.isNull(); }
    const QString &file() const { return m_file; }
    const QImage &picture() const { return m_picture; }

    bool shown() const { return m_shown; }
    void setShown(bool shown) { m_shown = shown; }
    // How strongly the picture shows, in per cent: 25, 50 or 75.
    int opacity() const { return m_opacity; }
    void setOpacity(int percent);
    // Its top-left in canvas pixels at zoom 1, and its canvas pixels a picture pixel.
    QPointF place() const { return m_place; }
    void setPlace(QPointF place) { m_place = place; }
    double scale() const { return m_scale; }
    void setScale(double scale);

    void paint(QPainter &painter, const QRect &canvasPixels) const override;

private:
    void lighten();

    PaperOf m_paper;
    QImage m_picture;
    QImage m_light; // as it shows: mixed with white paper at the opacity
    QString m_file;
    bool m_shown = true;
    int m_opacity = 50;
    QPointF m_place;
    double m_scale = 1;
};
