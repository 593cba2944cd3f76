#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What a run of a program said and how it ended.
struct Ran {
    int code = -1;  // -1 when it crashed or did not end in time
    QString out, err;
    QByteArray outBytes; // standard output as it came
    QStringList errLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// No display of any kind: the converter must not need one.
inline QProcessEnvironment Headless()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// The program run in `folder` with no display, given `input` on its standard input.
inline Ran RunProgram(const QString &program, const QStringList &args, const QString &folder = {},
                      const QByteArray &input = {})
{
    QProcess p;
    p.setProcessEnvironment(Headless());
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    Ran ran;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return ran;
    }
    ran.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    ran.outBytes = p.readAllStandardOutput();
    ran.out = QString::fromLocal8Bit(ran.outBytes);
    ran.err = QString::fromLocal8Bit(p.readAllStandardError());
    return ran;
}
