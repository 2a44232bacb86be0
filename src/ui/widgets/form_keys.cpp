/*
 * Gives a form keyboard handling for Enter. The constructor installs shortcuts that press the
 * registered save button, while moveOnFromEnter handles a plain Enter that is passed to it: it
 * collects the form's fields along the focus chain, finds the one holding the focus and moves to
 * its successor. The list is rebuilt on each such Enter, so fields shown, hidden or disabled
 * meanwhile are taken into account.
 */
#include "ui/widgets/form_keys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace clinic {

namespace {

bool isField(const QWidget* widget)
{
    // A field inside a hidden parent is not visible either, so a collapsed part of the form drops
    // out of the Enter order.
    if (!widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus))
        return false;
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        // The line edit of an editable drop-down is the drop-down itself.
        return !edit->isReadOnly() && !qobject_cast<const QComboBox*>(edit->parentWidget());
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
        return !rich->isReadOnly();
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

} // namespace

FormKeys::FormKeys(QWidget* form) : QObject(form), form_(form)
{
    // Qt reports the main key as Key_Return and the keypad key as Key_Enter, so each needs its own
    // shortcut.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), form);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &FormKeys::pressSave);
    }
}

void FormKeys::setSaveButton(QAbstractButton* button)
{
    save_ = button;
    // A tooltip that already holds the hint stays as it is, so setting the same button twice does
    // not append it twice.
    if (!button || button->toolTip().contains(QLatin1String(kSaveHint)))
        return;
    const QString name = button->toolTip().isEmpty() ? button->text() : button->toolTip();
    button->setToolTip(name + QStringLiteral(" (") + QLatin1String(kSaveHint) + QLatin1Char(')'));
}

void FormKeys::pressSave() const
{
    // click() would also work on a hidden button, hence the visibility check.
    if (save_ && save_->isVisible() && save_->isEnabled())
        save_->click();
}

QList<QWidget*> FormKeys::fieldsOf(const QWidget* form)
{
    QList<QWidget*> fields;
    // The focus chain gives the order Tab follows; it is a ring through the whole window.
    QWidget* widget = form->nextInFocusChain();
    while (widget && widget != form) {
        if (form->isAncestorOf(widget) && isField(widget) && !fields.contains(widget))
            fields.append(widget);
        widget = widget->nextInFocusChain();
    }
    return fields;
}

bool FormKeys::moveOnFromEnter(QKeyEvent* event) const
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & Qt::ControlModifier))
        return false;   // the shortcut's business
    const QList<QWidget*> fields = fieldsOf(form_);
    if (fields.size() < 2)
        return false;
    const QWidget* focused = form_->focusWidget();
    // Stays -1 when the focus is in none of the fields; current + 1 is then 0 and Enter goes to
    // the first field.
    qsizetype current = -1;
    for (qsizetype i = 0; i < fields.size() && focused; ++i) {
        if (fields[i] == focused || fields[i]->isAncestorOf(focused)) {
            current = i;
            break;
        }
    }
    // The last field keeps the focus: saving takes the button or Ctrl+Enter, unless the form has
    // no other action.
    if (current + 1 < fields.size())
        fields[current + 1]->setFocus(Qt::TabFocusReason);
    else if (lastFieldSaves_)
        pressSave();
    // Accepted even when the last field keeps the focus, so the caller sees this Enter as used up.
    event->accept();
    return true;
}

} // namespace clinic
