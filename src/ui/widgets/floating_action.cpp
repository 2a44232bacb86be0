#include "ui/widgets/floating_action.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"

#include <QEvent>
#include <QStyle>

namespace clinic {

namespace {
constexpr int kMargin = 16;
} // namespace

FloatingActionButton::FloatingActionButton(QWidget* host) : QPushButton(host)
{
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; padding: 14px 20px; }"));
    host->installEventFilter(this);
}

void FloatingActionButton::setAction(const QString& icon, const QString& label, const QString& objectName)
{
    setObjectName(objectName);
    setText(label);
    setIcon(AppTheme::icon(icon, Qt::white));
    setIconSize(QSize(22, 22));
    adjustSize();
    show();
    raise();
    place();
}

int FloatingActionButton::roomBelow() const
{
    return sizeHint().height() + 2 * kMargin;
}

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != parentWidget())
        return QPushButton::eventFilter(watched, event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)
        place();
    else if (event->type() == QEvent::LayoutRequest)
        makeRoomInLists();   // the host's content changed: a list may have come
    return QPushButton::eventFilter(watched, event);
}

void FloatingActionButton::makeRoomInLists()
{
    // The host's lists only: one in a dialog opened over the host is not under the button.
    for (CardListView* list : parentWidget()->findChildren<CardListView*>()) {
        if (list->window() == window())
            list->setRoomBelow(roomBelow());
    }
}

void FloatingActionButton::place()
{
    QWidget* host = parentWidget();
    const QSize size = sizeHint();
    // Bottom end corner: bottom left in a right-to-left window.
    const QRect logical(host->width() - size.width() - kMargin, host->height() - size.height() - kMargin,
                        size.width(), size.height());
    setGeometry(QStyle::visualRect(host->layoutDirection(), host->rect(), logical));
    raise();
    makeRoomInLists();
}

} // namespace clinic
