/*
 * Builds user and assistant chat messages so that callers need not set the role themselves.
 */
#include "ai/models/ai_models.h"

namespace clinic {

AiMessage AiMessage::fromUser(const QString& text)
{
    return AiMessage{userRole(), text, {}};
}

AiMessage AiMessage::fromAssistant(const QString& text, const QStringList& lines)
{
    return AiMessage{assistantRole(), text, lines};
}

} // namespace clinic
