// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextDocument>

#include "../common/test_paths.h"
#include "text.h"

QString CorpusPath(const QString& name)
{
    // The corpus folder comes as file-system bytes, so decodeName turns it into a QString under
    // the local file name encoding before the slash and name are appended.
    return QFile::decodeName(CorpusDir().c_str()) + QLatin1Char('/') + name;
}

QString CliOutput(const QStringList& args)
{
    QProcess cli;
    cli.start(QFile::decodeName(CliProgram().c_str()), args);
    // A run that does not end within 60 seconds yields a marker text instead of its output, so the
    // comparison fails visibly instead of waiting on.
    if (!cli.waitForFinished(60000)) {
        return QStringLiteral("<sortiva-cli did not finish>");
    }
    QByteArray out = cli.readAllStandardOutput();
    // Only one trailing newline is dropped; "a\n\n" becomes "a\n".
    if (out.endsWith('\n')) {
        out.chop(1);
    }
    return DisplayText(out.toStdString());
}

AppRun RunAppWithoutDisplay(const QStringList& args, const QString& language)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These three variables are removed from a copy of the test's own environment, so the started
    // program sees none of its display settings.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    if (!language.isEmpty()) {
        env.insert(QStringLiteral("LANGUAGE"), language);
    }
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QFile::decodeName(AppProgram().c_str()), args);
    AppRun run;
    // On timeout the default AppRun comes back: ExitCode -1 with empty Out and Err.
    if (!app.waitForFinished(60000)) {
        return run;
    }
    run.Out = app.readAllStandardOutput();
    run.Err = app.readAllStandardError();
    // A run that did not exit normally also reports -1, so the code alone does not tell it from a
    // timeout.
    run.ExitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    return run;
}

void WriteTestFile(const QString& path, const QByteArray& bytes)
{
    // QFile::open creates no folders, so the parent path is made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write fails the same way as a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

BytesNamedCopy::BytesNamedCopy(std::string path, const QString& corpusName) : path_(std::move(path))
{
    QFile source(CorpusPath(corpusName));
    if (!source.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(corpusName));
    const QByteArray bytes = source.readAll();
    // fopen takes the name as raw bytes, so a name that is not UTF-8, such as "caf\xE9.jpg", is
    // created exactly as given.
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                                       out) == static_cast<std::size_t>(bytes.size());
    // fclose runs whenever the file opened, even after a short write, and a failed close is fatal
    // too, since buffered bytes may not have reached the file.
    if (out == nullptr || std::fclose(out) != 0 || !written)
        qFatal("cannot write %s", path_.c_str());
}

// Removes by the same bytes; the result is ignored, so a file already gone raises nothing.
BytesNamedCopy::~BytesNamedCopy() { std::remove(path_.c_str()); }

QString RenderedText(const QString& markup)
{
    QTextDocument document;
    // setHtml parses the markup, so toPlainText returns the text with tags dropped and entities
    // such as &amp; turned into their characters.
    document.setHtml(markup);
    return document.toPlainText();
}

double MeanDifference(const QImage& a, const QImage& b)
{
    // Both images become three bytes per pixel with no alpha, so their scan lines can be compared
    // byte for byte.
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    if (x.size() != y.size()) {
        return 255;
    }
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        // Only width*3 bytes are read per row, skipping any padding at the end of a scan line.
        for (int i = 0; i < x.width() * 3; ++i) {
            sum += std::abs(static_cast<int>(p[i]) - static_cast<int>(q[i]));
        }
    }
    // Two 2x1 images differing by 30 in one channel of one pixel give 30 / (2*1*3) = 5.
    return sum / (static_cast<double>(x.width()) * x.height() * 3);
}
