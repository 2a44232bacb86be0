#pragma once
// The application's one light theme: its colours, the embedded fonts, the style sheet and palette
// built from them, and Material Icons glyphs (reached by ligature names such as "dashboard")
// painted as icons.

#include "core/repo/fixed_words.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QString>

class QAbstractButton;
class QApplication;
class QPainter;
class QPushButton;
class QRectF;
class QTableView;

namespace clinic {

// The theme's colours. Screens use these names instead of writing colours of their own.
namespace colors {
inline constexpr QRgb primary = 0xFF1B5464;        // seed and primary colour
inline constexpr QRgb secondary = 0xFF6DB4CE;
inline constexpr QRgb surface = 0xFFFFFFFF;        // cards, fields, dialogs
inline constexpr QRgb page = 0xFFF7FAFB;           // page background
inline constexpr QRgb titleBar = 0xFFDDEBEC;       // title bars and table headings
inline constexpr QRgb outline = 0xFFBFD3D6;        // card and field borders
inline constexpr QRgb loginPage = 0xFFF3F7F8;
inline constexpr QRgb sidebarDeep = 0xFF0F3F4D;    // sidebar header and idle entries
inline constexpr QRgb onSurface = 0xFF191C1D;      // body text
inline constexpr QRgb muted = 0xFF5B6F74;          // subtitles, hints, captions
inline constexpr QRgb nearBlack = 0xFF0B1D22;      // text on the secondary colour
inline constexpr QRgb tint = 0xFFE3EFF1;           // hovered rows, avatar circles, selected tabs
inline constexpr QRgb green = 0xFF2E7D32;          // paid, received, positive figures
inline constexpr QRgb orange = 0xFFEF6C00;         // balances due, warnings
inline constexpr QRgb red = 0xFFC62828;            // errors, refused or cancelled records
inline constexpr QRgb blue = 0xFF1E88E5;           // plan items still planned
inline constexpr QRgb purple = 0xFF7B3FA0;         // plan items billed
inline constexpr QRgb grey = 0xFF9EABAE;           // plan items cancelled
} // namespace colors

class AppTheme {
public:
    // The light theme of the whole application.
    static AppTheme light();

    // Registers the embedded Arabic, Latin and icon fonts; safe to call more than once. Returns
    // false when one of them could not be loaded.
    static bool installFonts();

    // Fusion style, palette, font and style sheet on the application.
    void apply(QApplication& app) const;

    const QPalette& palette() const { return palette_; }
    const QFont& font() const { return font_; }
    const QString& styleSheet() const { return styleSheet_; }

    // The application font at a pixel size and weight (titles, captions, painted text).
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

    // Material Icons: `name` is the glyph's ligature ("groups", "receipt_long", ...).
    static QFont iconFont(qreal pixelSize);
    static QIcon icon(const QString& name, const QColor& color = QColor(colors::primary));
    static void paintIcon(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);
    // True when the icon font draws `name` as one glyph (a misspelt name would show as letters).
    static bool hasIcon(const QString& name);

    // Plain text as rich text whose lines are `lineHeight` times the font's pixel size apart (1.5
    // for text set at 16 gives 24-pixel lines): escaped, never read as markup, its spaces and line
    // breaks kept as they are.
    static QString withLineHeight(const QString& plain, qreal lineHeight, int pixelSize);

    // The application's logo ("assets/images/logo-preview.png").
    static QPixmap logo();
    // The logo scaled to a height, sharp on high-density screens.
    static QPixmap logo(int height, qreal devicePixelRatio);

    // Button looks on top of the style sheet's default (filled primary).
    enum class ButtonKind { Filled, Tonal, Text, Danger, Outlined };
    static void setButtonKind(QAbstractButton* button, ButtonKind kind);
    // A button of `kind` with a Material icon before its label, named for tests.
    static QPushButton* iconButton(const QString& icon, const QString& label, ButtonKind kind,
                                   const QString& objectName, QWidget* parent);

    // Row heights and header of a data table (heading row in the title-bar colour).
    static void prepareDataTable(QTableView* table);

    // The colour of a group of plan item statuses wherever the plan is drawn (the tooth chart,
    // its legend, the printed chart). Cancelled is grey rather than the theme's red: on a chart
    // of teeth red reads as a tooth that needs work.
    static QColor planItemGroupColor(words::PlanItemGroup group);

private:
    QPalette palette_;
    QFont font_;
    QString styleSheet_;
};

} // namespace clinic
