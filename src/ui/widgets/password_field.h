#pragma once
// A text field for a password: a lock at its start, the characters hidden as dots, and an eye at
// its end that shows or hides them (an open eye while hidden, a crossed eye while shown).

#include "ui/widgets/text_field.h"

namespace clinic {

class PasswordField : public TextField {
    Q_OBJECT
public:
    explicit PasswordField(const QString& label, QWidget* parent = nullptr);

    // The eye; its object name is "passwordVisibilityAction".
    QAction* visibilityAction() const { return visibility_; }
    void toggleVisibility();

private:
    QAction* visibility_;
};

} // namespace clinic
