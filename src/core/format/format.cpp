#include "core/format/format.h"

#include <QLocale>

#include <cmath>

namespace clinic {

double round2(double value)
{
    // Rounding means: written with two decimals and read back. Away from a tie the same result
    // comes from integer rounding of value * 100 (n / 100 and the text "n/100" read back are the
    // same correctly rounded double), without text; at a tie only the text gives the exact answer.
    const double scaled = value * 100;
    if (std::fabs(value) < 1e7) {
        const double fraction = scaled - std::floor(scaled);
        if (std::fabs(fraction - 0.5) > 1e-6)
            return std::round(scaled) / 100;
    }
    return QString::number(value, 'f', 2).toDouble();
}

QString moneyText(double value)
{
    QString text = QString::number(value, 'f', 2);
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

QString moneyInRtlText(double value)
{
    const QString amount = moneyText(value);
    return amount.startsWith(QLatin1Char('-')) ? QChar(0x200E) + amount : amount;
}

QString moneyFieldText(double value)
{
    return round2(value) == value ? moneyText(value) : plainNumberText(value);
}

QString orDash(const QString& value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

QString nullAsDash(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("-") : value.toString();
}

QString isolatedLtr(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

QString nameWithCode(const QString& name, const QString& code)
{
    return name + QStringLiteral(" (") + code + QStringLiteral(")") + QChar(0x200F);
}

QString numberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 12);
}

namespace {

// Arabic keyboards type Arabic-Indic (or Persian) digits and the Arabic decimal separator; read
// them as the Western ones so that "١٢٫٥" is 12.5.
QString westernDigits(const QString& text)
{
    QString out = text.trimmed();
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u == 0x066B)
            c = QLatin1Char('.');
    }
    return out;
}

} // namespace

std::optional<double> readNumber(const QString& text)
{
    bool ok = false;
    const double value = westernDigits(text).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double parseNumber(const QString& text)
{
    return readNumber(text).value_or(0.0);
}

QString plainNumberText(double value)
{
    // Fixed notation: 'g' would write 200000 as "2e+05".
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

qint64 parseWholeNumber(const QString& text, bool* ok)
{
    return westernDigits(text).toLongLong(ok);
}

QString isoOf(const QDateTime& local)
{
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime dateTimeOfIso(const QString& iso)
{
    return QDateTime::fromString(iso, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString nowIso()
{
    return isoOf(QDateTime::currentDateTime());
}

QString todayIso()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace clinic
