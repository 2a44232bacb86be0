#pragma once
// The patient's pictures and PDF files, looked at inside the program: the file's name and its
// place among the patient's attachments in the title ("3 من 12"), the previous and next
// attachment (buttons, and the arrow keys as the window reads: in Arabic the left arrow goes on),
// zoom (buttons, + and -, Ctrl and the wheel), fit to the window, panning by dragging or by the
// scroll bars, quarter turns, and for pictures brightness and contrast on screen only. A kind that
// is not previewed offers the system's program; a missing or unreadable file shows its reason.
// Pictures are decoded off the interface's thread, so a large one never freezes the window.

#include "core/db/sql.h"

#include <QDialog>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QSlider;
class QStackedWidget;
class QThreadPool;

namespace clinic {

class AttachmentPictureView;
struct DecodedPicture;

class AttachmentViewer : public QDialog {
    Q_OBJECT
public:
    // Rows as ClinicRepo::listAttachments reads them; `index` is the one shown first.
    AttachmentViewer(Rows attachments, int index, QWidget* parent = nullptr);
    ~AttachmentViewer() override;

    // Shows the attachment `index` of `attachments` until the person closes the viewer.
    static void view(const Rows& attachments, int index, QWidget* parent);

    int currentIndex() const { return index_; }
    // The zoom of what is shown (1 is the file's own size), for the label and for tests.
    qreal zoom() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopBar(QWidget* bar);
    void buildToolBar(QWidget* bar);
    void showAttachment(int index);
    void showPicture(int token, const DecodedPicture& picture);
    void showPdf(const QString& path);
    void showMessage(const QString& icon, const QString& headline, const QString& reason, bool offerSystem);
    void step(int delta);
    void zoomBy(qreal factor);
    void fitToWindow();
    void applyTone();
    void resetTone();
    void updateZoomLabel();
    void updateControls();
    // Keys shared by the dialog and its views; true when handled.
    bool handleKey(QKeyEvent* event);
    qreal pdfFittingZoom() const;

    Rows attachments_;
    int index_ = -1;
    int token_ = 0;   // the load in hand; a decode that finishes for an earlier one is dropped

    QLabel* kindIcon_;
    QLabel* title_;
    QLabel* position_;
    QPushButton* previous_;
    QPushButton* next_;
    QStackedWidget* stage_;
    AttachmentPictureView* picture_;
    QPdfView* pdfView_;
    QPdfDocument* pdf_;
    QWidget* messagePage_;
    QLabel* messageIcon_;
    QLabel* messageHeadline_;
    QLabel* messageReason_;
    QPushButton* openWithSystem_;
    QLabel* loading_;
    QPushButton* zoomOut_;
    QPushButton* zoomIn_;
    QPushButton* fit_;
    QPushButton* rotate_;
    QLabel* zoomLabel_;
    QSlider* brightness_;
    QSlider* contrast_;
    QPushButton* resetTone_;
    QPushButton* systemProgram_;
    QThreadPool* decoder_;
    bool pdfFitting_ = true;
    QPoint dragFrom_;
    bool dragging_ = false;
};

} // namespace clinic
