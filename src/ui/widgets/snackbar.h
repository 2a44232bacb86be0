#pragma once
// The transient message at the bottom of a window: one line or two of text on a dark strip,
// shown for four seconds. A new message replaces the one on screen. A dialog's message shows in
// the dialog, above its buttons.

#include "ui/widgets/failure_message.h"

#include <QLabel>
#include <QTimer>

#include <exception>

namespace clinic {

class Snackbar : public QLabel {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 4000;

    // Shows `message` at the bottom of the window that holds `anchor` (a dialog or the main
    // window).
    static void showMessage(QWidget* anchor, const QString& message);
    // Shows the short Arabic reason of a repository failure.
    static void showFailure(QWidget* anchor, const std::exception& error, const FailureWording& wording = {});
    // Hides the message shown in the window that holds `anchor`, if any.
    static void dismiss(const QWidget* anchor);
    // The message on screen in the window that holds `anchor`, or "" (for tests and screens).
    static QString currentMessage(const QWidget* anchor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    explicit Snackbar(QWidget* window);
    static Snackbar* of(const QWidget* anchor, bool create);
    void present(const QString& message);
    void place();

    QTimer timer_;
};

} // namespace clinic
