/*
 * Lays out and paints the teeth of one dentition inside a given area, and sorts a plan's items by
 * tooth. The ToothChartDrawing constructor does all the geometry once: it finds a unit tooth width
 * that fits, then places the side labels, both arches, the midline and the legend. The queries and
 * paint() only read that layout, so what is hit is what is drawn. TeethItems holds the rows apart
 * from the geometry and tells paint() each tooth's colour group and item count. Only the legend
 * follows the layout direction; the arches stay put.
 */
#include "ui/widgets/tooth_chart_drawing.h"

#include "ui/theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numeric>

namespace clinic {

namespace {

// The sizes in pixels stay fixed while the teeth scale with the unit, so a small chart keeps
// readable labels and visible gaps.
constexpr qreal kMargin = 8;
constexpr qreal kSidesHeight = 18;
constexpr qreal kLegendHeight = 30;
constexpr qreal kToothGap = 4;
constexpr qreal kMidlineGap = 18;
constexpr qreal kNumberGap = 8;       // between the two arches' rows of numbers
constexpr qreal kHeightPerUnit = 1.6;  // a tooth's height to the width of a unit tooth
constexpr qreal kMaxUnit = 52;         // teeth stop growing on a wide window
constexpr qreal kCrownShare = 0.6;     // of the tooth's height, on the side of the other arch

// Widths of the teeth from the midline (central incisor) to the back, in units.
const QList<qreal>& permanentWidths()
{
    static const QList<qreal> widths{0.85, 0.8, 0.9, 0.95, 0.95, 1.2, 1.15, 1.05};
    return widths;
}
const QList<qreal>& deciduousWidths()
{
    static const QList<qreal> widths{0.85, 0.8, 0.9, 1.05, 1.15};
    return widths;
}

qreal sum(const QList<qreal>& values) { return std::accumulate(values.cbegin(), values.cend(), 0.0); }

// Everything that is not a tooth, in logical pixels, at the chart's full height.
qreal fixedHeight(qreal numberHeight)
{
    // The bare 4 and 8 are the spaces the constructor leaves below the side labels and above the
    // legend; change them in both places together. With numbers 18 high the sum is 16 + 18 + 4 +
    // 36 + 8 + 8 + 30 = 120.
    return 2 * kMargin + kSidesHeight + 4 + 2 * numberHeight + kNumberGap + 8 + kLegendHeight;
}

// Keeps the numbers legible on small teeth and modest on large ones: a unit of 30 gives 10.8,
// raised to 14, and 52 gives 18.72, cut to 18.
qreal numberHeightFor(qreal unit) { return std::clamp(unit * 0.36, 14.0, 18.0); }

// The unit tooth's width that fits the permanent dentition across `width`; the milk teeth use
// the same, so that a tooth keeps its size when the switch changes the dentition.
qreal unitForWidth(qreal width)
{
    // Eight teeth to a side leave seven gaps each, hence 14. At a width of 880, 790 pixels remain
    // for 15.7 units, about 50.3 each.
    const qreal teethWidth = width - 2 * kMargin - 14 * kToothGap - kMidlineGap;
    return std::min(kMaxUnit, teethWidth / (2 * sum(permanentWidths())));
}

// The group's colour blended towards white, for the tooth's root.
QColor paler(const QColor& color, qreal share)
{
    const QColor white(colors::surface);
    // `share` is the part of the colour that is kept: 1 returns it unchanged and 0 gives the
    // surface colour.
    return QColor::fromRgbF(color.redF() * share + white.redF() * (1 - share),
                            color.greenF() * share + white.greenF() * (1 - share),
                            color.blueF() * share + white.blueF() * (1 - share));
}

QFont chartFont(qreal pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = AppTheme::font(12, weight);
    // The pixel size replaces the size passed to AppTheme::font(), so text scales with the
    // drawing; Qt rejects pixel sizes below 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    return font;
}

// A lower rank is more pressing; groupOf() uses it to choose which of a tooth's items gives the
// tooth its colour.
int pressingRank(words::PlanItemGroup group)
{
    switch (group) {
    case words::PlanItemGroup::InProgress: return 0;
    case words::PlanItemGroup::Planned: return 1;
    case words::PlanItemGroup::Performed: return 2;
    case words::PlanItemGroup::Billed: return 3;
    case words::PlanItemGroup::Cancelled: return 4;
    }
    return 4;
}

} // namespace

std::optional<int> fdiTooth(const QString& toothText)
{
    // Accepts exactly two digits once trimmed: " 16 " gives 16, while "5", "19" and "56" give
    // nothing, the last because milk quadrants stop at position 5. digitValue() also reads other
    // scripts' digits, so "١٦" is 16 too.
    const QString text = toothText.trimmed();
    if (text.size() != 2 || !text[0].isDigit() || !text[1].isDigit())
        return std::nullopt;
    const int quadrant = text[0].digitValue();
    const int position = text[1].digitValue();
    const bool permanent = quadrant >= 1 && quadrant <= 4 && position >= 1 && position <= 8;
    const bool deciduous = quadrant >= 5 && quadrant <= 8 && position >= 1 && position <= 5;
    if (!permanent && !deciduous)
        return std::nullopt;
    return quadrant * 10 + position;
}

TeethItems::TeethItems(const Rows& items)
{
    for (const Row& item : items) {
        // Rows whose tooth text does not parse are counted, not lost. A key is created only along
        // with its first row, which anyOn() relies on when it looks at the keys alone.
        if (const std::optional<int> fdi = fdiTooth(text(item, QStringLiteral("tooth_no"))))
            byTooth_[*fdi].append(item);
        else
            ++withoutTooth_;
    }
}

std::optional<words::PlanItemGroup> TeethItems::groupOf(int fdi) const
{
    // Stays empty for a tooth without items, which paintTooth() draws in the neutral colours. A
    // tooth with one billed and one planned item counts as planned.
    std::optional<words::PlanItemGroup> pressing;
    for (const Row& item : byTooth_.value(fdi)) {
        const words::PlanItemGroup group = words::planItemGroup(text(item, QStringLiteral("status")));
        if (!pressing || pressingRank(group) < pressingRank(*pressing))
            pressing = group;
    }
    return pressing;
}

bool TeethItems::anyOn(Dentition dentition) const
{
    // Splitting at 50 is enough because fdiTooth() lets through only 11 to 48 and 51 to 85.
    return std::any_of(byTooth_.keyBegin(), byTooth_.keyEnd(),
                       [dentition](int fdi) { return (fdi >= 50) == (dentition == Dentition::Deciduous); });
}

ToothChartDrawing::ToothChartDrawing(Dentition dentition, const QRectF& area) : dentition_(dentition), area_(area)
{
    qreal unit = unitForWidth(area.width());
    // A short area shrinks the teeth too.
    const qreal byHeight = (area.height() - fixedHeight(numberHeightFor(unit))) / (2 * kHeightPerUnit);
    // The height left for teeth can be tiny or even negative in a small area; the floor of 4 keeps
    // every tooth a positive size, even if the picture then runs past the area.
    unit = std::max(4.0, std::min(unit, byHeight));
    // Computed again because the unit may have shrunk since the estimate used for the height.
    numberHeight_ = numberHeightFor(unit);
    const qreal toothHeight = unit * kHeightPerUnit;

    const bool milk = dentition == Dentition::Deciduous;
    const QList<qreal>& widths = milk ? deciduousWidths() : permanentWidths();
    // The width of one side of an arch. When the width sets the unit, both sides and the midline
    // gap fill the area between the margins: at 880, 2 * 423 + 18 = 864. Otherwise the picture is
    // centred with space at both ends.
    const qreal half = sum(widths) * unit + (widths.size() - 1) * kToothGap;
    const qreal used = 2 * half + kMidlineGap;
    const qreal left = area.center().x() - used / 2;
    midlineX_ = left + half + kMidlineGap / 2;

    sides_ = QRectF(area.left() + kMargin, area.top() + kMargin, area.width() - 2 * kMargin, kSidesHeight);
    const qreal upperTop = sides_.bottom() + 4;
    // Two rows of numbers with a gap lie between the arches, one row for each arch.
    const qreal lowerTop = upperTop + toothHeight + 2 * numberHeight_ + kNumberGap;
    legend_ = QRectF(sides_.left(), lowerTop + toothHeight + 8, sides_.width(), kLegendHeight);

    // Quadrants as the chart shows them: the patient's right (1, 4 or 5, 8) on the chart's left,
    // its teeth from the back to the midline; the left quadrants from the midline to the back.
    const int rightUpper = milk ? 5 : 1;
    const int leftUpper = milk ? 6 : 2;
    const int leftLower = milk ? 7 : 3;
    const int rightLower = milk ? 8 : 4;
    // Molars show two roots.
    const auto rootsOf = [milk](qsizetype position) { return position >= (milk ? 4 : 6) ? 2 : 1; };
    const auto placeRow = [&](int rightQuadrant, int leftQuadrant, bool upper) {
        const qreal top = upper ? upperTop : lowerTop;
        qreal x = left;
        // Counting down puts the back tooth at the outer edge, so the row starts with 18 and its
        // tooth 11 ends half a midline gap before the midline.
        for (qsizetype p = widths.size(); p >= 1; --p) {
            const qreal w = widths[p - 1] * unit;
            // The number is the quadrant's digit followed by the position, the same form that
            // fdiTooth() returns, so items and drawn teeth meet by plain comparison.
            teeth_.append({rightQuadrant * 10 + int(p), QRectF(x, top, w, toothHeight), upper, rootsOf(p)});
            x += w + kToothGap;
        }
        x = midlineX_ + kMidlineGap / 2;
        for (qsizetype p = 1; p <= widths.size(); ++p) {
            const qreal w = widths[p - 1] * unit;
            teeth_.append({leftQuadrant * 10 + int(p), QRectF(x, top, w, toothHeight), upper, rootsOf(p)});
            x += w + kToothGap;
        }
    };
    // Upper before lower is the order teeth() returns and child indexes follow; paint() also takes
    // the first and last tooth as the top and bottom of the midline.
    placeRow(rightUpper, leftUpper, true);
    placeRow(rightLower, leftLower, false);
}

qreal ToothChartDrawing::preferredHeight(qreal width)
{
    // Uses the same unit and floor as the constructor, so an area of this height does not shrink
    // the teeth. A width of 560 gives a unit of about 29.9 and a height of 112 + 95.8 = 207.8.
    const qreal unit = std::max(4.0, unitForWidth(width));
    return fixedHeight(numberHeightFor(unit)) + 2 * unit * kHeightPerUnit;
}

QList<int> ToothChartDrawing::teeth() const
{
    QList<int> numbers;
    for (const Tooth& tooth : teeth_)
        numbers.append(tooth.fdi);
    return numbers;
}

QList<int> ToothChartDrawing::row(bool upper) const
{
    QList<int> numbers;
    for (const Tooth& tooth : teeth_)
        if (tooth.upper == upper)
            numbers.append(tooth.fdi);
    return numbers;
}

// The result points into teeth_, so it must not outlive this drawing; null means the tooth is not
// in this dentition.
const ToothChartDrawing::Tooth* ToothChartDrawing::find(int fdi) const
{
    for (const Tooth& tooth : teeth_)
        if (tooth.fdi == fdi)
            return &tooth;
    return nullptr;
}

QRectF ToothChartDrawing::toothRect(int fdi) const
{
    const Tooth* tooth = find(fdi);
    return tooth ? tooth->rect : QRectF();
}

QRectF ToothChartDrawing::cellRect(int fdi) const
{
    const Tooth* tooth = find(fdi);
    if (!tooth)
        return QRectF();
    // The number sits between the arches, on the crown's side.
    const QRectF& r = tooth->rect;
    // The extra 2 is the space paintTooth() leaves between tooth and number. Of the 8 pixels
    // between the rows of numbers 4 remain, so the cells of the two arches do not overlap.
    return tooth->upper ? r.adjusted(0, 0, 0, numberHeight_ + 2) : r.adjusted(0, -numberHeight_ - 2, 0, 0);
}

QRectF ToothChartDrawing::countBadgeRect(int fdi) const
{
    const Tooth* tooth = find(fdi);
    if (!tooth)
        return QRectF();
    const QRectF& r = tooth->rect;
    // A tooth 24 wide would give 10.08 and gets 14; one 60 wide would give 25.2 and gets 20.
    const qreal d = std::clamp(r.width() * 0.42, 14.0, 20.0);
    // At the crown's outer corner on the chart's right, where it meets the root.
    const qreal crownOuter = tooth->upper ? r.bottom() - r.height() * kCrownShare : r.top() + r.height() * kCrownShare;
    const qreal y = tooth->upper ? crownOuter - d / 2 + 2 : crownOuter - d / 2 - 2;
    // Sticks out 3 pixels to the right, less than the gap of 4, so it does not reach the next
    // tooth. The rectangle is given whatever the number of items; paintTooth() decides whether to
    // draw it.
    return QRectF(r.right() - d + 3, y, d, d);
}

std::optional<int> ToothChartDrawing::toothAt(const QPointF& point) const
{
    // Tests the whole cell, so a click on the number counts as one on its tooth, while the gaps
    // between neighbours hit nothing.
    for (const Tooth& tooth : teeth_)
        if (cellRect(tooth.fdi).contains(point))
            return tooth.fdi;
    return std::nullopt;
}

void ToothChartDrawing::paint(QPainter& painter, const TeethItems& items, Qt::LayoutDirection direction,
                              std::optional<int> focused) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The patient's sides, whatever the window's direction (see the header).
    painter.setFont(chartFont(12));
    painter.setPen(QColor(colors::muted));
    // AlignAbsolute stops Qt from swapping left and right under a right-to-left layout, which
    // would put the labels on the wrong sides.
    painter.drawText(sides_, Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("يمين المريض"));
    painter.drawText(sides_, Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("يسار المريض"));

    // The guard is needed because first() and last() require a list that is not empty.
    if (!teeth_.isEmpty()) {
        QPen midline(QColor(colors::outline), 1, Qt::DashLine);
        painter.setPen(midline);
        painter.drawLine(QPointF(midlineX_, teeth_.first().rect.top()), QPointF(midlineX_, teeth_.last().rect.bottom()));
    }

    for (const Tooth& tooth : teeth_)
        paintTooth(painter, tooth, items);

    // Drawn after the teeth so that none of them covers the frame; a number that is not drawn gets
    // no frame.
    if (focused) {
        if (const Tooth* tooth = find(*focused)) {
            painter.setPen(QPen(QColor(colors::primary), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(cellRect(tooth->fdi).adjusted(-3, -3, 3, 3), 6, 6);
        }
    }
    paintLegend(painter, direction);
    painter.restore();
}

void ToothChartDrawing::paintTooth(QPainter& painter, const Tooth& tooth, const TeethItems& items) const
{
    const QRectF& r = tooth.rect;
    const std::optional<words::PlanItemGroup> group = items.groupOf(tooth.fdi);
    const QColor color = group ? AppTheme::planItemGroupColor(*group) : QColor(colors::surface);
    const QColor edge = group ? color.darker(125) : QColor(colors::outline).darker(115);
    const QColor rootFill = group ? paler(color, 0.35) : QColor(colors::page);

    // Drawn as an upper tooth (root up, crown down) and turned over for the lower arch.
    const qreal rootHeight = r.height() * (1 - kCrownShare);
    const QRectF crown(r.left(), r.top() + rootHeight, r.width(), r.height() - rootHeight);
    QPainterPath root;
    // The root reaches 30% into the crown, and the crown is painted over it, which hides the
    // joint. For a tooth 80 high the crown starts at 32 and the root ends at 46.4.
    const qreal joint = crown.top() + crown.height() * 0.3;
    // Two mirrored curves rise from the joint to an apex midway between `from` and `to`, and
    // closing the path adds the base.
    const auto addRoot = [&](qreal from, qreal to) {
        const qreal apex = (from + to) / 2;
        root.moveTo(from, joint);
        root.cubicTo(from, r.top() + rootHeight * 0.35, apex - (to - from) * 0.2, r.top(), apex, r.top());
        root.cubicTo(apex + (to - from) * 0.2, r.top(), to, r.top() + rootHeight * 0.35, to, joint);
        root.closeSubpath();
    };
    if (tooth.roots == 2) {
        addRoot(r.left() + r.width() * 0.12, r.center().x() - r.width() * 0.02);
        addRoot(r.center().x() + r.width() * 0.02, r.right() - r.width() * 0.12);
    } else {
        addRoot(r.left() + r.width() * 0.2, r.right() - r.width() * 0.2);
    }
    QPainterPath crownPath;
    const qreal radius = r.width() * 0.24;
    crownPath.addRoundedRect(crown, radius, radius);

    QTransform turn;
    if (!tooth.upper) {
        // Maps y to top + bottom - y, a flip within the tooth's own rectangle: with top 100 and
        // bottom 180, 100 becomes 180. Only the paths are mapped, so the number and badge stay
        // upright.
        turn.translate(0, r.top() + r.bottom());
        turn.scale(1, -1);
    }
    painter.setPen(QPen(edge, 1.2));
    painter.setBrush(rootFill);
    painter.drawPath(turn.map(root));
    painter.setBrush(color);
    painter.drawPath(turn.map(crownPath));

    // The number between the arches, on the crown's side.
    const QRectF cell = cellRect(tooth.fdi);
    const QRectF number = tooth.upper ? QRectF(r.left(), r.bottom() + 2, r.width(), numberHeight_)
                                      : QRectF(r.left(), cell.top(), r.width(), numberHeight_);
    painter.setFont(chartFont(numberHeight_ * 0.72, group ? QFont::Bold : QFont::Normal));
    painter.setPen(group ? QColor(colors::onSurface) : QColor(colors::muted));
    painter.drawText(number, Qt::AlignCenter, QString::number(tooth.fdi));

    const int count = items.countOf(tooth.fdi);
    // A single item is shown by the colour alone; the badge starts at 2, and from 10 on it reads
    // "9+" to fit the circle.
    if (count > 1) {
        const QRectF badge = countBadgeRect(tooth.fdi);
        painter.setPen(QPen(QColor(colors::surface), 1.5));
        painter.setBrush(QColor(colors::onSurface));
        painter.drawEllipse(badge);
        painter.setFont(chartFont(badge.height() * 0.6, QFont::Bold));
        painter.setPen(QColor(colors::surface));
        painter.drawText(badge, Qt::AlignCenter, count > 9 ? QStringLiteral("9+") : QString::number(count));
    }
}

void ToothChartDrawing::paintLegend(QPainter& painter, Qt::LayoutDirection direction) const
{
    struct Entry {
        QString name;
        QColor color;
    };
    QList<Entry> entries;
    for (const words::PlanItemGroup group : words::planItemGroups())
        entries.append({words::planItemGroupName(group), AppTheme::planItemGroupColor(group)});
    entries.append({QStringLiteral("لا بنود"), QColor(colors::surface)});

    const QFont font = chartFont(13);
    const QFontMetricsF metrics(font);
    constexpr qreal swatch = 14;
    constexpr qreal swatchGap = 6;
    constexpr qreal entryGap = 20;
    // Starting one gap below zero cancels the gap added after the last entry, so the legend is
    // centred on what is visible.
    qreal total = -entryGap;
    for (const Entry& entry : entries)
        total += swatch + swatchGap + metrics.horizontalAdvance(entry.name) + entryGap;

    painter.setFont(font);
    painter.setLayoutDirection(direction);
    const bool rtl = direction == Qt::RightToLeft;
    // Entries in reading order from the start edge, the swatch before its name.
    qreal x = rtl ? legend_.center().x() + total / 2 : legend_.center().x() - total / 2;
    for (const Entry& entry : entries) {
        const qreal nameWidth = metrics.horizontalAdvance(entry.name);
        const qreal width = swatch + swatchGap + nameWidth;
        // `x` is the entry's start edge, so right to left it is the right one: with x at 500 and a
        // width of 80, the name spans 420 to 480, the swatch 486 to 500, and the next entry starts
        // at 400.
        const qreal left = rtl ? x - width : x;
        const QRectF box(rtl ? left + width - swatch : left, legend_.center().y() - swatch / 2, swatch, swatch);
        const QRectF name(rtl ? left : left + swatch + swatchGap, legend_.top(), nameWidth, legend_.height());
        // The entry for no items has the surface colour and would vanish on a like background, so
        // it takes the same darkened outline as an empty tooth.
        painter.setPen(QPen(entry.color == QColor(colors::surface) ? QColor(colors::outline).darker(115) : entry.color.darker(125), 1));
        painter.setBrush(entry.color);
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(QColor(colors::onSurface));
        painter.drawText(name, Qt::AlignCenter, entry.name);
        x = rtl ? x - width - entryGap : x + width + entryGap;
    }
}

} // namespace clinic
