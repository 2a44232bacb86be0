#pragma once
// What the insight engine hands to its screens: alerts with a weight, and chat messages.

#include <QList>
#include <QString>
#include <QStringList>

namespace clinic {

// The weight of an insight, in increasing order.
enum class AiSeverity { info, warning, critical };

// One alert of the dashboard and of the alerts answer.
struct AiInsight {
    QString title;
    QString details;
    AiSeverity severity = AiSeverity::info;

    bool operator==(const AiInsight&) const = default;
};

// One message of the conversation: the user's question or the engine's answer, with optional
// bullet lines shown under the main text.
struct AiMessage {
    static QString userRole() { return QStringLiteral("user"); }
    static QString assistantRole() { return QStringLiteral("assistant"); }

    QString role;
    QString text;
    QStringList lines;

    static AiMessage fromUser(const QString& text);
    static AiMessage fromAssistant(const QString& text, const QStringList& lines = {});

    bool operator==(const AiMessage&) const = default;
};

} // namespace clinic
