#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QIconEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProxyStyle>
#include <QResource>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTextEdit>
#include <QTextLayout>

// The emoji font is a resource object of its own inside the static library: naming it here is
// what links it into the program (see src/ui/CMakeLists.txt).
// Q_INIT_RESOURCE names its function outside any namespace.
static void linkEmojiFontResource()
{
    Q_INIT_RESOURCE(emoji_font);
}

namespace clinic {

namespace {

const char* const kArabicFamily = "Noto Sans Arabic";
const char* const kLatinFamily = "Noto Sans";
const char* const kIconFamily = "Material Icons";
const char* const kEmojiFamily = "Noto Color Emoji";
constexpr int kBodyPixelSize = 14;

QString hex(QRgb rgb)
{
    return QColor(rgb).name();
}

// Paints one Material Icons glyph at any size; disabled icons are drawn in the muted colour.
class MaterialIconEngine : public QIconEngine {
public:
    MaterialIconEngine(QString name, QColor color) : name_(std::move(name)), color_(std::move(color)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = color_;
        if (mode == QIcon::Disabled)
            color = QColor(colors::outline).darker(125);
        AppTheme::paintIcon(*painter, rect, name_, color);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new MaterialIconEngine(name_, color_); }
    QString key() const override { return QStringLiteral("clinic.material"); }

private:
    QString name_;
    QColor color_;
};

// The text of a multi-line field; none for any other widget.
QTextDocument* multiLineText(QWidget* widget)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        return plain->document();
    if (auto* rich = qobject_cast<QTextEdit*>(widget))
        return rich->document();
    return nullptr;
}

// Fusion, with the few hints the theme changes.
class ClinicStyle : public QProxyStyle {
public:
    ClinicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    using QProxyStyle::polish;
    void polish(QWidget* widget) override
    {
        QProxyStyle::polish(widget);
        // Every multi-line field reads in the window's direction, typed or loaded. Left to
        // itself a paragraph takes the direction of its first letter (a note that starts with a
        // Latin word would read left to right), and a plain-text field lines every paragraph up
        // on the left edge whatever its direction: both are set here, the edge as an absolute
        // one (the rich-text layout would mirror a relative one again).
        if (QTextDocument* text = multiLineText(widget)) {
            const Qt::LayoutDirection direction = widget->layoutDirection();
            QTextOption option = text->defaultTextOption();
            option.setTextDirection(direction);
            option.setAlignment(QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignAbsolute);
            text->setDefaultTextOption(option);
        }
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        // Dialog buttons carry words, not the desktop's stock icons.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

QPalette buildPalette()
{
    QPalette p;
    const QColor text(colors::onSurface);
    const QColor disabledText(0xFF8A9A9E);
    p.setColor(QPalette::Window, QColor(colors::page));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(colors::surface));
    p.setColor(QPalette::AlternateBase, QColor(colors::loginPage));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(colors::surface));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(colors::primary));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(colors::muted));
    p.setColor(QPalette::Link, QColor(colors::primary));
    p.setColor(QPalette::ToolTipBase, QColor(0xFF2E3132));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(colors::tint));
    p.setColor(QPalette::Mid, QColor(colors::outline));
    p.setColor(QPalette::Dark, QColor(colors::muted));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0xFFF1F5F6));
    return p;
}

QString buildStyleSheet()
{
    // Fields are filled white with a 1-unit outline and radius 10; the focused outline is the
    // primary colour, two pixels wide with the padding reduced so the text does not move.
    // Floating-label fields keep equal room above and below the outline, so the outline (and the
    // field's icons, which Qt centres on the whole widget) stay centred.
    // A button's text-align makes the style sheet lay out its icon and text itself, which keeps
    // them side by side in a right-to-left window ("left" is the start edge there).
    QString css = QStringLiteral(R"(
QDialog, QMessageBox { background: @surface; }
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QAbstractSpinBox {
    background: @surface; border: 1px solid @outline; border-radius: 10px; padding: 7px 10px;
    selection-background-color: @primary; selection-color: white;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QAbstractSpinBox:focus {
    border: 2px solid @primary; padding: 6px 9px;
}
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled {
    background: #F1F5F6; color: #8A9A9E;
}
QLineEdit[floatingLabel="true"] { margin-top: 9px; margin-bottom: 9px; }
QComboBox::drop-down, QDateTimeEdit::drop-down {
    subcontrol-origin: padding; subcontrol-position: center right; width: 24px; border: none;
}
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
    subcontrol-origin: border; width: 22px; border: none; background: transparent;
}
QAbstractSpinBox::up-button { subcontrol-position: top right; margin-top: 4px; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; margin-bottom: 4px; }
QAbstractSpinBox::up-arrow { image: url(:/assets/images/field-spin-up.png); width: 18px; height: 18px; }
QAbstractSpinBox::down-arrow { image: url(:/assets/images/field-spin-down.png); width: 18px; height: 18px; }
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::down-arrow:disabled,
QAbstractSpinBox::up-arrow:off, QAbstractSpinBox::down-arrow:off { image: none; }
QComboBox::down-arrow, QDateTimeEdit[calendarPopup="true"]::down-arrow {
    image: url(:/assets/images/field-expand-more.png); width: 20px; height: 20px;
}
QComboBox QAbstractItemView {
    background: @surface; border: 1px solid @outline; selection-background-color: @tint; selection-color: @primary;
    outline: none; padding: 4px;
}
QPushButton {
    background: @primary; color: white; border: none; border-radius: 10px; padding: 9px 20px;
    font-weight: 600; min-height: 18px; text-align: center;
}
QPushButton:hover { background: #22697D; }
QPushButton:pressed { background: #15424F; }
QPushButton:disabled { background: #AFC6CA; color: #F7FAFB; }
QPushButton[kind="tonal"] { background: @tint; color: @primary; }
QPushButton[kind="tonal"]:hover { background: #D3E6EA; }
QPushButton[kind="tonal"]:disabled { background: #EEF3F4; color: #8A9A9E; }
QPushButton[kind="text"] { background: transparent; color: @primary; padding: 9px 12px; }
QPushButton[kind="text"]:hover { background: rgba(27, 84, 100, 0.08); }
QPushButton[kind="text"]:pressed { background: rgba(27, 84, 100, 0.16); }
QPushButton[kind="text"]:disabled { background: transparent; color: #8A9A9E; }
QPushButton[kind="danger"] { background: @red; color: white; }
QPushButton[kind="danger"]:hover { background: #B71C1C; }
QPushButton[kind="danger"]:disabled { background: #E6B8B8; color: white; }
QPushButton[kind="outlined"] { background: transparent; color: @primary; border: 1px solid @outline; padding: 8px 16px; }
QPushButton[kind="outlined"]:hover { background: rgba(27, 84, 100, 0.06); }
QPushButton[kind="outlined"]:pressed { background: rgba(27, 84, 100, 0.14); }
QPushButton[kind="outlined"]:disabled { background: transparent; color: #8A9A9E; border-color: #DCE5E7; }
QToolButton { background: transparent; border: none; border-radius: 18px; padding: 6px; }
QToolButton:hover { background: rgba(27, 84, 100, 0.10); }
QToolButton:pressed { background: rgba(27, 84, 100, 0.18); }
QTabBar::tab {
    background: transparent; color: #43575C; border: none; border-bottom: 3px solid transparent;
    padding: 9px 18px; font-weight: 600;
}
QTabBar::tab:selected { color: @primary; border-bottom: 3px solid @primary; }
QTabBar::tab:hover:!selected { background: rgba(27, 84, 100, 0.06); }
QTabWidget::pane { border: none; }
QFrame[card="true"] { background: @surface; border: 1px solid @outline; border-radius: 12px; }
QHeaderView::section {
    background: @titleBar; color: @onSurface; font-weight: 600; border: none;
    border-bottom: 1px solid @outline; padding: 8px 10px;
}
QTableView {
    background: @surface; border: 1px solid @outline; border-radius: 12px;
    selection-background-color: @tint; selection-color: @onSurface; outline: none;
}
QTableView::item { border-bottom: 1px solid #E3EBED; padding: 0 8px; }
QMenu { background: @surface; border: 1px solid @outline; border-radius: 10px; padding: 6px; }
QMenu::item { padding: 8px 22px; border-radius: 6px; }
QMenu::item:selected { background: @tint; color: @primary; }
QToolTip { background: #2E3132; color: white; border: none; padding: 6px 8px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: @outline; border-radius: 3px; min-height: 32px; }
QScrollBar::handle:horizontal { background: @outline; border-radius: 3px; min-width: 32px; }
QScrollBar::handle:hover { background: #9DB8BD; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
)");
    const std::pair<const char*, QRgb> names[] = {
        {"@surface", colors::surface}, {"@outline", colors::outline},   {"@primary", colors::primary},
        {"@tint", colors::tint},       {"@titleBar", colors::titleBar}, {"@onSurface", colors::onSurface},
        {"@red", colors::red},
    };
    for (const auto& [name, rgb] : names)
        css.replace(QLatin1String(name), hex(rgb));
    return css;
}

} // namespace

namespace {

// Adds an embedded font. Stored uncompressed, it is read where it lies in the program's image:
// only the tables in use are ever paged in, where a file read would copy the whole font onto the
// heap (11 MB for the emoji font) besides touching every page of it.
bool addEmbeddedFont(const QString& path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
        const auto* data = reinterpret_cast<const char*>(resource.data());
        return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(data, qsizetype(resource.size()))) >= 0;
    }
    return QFontDatabase::addApplicationFont(path) >= 0;
}

} // namespace

bool AppTheme::installFonts()
{
    static const bool installed = [] {
        linkEmojiFontResource();
        bool ok = true;
        for (const char* file : {":/assets/fonts/NotoSansArabic-Regular.ttf", ":/assets/fonts/NotoSansArabic-Bold.ttf",
                                 ":/assets/fonts/NotoSans-Regular.ttf", ":/assets/fonts/NotoSans-Bold.ttf",
                                 ":/assets/fonts/MaterialIcons-Regular.ttf",
                                 ":/assets/fonts/NotoColorEmoji.ttf"})
            ok = addEmbeddedFont(QString::fromLatin1(file)) && ok;
        return ok;
    }();
    return installed;
}

AppTheme AppTheme::light()
{
    AppTheme theme;
    theme.palette_ = buildPalette();
    theme.font_ = font(kBodyPixelSize);
    theme.styleSheet_ = buildStyleSheet();
    return theme;
}

void AppTheme::apply(QApplication& app) const
{
    installFonts();
    app.setStyle(new ClinicStyle);
    app.setPalette(palette_);
    app.setFont(font_);
    app.setStyleSheet(styleSheet_);
}

QFont AppTheme::font(int pixelSize, QFont::Weight weight)
{
    // Arabic first; Latin letters (codes, user names, "OLVA Doriro") come from Noto Sans, and
    // the emoji of the dashboard's figures from Noto Color Emoji.
    QFont f;
    f.setFamilies({QString::fromLatin1(kArabicFamily), QString::fromLatin1(kLatinFamily),
                   QString::fromLatin1(kEmojiFamily)});
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont AppTheme::iconFont(qreal pixelSize)
{
    QFont f(QString::fromLatin1(kIconFamily));
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void AppTheme::paintIcon(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(iconFont(qMin(rect.width(), rect.height())));
    painter.setPen(color);
    // Ligature names are Latin words: shape them left to right whatever the page direction.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(rect, Qt::AlignCenter, name);
    painter.restore();
}

QIcon AppTheme::icon(const QString& name, const QColor& color)
{
    return QIcon(new MaterialIconEngine(name, color));
}

bool AppTheme::hasIcon(const QString& name)
{
    QTextLayout layout(name, iconFont(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs += run.glyphIndexes().size();
    return glyphs == 1;
}

QString AppTheme::withLineHeight(const QString& plain, qreal lineHeight, int pixelSize)
{
    // A fixed height per line: Qt's proportional line height would multiply the font's own line
    // spacing, which for Arabic fonts is already well above the font size.
    return QStringLiteral("<div style=\"line-height: %1px; -qt-line-height-type: fixed; white-space: pre-wrap;\">%2</div>")
        .arg(qRound(lineHeight * pixelSize))
        .arg(plain.toHtmlEscaped());
}

QPixmap AppTheme::logo()
{
    static const QPixmap image(QStringLiteral(":/assets/images/logo-preview.png"));
    return image;
}

QPixmap AppTheme::logo(int height, qreal devicePixelRatio)
{
    QPixmap scaled = logo().scaledToHeight(qRound(height * devicePixelRatio), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

QPushButton* AppTheme::iconButton(const QString& icon, const QString& label, ButtonKind kind,
                                  const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(AppTheme::icon(icon), label, parent);
    button->setObjectName(objectName);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    setButtonKind(button, kind);
    return button;
}

void AppTheme::setButtonKind(QAbstractButton* button, ButtonKind kind)
{
    QString name;
    switch (kind) {
    case ButtonKind::Filled: break;
    case ButtonKind::Tonal: name = QStringLiteral("tonal"); break;
    case ButtonKind::Text: name = QStringLiteral("text"); break;
    case ButtonKind::Danger: name = QStringLiteral("danger"); break;
    case ButtonKind::Outlined: name = QStringLiteral("outlined"); break;
    }
    button->setProperty("kind", name);
    // A property selector is matched when the widget is polished: polish it again.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void AppTheme::prepareDataTable(QTableView* table)
{
    table->setShowGrid(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setMinimumSectionSize(40);
    table->verticalHeader()->setMaximumSectionSize(56);
    table->verticalHeader()->setDefaultSectionSize(44);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignVCenter | Qt::AlignLeading);
}

QColor AppTheme::planItemGroupColor(words::PlanItemGroup group)
{
    switch (group) {
    case words::PlanItemGroup::Planned: return QColor(colors::blue);
    case words::PlanItemGroup::InProgress: return QColor(colors::orange);
    case words::PlanItemGroup::Performed: return QColor(colors::green);
    case words::PlanItemGroup::Billed: return QColor(colors::purple);
    case words::PlanItemGroup::Cancelled: return QColor(colors::grey);
    }
    return QColor(colors::blue);
}

} // namespace clinic
