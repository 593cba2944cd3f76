#include "FontFolders.h"

#include "FileIo.h"
#include "FileMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace nfo {

namespace {

const QStringList Extensions{QStringLiteral("flf"), QStringLiteral("tlf"), QStringLiteral("tdf")};

bool IsFontName(const QString &file)
{
    return Extensions.contains(QFileInfo(file).suffix().toLower());
}

} // namespace

QStringList LetteringFolders()
{
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {QStringLiteral("/usr/share/figlet"), own + QStringLiteral("/nfopaint/fonts")};
}

std::vector<FontFile> LetteringFontFiles()
{
    std::vector<FontFile> files;
    QSet<QString> seen;
    for (const QString &folder : LetteringFolders()) {
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &entry : entries)
            if (IsFontName(entry.fileName()) && !seen.contains(entry.completeBaseName())) {
                seen.insert(entry.completeBaseName());
                files.push_back({entry.filePath(), entry.completeBaseName()});
            }
    }
    return files;
}

FontRequest FindLetteringFont(const QString &name)
{
    // A path that names a file, whole.
    if (QFileInfo(name).isFile())
        return {name, {}};
    // Else the part after the last ':' past the last '/' names a face.
    QString file = name, face;
    const qsizetype colon = name.indexOf(QLatin1Char(':'), std::max<qsizetype>(0, name.lastIndexOf(QLatin1Char('/'))));
    if (colon >= 0) {
        file = name.left(colon);
        face = name.mid(colon + 1);
    }
    if (QFileInfo(file).isFile())
        return {file, face};
    if (file.contains(QLatin1Char('/')))
        return {};
    for (const FontFile &f : LetteringFontFiles())
        if (f.name.compare(file, Qt::CaseInsensitive) == 0)
            return {f.path, face};
    return {};
}

std::vector<std::shared_ptr<const LetteringFont>> ReadLetteringFile(const QString &path, QString &why)
{
    QByteArray bytes;
    if (const auto error = ReadSmallFile(path, qint64(MaxFontFile), bytes)) {
        why = FileErrorReason(*error);
        return {};
    }
    LetteringError error;
    auto faces = ReadLetteringFont(std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
    if (faces.empty())
        why = QString::fromStdString(error.reason);
    return faces;
}

std::shared_ptr<const LetteringFont> LoadLetteringFace(const FontRequest &request, QString &why)
{
    const auto faces = ReadLetteringFile(request.path, why);
    if (faces.empty())
        return nullptr;
    if (request.face.isEmpty())
        return faces.front();
    bool number = false;
    const int n = request.face.toInt(&number);
    if (number)
        return n >= 1 && n <= int(faces.size()) ? faces[std::size_t(n - 1)] : nullptr;
    for (const auto &face : faces)
        if (QString::fromStdString(face->faceName()).compare(request.face, Qt::CaseInsensitive) == 0)
            return face;
    return nullptr;
}

} // namespace nfo
