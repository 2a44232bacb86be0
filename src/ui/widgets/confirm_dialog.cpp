/*
 * Asks a question whose cancel button rejects the dialog and whose Danger button accepts it;
 * confirm() gets its answer by running a new dialog through runModal().
 */
#include "ui/widgets/confirm_dialog.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/modal.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& confirmText, QWidget* parent)
    : DialogScaffold(title, 400, parent)
{
    setObjectName(QStringLiteral("confirmDialog"));
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("confirmText"));
    label->setWordWrap(true);
    label->setFont(AppTheme::font(15));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::onSurface).name()));
    contentLayout()->addWidget(label);
    addCancelButton();
    // A Danger button is neither default nor auto-default, and neither is the cancel button, so
    // Enter does not confirm by way of a default button.
    QPushButton* confirm = addButton(confirmText, ActionKind::Danger, QStringLiteral("confirmButton"));
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

bool ConfirmDialog::confirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmText)
{
    return runModal(new ConfirmDialog(title, text, confirmText, parent));
}

} // namespace clinic
