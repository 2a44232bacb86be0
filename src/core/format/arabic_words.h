#pragma once
// Amounts written out in Arabic words, as printed under a document's total ("فقط ... لا غير").

#include <QString>

namespace clinic {

// The whole number in Arabic words, 0 to 999,999,999: 2 -> "اثنان", 2000 -> "ألفان",
// 11000 -> "أحد عشر ألفاً". Empty outside that range.
QString arabicNumberWords(qint64 number);

// The amount, rounded to two decimals, in words: the whole part, then the currency's name when
// given, then the hundredths after "و" with the hundredth's name (or "من مائة" without one).
// 123456.78 with "ريال" and "هللة" -> "مائة وثلاثة وعشرون ألفاً وأربعمائة وستة وخمسون ريال
// وثمانية وسبعون هللة". Empty for a negative amount or one of a billion or more.
QString arabicAmountWords(double amount, const QString& currencyName = QString(),
                          const QString& hundredthName = QString());

// "فقط " + the words + " لا غير"; empty when the amount has no words.
QString arabicAmountPhrase(double amount, const QString& currencyName = QString(),
                           const QString& hundredthName = QString());

} // namespace clinic
