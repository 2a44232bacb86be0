/*
 * Builds the rows of a document from plain DocumentLine values and switches between three stacked
 * pages: a progress ring, a text for an empty list, and the rows. setLines() throws away the old
 * row widgets, builds new ones through lineRow() and then picks the page; setLoading() just turns
 * to the ring and keeps the rows. A row's button reports its position through actionTriggered,
 * which refers to the lines of the latest setLines(). The free functions turn stored items into
 * such lines, with the same wording for quantity and price.
 */
#include "ui/screens/patient_detail/document_lines.h"

#include "core/db/sql.h"
#include "core/format/format.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/progress_ring.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

// Used as page indexes of the stacked layout, so the order must match the addWidget calls in the
// constructor.
enum Page { Loading, Empty, Lines };

// The parent's layout direction is read once, here: in a right-to-left parent AlignLeft becomes
// AlignRight. A later change of direction does not move the text.
QLabel* textLabel(const QString& text, const QFont& font, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(color).name()));
    label->setWordWrap(true);
    // At the start edge even when the text is Latin (an order number, an amount).
    label->setAlignment(QStyle::visualAlignment(parent->layoutDirection(), Qt::AlignLeft) | Qt::AlignVCenter);
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(colors::tint).name()));
    return line;
}

} // namespace

QString qtyAndPriceText(double qty, double price)
{
    return QStringLiteral("الكمية: ") + plainNumberText(qty) + QStringLiteral("  •  السعر: ") + moneyInRtlText(price);
}

QList<DocumentLine> documentItemLines(const QList<QVariantMap>& items)
{
    QList<DocumentLine> lines;
    lines.reserve(items.size());
    for (const Row& item : items) {
        DocumentLine line;
        line.title = text(item, QStringLiteral("procedure_name"));
        line.subtitle = qtyAndPriceText(number(item, QStringLiteral("qty")), number(item, QStringLiteral("price")));
        // The total is the stored one, not quantity times price worked out again.
        line.trailing = moneyInRtlText(number(item, QStringLiteral("line_total")));
        lines.append(line);
    }
    return lines;
}

DocumentLineList::DocumentLineList(QWidget* parent) : QWidget(parent), pages_(new QStackedLayout(this))
{
    auto* ringPage = new QWidget(this);
    auto* ringLayout = new QVBoxLayout(ringPage);
    auto* ring = new ProgressRing(ringPage);
    ring->setObjectName(QStringLiteral("linesLoading"));
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);

    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("linesEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setFont(AppTheme::font(14));
    empty_->setStyleSheet(QStringLiteral("color: %1; padding: 16px;").arg(QColor(colors::muted).name()));

    rows_ = new QWidget(this);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);

    pages_->addWidget(ringPage);
    pages_->addWidget(empty_);
    pages_->addWidget(rows_);
    // No empty text is set yet, so this turns to the blank rows page, not the empty page, until
    // setLoading() or another setLines().
    setLines({});
}

void DocumentLineList::setEmptyText(const QString& text)
{
    // Changes the label alone. Whether the empty page is shown is decided in setLines(), so the
    // text has to be set before that call.
    empty_->setText(text);
}

void DocumentLineList::setLoading()
{
    pages_->setCurrentIndex(Loading);
}

void DocumentLineList::setLines(const QList<DocumentLine>& lines)
{
    lines_ = lines;
    // Takes out rows, dividers and the closing stretch alike; the stretch has no widget, hence the
    // test below.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        // A row's own button may be the one whose press led here: the row goes once that returns.
        if (QWidget* old = item->widget()) {
            old->hide();
            // Deletion is deferred, so the old widgets remain children for a while. Their names
            // are cleared because the new rows reuse them, and a search for "lineAction0" could
            // otherwise find the old button.
            for (QObject* named : old->findChildren<QObject*>())
                named->setObjectName(QString());
            old->setObjectName(QString());
            old->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it does not delete the widget it held.
        delete item;
    }
    for (int i = 0; i < lines_.size(); ++i) {
        // Dividers go between rows only: three lines give two dividers.
        if (i > 0)
            rowsLayout_->addWidget(divider(rows_));
        rowsLayout_->addWidget(lineRow(lines_[i], i));
    }
    // Takes up the spare height so that a few rows stay together at the top.
    rowsLayout_->addStretch(1);
    // With no lines, the empty page appears only if it has a text; otherwise the bare rows page is
    // shown.
    pages_->setCurrentIndex(lines_.isEmpty() ? (empty_->text().isEmpty() ? Lines : Empty) : Lines);
}

QWidget* DocumentLineList::lineRow(const DocumentLine& line, int index)
{
    auto* row = new QWidget(rows_);
    row->setObjectName(QStringLiteral("line%1").arg(index));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(12);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(line.title, AppTheme::font(15, QFont::DemiBold), colors::onSurface, row));
    if (!line.subtitle.isEmpty())
        texts->addWidget(textLabel(line.subtitle, AppTheme::font(13), colors::muted, row));
    layout->addLayout(texts, 1);

    if (!line.trailing.isEmpty()) {
        QLabel* trailing = textLabel(line.trailing, AppTheme::font(15, QFont::Bold), colors::onSurface, row);
        // An amount stays on one line; the texts beside it have the stretch and wrap instead.
        trailing->setWordWrap(false);
        layout->addWidget(trailing);
    }
    // Text wins when a line has both text and icon; with neither, action stays null and the row
    // gets no button.
    QAbstractButton* action = nullptr;
    if (!line.actionText.isEmpty()) {
        auto* button = new QPushButton(line.actionText, row);
        // Inside a dialog an auto-default button could be pressed by Enter in another field.
        button->setAutoDefault(false);
        AppTheme::setButtonKind(button, AppTheme::ButtonKind::Tonal);
        action = button;
    } else if (!line.actionIcon.isEmpty()) {
        auto* button = new QToolButton(row);
        button->setIcon(AppTheme::icon(line.actionIcon, QColor(colors::muted)));
        button->setIconSize(QSize(20, 20));
        button->setAutoRaise(true);
        button->setAccessibleName(line.actionToolTip);   // an icon alone has no name to read
        action = button;
    }
    if (action) {
        action->setObjectName(QStringLiteral("lineAction%1").arg(index));
        action->setToolTip(line.actionToolTip);
        action->setCursor(Qt::PointingHandCursor);
        action->setEnabled(line.actionEnabled);
        // The captured index stays right because setLines() rebuilds every row rather than moving
        // any.
        connect(action, &QAbstractButton::clicked, this, [this, index] { Q_EMIT actionTriggered(index); });
        layout->addWidget(action);
    }
    return row;
}

} // namespace clinic
