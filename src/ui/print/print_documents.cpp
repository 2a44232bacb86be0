#include "ui/print/print_documents.h"

#include "core/repo/clinic_repo.h"
#include "ui/print/document_builders.h"
#include "ui/print/document_renderer.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolBar>

namespace clinic {

namespace print {

namespace {

void setSheet(QPrinter& printer, QPageSize::PageSizeId size)
{
    printer.setPageSize(QPageSize(size));
    printer.setPageMargins(pageMarginsMm(size), QPageLayout::Millimeter);
}

QPageSize::PageSizeId sheetOf(const QPrinter& printer)
{
    return printer.pageLayout().pageSize().id();
}

// Characters a file name cannot hold on the clinic's machines.
QString safeFileName(QString name)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    name.replace(unsafe, QStringLiteral("-"));
    return name.trimmed().isEmpty() ? QStringLiteral("document") : name.trimmed();
}

void savePdf(QWidget* dialog, const PrintedDocument& document, QPageSize::PageSizeId size)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = chooseFileToSave(dialog, QStringLiteral("حفظ PDF"),
                                    QDir(documents).filePath(safeFileName(document.fileName) + QStringLiteral(".pdf")),
                                    QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    try {
        writeDocumentPdf(document, path, size);
    } catch (const std::exception& error) {
        Snackbar::showFailure(dialog, error, fileNotSavedWording());
        return;
    }
    Snackbar::showMessage(dialog, QStringLiteral("تم حفظ الملف: ") + QDir::toNativeSeparators(path));
}

// The preview's own zoom box is an editable drop-down: the theme's frame and padding of a field
// fell on its inner field too, inside the box's own, and left too little room for the factor.
void showWholeZoom(const QToolBar& bar)
{
    for (QComboBox* box : bar.findChildren<QComboBox*>()) {
        if (!box->isEditable())
            continue;   // the sheet size
        box->setObjectName(QStringLiteral("zoomChoice"));
        box->setAccessibleName(QStringLiteral("التكبير"));
        box->lineEdit()->setStyleSheet(QStringLiteral("QLineEdit { border: none; padding: 0; background: transparent; }"));
    }
}

} // namespace

void previewDocument(QWidget* from, const PrintedDocument& document)
{
    QPrinter printer(QPrinter::HighResolution);
    setSheet(printer, QPageSize::A4);
    printer.setDocName(document.title + QLatin1Char(' ') + document.fileName);

    // A preview whose opener goes away while it is open goes with it (runModal).
    auto* dialog = new QPrintPreviewDialog(&printer, from);
    dialog->setObjectName(QStringLiteral("printPreviewDialog"));
    dialog->setWindowTitle(document.title + QStringLiteral(" • ") + document.fileName);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [&document](QPrinter* target) { renderDocument(document, *target); });

    // The preview's own tool bar gains, at its start where they are always in view, the two
    // actions a clinic uses, in words, and the sheet size of a voucher.
    auto* bar = dialog->findChild<QToolBar*>();
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    if (bar) {
        QAction* before = bar->actions().value(0);
        QAction* printAction = new QAction(QStringLiteral("طباعة"), bar);
        printAction->setObjectName(QStringLiteral("printAction"));
        QObject::connect(printAction, &QAction::triggered, dialog, [&printer, &document, dialog] {
            if (runModal(new QPrintDialog(&printer, dialog)))
                renderDocument(document, printer);
        });
        QAction* pdfAction = new QAction(QStringLiteral("حفظ PDF"), bar);
        pdfAction->setObjectName(QStringLiteral("savePdfAction"));
        QObject::connect(pdfAction, &QAction::triggered, dialog,
                         [&printer, &document, dialog] { savePdf(dialog, document, sheetOf(printer)); });
        bar->insertAction(before, printAction);
        bar->insertAction(before, pdfAction);
        // The preview is a window of its own: it says in words how to leave it.
        QAction* closeAction = new QAction(QStringLiteral("إغلاق"), bar);
        closeAction->setObjectName(QStringLiteral("closePreviewAction"));
        QObject::connect(closeAction, &QAction::triggered, dialog, &QDialog::reject);
        if (document.offersA5) {
            auto* sheet = new QComboBox(bar);
            sheet->setObjectName(QStringLiteral("pageSizeChoice"));
            sheet->addItem(QStringLiteral("A4"), int(QPageSize::A4));
            sheet->addItem(QStringLiteral("A5"), int(QPageSize::A5));
            QObject::connect(sheet, &QComboBox::currentIndexChanged, dialog, [&printer, sheet, preview] {
                setSheet(printer, QPageSize::PageSizeId(sheet->currentData().toInt()));
                if (preview)
                    preview->updatePreview();
            });
            bar->insertWidget(before, sheet);
        }
        bar->insertAction(before, closeAction);
        bar->insertSeparator(before);
        showWholeZoom(*bar);
    }
    dialog->resize(1000, 760);
    runModal(dialog);
}

} // namespace print

namespace {

// Builds the document and shows it; a missing document or a failed read is told instead.
template <typename Build>
void previewBuilt(QWidget* from, Build build)
{
    std::optional<print::PrintedDocument> document;
    try {
        document = build();
    } catch (const std::exception& error) {
        Snackbar::showFailure(from, error);
        return;
    }
    if (!document) {
        Snackbar::showMessage(from, QStringLiteral("المستند غير موجود"));
        return;
    }
    print::previewDocument(from, *document);
}

} // namespace

void printInvoice(QWidget* from, ClinicRepo& repo, qint64 invoiceId)
{
    // A paper of the invoice may leave the clinic from the preview: from now on the store keeps
    // the invoice from silent changes.
    previewBuilt(from, [&] {
        std::optional<print::PrintedDocument> document = print::invoiceDocument(repo, invoiceId);
        if (document)
            repo.markInvoicePrinted(invoiceId);
        return document;
    });
}

void printReceipt(QWidget* from, ClinicRepo& repo, qint64 receiptId)
{
    previewBuilt(from, [&] { return print::receiptDocument(repo, receiptId); });
}

void printPatientStatement(QWidget* from, ClinicRepo& repo, qint64 patientId, std::optional<qint64> caseId)
{
    previewBuilt(from, [&] { return print::statementDocument(repo, patientId, caseId); });
}

void printPlanStatement(QWidget* from, ClinicRepo& repo, qint64 caseId, bool withToothChart)
{
    previewBuilt(from, [&]() -> std::optional<print::PrintedDocument> {
        const Row plan = repo.getCase(caseId);
        if (plan.isEmpty())
            return std::nullopt;
        std::optional<print::PrintedDocument> document =
            print::statementDocument(repo, integer(plan, QStringLiteral("patient_id")), caseId);
        if (document && withToothChart)
            document->figures = print::toothChartFigures(repo.listTreatmentPlanItems(caseId));
        return document;
    });
}

void printAppointmentDay(QWidget* from, ClinicRepo& repo, const QDate& day)
{
    previewBuilt(from, [&]() -> std::optional<print::PrintedDocument> { return print::appointmentDayDocument(repo, day); });
}

void printRecalls(QWidget* from, ClinicRepo& repo)
{
    previewBuilt(from, [&]() -> std::optional<print::PrintedDocument> { return print::recallsDocument(repo); });
}

} // namespace clinic
