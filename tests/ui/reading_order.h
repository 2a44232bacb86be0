#pragma once
// How a text reads once laid out as the right-to-left window lays it out, for checks of what a
// person sees rather than of the characters stored.

#include <QFont>
#include <QGlyphRun>
#include <QRegularExpression>
#include <QTextLayout>

namespace clinic::test {

// Whether the minus sign of the first negative amount in `text`, laid out as a right-to-left
// paragraph, stands on the left of the amount's first digit: "-700.00" reads so, "700.00-" not.
inline bool minusReadsBeforeDigits(const QString& text, const QFont& font)
{
    static const QRegularExpression negative(QStringLiteral("-\\d"));
    const QRegularExpressionMatch match = negative.match(text);
    if (!match.hasMatch())
        return false;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine().setLineWidth(100000);
    layout.endLayout();
    const auto drawnAt = [&layout](qsizetype at) {
        const QList<QGlyphRun> runs = layout.glyphRuns(int(at), 1);
        return runs.isEmpty() || runs.first().positions().isEmpty() ? qreal(-1) : runs.first().positions().first().x();
    };
    const qreal minus = drawnAt(match.capturedStart());
    const qreal digit = drawnAt(match.capturedStart() + 1);
    return minus >= 0 && digit >= 0 && minus < digit;
}

} // namespace clinic::test
