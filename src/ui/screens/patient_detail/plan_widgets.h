#pragma once
// Small pieces of the plan cards. A card page holds hundreds of them, so they take their colour
// from the palette and their border from the theme's card rule, never from a style sheet of their
// own (each one would be parsed and polished anew).

#include <QFont>
#include <QRgb>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace clinic {

// Text at the start edge in a theme colour.
QLabel* planLabel(const QString& text, const QFont& font, QRgb color, QWidget* parent);
// A bordered box of muted text that stands in for an empty part or holds the plan's notes.
QLabel* planNoticeBox(const QString& text, const QString& objectName, QWidget* parent);
// Draws `frame` as a bordered box of the theme.
void makeBorderedBox(QFrame* frame);

} // namespace clinic
