#pragma once
// Finding, clicking and typing into the widgets of a screen by object name, for offscreen tests.

#include "ui/widgets/card_delegate.h"
#include "ui/widgets/card_list_view.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QApplication>
#include <QWheelEvent>
#include <QtTest>

#include <optional>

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

// Key presses into `widget`, one per character of any script (QTest::keyClicks sends Latin-1 only).
inline void keyClicksInto(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(widget, Qt::Key_Return);
        else if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types as the user does, over what the field (a line or a text box) held: the field takes the
// focus, Ctrl+A selects its text and the keys replace it (an empty text deletes it).
inline void typeInto(QWidget* field, const QString& text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        keyClicksInto(field, text);
}

inline void type(const QObject* parent, const QString& name, const QString& text)
{
    typeInto(child<QLineEdit>(parent, name), text);
}

// Clicks the card at `row` as the user does. A card list delivers the activation on the next turn
// of the event loop; that turn runs here, so a dialog it opens has run (and closed) on return.
inline void clickRow(QListView* view, int row)
{
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

inline void clickCard(const CardListView* list, int row)
{
    clickRow(list->view(), row);
}

// Clicks the action button `action` (of the `count` the card paints) on the card at `row`.
inline void clickCardAction(const CardListView* list, int row, int action, int count)
{
    QListView* view = list->view();
    const QRect item = view->visualRect(list->model()->index(row));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      CardDelegate::actionRect(item, view->layoutDirection(), action, count).center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Enter on the card at `row`, reached with the arrow keys from the list's first card.
inline void pressEnterOn(const CardListView* list, int row)
{
    QListView* view = list->view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Turns the mouse wheel `notches` towards the top (negative: towards the end) with the pointer at
// `at` in `over` (its middle by default), as a person's wheel does: to the widget under the
// pointer, and spontaneous, so that Qt hands a turn the widget ignores on to its parents.
inline void turnWheel(QWidget* over, int notches, std::optional<QPoint> at = std::nullopt)
{
    QWidget* window = over->window();
    const QPoint inWindow = over->mapTo(window, at.value_or(over->rect().center()));
    QWidget* target = window->childAt(inWindow);
    if (!target)
        target = window;
    const QPointF local = target->mapFrom(window, inWindow);
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(target, &wheel);
}

inline CardText cardAt(const CardListView* list, int row)
{
    return list->model()->index(row).data(CardListModel::CardRole).value<CardText>();
}

// Chooses the entry `row` of a drop-down from the keyboard, as a person does: the drop-down
// takes the focus, Home goes to its first entry and the down arrow on from there.
inline void chooseFromDropDown(QComboBox* comboBox, int row)
{
    comboBox->setFocus();
    QTest::keyClick(comboBox, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(comboBox, Qt::Key_Down);
}

} // namespace clinic::test
