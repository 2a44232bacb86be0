#pragma once
// The picture of a plan's teeth, shared by the tooth chart on the plan card and the printed plan
// statement: which items sit on which tooth, where each tooth is drawn, and the drawing itself.
//
// The teeth are drawn as a dentist reads the mouth facing the patient: the upper arch on top
// (18…11 | 21…28), the lower one below (48…41 | 31…38), the patient's right on the chart's left.
// The picture is anatomical, not text: it is never mirrored for a right-to-left window, so that a
// tooth is on the same side on the screen, on paper and on any other clinic's chart. Only the
// legend, which is text, follows the reading direction.

#include "core/db/sql.h"
#include "core/repo/fixed_words.h"

#include <QList>
#include <QMap>
#include <QRectF>

#include <optional>

class QPainter;

namespace clinic {

// The FDI number a plan item's tooth text names, when the text (trimmed) is exactly one tooth:
// two digits, a quadrant 1–4 with a tooth 1–8 or a milk-tooth quadrant 5–8 with a tooth 1–5.
// Arabic-Indic digits count as digits ("١٦" is 16). "16-17", "علوي" or "19" name no tooth.
std::optional<int> fdiTooth(const QString& toothText);

enum class Dentition { Permanent, Deciduous };

// A plan's items by the tooth they name; the items that name none are only counted.
class TeethItems {
public:
    explicit TeethItems(const Rows& items = {});

    Rows itemsOf(int fdi) const { return byTooth_.value(fdi); }
    int countOf(int fdi) const { return int(byTooth_.value(fdi).size()); }
    // The most pressing group of the tooth's items: work in progress first, then work still
    // planned, work performed but not billed, billed work and, only when every item on the tooth
    // is cancelled, cancelled. None for a tooth without items.
    std::optional<words::PlanItemGroup> groupOf(int fdi) const;
    // Items whose tooth text is blank or names no tooth: they stay in the table only.
    int withoutTooth() const { return withoutTooth_; }
    bool anyOn(Dentition dentition) const;
    bool isEmpty() const { return byTooth_.isEmpty(); }

private:
    QMap<int, Rows> byTooth_;
    int withoutTooth_ = 0;
};

// Where each tooth of a dentition sits inside an area, and the drawing there. Sizes are logical
// pixels; the printed page scales the painter instead.
class ToothChartDrawing {
public:
    ToothChartDrawing(Dentition dentition, const QRectF& area);

    // The teeth drawn, upper arch then lower, each from the chart's left to its right.
    QList<int> teeth() const;
    // The upper arch's teeth from the chart's left, or the lower arch's.
    QList<int> row(bool upper) const;
    // The tooth itself (root and crown); its centre lies in the crown. Empty for a tooth not drawn.
    QRectF toothRect(int fdi) const;
    // The tooth with its number: what a click on the tooth hits.
    QRectF cellRect(int fdi) const;
    // The small circle with the count of items, on a tooth that holds several.
    QRectF countBadgeRect(int fdi) const;
    std::optional<int> toothAt(const QPointF& point) const;

    // Draws the teeth coloured by `items`, the sides of the patient and the legend; `focused`
    // gets the focus frame. `direction` orders the legend.
    void paint(QPainter& painter, const TeethItems& items, Qt::LayoutDirection direction,
               std::optional<int> focused = std::nullopt) const;

    // The size the chart asks for at a given width.
    static qreal preferredHeight(qreal width);

private:
    struct Tooth {
        int fdi = 0;
        QRectF rect;
        bool upper = true;
        int roots = 1;
    };
    const Tooth* find(int fdi) const;
    void paintTooth(QPainter& painter, const Tooth& tooth, const TeethItems& items) const;
    void paintLegend(QPainter& painter, Qt::LayoutDirection direction) const;

    Dentition dentition_;
    QRectF area_;
    QList<Tooth> teeth_;
    QRectF sides_;    // the band naming the patient's right and left
    QRectF legend_;
    qreal midlineX_ = 0;
    qreal numberHeight_ = 0;
};

} // namespace clinic
