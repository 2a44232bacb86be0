/*
 * Builds the strip a dialog shows after a refused save: a tinted box with an icon, a wrapping
 * message and one outlined button. The constructor makes all the children, and the message stays
 * empty until setMessage fills it. The bar loads no data itself; pressing the button only emits
 * showCurrentRequested, and whoever is connected does the reading.
 */
#include "ui/widgets/edited_elsewhere_bar.h"

#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace clinic {

EditedElsewhereBar::EditedElsewhereBar(int sideMargin, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("editedElsewhereBar"));
    setAccessibleName(QStringLiteral("تنبيه تعديل السجل من جهاز آخر"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(sideMargin, 0, sideMargin, 0);
    auto* box = new QFrame(this);
    // The stylesheet below selects by this name, so the two must change together; selecting by
    // name also keeps the border off the labels inside, which are QFrames too.
    box->setObjectName(QStringLiteral("editedElsewhereBox"));
    outer->addWidget(box);
    // A warning the person must answer, in the theme's warning colour; it stays until they do.
    const QColor warning(colors::orange);
    // The alpha of 28 out of 255 tints the box at about 11 %, while the border uses the same
    // colour at full strength.
    box->setStyleSheet(QStringLiteral("QFrame#editedElsewhereBox { background: rgba(%1, %2, %3, 28); border: 1px solid %4; "
                                      "border-radius: 8px; }")
                           .arg(warning.red()).arg(warning.green()).arg(warning.blue()).arg(warning.name()));

    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);

    auto* icon = new QLabel(this);
    icon->setPixmap(AppTheme::icon(QStringLiteral("sync_problem"), warning).pixmap(22, 22));
    icon->setAccessibleName(QStringLiteral("تنبيه"));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("editedElsewhereMessage"));
    message_->setWordWrap(true);
    message_->setFont(AppTheme::font(14, QFont::DemiBold));
    message_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::onSurface).name()));
    // The stretch of 1 gives the message the spare width, so long text wraps while the icon and
    // the button keep their own.
    row->addWidget(message_, 1, Qt::AlignVCenter);

    showCurrent_ = new QPushButton(AppTheme::icon(QStringLiteral("refresh")), QStringLiteral("عرض البيانات الحالية"), this);
    showCurrent_->setObjectName(QStringLiteral("showCurrentDataButton"));
    showCurrent_->setAccessibleName(showCurrent_->text());
    showCurrent_->setCursor(Qt::PointingHandCursor);
    // Push buttons inside a QDialog are auto-default, so without this Enter could press the button
    // from another field.
    showCurrent_->setAutoDefault(false);
    AppTheme::setButtonKind(showCurrent_, AppTheme::ButtonKind::Outlined);
    row->addWidget(showCurrent_, 0, Qt::AlignVCenter);
    connect(showCurrent_, &QPushButton::clicked, this, &EditedElsewhereBar::showCurrentRequested);
}

void EditedElsewhereBar::setMessage(const QString& message)
{
    message_->setText(message);
}

QString EditedElsewhereBar::message() const
{
    return message_->text();
}

} // namespace clinic
