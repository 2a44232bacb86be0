#pragma once
// Poppler's command-line tools (pdftotext, pdfinfo, pdfimages, pdftoppm; Debian's poppler-utils,
// in the package list), run on a PDF a test has printed.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// The tool's standard output; empty when the tool is not installed.
inline QString runPoppler(const QString& tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QString();
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}
