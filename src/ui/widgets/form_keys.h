#pragma once
// Enter in a form of several fields moves on to the next field; it never presses the save
// button, so a half-typed document is never written by a stray key. Ctrl+Enter presses the
// save button on purpose, and the button's tooltip says so. A form of one field keeps Enter as
// its save key (a search, a single name), and so does the last field of a form of one action
// (a password typed twice), where nothing else could be meant.

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace clinic {

class FormKeys : public QObject {
    Q_OBJECT
public:
    // Watches the keys of `form` (a dialog or a page).
    explicit FormKeys(QWidget* form);

    // The button Ctrl+Enter presses (the form's primary action); its tooltip names the keys.
    void setSaveButton(QAbstractButton* button);
    QAbstractButton* saveButton() const { return save_; }
    // A form of one action: Enter in its last field presses the save button.
    void setLastFieldSaves(bool saves) { lastFieldSaves_ = saves; }

    // Handles a key press that reached the form: an Enter moves the focus to the next field (or,
    // in the last field of a form of one action, presses the save button) and is accepted
    // (true). False for any other key, Ctrl+Enter, and a form of one field, which keeps Enter as
    // its save key.
    bool moveOnFromEnter(QKeyEvent* event) const;

    // The fields a person types into or chooses in, in focus order.
    static QList<QWidget*> fieldsOf(const QWidget* form);

    static constexpr const char* kSaveHint = "Ctrl+Enter";

private:
    void pressSave() const;

    QWidget* form_;
    QPointer<QAbstractButton> save_;
    bool lastFieldSaves_ = false;
};

} // namespace clinic
