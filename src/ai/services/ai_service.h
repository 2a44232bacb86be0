#pragma once
// OlvaAiService: the rule-based assistant. A question is matched against fixed keyword lists and
// each matched route reads the clinic through the repository and fills fixed Arabic sentences.
// It learns nothing, calls no network and keeps no state but the repository it reads; repository
// failures are not caught, so a failed read fails the whole call.

#include "ai/models/ai_models.h"
#include "core/repo/clinic_repo.h"

#include <QList>

namespace clinic {

class OlvaAiService {
public:
    explicit OlvaAiService(const ClinicRepo& repo) : repo_(repo) {}

    // Answers a question through the first route whose keywords it contains: alerts, who did
    // not come this week, today's appointments, stock, patients, laboratories, report; otherwise
    // a short help text.
    AiMessage ask(const QString& question) const;
    // Stock, laboratory and receivable alerts in that order; "الوضع مستقر" when none applies.
    QList<AiInsight> dashboardAlerts() const;
    AiMessage summarizePatient(qint64 patientId) const;
    // Describes an attachment row (file_name, stored_path): kind, presence, size and, for a
    // text file, a short preview. A missing or unreadable file never fails the call.
    AiMessage reviewAttachment(const Row& attachment) const;

private:
    // True when the text holds any of the words as an exact substring.
    static bool containsAny(const QString& text, const QStringList& words);

    AiMessage alertsAnswer() const;
    AiMessage appointmentsTodayAnswer() const;
    AiMessage missedThisWeekAnswer() const;
    AiMessage stockAnswer() const;
    AiMessage patientsAnswer() const;
    AiMessage laboratoriesAnswer() const;
    AiMessage reportAnswer() const;

    const ClinicRepo& repo_;
};

} // namespace clinic
