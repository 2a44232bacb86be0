#pragma once
// Input fields of the theme. TextField is a line edit whose label sits inside it while it is
// empty and floats onto its top edge once it has text or focus. withCaption() puts a small
// caption above any other field (drop-downs, dates, notes), which always shows content.

#include <QLineEdit>

class QAction;
class QPlainTextEdit;

namespace clinic {

class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(const QString& label, QWidget* parent = nullptr);
    TextField(const QString& label, const QString& objectName, QWidget* parent);

    QString label() const { return label_; }
    // A Material Icons glyph at the start of the field ("person", "lock", "search").
    void setLeadingIcon(const QString& name);
    // A clickable glyph at the end of the field (the password's eye).
    QAction* addTrailingAction(const QString& iconName, const QString& toolTip);
    // True while the label is drawn on the top edge.
    bool isLabelFloating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updatePlaceholder();
    void alignToStartEdge();

    QString label_;
};

// `field` with `caption` above it, in the muted caption style.
QWidget* withCaption(const QString& caption, QWidget* field, QWidget* parent = nullptr);

// A field for an amount or a quantity (a number keyboard), holding `initial` at first.
TextField* numberField(const QString& label, const QString& objectName, const QString& initial, QWidget* parent = nullptr);

// A note of a few lines: Tab moves on to the next field, the height shows `lines` lines.
QPlainTextEdit* noteEdit(int lines, const QString& objectName, QWidget* parent = nullptr);

} // namespace clinic
