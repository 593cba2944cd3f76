// View > Reference picture: a picture under the glyphs to trace over, kept
// with the session for the file it was chosen for.
#include "UMain.h"

#include "Document.h"
#include "FileCommands.h"
#include "FileDialogs.h"
#include "MainActions.h"
#include "PictureGlyphs.h"
#include "ReferencePicture.h"
#include "StatusPanel.h"
#include "UFrame1.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString ReferencesKey = QStringLiteral("reference/files");
constexpr int ReferencesKept = 100;

QString KeyOf(const QString &path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

} // namespace

QRegion TForm1::paperIn(const QRect &canvasPixels) const
{
    const nfo::CellSize cs = m_renderer->cellSize();
    const nfo::Grid &cells = m_document->Cells();
    if (!cs.valid() || cells.width() == 0)
        return {};
    const int r0 = std::max(0, canvasPixels.top() / cs.height);
    const int r1 = std::min(cells.height() - 1, canvasPixels.bottom() / cs.height);
    const int c0 = std::max(0, canvasPixels.left() / cs.width);
    const int c1 = std::min(cells.width() - 1, canvasPixels.right() / cs.width);
    const auto blank = [](std::uint8_t code) { return code == nfo::BlankChar || code == 0 || code == 0xFF; };
    // Row by row, left to right, none overlapping: the order QRegion keeps its rects in.
    QList<QRect> runs;
    for (int r = r0; r <= r1; ++r) {
        const nfo::Grid::ConstRow row = cells[std::size_t(r)];
        for (int c = c0; c <= c1;) {
            if (!blank(row[std::size_t(c)])) {
                ++c;
                continue;
            }
            int end = c;
            while (end <= c1 && blank(row[std::size_t(end)]))
                ++end;
            runs << QRect(c * cs.width, r * cs.height, (end - c) * cs.width, cs.height);
            c = end;
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

void TForm1::ReferencePicture1Click()
{
    QFileDialog *dialog = m_files->dialogs().pid1();
    FileDialogs::StartIn(dialog, m_reference->has() ? m_reference->file() : m_document->path());
    if (const auto path = FileDialogs::Run(dialog))
        chooseReference(*path);
}

bool TForm1::chooseReference(const QString &path)
{
    const QImage picture = readImage(path, tr("Cannot show \"%1\": %2."));
    if (picture.isNull())
        return false;
    m_reference->set(picture, KeyOf(path));
    m_status->showNote(tr("%1 shows under the glyphs; Ctrl+R hides it, Alt and the arrows move it.")
                           .arg(QFileInfo(path).fileName()));
    referenceChanged();
    return true;
}

void TForm1::ShowReference1Click(bool shown)
{
    m_reference->setShown(shown && m_reference->has());
    referenceChanged();
}

void TForm1::ReferenceOpacityClick(int percent)
{
    m_reference->setOpacity(percent);
    referenceChanged();
}

void TForm1::FitReference1Click()
{
    if (!m_reference->has())
        return;
    const int width = m_document->Cells().width() * m_renderer->cellSize().width;
    m_reference->setScale(double(width) / std::max(1, m_reference->picture().width()));
    m_reference->setPlace({0, m_reference->place().y()});
    referenceChanged();
}

void TForm1::MoveReferenceClick(int dx, int dy, bool cells)
{
    if (!m_reference->has() || !m_reference->shown())
        return;
    const nfo::CellSize cs = m_renderer->cellSize();
    const QPointF step = cells ? QPointF(dx * cs.width, dy * cs.height) : QPointF(dx, dy);
    m_reference->setPlace(m_reference->place() + step);
    referenceChanged();
}

void TForm1::referenceChanged()
{
    showReference();
    keepReference();
}

void TForm1::showReference()
{
    const bool shows = m_reference->has() && m_reference->shown();
    m_actions->showReference(m_reference->has(), shows);
    for (QAction *a : OpacityActions)
        a->setChecked(a->data().toInt() == m_reference->opacity());
    // Only a picture that shows costs the canvas's paint anything.
    Frame11->img->setUnderlay(shows ? m_reference.get() : nullptr);
}

void TForm1::keepReference()
{
    const QString file = KeyOf(m_document->path());
    if (file.isEmpty())
        return;
    QSettings s;
    QVariantMap kept = s.value(ReferencesKey).toMap();
    kept.remove(file);
    if (m_reference->has()) {
        while (kept.size() >= ReferencesKept)
            kept.erase(kept.begin());
        kept[file] = QVariantMap{{"picture", m_reference->file()},
                                 {"opacity", m_reference->opacity()},
                                 {"x", m_reference->place().x()},
                                 {"y", m_reference->place().y()},
                                 {"scale", m_reference->scale()},
                                 {"shown", m_reference->shown()}};
    }
    s.setValue(ReferencesKey, kept);
}

void TForm1::referenceForOpened()
{
    m_reference->clear();
    const QString file = KeyOf(m_document->path());
    const QVariantMap kept = file.isEmpty() ? QVariantMap() : QSettings().value(ReferencesKey).toMap().value(file).toMap();
    const QString picture = kept.value("picture").toString();
    if (!picture.isEmpty()) {
        try {
            m_reference->set(nfo::ReadPictureImage(picture), picture);
            m_reference->setOpacity(kept.value("opacity", 50).toInt());
            m_reference->setPlace({kept.value("x").toDouble(), kept.value("y").toDouble()});
            m_reference->setScale(kept.value("scale", 1.0).toDouble());
            m_reference->setShown(kept.value("shown", true).toBool());
        } catch (const nfo::PictureError &e) {
            m_reference->clear();
            m_status->addToNote(tr("Its reference picture \"%1\" cannot be shown: %2.")
                                    .arg(QDir::toNativeSeparators(picture), QString::fromStdString(e.what())));
        }
    }
    showReference();
}
