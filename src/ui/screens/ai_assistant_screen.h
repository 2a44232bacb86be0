#pragma once
// "Olva AI": a chat-style page on which the user asks the insight engine questions in Arabic.
// The current alerts run as a strip of cards above the conversation; four quick chips fill the
// question field with a ready question. Without a patient it greets the user; for a patient (the
// "AI" button of the patient's file) the conversation starts with a summary of that patient.

#include "ai/models/ai_models.h"
#include "ui/widgets/page_frame.h"

#include <QList>

#include <optional>

class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace clinic {

class ButtonBusyIndicator;
class ClinicRepo;
class ProgressRing;

class AiAssistantScreen : public PageFrame {
    Q_OBJECT
public:
    explicit AiAssistantScreen(ClinicRepo& repo, std::optional<qint64> patientId = std::nullopt,
                               QWidget* parent = nullptr);

    // Pushes the assistant as a page of its own on the navigation stack that shows `from`.
    static void open(QWidget* from, ClinicRepo& repo, std::optional<qint64> patientId = std::nullopt);

    // The four quick questions, in the order of their chips.
    static QStringList quickQuestions();

    const QList<AiMessage>& messages() const { return messages_; }
    const QList<AiInsight>& alerts() const { return alerts_; }
    bool isBusy() const { return busy_; }

public Q_SLOTS:
    // Sends the question field's text; nothing when it is blank or an answer is pending.
    void send();

private:
    // Reads the alerts and prepares the first message, once, after the first paint.
    void bootstrap();
    void answer(const QString& question);
    void appendMessage(const AiMessage& message);
    void showAlerts();
    void setBusy(bool busy);

    ClinicRepo& repo_;
    const std::optional<qint64> patientId_;
    QList<AiMessage> messages_;
    QList<AiInsight> alerts_;
    bool busy_ = false;

    QScrollArea* alertStrip_;
    QHBoxLayout* alertCards_;
    QScrollArea* conversation_;
    QVBoxLayout* bubbles_;
    ProgressRing* loading_;
    QPlainTextEdit* question_;
    QPushButton* sendButton_;
    ButtonBusyIndicator* sending_;
};

} // namespace clinic
