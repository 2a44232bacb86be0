#pragma once
// Finding and driving widgets by object name, for the screen tests.

#include <QAbstractButton>
#include <QLineEdit>
#include <QObject>
#include <QtTest>

namespace clinic::test {

// The child named `name`; a test cannot go on without it.
template <typename T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no child named %s", qPrintable(name));
    return found;
}

inline void click(const QObject* parent, const QString& name)
{
    QTest::mouseClick(child<QAbstractButton>(parent, name), Qt::LeftButton);
}

inline void type(const QObject* parent, const QString& name, const QString& text)
{
    child<QLineEdit>(parent, name)->setText(text);
}

} // namespace clinic::test
