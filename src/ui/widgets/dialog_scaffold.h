#pragma once
// The frame every dialog of the application shares: a title, a scrolling content area of a
// fixed width, and a row of actions at the bottom end. While an action runs the dialog is busy:
// its buttons are disabled, one of them may spin, and it cannot be dismissed.
// Accepted means "saved something", rejected means cancel or dismiss.

#include "ui/widgets/failure_message.h"

#include <QDialog>
#include <QList>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace clinic {

class ButtonBusyIndicator;

class DialogScaffold : public QDialog {
    Q_OBJECT
public:
    enum class ActionKind { Primary, Secondary, Danger };

    DialogScaffold(const QString& title, int contentWidth, QWidget* parent = nullptr);

    // Fields go here, top to bottom, inside the scrolling area.
    QVBoxLayout* contentLayout() const { return content_; }
    // A button of the action row, in reading order. A primary action is the default button
    // (Enter in a field presses it).
    QPushButton* addAction(const QString& text, ActionKind kind, const QString& objectName);
    // A secondary action that rejects the dialog ("إلغاء" unless told otherwise).
    QPushButton* addCancelAction(const QString& text = QString(), const QString& objectName = QStringLiteral("cancelButton"));

    // Busy: every action is disabled and `spinning` (if given) shows the progress arc.
    void setBusy(bool busy, QPushButton* spinning = nullptr);
    bool isBusy() const { return busy_; }

    // Runs a save while the dialog is busy (`spinning` shows the progress arc). On success the
    // dialog closes as accepted; on a failure the reason shows at the bottom of the window and
    // the dialog stays open with everything typed; `wording` names what this action's refusals
    // mean. Returns whether it saved.
    bool saveAndAccept(QPushButton* spinning, const std::function<void()>& save, const FailureWording& wording = {});

    QSize sizeHint() const override;
    // A dialog opens at its own size hint: Qt would cap a new window at two thirds of the screen.
    void setVisible(bool visible) override;

public Q_SLOTS:
    void reject() override;

private:
    QLabel* title_;
    QScrollArea* scroll_;
    QVBoxLayout* content_;
    QHBoxLayout* actions_;
    QList<QPushButton*> buttons_;
    QList<bool> enabledBeforeBusy_;
    ButtonBusyIndicator* spinner_ = nullptr;
    int contentWidth_;
    bool busy_ = false;
};

} // namespace clinic
