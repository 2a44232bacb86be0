/*
 * Puts an export button on a title bar and carries one list from the store to a CSV file. A click
 * or a menu choice asks for a path, then the rows are written while a progress dialog counts them
 * and can stop the run. The row callback ties the two together: it records the rows written, sees
 * a cancel and answers whether to go on. The repo is held by reference, so it must outlive the
 * button's connections.
 */
#include "ui/export/export_list.h"

#include "core/format/csv.h"
#include "core/format/format.h"
#include "core/format/whole_file.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/snackbar.h"

#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QToolButton>
#include <QStandardPaths>

namespace clinic {

namespace {

using List = ClinicRepo::ExportList;

constexpr int kProgressAfterMs = 400;

// The name goes into menu entries, dialog texts and the suggested file name, so it must hold no
// character that a file name cannot. The switch has no default, which lets a compiler warn of a
// list left out; the generic word after it covers a value outside the enum.
QString listName(List list)
{
    switch (list) {
    case List::Patients: return QStringLiteral("المرضى");
    case List::Invoices: return QStringLiteral("الفواتير");
    case List::Receipts: return QStringLiteral("سندات القبض");
    case List::LabOrders: return QStringLiteral("طلبات المعامل");
    case List::LabPayments: return QStringLiteral("مدفوعات المعامل");
    case List::Items: return QStringLiteral("الأصناف");
    case List::StockMoves: return QStringLiteral("حركات المخزون");
    case List::Purchases: return QStringLiteral("فواتير الشراء");
    case List::SupplierPayments: return QStringLiteral("مدفوعات الموردين");
    case List::ActivityLog: return QStringLiteral("سجل النشاط");
    case List::Recalls: return QStringLiteral("المتابعة");
    }
    return QStringLiteral("قائمة");
}

} // namespace

void addExportAction(AppBar* bar, QWidget* from, ClinicRepo& repo, const QList<List>& lists)
{
    QToolButton* button = bar->addIconButton(QStringLiteral("file_download"), QStringLiteral("تصدير CSV"),
                                         QStringLiteral("exportAction"));
    if (lists.size() == 1) {
        // from is the context object, so the connection ends when that widget is destroyed.
        QObject::connect(button, &QToolButton::clicked, from, [from, &repo, list = lists.first()] { exportList(from, repo, list); });
        return;
    }
    auto* menu = new QMenu(button);
    for (List list : lists)
        menu->addAction(listName(list), from, [from, &repo, list] { exportList(from, repo, list); });
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
}

bool exportList(QWidget* from, ClinicRepo& repo, ClinicRepo::ExportList list)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = QDir(documents).filePath(listName(list) + QLatin1Char('-') + todayIso() + QStringLiteral(".csv"));
    QString path = chooseFileToSave(from, QStringLiteral("تصدير ") + listName(list), suggested, QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return false;
    // A name typed as "report" becomes "report.csv", while "report.CSV" stays as it is.
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    return exportListToFile(from, repo, list, path);
}

bool exportListToFile(QWidget* from, ClinicRepo& repo, ClinicRepo::ExportList list, const QString& path)
{
    // A cancel or a failure leaves no file, and never half of one over an earlier export.
    QPointer<QProgressDialog> progress;
    bool cancelled = false;
    qint64 written = 0;
    try {
        const bool saved = writeWholeFile(path, [&](QIODevice& out) {
            const qint64 total = repo.exportRowCount(list);
            // The dialog counts in int, so a larger total is capped at INT_MAX, as is the running
            // row count below.
            progress = new QProgressDialog(QStringLiteral("جاري تصدير ") + listName(list) + QStringLiteral("…"),
                                           QStringLiteral("إلغاء"), 0, int(qMin<qint64>(total, INT_MAX)), from);
            progress->setObjectName(QStringLiteral("exportProgress"));
            progress->setWindowTitle(QStringLiteral("تصدير"));
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(kProgressAfterMs);
            // Reaching the maximum leaves the dialog open; it goes when it is deleted after the
            // write.
            progress->setAutoClose(false);
            progress->setValue(0);
            // A failed write stops the export early; the file then refuses to be saved and says why.
            exportListCsv(repo, list, out, [&](qint64 rows) {
                written = rows;
                // The dialog is a child of from and can be destroyed with it while setValue
                // handles events; the QPointer is then null and the export stops.
                if (!progress)
                    return false;
                // A modal progress dialog lets the window repaint and the cancel button work.
                progress->setValue(int(qMin<qint64>(rows, INT_MAX)));
                // Read after setValue, since a click on cancel is handled among the events that
                // call processes.
                cancelled = progress->wasCanceled();
                return !cancelled;
            });
            return !cancelled && progress;
        });
        delete progress;
        if (!saved) {
            Snackbar::showMessage(from, QStringLiteral("أُلغي التصدير"));
            return false;
        }
    } catch (const std::exception& error) {
        // Still null when the failure came before the dialog was made, for instance from the row
        // count; deleting null does nothing.
        delete progress;
        Snackbar::showFailure(from, error, fileNotSavedWording());
        return false;
    }
    Snackbar::showMessage(from, QStringLiteral("تم التصدير إلى %1 (عدد الصفوف: %2)").arg(QDir::toNativeSeparators(path)).arg(written));
    return true;
}

} // namespace clinic
