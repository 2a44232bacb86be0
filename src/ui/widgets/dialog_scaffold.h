#pragma once
// The frame every dialog of the application shares: a title, a scrolling content area of a
// fixed width, and a row of actions at the bottom end that always stays in view. The dialog is as
// tall as its content, within the screen; it follows its content when that grows or shrinks.
// While an action runs the dialog is busy: its buttons are disabled, one of them may spin, and it
// cannot be dismissed. Accepted means "saved something", rejected means cancel or dismiss.
// In a dialog of several fields Enter moves to the next field and Ctrl+Enter presses the primary
// action (FormKeys); a dialog of one field saves on Enter.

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
class EditedElsewhereBar;
class FormKeys;

class DialogScaffold : public QDialog {
    Q_OBJECT
public:
    enum class ActionKind { Primary, Secondary, Danger };

    DialogScaffold(const QString& title, int contentWidth, QWidget* parent = nullptr);

    // Fields go here, top to bottom, inside the scrolling area.
    QVBoxLayout* contentLayout() const { return content_; }
    // A button of the action row, in reading order. The first primary action is the one
    // Ctrl+Enter presses (and Enter too, in a dialog of one field).
    QPushButton* addButton(const QString& text, ActionKind kind, const QString& objectName);
    // A secondary action that rejects the dialog ("إلغاء" unless told otherwise).
    QPushButton* addCancelButton(const QString& text = QString(), const QString& objectName = QStringLiteral("cancelButton"));
    // A dialog of one action (a password typed twice): Enter in its last field presses the
    // primary action, as it would in a dialog of one field.
    void setLastFieldSaves();

    // Busy: every action is disabled and `spinning` (if given) shows the progress arc.
    void setBusy(bool busy, QPushButton* spinning = nullptr);
    bool isBusy() const { return busy_; }

    // Runs a save while the dialog is busy (`spinning` shows the progress arc). On success the
    // dialog closes as accepted; on a failure the reason shows in the dialog, above its buttons, and
    // the dialog stays open with everything typed; `wording` names what this action's refusals
    // mean. Returns whether it saved.
    bool saveAndAccept(QPushButton* spinning, const std::function<void()>& save, const FailureWording& wording = {});
    // The same without closing: for a dialog that stays open after a save (the next document).
    bool saveAndStay(QPushButton* spinning, const std::function<void()>& save, const FailureWording& wording = {});

    // The hook of a dialog that edits a stored record: reads the record again into its fields,
    // with the version its next save is checked against; false when the record is gone. When a
    // save is refused because another workstation saved the record after the dialog read it, the
    // dialog keeps what was typed and offers "عرض البيانات الحالية", which calls this.
    void setCurrentDataReader(std::function<bool()> readCurrent);
    // The offer on screen, or null.
    EditedElsewhereBar* editedElsewhereBar() const;

    QSize sizeHint() const override;
    // A dialog opens at its own size hint: Qt would cap a new window at two thirds of the screen.
    void setVisible(bool visible) override;

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void offerCurrentData(const QString& message);
    void showCurrentData();
    // Height to the content, within the screen; the whole dialog on screen.
    void fitToContent();
    void keepOnScreen();

    QLabel* title_;
    QVBoxLayout* column_;
    QScrollArea* scroll_;
    QVBoxLayout* content_;
    QHBoxLayout* actions_;
    QList<QPushButton*> buttons_;
    QList<bool> enabledBeforeBusy_;
    ButtonBusyIndicator* spinner_ = nullptr;
    FormKeys* keys_;
    std::function<bool()> readCurrent_;
    EditedElsewhereBar* editedElsewhere_ = nullptr;   // made at the first refusal
    int contentWidth_;
    bool busy_ = false;
};

} // namespace clinic
