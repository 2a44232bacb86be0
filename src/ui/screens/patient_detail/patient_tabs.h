#pragma once
// The eight tabs of a patient's file in their order, each with the factory of its page. A tab is
// given the repository, the patient id and the file's reload callback, which it calls after a
// change of its own succeeded so that the header and every tab are read again.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace clinic {

class ClinicRepo;

struct PatientFileContext {
    ClinicRepo& repo;
    qint64 patientId;
    std::function<void()> reload;
};

struct PatientTab {
    QString label;
    std::function<QWidget*(const PatientFileContext& file)> create;
};

const QList<PatientTab>& patientTabs();

} // namespace clinic
