#pragma once
// Text for a TEXT column that must never hold NULL, and the pattern of a "contains" search.

#include <QString>

namespace clinic {

// The value trimmed, and "" rather than a null string: Qt binds a null QString as SQL NULL, so a
// missing note would otherwise be stored as NULL instead of the empty text.
inline QString storedText(const QString& value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isNull() ? QStringLiteral("") : trimmed;
}

// The LIKE pattern of a search: the trimmed text with "%" on both sides. SQLite refuses a
// pattern past 50,000 bytes; only the first kLongestSearch characters of a pasted text count,
// far more than any name, phone or number holds.
inline constexpr int kLongestSearch = 1000;
inline QString containsPattern(const QString& search)
{
    return QLatin1Char('%') + search.trimmed().left(kLongestSearch) + QLatin1Char('%');
}

} // namespace clinic
