#pragma once
// Screenshots for a look at a screen: saved when CLINIC_SCREENSHOTS names a folder, nothing
// otherwise (tests never depend on them).

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

namespace clinic::test {

inline void screenshot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("CLINIC_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(200);   // pending layouts settle first
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The whole screen as it is stacked: a question over the dialog it belongs to.
inline void screenshotOfScreen(const QString& name)
{
    const QString folder = qEnvironmentVariable("CLINIC_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(200);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace clinic::test
