#pragma once
// Money, numbers and time stamps as the whole application writes and reads them.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace clinic {

// The number written with exactly two decimals and read back: round2(0.1 * 3) == 0.3.
double round2(double value);
// Two decimals, no thousands separator, no currency sign: 150 -> "150.00". The amount as data (a
// file written, a value read back); the interface shows amounts with moneyInRtlText.
QString moneyText(double value);
// An amount as the interface shows it, wherever the text reads right to left: moneyText with a
// left-to-right mark before a negative amount, which keeps its minus sign on the number's left
// ("-2790.00" rather than "2790.00-").
QString moneyInRtlText(double value);
// An amount put in a field to edit: two decimals as shown everywhere, or more when the stored
// amount has more, so that saving the field unchanged keeps it (350 -> "350.00", 12.345 -> "12.345").
QString moneyFieldText(double value);
// Latin text (a time stamp, a document number) kept in its own order inside right-to-left text:
// without the isolate "2026-05-12 23:10" would read "23:10 12-05-2026".
QString isolatedLtr(const QString& text);
// "name (code)" for right-to-left text: a right-to-left mark after the closing parenthesis keeps
// it beside a code in Latin letters ("LAB-0004)" would otherwise show as "(LAB-0004").
QString nameWithCode(const QString& name, const QString& code);
// A field that may be blank, as a line of text shows it: the trimmed text, or "-" when blank.
QString orDash(const QString& value);
// A stored value as text, "-" when it is null; an empty text stays empty (it was given so).
QString nullAsDash(const QVariant& value);
// A number without needless decimals: 2 -> "2", 2.5 -> "2.5".
QString numberText(double value);
// Trimmed text read as a number; 0 when it is not one. Arabic-Indic digits count as digits.
double parseNumber(const QString& text);
// The same reading, with no number when the text is not one (a field whose blank means "1").
std::optional<double> readNumber(const QString& text);
// A stored quantity or price as a document line shows it: the shortest text that reads back as
// the same number, never with an exponent, a whole number keeping ".0" (1 -> "1.0",
// 12.5 -> "12.5", 200000 -> "200000.0").
QString plainNumberText(double value);
// Trimmed text read as a whole number; *ok is false when it is not one.
qint64 parseWholeNumber(const QString& text, bool* ok);

// Local time as "YYYY-MM-DD HH:MM:SS".
QString nowIso();
QString isoOf(const QDateTime& local);
// A stored "YYYY-MM-DD HH:MM:SS" read back as local time; invalid when the text is not one.
QDateTime dateTimeOfIso(const QString& iso);
// Local date as "YYYY-MM-DD".
QString todayIso();

} // namespace clinic
