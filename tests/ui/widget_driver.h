#pragma once
// Finding, clicking and typing into the widgets of a screen by object name, for offscreen tests.

#include "ui/widgets/card_list_view.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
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

// Types as the user does (the field's edit signal fires), over what the field held.
inline void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    field->insert(text);
}

inline void clickRow(QListView* view, int row)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
}

inline CardText cardAt(const CardListView* list, int row)
{
    return list->model()->index(row).data(CardListModel::CardRole).value<CardText>();
}

} // namespace clinic::test
