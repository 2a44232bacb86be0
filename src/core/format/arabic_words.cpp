/*
 * Spells numbers by cutting them into groups of three digits. arabicAmountPhrase wraps
 * arabicAmountWords, which turns the amount into whole cents and has arabicNumberWords spell the
 * whole part and the hundredths separately. That function spells the millions, thousands and units
 * through the helpers above it and joins the groups with "و". An empty string means the value has
 * no words, whereas zero has a word of its own.
 */
#include "core/format/arabic_words.h"

#include "core/format/format.h"

#include <QStringList>

#include <cmath>

namespace clinic {

namespace {

// The tables are indexed by the digit, so entry 0 is a placeholder that keeps the others in place.
const char16_t* const kOnes[] = {u"", u"واحد", u"اثنان", u"ثلاثة", u"أربعة", u"خمسة", u"ستة", u"سبعة", u"ثمانية",
                                 u"تسعة", u"عشرة"};
const char16_t* const kTens[] = {u"", u"عشرة", u"عشرون", u"ثلاثون", u"أربعون", u"خمسون", u"ستون", u"سبعون",
                                 u"ثمانون", u"تسعون"};
const char16_t* const kHundreds[] = {u"", u"مائة", u"مائتان", u"ثلاثمائة", u"أربعمائة", u"خمسمائة", u"ستمائة",
                                     u"سبعمائة", u"ثمانمائة", u"تسعمائة"};

QString word(const char16_t* w) { return QString::fromUtf16(w); }

// 1 to 99.
QString belowHundred(int n)
{
    if (n <= 10)
        return word(kOnes[n]);
    if (n == 11)
        return QStringLiteral("أحد عشر");
    if (n == 12)
        return QStringLiteral("اثنا عشر");
    if (n < 20)
        return word(kOnes[n - 10]) + QStringLiteral(" عشر");
    // The ones are said before the tens: 45 takes kOnes[5], then " و", then kTens[4].
    const int ones = n % 10;
    if (ones == 0)
        return word(kTens[n / 10]);
    return word(kOnes[ones]) + QStringLiteral(" و") + word(kTens[n / 10]);
}

// 1 to 999.
QString belowThousand(int n)
{
    const int rest = n % 100;
    if (n < 100)
        return belowHundred(rest);
    // 345 takes kHundreds[3] and then the words of 45. A round hundred stops here, since a rest of
    // 0 would leave a "و" with nothing after it.
    const QString hundreds = word(kHundreds[n / 100]);
    return rest == 0 ? hundreds : hundreds + QStringLiteral(" و") + belowHundred(rest);
}

// How a counted thousand or million reads after its count.
struct Scale {
    const char16_t* one;        // ألف: 1, and after a count of 100 or more that ends in 00, 01 or 02
    const char16_t* two;        // ألفان: exactly 2
    const char16_t* plural;     // آلاف: counts ending in 3 to 10
    const char16_t* accusative; // ألفاً: counts ending in 11 to 99
};
// Filled by position, so the forms must keep the order of Scale's fields.
const Scale kThousand{u"ألف", u"ألفان", u"آلاف", u"ألفاً"};
const Scale kMillion{u"مليون", u"مليونان", u"ملايين", u"مليوناً"};

QString counted(int count, const Scale& scale)
{
    // For exactly 1 and 2 the noun carries the count itself, so no number word precedes it.
    if (count == 1)
        return word(scale.one);
    if (count == 2)
        return word(scale.two);
    // The last two digits pick the noun's form: 103 leaves 3 and takes the plural, 111 leaves 11
    // and takes the accusative, 100 leaves 0 and takes the singular.
    const int rest = count % 100;
    const char16_t* noun = rest >= 3 && rest <= 10 ? scale.plural : rest >= 11 ? scale.accusative : scale.one;
    return belowThousand(count) + QLatin1Char(' ') + word(noun);
}

} // namespace

QString arabicNumberWords(qint64 number)
{
    if (number < 0 || number > 999'999'999)
        return QString();
    if (number == 0)
        return QStringLiteral("صفر");
    QStringList parts;
    const int millions = int(number / 1'000'000);
    // 12,345,678 gives 12 millions, 345 thousands and 678 units. A group of 0 adds no part below,
    // so 1,000,005 has just two.
    const int thousands = int(number / 1000 % 1000);
    const int units = int(number % 1000);
    if (millions > 0)
        parts << counted(millions, kMillion);
    if (thousands > 0)
        parts << counted(thousands, kThousand);
    if (units > 0)
        parts << belowThousand(units);
    return parts.join(QStringLiteral(" و"));
}

QString arabicAmountWords(double amount, const QString& currencyName, const QString& hundredthName)
{
    // Must come before llround, whose result is unspecified for NaN or infinity.
    if (!std::isfinite(amount))
        return QString();
    // Cents from the same two-decimal rounding the screens show, so 0.1 + 0.2 reads "30".
    const qint64 cents = std::llround(round2(amount) * 100);
    // This many cents is one billion whole, just past what arabicNumberWords accepts. The sign is
    // tested after rounding, so -0.004 counts as zero and still gets words.
    if (cents < 0 || cents >= 100'000'000'000LL)
        return QString();
    // Splitting the rounded cents lets a carry reach the whole part: 1.999 becomes 200 cents, that
    // is 2 and no hundredths.
    const qint64 whole = cents / 100;
    const int hundredths = int(cents % 100);

    QString words = arabicNumberWords(whole);
    const QString currency = currencyName.trimmed();
    if (!currency.isEmpty())
        words += QLatin1Char(' ') + currency;
    if (hundredths > 0) {
        const QString hundredth = hundredthName.trimmed();
        words += QStringLiteral(" و") + arabicNumberWords(hundredths) + QLatin1Char(' ')
                 + (hundredth.isEmpty() ? QStringLiteral("من مائة") : hundredth);
    }
    return words;
}

QString arabicAmountPhrase(double amount, const QString& currencyName, const QString& hundredthName)
{
    const QString words = arabicAmountWords(amount, currencyName, hundredthName);
    return words.isEmpty() ? QString() : QStringLiteral("فقط ") + words + QStringLiteral(" لا غير");
}

} // namespace clinic
