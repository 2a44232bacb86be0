#pragma once
// Text for a TEXT column that must never hold NULL.

#include <QString>

namespace clinic {

// The value trimmed, and "" rather than a null string: Qt binds a null QString as SQL NULL, so a
// missing note would otherwise be stored as NULL instead of the empty text.
inline QString storedText(const QString& value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isNull() ? QStringLiteral("") : trimmed;
}

} // namespace clinic
