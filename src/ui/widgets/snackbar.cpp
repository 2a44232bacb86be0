/*
 * Keeps at most one message strip per window, created on the first message and reused after that.
 * The static calls find it through the anchor's window, and present() sets the text, places the
 * strip and starts the timer that hides it. An event filter on the window keeps the strip in place
 * and on top while it shows.
 */
#include "ui/widgets/snackbar.h"

#include "ui/theme/app_theme.h"

#include <QEvent>

namespace clinic {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;
} // namespace

Snackbar::Snackbar(QWidget* window) : QLabel(window)
{
    setObjectName(QStringLiteral("snackbar"));
    setWordWrap(true);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    setFont(AppTheme::font(14));
    setContentsMargins(16, 12, 16, 12);
    setStyleSheet(QStringLiteral("QLabel#snackbar { background: #2E3132; color: white; border-radius: 8px; }"));
    hide();
    timer_.setSingleShot(true);
    timer_.setInterval(kDurationMs);
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
}

Snackbar* Snackbar::of(const QWidget* anchor, bool create)
{
    if (!anchor)
        return nullptr;
    // The message shows in the window that holds the anchor: for a dialog's refusal, the dialog
    // the user is looking at, not the window under it.
    QWidget* window = anchor->window();
    // Only direct children are searched, so a strip inside a dialog that is itself a child of this
    // window is not mistaken for the window's own.
    auto* bar = window->findChild<Snackbar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar && create)
        bar = new Snackbar(window);
    return bar;
}

void Snackbar::showMessage(QWidget* anchor, const QString& message)
{
    if (Snackbar* bar = of(anchor, true))
        bar->present(message);
}

void Snackbar::showFailure(QWidget* anchor, const std::exception& error, const FailureWording& wording)
{
    showMessage(anchor, failureMessage(error, wording));
}

void Snackbar::dismiss(const QWidget* anchor)
{
    if (Snackbar* bar = of(anchor, false)) {
        bar->timer_.stop();
        bar->hide();
    }
}

QString Snackbar::currentMessage(const QWidget* anchor)
{
    const Snackbar* bar = of(anchor, false);
    // isHidden() looks at the strip's own state, so a message counts even while its window is not
    // on screen yet.
    return bar && !bar->isHidden() ? bar->text() : QString();
}

void Snackbar::present(const QString& message)
{
    setText(message);
    // Placed after the text is set, since the height depends on how the new text wraps.
    place();
    show();
    raise();
    // Starting a running timer restarts it, so a replacing message gets the full 4000 ms.
    timer_.start();
}

void Snackbar::place()
{
    const QWidget* window = parentWidget();
    // A window 800 wide gives min(640, 768) = 640 and x = 80; one 400 wide gives 368 and x = 16.
    const int width = qMin(kMaxWidth, window->width() - 2 * kMargin);
    const int height = heightForWidth(width);
    // In a dialog it sits just above the action row, leaving the buttons free.
    int bottom = window->height() - kMargin;
    // With a height of 600 the bottom is 584; an action row starting at 540 lifts it to 532.
    if (const auto* actions = window->findChild<QWidget*>(QStringLiteral("dialogActions"), Qt::FindDirectChildrenOnly))
        bottom = qMin(bottom, actions->geometry().top() - kMargin / 2);
    setGeometry((window->width() - width) / 2, qMax(0, bottom - height), width, height);
}

bool Snackbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize && !isHidden())
            place();
        else if (event->type() == QEvent::ChildAdded && !isHidden())
            raise();   // stay above pages added while the message is shown
    }
    return QLabel::eventFilter(watched, event);
}

void Snackbar::mousePressEvent(QMouseEvent*)
{
    timer_.stop();
    hide();
}

} // namespace clinic
