/*
 * Builds the labels and bordered boxes of the plan cards, the notice box being a wrapped plan
 * label with a border added.
 */
#include "ui/screens/patient_detail/plan_widgets.h"

#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QStyle>

namespace clinic {

QLabel* planLabel(const QString& text, const QFont& font, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(color));
    label->setPalette(palette);
    // In a right-to-left parent this gives the right edge. The result is absolute, so the label
    // does not mirror it again by its text's direction. `parent` must not be null.
    label->setAlignment(QStyle::visualAlignment(parent->layoutDirection(), Qt::AlignLeft) | Qt::AlignVCenter);
    return label;
}

void makeBorderedBox(QFrame* frame)
{
    frame->setProperty("card", true);
}

QLabel* planNoticeBox(const QString& text, const QString& objectName, QWidget* parent)
{
    QLabel* box = planLabel(text, AppTheme::font(14), colors::muted, parent);
    box->setObjectName(objectName);
    box->setWordWrap(true);
    box->setMargin(12);
    makeBorderedBox(box);
    return box;
}

} // namespace clinic
