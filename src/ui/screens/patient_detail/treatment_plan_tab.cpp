#include "ui/screens/patient_detail/treatment_plan_tab.h"

#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/treatment_plan_card.h"
#include "ui/screens/patient_detail/treatment_plan_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/floating_action.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/progress_ring.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace clinic {

namespace {

constexpr int kFloatingRoom = 88;   // below the last card, so the floating button hides nothing

// The card that invites the user to add the patient's first plan.
QWidget* noPlanCard(QPushButton* add, QWidget* parent)
{
    auto* card = new CardFrame(parent);
    card->setObjectName(QStringLiteral("noPlanCard"));
    card->setMaximumWidth(560);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(10);
    auto* icon = new QLabel(card);
    icon->setPixmap(AppTheme::icon(QStringLiteral("assignment")).pixmap(56, 56));
    auto* heading = new QLabel(QStringLiteral("ملف المريض لا يحتوي خطة علاج بعد"), card);
    heading->setFont(AppTheme::font(17, QFont::Bold));
    auto* hint = new QLabel(QStringLiteral("أضف خطة علاج، اختر الطبيب المعالج، ثم أضف بنود الخطة حتى ترتبط الفواتير "
                                           "والقبض والجلسات بنفس الخطة."),
                            card);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setFont(AppTheme::font(14));
    QPalette muted = hint->palette();
    muted.setColor(QPalette::WindowText, QColor(colors::muted));
    hint->setPalette(muted);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addWidget(hint);
    column->addSpacing(6);
    column->addWidget(add, 0, Qt::AlignHCenter);
    return card;
}

} // namespace

TreatmentPlanTab::TreatmentPlanTab(const PatientFileContext& file, QWidget* parent) : PatientFileTab(file, parent)
{
    setObjectName(QStringLiteral("treatmentPlanTab"));
    pages_ = new QStackedLayout(this);

    auto* ring = new ProgressRing(this);
    ring->setObjectName(QStringLiteral("plansLoading"));
    pages_->addWidget(centredPage(ring, this));

    auto* addFirst = new QPushButton(AppTheme::icon(QStringLiteral("add"), Qt::white), QStringLiteral("إضافة خطة علاج"));
    addFirst->setObjectName(QStringLiteral("addFirstPlanButton"));
    addFirst->setIconSize(QSize(20, 20));
    addFirst->setCursor(Qt::PointingHandCursor);
    emptyPage_ = centredPage(noPlanCard(addFirst, this), this);
    pages_->addWidget(emptyPage_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("plansScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    pages_->addWidget(scroll_);

    QPushButton* add = setFloatingAction(QStringLiteral("playlist_add"), QStringLiteral("خطة علاج جديدة"),
                                         QStringLiteral("newPlanButton"));

    connect(addFirst, &QPushButton::clicked, this, [this] { openPlanDialog(std::nullopt); });
    connect(add, &QPushButton::clicked, this, [this] { openPlanDialog(std::nullopt); });
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TreatmentPlanTab::loadCardsInView);
}

TreatmentPlanTab::State TreatmentPlanTab::state() const
{
    return static_cast<State>(pages_->currentIndex());
}

void TreatmentPlanTab::showLoading()
{
    pages_->setCurrentIndex(int(State::Loading));
}

void TreatmentPlanTab::read()
{
    Rows plans;
    try {
        plans = repo().listCases(patientId());
    } catch (const std::exception&) {
        // A failed read shows the card that invites a first plan.
    }
    showPlans(plans);
}

void TreatmentPlanTab::showPlans(const Rows& plans)
{
    // Read again after a change made on the page (an item added from the tooth chart), the page
    // keeps the reader's place instead of going back to the top.
    const int place = cards_.isEmpty() ? 0 : scroll_->verticalScrollBar()->value();
    ++generation_;
    cards_.clear();
    if (plans.isEmpty()) {
        pages_->setCurrentWidget(emptyPage_);
        return;
    }
    cardsPage_ = new QWidget;
    cardsPage_->setObjectName(QStringLiteral("plansPage"));
    cardsColumn_ = new QVBoxLayout(cardsPage_);
    cardsColumn_->setContentsMargins(16, 12, 16, kFloatingRoom);
    cardsColumn_->setSpacing(10);
    for (const Row& plan : plans) {
        auto* card = new TreatmentPlanCard(repo(), patientId(), plan, cardsPage_);
        connect(card, &TreatmentPlanCard::editRequested, this, [this](const Row& edited) { openPlanDialog(edited); });
        connect(card, &TreatmentPlanCard::changed, this, [this] { afterChange(true); });
        cardsColumn_->addWidget(card);
        cards_.append(card);
    }
    cardsColumn_->addStretch(1);
    scroll_->setWidget(cardsPage_);   // the previous page goes with its cards
    pages_->setCurrentWidget(scroll_);
    // The first card, at the top of the page, is painted whole at once. Those near it are read
    // once the page has painted (the page fills its background and covers the tab, so it is the
    // one painted), and the others follow, one per event-loop turn.
    cards_.first()->load();
    if (place > 0)
        returnTo(place);
    runAfterNextPaint(cardsPage_, [this, generation = generation_] {
        if (generation != generation_)
            return;
        loadCardsInView();
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == generation_)
                loadNextCard();
        });
    });
}

void TreatmentPlanTab::returnTo(int place)
{
    // The cards down to the end of the view there were loaded before: loaded again at once, the
    // page is as tall as it was down to there.
    const int shownBottom = place + scroll_->viewport()->height();
    for (TreatmentPlanCard* card : std::as_const(cards_)) {
        card->load();
        cardsColumn_->activate();
        if (card->geometry().bottom() >= shownBottom)
            break;
    }
    // The scroll bar reaches the place once the scroll area has sized the new page; at the latest
    // by the page's first paint, when what is there is what the page holds.
    QScrollBar* bar = scroll_->verticalScrollBar();
    auto pending = std::make_shared<QMetaObject::Connection>();
    const auto settle = [bar, place, pending](bool last) {
        if (!*pending || (bar->maximum() < place && !last))
            return;
        QObject::disconnect(*pending);
        *pending = {};
        bar->setValue(qMin(place, bar->maximum()));
    };
    *pending = connect(bar, &QScrollBar::rangeChanged, cardsPage_, [settle] { settle(false); });
    settle(false);
    runAfterNextPaint(cardsPage_, [settle] { settle(true); });
}

void TreatmentPlanTab::loadCardsInView()
{
    if (cards_.isEmpty())
        return;
    const int top = scroll_->verticalScrollBar()->value();
    const int height = scroll_->viewport()->height();
    const QRect shown(0, top, cardsPage_->width(), height);
    for (TreatmentPlanCard* card : std::as_const(cards_)) {
        if (!card->isLoaded() && card->geometry().intersects(shown))
            loadCard(card);
    }
}

void TreatmentPlanTab::loadNextCard()
{
    for (TreatmentPlanCard* card : std::as_const(cards_)) {
        if (card->isLoaded())
            continue;
        loadCard(card);
        QTimer::singleShot(0, this, [this, generation = generation_] {
            if (generation == generation_)
                loadNextCard();
        });
        return;
    }
}

void TreatmentPlanTab::loadCard(TreatmentPlanCard* card)
{
    // A card above the visible part grows as it loads: the page keeps what the user is reading
    // where it was.
    QScrollBar* bar = scroll_->verticalScrollBar();
    const bool above = card->geometry().bottom() < bar->value();
    const int before = card->height();
    card->load();
    if (above) {
        cardsColumn_->activate();
        bar->setValue(bar->value() + card->height() - before);
    }
}

void TreatmentPlanTab::openPlanDialog(const std::optional<Row>& plan)
{
    const bool saved = plan ? TreatmentPlanDialog::edit(this, repo(), patientId(), *plan)
                            : TreatmentPlanDialog::create(this, repo(), patientId());
    if (saved)
        afterChange(true);
}

} // namespace clinic
