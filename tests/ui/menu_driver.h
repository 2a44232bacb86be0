#pragma once
// Opens a pop-up menu with a click on its button and chooses an entry with a click on it, as a
// person does.

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QtTest>

namespace clinic::test {

// The pop-up menu on screen, or null.
inline QMenu* openMenu()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu : nullptr;
}

// The entry of `menu` named `name`, or null.
inline QAction* menuEntry(const QMenu* menu, const QString& name)
{
    for (QAction* action : menu->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// Clicks `opener`, then the entry named `name` of the menu it opens.
inline void chooseFromMenu(QAbstractButton* opener, const QString& name)
{
    QTest::mouseClick(opener, Qt::LeftButton);
    QTRY_VERIFY(openMenu());
    QMenu* menu = openMenu();
    QAction* action = menuEntry(menu, name);
    QVERIFY2(action, qPrintable(name));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QTRY_VERIFY(!menu->isVisible());
}

} // namespace clinic::test
