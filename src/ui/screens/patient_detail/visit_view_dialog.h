#pragma once
// "جلسة VIS-…": a recorded visit as it was opened (its facts, note and lines) and its lab orders,
// each with "استلام". "طلب معمل من الجلسة" places an order billed on the visit's invoice (made
// when the visit has none); after each change the visit's figures and orders are read again and
// the patient's file is told, so its header follows at once.

#include "core/db/sql.h"
#include "ui/widgets/dialog_scaffold.h"

#include <functional>

class QLabel;

namespace clinic {

class ClinicRepo;
class LabOrderLines;

class VisitViewDialog : public DialogScaffold {
    Q_OBJECT
public:
    VisitViewDialog(ClinicRepo& repo, const Row& visit, const Rows& items, std::function<void()> fileChanged,
                    QWidget* parent = nullptr);

    static void view(QWidget* parent, ClinicRepo& repo, const Row& visit, const Rows& items,
                     std::function<void()> fileChanged);

private:
    void orderFromVisit();
    void changed();

    ClinicRepo& repo_;
    const qint64 visitId_;
    std::function<void()> fileChanged_;
    QLabel* facts_;
    LabOrderLines* labOrders_;
};

} // namespace clinic
