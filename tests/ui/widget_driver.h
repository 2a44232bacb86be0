#pragma once
// Finding, clicking and typing into the widgets of a screen by object name, for offscreen tests.

#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

namespace clinic::test {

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
    auto* field = child<QLineEdit>(parent, name);
    field->setFocus();
    field->setText(text);
}

} // namespace clinic::test
