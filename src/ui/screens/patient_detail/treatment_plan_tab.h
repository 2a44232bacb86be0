#pragma once
// The file's first tab, "خطة العلاج": every plan of the patient as a card, open plans first, in a
// scrolling page, or an invitation to add the first plan. The cards are drawn from the plan rows
// at once; each card reads its items and movements when it comes near the screen, and the rest
// are read one card per event-loop turn, so a patient with many plans opens at once.

#include "core/db/sql.h"
#include "ui/screens/patient_detail/patient_file_tab.h"

#include <QList>

#include <optional>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace clinic {

class TreatmentPlanCard;

class TreatmentPlanTab : public PatientFileTab {
    Q_OBJECT
public:
    explicit TreatmentPlanTab(const PatientFileContext& file, QWidget* parent = nullptr);

    enum class State { Loading, Empty, Plans };
    State state() const;
    QList<TreatmentPlanCard*> cards() const { return cards_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // The plan dialog for a new plan (none) or for a card's plan; a save reloads the file.
    void openPlanDialog(const std::optional<Row>& plan);

protected:
    void showLoading() override;
    void read() override;

private:
    void showPlans(const Rows& plans);
    // Scrolls the new page to `place`, where the reader was on the page it replaced.
    void returnTo(int place);
    // Loads the cards on screen.
    void loadCardsInView();
    // Loads the first card not loaded yet, then asks for the next turn.
    void loadNextCard();
    void loadCard(TreatmentPlanCard* card);

    QStackedLayout* pages_;
    QWidget* emptyPage_;
    QScrollArea* scroll_;
    QWidget* cardsPage_ = nullptr;
    QVBoxLayout* cardsColumn_ = nullptr;
    QList<TreatmentPlanCard*> cards_;
    int generation_ = 0;
};

} // namespace clinic
