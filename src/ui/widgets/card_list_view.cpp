#include "ui/widgets/card_list_view.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/card_delegate.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/progress_ring.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace clinic {

CardListView::CardListView(CardTextOf cardOf, QWidget* parent)
    : QWidget(parent),
      model_(new CardListModel(std::move(cardOf), this)),
      delegate_(new CardDelegate(this)),
      view_(new QListView(this)),
      ring_(new ProgressRing(this)),
      empty_(new QLabel(QStringLiteral("لا توجد بيانات"), this)),
      pages_(new QStackedLayout(this))
{
    view_->setObjectName(QStringLiteral("cardListView"));
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    // Fixed-height cards, painted by the delegate: no per-row widgets and no per-row layout.
    view_->setUniformItemSizes(true);
    view_->setLayoutMode(QListView::SinglePass);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setMouseTracking(true);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->setStyleSheet(QStringLiteral("QListView { background: transparent; outline: none; }"));
    view_->viewport()->setAutoFillBackground(false);
    view_->setSpacing(0);
    view_->installEventFilter(this);
    connect(view_, &QListView::clicked, this, [this](const QModelIndex& index) {
        Q_EMIT rowActivated(model_->rowAt(index.row()), index.row());
    });
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = view_->indexAt(pos);
        if (index.isValid())
            Q_EMIT rowMenuRequested(model_->rowAt(index.row()), index.row(), view_->viewport()->mapToGlobal(pos));
    });

    ring_->setObjectName(QStringLiteral("cardListLoading"));
    empty_->setObjectName(QStringLiteral("cardListEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setFont(AppTheme::font(15));
    empty_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));

    pages_->addWidget(centredPage(ring_, this));
    pages_->addWidget(centredPage(empty_, this));
    pages_->addWidget(view_);
    showState(State::Loading);
}

void CardListView::setEmptyText(const QString& text)
{
    empty_->setText(text);
}

void CardListView::setSubtitleLines(int lines)
{
    delegate_->setSubtitleLines(lines);
    view_->doItemsLayout();
}

void CardListView::setLoading()
{
    showState(State::Loading);
}

void CardListView::setRows(Rows rows)
{
    const bool empty = rows.isEmpty();
    model_->setRows(std::move(rows));
    showState(empty ? State::Empty : State::List);
}

void CardListView::appendRows(const Rows& rows)
{
    model_->appendRows(rows);
    if (model_->rowCount() > 0)
        showState(State::List);
}

void CardListView::showState(State state)
{
    state_ = state;
    pages_->setCurrentIndex(static_cast<int>(state));
}

bool CardListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = view_->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()) {
            Q_EMIT rowActivated(model_->rowAt(current.row()), current.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace clinic
