#include "ui/widgets/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>

namespace clinic {

namespace {

bool isChoiceField(const QObject* object)
{
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

// The choice field `object` is part of (its line edit, its buttons), within its window: a
// field's popup is a window of its own and is never inside it.
QWidget* choiceFieldOf(QObject* object)
{
    for (QWidget* widget = qobject_cast<QWidget*>(object); widget; widget = widget->parentWidget()) {
        if (isChoiceField(widget))
            return widget;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

WheelGuard::WheelGuard(QObject* application) : QObject(application)
{
    setObjectName(QStringLiteral("wheelGuard"));
}

void WheelGuard::install()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->findChild<WheelGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new WheelGuard(application));
}

bool WheelGuard::takesWheel(const QWidget* field) const
{
    if (field != chosen_)
        return false;
    // The focus may rest on a part of the field: a spin box's line, an editable drop-down's text.
    const QWidget* focused = field->window()->focusWidget();
    return focused && (focused == field || field->isAncestorOf(focused));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // Qt gives a Qt::WheelFocus widget the focus when the wheel turns over it.
        if (isChoiceField(watched)) {
            auto* field = static_cast<QWidget*>(watched);
            if (field->focusPolicy() == Qt::WheelFocus)
                field->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::MouseButtonPress:
        if (QWidget* field = choiceFieldOf(watched))
            chosen_ = field;
        break;
    case QEvent::FocusOut:
        // The focus lent to a popup (the field's own list or calendar) comes back to the field.
        if (chosen_ && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason
            && !QApplication::activePopupWidget() && choiceFieldOf(watched) == chosen_)
            chosen_.clear();
        break;
    case QEvent::Wheel:
        if (QWidget* field = choiceFieldOf(watched); field && !takesWheel(field)) {
            // Ignored and filtered: the field never sees it and Qt hands it to the field's parents.
            event->ignore();
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace clinic
