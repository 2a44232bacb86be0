#include "ui/widgets/floating_action.h"

#include "ui/theme/app_theme.h"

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

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        place();
    return QPushButton::eventFilter(watched, event);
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
}

} // namespace clinic
