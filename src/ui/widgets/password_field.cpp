/*
 * Builds on TextField and lets a trailing action switch the echo mode. The echo mode itself is the
 * state, with no separate flag to keep in step.
 */
#include "ui/widgets/password_field.h"

#include "ui/theme/app_theme.h"

#include <QAction>

namespace clinic {

PasswordField::PasswordField(const QString& label, QWidget* parent) : TextField(label, parent)
{
    setLeadingIcon(QStringLiteral("lock"));
    setEchoMode(QLineEdit::Password);
    visibility_ = addTrailingAction(QStringLiteral("visibility"), QStringLiteral("إظهار كلمة المرور"));
    visibility_->setObjectName(QStringLiteral("passwordVisibilityAction"));
    connect(visibility_, &QAction::triggered, this, &PasswordField::toggleVisibility);
}

void PasswordField::toggleVisibility()
{
    // Read before the mode changes, since the icon and text below depend on the old value.
    const bool hidden = echoMode() == QLineEdit::Password;
    setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    // Open eye while the password is hidden, crossed eye while it shows.
    visibility_->setIcon(AppTheme::icon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                        QColor(colors::muted)));
    // The text names what the next click will do, not the present state.
    visibility_->setText(hidden ? QStringLiteral("إخفاء كلمة المرور") : QStringLiteral("إظهار كلمة المرور"));
}

} // namespace clinic
