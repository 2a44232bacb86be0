/*
 * Lays a field and a button in one row and leads both Enter and a click to the same
 * searchRequested signal. The signal carries no text, so a listener reads it through text().
 */
#include "ui/widgets/search_card.h"

#include "ui/widgets/text_field.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace clinic {

SearchCard::SearchCard(const QString& label, QWidget* parent) : CardFrame(parent), field_(new TextField(label, this))
{
    setObjectName(QStringLiteral("searchCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    field_->setObjectName(QStringLiteral("searchField"));
    field_->setLeadingIcon(QStringLiteral("search"));
    field_->setClearButtonEnabled(true);
    auto* button = new QPushButton(QStringLiteral("بحث"), this);
    button->setObjectName(QStringLiteral("searchButton"));
    button->setCursor(Qt::PointingHandCursor);
    // Stretch 1 gives the field the spare width; the button gets no share of it.
    row->addWidget(field_, 1);
    row->addWidget(button);
    connect(field_, &QLineEdit::returnPressed, this, &SearchCard::searchRequested);
    connect(button, &QPushButton::clicked, this, &SearchCard::searchRequested);
}

QString SearchCard::text() const
{
    return field_->text();
}

} // namespace clinic
