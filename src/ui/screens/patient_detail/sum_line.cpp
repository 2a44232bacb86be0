/*
 * Stacks a small muted caption over an amount that setValue() formats and replaces.
 */
#include "ui/screens/patient_detail/sum_line.h"

#include "core/format/format.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace clinic {

SumLine::SumLine(const QString& label, bool bold, QWidget* parent) : QWidget(parent)
{
    auto* caption = new QLabel(label, this);
    caption->setFont(AppTheme::font(13));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));
    value_ = new QLabel(this);
    value_->setObjectName(QStringLiteral("sumValue"));
    value_->setFont(AppTheme::font(bold ? 18 : 16, bold ? QFont::Bold : QFont::DemiBold));
    value_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::onSurface).name()));
    // Both at the start edge, though the amount is Latin text.
    const Qt::Alignment start = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft) | Qt::AlignVCenter;
    caption->setAlignment(start);
    // The edge is worked out once from the layout direction at construction: right-to-left gives
    // the right edge, and the amount's Latin digits do not pull it to the left.
    value_->setAlignment(start);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(caption);
    column->addWidget(value_);
    // Shows a formatted zero until the owner sets a figure; value_ must exist by now.
    setValue(0);
}

void SumLine::setValue(double value)
{
    value_->setText(moneyInRtlText(value));
}

QString SumLine::valueText() const
{
    // Gives the amount as formatted for display, not the number passed to setValue().
    return value_->text();
}

} // namespace clinic
