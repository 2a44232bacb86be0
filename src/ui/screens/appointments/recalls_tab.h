#pragma once
// "المتابعة": the patients to call back (ClinicRepo::listRecalls with the months of the clinic's
// data), longest-waiting first, with their phone, doctor, last visit and why. A card's "حجز موعد"
// books for the patient, who then leaves the list; a click on the card opens the patient's file.
// The list prints and exports like the other lists of the clinic.

#include "core/db/sql.h"
#include "ui/widgets/card_list_model.h"

#include <QWidget>

namespace clinic {

class CardListHost;
class CardListView;
class ClinicRepo;

class RecallsTab : public QWidget {
    Q_OBJECT
public:
    explicit RecallsTab(ClinicRepo& repo, QWidget* parent = nullptr);

    static CardText recallCard(const Row& recall);

    CardListView* list() const;
    // Reads the list again where the reader is (after a change made elsewhere).
    void refresh();

private:
    void book(const Row& recall);
    void openFile(const Row& recall);

    ClinicRepo& repo_;
    CardListHost* host_;
};

} // namespace clinic
