#pragma once
// What was recorded against one plan: its invoices, visits, receipts and lab orders, each in a
// box with its count and at most four lines ("و N حركة أخرى..." says how many more there are).

#include "core/db/sql.h"

#include <QFrame>

#include <functional>

class QVBoxLayout;

namespace clinic {

class ClinicRepo;
class LinearProgress;

class PlanMovementSection : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShownRows = 4;

    PlanMovementSection(const QString& label, const QString& icon, const Rows& rows, const QString& emptyText,
                        const std::function<QString(const Row&)>& lineOf, QWidget* parent = nullptr);

    // The lines as shown, the heading first.
    QStringList shownLines() const;
};

class TreatmentPlanLinkedMovements : public QWidget {
    Q_OBJECT
public:
    TreatmentPlanLinkedMovements(ClinicRepo& repo, qint64 patientId, qint64 caseId, QWidget* parent = nullptr);

    // Reads the four lists and shows their sections; a failed read shows four empty sections.
    void load();
    bool isLoaded() const { return loaded_; }

private:
    ClinicRepo& repo_;
    const qint64 patientId_;
    const qint64 caseId_;
    QVBoxLayout* layout_;
    LinearProgress* progress_;
    bool loaded_ = false;
};

} // namespace clinic
