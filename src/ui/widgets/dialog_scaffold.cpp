/*
 * Builds a dialog from a title, a scrolling content area for the subclass or caller to fill and a
 * fixed row of buttons, and sizes it to its content. A save runs inside saveAndStay(): setBusy()
 * disables the buttons, a repaint shows that, then the callback either returns or throws. While
 * busy_ is set, saving again, rejecting the dialog and loading the current data do nothing. A
 * conflicting edit opens a bar whose request runs the reader given to setCurrentDataReader(). The
 * height follows the content through eventFilter(), fitToContent() and keepOnScreen().
 */
#include "ui/widgets/dialog_scaffold.h"

#include "core/db/sql.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/edited_elsewhere_bar.h"
#include "ui/widgets/form_keys.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/wheel_guard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace clinic {

namespace {
constexpr int kPadding = 24;
} // namespace

DialogScaffold::DialogScaffold(const QString& title, int contentWidth, QWidget* parent)
    : QDialog(parent), contentWidth_(contentWidth)
{
    setWindowTitle(title);
    setModal(true);
    WheelGuard::install();

    auto* column = column_ = new QVBoxLayout(this);
    column->setContentsMargins(0, kPadding, 0, 16);
    column->setSpacing(16);

    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("dialogTitle"));
    title_->setFont(AppTheme::font(20, QFont::DemiBold));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::onSurface).name()));
    title_->setContentsMargins(kPadding, 0, kPadding, 0);
    title_->setWordWrap(true);
    column->addWidget(title_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("dialogContent"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll_);
    // The side padding lies inside the body: a content width of 400 makes it 400 + 2 * 24 = 448
    // wide. sizeHint() takes the dialog's width from this.
    body->setFixedWidth(contentWidth_ + 2 * kPadding);
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(kPadding, 4, kPadding, 4);
    content_->setSpacing(12);
    scroll_->setWidget(body);
    // The dialog's white shows through the scrolling area.
    scroll_->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    body->installEventFilter(this);   // content that grows or shrinks resizes the dialog
    column->addWidget(scroll_, 1);

    // Outside the scrolling area, so the buttons stay in view however long the content is.
    auto* actionRow = new QWidget(this);
    actionRow->setObjectName(QStringLiteral("dialogActions"));
    actions_ = new QHBoxLayout(actionRow);
    actions_->setContentsMargins(kPadding, 0, kPadding - 8, 0);
    actions_->setSpacing(8);
    actions_->addStretch(1);
    column->addWidget(actionRow);

    keys_ = new FormKeys(this);
}

QPushButton* DialogScaffold::addButton(const QString& text, ActionKind kind, const QString& objectName)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    switch (kind) {
    case ActionKind::Primary:
        button->setDefault(true);
        // The first Primary button stays the form's save button; adding another does not replace
        // it.
        if (!keys_->saveButton())
            keys_->setSaveButton(button);
        break;
    case ActionKind::Secondary:
        AppTheme::setButtonKind(button, AppTheme::ButtonKind::Text);
        // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would
        // take Enter from the default button.
        button->setAutoDefault(false);
        break;
    case ActionKind::Danger:
        AppTheme::setButtonKind(button, AppTheme::ButtonKind::Danger);
        button->setAutoDefault(false);
        break;
    }
    buttons_.append(button);
    actions_->addWidget(button);
    return button;
}

QPushButton* DialogScaffold::addCancelButton(const QString& text, const QString& objectName)
{
    QPushButton* button = addButton(text.isEmpty() ? QStringLiteral("إلغاء") : text, ActionKind::Secondary, objectName);
    // reject() is virtual, so this reaches the override below and does nothing during a write.
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    return button;
}

void DialogScaffold::setLastFieldSaves()
{
    keys_->setLastFieldSaves(true);
}

bool DialogScaffold::saveAndAccept(QPushButton* spinning, const std::function<void()>& save,
                                   const FailureWording& wording)
{
    if (!saveAndStay(spinning, save, wording))
        return false;
    accept();
    return true;
}

bool DialogScaffold::saveAndStay(QPushButton* spinning, const std::function<void()>& save, const FailureWording& wording)
{
    // A second press while the write runs, or one that arrives after the dialog has closed with
    // its save, records nothing more.
    if (busy_ || (!isVisible() && result() == QDialog::Accepted))
        return false;
    setBusy(true, spinning);
    // The disabled buttons and the spinner are on screen before the write starts, which holds
    // the event loop until it ends.
    repaint();
    if (editedElsewhere_)
        editedElsewhere_->hide();
    try {
        save();
    } catch (const std::exception& error) {
        // Comes before the failure is shown: the buttons have to work again, and showCurrentData()
        // refuses while busy_ is set.
        setBusy(false);
        // The bar needs a reader to load the current data; without one the conflict is reported
        // like other failures.
        if (failureKindOf(error) == FailureKind::EditedElsewhere && readCurrent_)
            offerCurrentData(failureMessage(error, wording));
        else
            Snackbar::showFailure(this, error, wording);
        return false;
    }
    setBusy(false);
    return true;
}

// `readCurrent` returns false when the record is gone and may throw; showCurrentData() reports
// both and leaves the bar up for another try.
void DialogScaffold::setCurrentDataReader(std::function<bool()> readCurrent)
{
    readCurrent_ = std::move(readCurrent);
}

EditedElsewhereBar* DialogScaffold::editedElsewhereBar() const
{
    return editedElsewhere_ && !editedElsewhere_->isHidden() ? editedElsewhere_ : nullptr;
}

void DialogScaffold::offerCurrentData(const QString& message)
{
    if (!editedElsewhere_) {
        // Between the content and the buttons, outside the scrolling area: always in view.
        editedElsewhere_ = new EditedElsewhereBar(kPadding, this);
        column_->insertWidget(column_->indexOf(scroll_) + 1, editedElsewhere_);
        connect(editedElsewhere_, &EditedElsewhereBar::showCurrentRequested, this, &DialogScaffold::showCurrentData);
    }
    editedElsewhere_->setMessage(message);
    editedElsewhere_->show();
    fitToContent();
}

// Reached from the bar, which is created only when readCurrent_ is set, so the function is not
// checked here.
void DialogScaffold::showCurrentData()
{
    if (busy_)
        return;
    try {
        if (!readCurrent_()) {
            Snackbar::showFailure(this, StoreError(FailureKind::NotFound, QStringLiteral("the record is gone")));
            return;
        }
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
        return;
    }
    editedElsewhere_->hide();
    fitToContent();
}

void DialogScaffold::setBusy(bool busy, QPushButton* spinning)
{
    // A repeated setBusy(true) has to stop here, or it would record the already disabled buttons
    // as their normal state.
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy) {
        enabledBeforeBusy_.clear();
        for (QPushButton* button : buttons_) {
            // Kept by position in buttons_: two enabled buttons and a disabled one are stored as
            // true, true, false, so the third is still disabled after the write.
            enabledBeforeBusy_.append(button->isEnabled());
            // The spinning button is not disabled here; the busy_ check in saveAndStay() turns a
            // second press away.
            if (button != spinning)
                button->setEnabled(false);
        }
        if (spinning) {
            spinner_ = new ButtonBusyIndicator(spinning);
            spinner_->setBusy(true);
        }
    } else {
        if (spinner_) {
            spinner_->setBusy(false);
            spinner_->deleteLater();
            spinner_ = nullptr;
        }
        for (int i = 0; i < buttons_.size() && i < enabledBeforeBusy_.size(); ++i)
            buttons_[i]->setEnabled(enabledBeforeBusy_[i]);
    }
}

void DialogScaffold::keyPressEvent(QKeyEvent* event)
{
    // The form keys see the key first; what they do not take goes to QDialog, where Escape leads
    // to reject().
    if (!keys_->moveOnFromEnter(event))
        QDialog::keyPressEvent(event);
}

// Escape and closing the window come through here as well as the cancel button.
void DialogScaffold::reject()
{
    // Dismissing a dialog in the middle of a write would hide its outcome.
    if (!busy_)
        QDialog::reject();
}

QSize DialogScaffold::sizeHint() const
{
    // As tall as the content needs, within most of the screen; the content scrolls beyond that.
    const QWidget* body = scroll_->widget();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int maxHeight = qMin(maximumHeight(), screen ? screen->availableGeometry().height() * 85 / 100 : 700);
    // All that surrounds the scrolling area: margins, title, buttons and the conflict bar when
    // shown. Say it takes 150 and the screen has 1000 available, so the limit is 850: a body of
    // 500 gives a height of 650, while a body of 900 wants 1050 and gets 850 with room for the
    // scroll bar.
    const int chrome = QDialog::sizeHint().height() - scroll_->sizeHint().height();
    // Wrapped text is as tall as the content's fixed width makes it, not as its narrow guess.
    const int bodyHeight = body->hasHeightForWidth() ? body->heightForWidth(body->width()) : body->sizeHint().height();
    const int wanted = chrome + bodyHeight;
    // Content that scrolls needs room for the scroll bar beside it, never a clipped edge.
    const int scrollBar = wanted > maxHeight ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    return {body->width() + 2 + scrollBar, qMin(maxHeight, wanted)};
}

void DialogScaffold::setVisible(bool visible)
{
    const bool opening = visible && !isVisible();
    // An explicit resize() sets WA_Resized, so a size chosen before opening is kept.
    if (opening && !testAttribute(Qt::WA_Resized))
        resize(sizeHint());
    QDialog::setVisible(visible);
    // Centred over a window taller than the screen, the buttons would fall below its edge.
    if (opening)
        keepOnScreen();
}

bool DialogScaffold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->widget() && event->type() == QEvent::LayoutRequest && isVisible())
        fitToContent();
    return QDialog::eventFilter(watched, event);
}

void DialogScaffold::fitToContent()
{
    const int height = sizeHint().height();
    // A height that already fits changes nothing, which ends the round if the resize itself brings
    // another layout request.
    if (height != this->height()) {
        resize(width(), height);
        keepOnScreen();
    }
}

void DialogScaffold::keepOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint topLeft = frame.topLeft();
    // QRect::bottom() is the last row inside, hence the + 1. In a room from 0 to 1039, a frame 800
    // high at 300 moves up to 1040 - 800 = 240. One 1100 high would get -60, and the outer qMax
    // holds it at 0, so the top edge stays in view rather than the bottom.
    topLeft.setY(qMax(room.top(), qMin(frame.top(), room.bottom() + 1 - frame.height())));
    topLeft.setX(qMax(room.left(), qMin(frame.left(), room.right() + 1 - frame.width())));
    if (topLeft != frame.topLeft())
        move(topLeft);
}

} // namespace clinic
