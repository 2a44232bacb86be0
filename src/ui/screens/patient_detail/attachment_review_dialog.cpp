/*
 * Lays out a finished review once, in the constructor: the main sentence, then a label for each
 * detail line, then the close button.
 */
#include "ui/screens/patient_detail/attachment_review_dialog.h"

#include "ai/models/ai_models.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace clinic {

namespace {

QLabel* line(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // Long sentences wrap within the dialog's width, and the text can be selected with the mouse
    // for copying.
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::onSurface).name()));
    return label;
}

} // namespace

AttachmentReviewDialog::AttachmentReviewDialog(const AiMessage& review, QWidget* parent)
    : DialogScaffold(QStringLiteral("تحليل المرفق"), 520, parent)
{
    setObjectName(QStringLiteral("attachmentReviewDialog"));
    QLabel* heading = line(review.text, AppTheme::font(16, QFont::Black), this);
    heading->setObjectName(QStringLiteral("reviewText"));
    contentLayout()->addWidget(heading);
    // A review without detail lines shows its heading alone.
    for (const QString& detail : review.lines) {
        QLabel* bullet = line(QStringLiteral("• ") + detail, AppTheme::font(14), this);
        bullet->setObjectName(QStringLiteral("reviewLine"));
        contentLayout()->addWidget(bullet);
    }
    contentLayout()->setSpacing(8);
    // Takes up the spare height, so the lines stay together at the top.
    contentLayout()->addStretch(1);
    addCancelButton(QStringLiteral("إغلاق"), QStringLiteral("closeButton"));
}

} // namespace clinic
