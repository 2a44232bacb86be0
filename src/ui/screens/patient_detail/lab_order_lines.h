#pragma once
// The lab orders of one visit or invoice in its view, each with "استلام", enabled while the order
// is neither received nor cancelled. Receiving an order tells the view, which reads again.

#include "core/db/sql.h"
#include "ui/screens/patient_detail/document_lines.h"

#include <functional>

namespace clinic {

class ClinicRepo;

class LabOrderLines : public DocumentLineList {
    Q_OBJECT
public:
    using Read = std::function<Rows()>;
    using SubtitleOf = std::function<QString(const Row& order)>;

    LabOrderLines(ClinicRepo& repo, Read read, SubtitleOf subtitleOf, QWidget* parent = nullptr);

    // Reads the orders again, after the view has painted its progress.
    void reload();

Q_SIGNALS:
    void orderReceived();

private:
    void receive(int index);

    ClinicRepo& repo_;
    Read read_;
    SubtitleOf subtitleOf_;
    Rows orders_;
    int generation_ = 0;
};

} // namespace clinic
