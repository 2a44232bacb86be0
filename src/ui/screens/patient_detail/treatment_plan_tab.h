#pragma once
// The file's first tab, "خطة العلاج": every plan of the patient as a card, open plans first, in a
// scrolling page, or an invitation to add the first plan. The cards are drawn from the plan rows
// at once; each card reads its items and movements when it comes near the screen, and the rest
// are read one card per event-loop turn, so a patient with many plans opens at once.

#include "core/db/sql.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace clinic {

class ClinicRepo;
class FloatingActionButton;
class TreatmentPlanCard;

class TreatmentPlanTab : public QWidget {
    Q_OBJECT
public:
    TreatmentPlanTab(ClinicRepo& repo, qint64 patientId, std::function<void()> reloadFile, QWidget* parent = nullptr);

    enum class State { Loading, Empty, Plans };
    State state() const;
    QList<TreatmentPlanCard*> cards() const { return cards_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // Reads the plans again once the tab has painted its progress.
    void refresh();
    // The plan dialog for a new plan (none) or for a card's plan; a save reloads the file.
    void openPlanDialog(const std::optional<Row>& plan);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void read();
    // The widget that paints what the tab shows now.
    QWidget* shownPage() const;
    void showPlans(const Rows& plans);
    void afterChange();
    // Loads the cards on screen or one screen away from it.
    void loadCardsInView();
    // Loads the first card not loaded yet, then asks for the next turn.
    void loadNextCard();
    void loadCard(TreatmentPlanCard* card);

    ClinicRepo& repo_;
    const qint64 patientId_;
    std::function<void()> reloadFile_;
    QStackedLayout* pages_;
    QWidget* emptyPage_;
    QScrollArea* scroll_;
    QWidget* cardsPage_ = nullptr;
    QVBoxLayout* cardsColumn_ = nullptr;
    QList<TreatmentPlanCard*> cards_;
    FloatingActionButton* add_;
    int generation_ = 0;
    bool readOnce_ = false;
    bool readPending_ = false;
};

} // namespace clinic
