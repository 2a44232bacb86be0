#include "ui/screens/patient_detail/attachments_tab.h"

#include "ai/services/ai_service.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/attachment_files.h"
#include "ui/screens/patient_detail/attachment_review_dialog.h"
#include "ui/screens/patient_detail/treatment_plan_chooser.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/floating_action.h"
#include "ui/widgets/snackbar.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>

namespace clinic {

namespace {

enum AttachmentAction { ReviewAction, DeleteAction };

CardText attachmentCard(const Row& attachment)
{
    const QString plan = text(attachment, QStringLiteral("case_title"));
    CardText card;
    card.leadingIcon = QStringLiteral("attach_file");
    card.title = text(attachment, QStringLiteral("file_name"));
    card.subtitle = text(attachment, QStringLiteral("dt")) + QStringLiteral("  •  ") + text(attachment, QStringLiteral("kind")) +
                    QStringLiteral("  •  خطة العلاج: ") + (plan.isEmpty() ? QStringLiteral("-") : plan);
    card.chevron = false;
    card.actions = {{QStringLiteral("auto_awesome"), QStringLiteral("تحليل AI"), QColor()},
                    {QStringLiteral("delete"), QStringLiteral("حذف"), QColor(colors::red)}};
    return card;
}

} // namespace

AttachmentsTab::AttachmentsTab(ClinicRepo& repo, qint64 patientId, std::function<void()> reloadFile, QWidget* parent)
    : QWidget(parent), repo_(repo), patientId_(patientId), reloadFile_(std::move(reloadFile)),
      list_(new CardListView(attachmentCard, this))
{
    setObjectName(QStringLiteral("attachmentsTab"));
    list_->setObjectName(QStringLiteral("attachmentsList"));
    list_->setEmptyText(QStringLiteral("لا يوجد مرفقات"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(list_);

    add_ = new FloatingActionButton(QStringLiteral("add_photo_alternate"), QStringLiteral("إضافة ملف"), this);
    add_->setObjectName(QStringLiteral("addAttachmentButton"));
    connect(add_, &QPushButton::clicked, this, &AttachmentsTab::addFile);
    connect(list_, &CardListView::rowActivated, this, [this](const Row& row) { openAttachment(row); });
    connect(list_, &CardListView::actionTriggered, this, [this](const Row& row, int, int action) {
        if (action == ReviewAction)
            reviewAttachment(row);
        else if (action == DeleteAction)
            deleteAttachment(row);
    });
}

void AttachmentsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The list is read the first time the tab shows, not while the file opens on another tab.
    if (!readOnce_)
        refresh();
}

void AttachmentsTab::refresh()
{
    if (readPending_)
        return;
    readPending_ = true;
    list_->setLoading();
    runAfterNextPaint(this, [this] { read(); });
}

void AttachmentsTab::read()
{
    readPending_ = false;
    readOnce_ = true;
    Rows rows;
    try {
        rows = repo_.listAttachments(patientId_);
    } catch (const std::exception&) {
        // A failed read shows like an empty list.
    }
    list_->setRows(std::move(rows));
}

void AttachmentsTab::addFile()
{
    const std::optional<Row> plan = ensureTreatmentPlan(this, repo_, patientId_);
    if (!plan)
        return;
    QPointer<AttachmentsTab> self(this);
    const QString source = AttachmentDesktop::current().pickFile(window());
    if (!self)
        return;
    if (source.isEmpty()) {
        refresh();
        return;
    }
    const StoredCopy copy =
        storeAttachmentCopy(source, attachmentsFolder(repo_), QDateTime::currentMSecsSinceEpoch());
    if (!copy.error.isEmpty()) {
        Snackbar::showMessage(this, copy.error);
        refresh();
        return;
    }
    try {
        repo_.addAttachment(patientId_, integer(*plan, QStringLiteral("id")), QFileInfo(source).fileName(), copy.path);
    } catch (const std::exception& error) {
        // A copy without its record would be found by no one: it goes with the failed record.
        QFile::remove(copy.path);
        Snackbar::showFailure(this, error);
        refresh();
        return;
    }
    if (reloadFile_)
        reloadFile_();
    refresh();
}

void AttachmentsTab::openAttachment(const Row& attachment)
{
    const QString path = text(attachment, QStringLiteral("stored_path"));
    if (!path.isEmpty())
        AttachmentDesktop::current().openFile(path);
}

void AttachmentsTab::deleteAttachment(const Row& attachment)
{
    try {
        repo_.deleteAttachment(integer(attachment, QStringLiteral("id")));
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
        return;
    }
    // The record is gone; a copy removed by hand, or one that cannot be removed, changes nothing.
    const QString path = text(attachment, QStringLiteral("stored_path"));
    if (!path.isEmpty() && QFileInfo::exists(path))
        QFile::remove(path);
    if (reloadFile_)
        reloadFile_();
    refresh();
}

void AttachmentsTab::reviewAttachment(const Row& attachment)
{
    const AiMessage review = OlvaAiService(repo_).reviewAttachment(attachment);
    AttachmentReviewDialog dialog(review, window());
    dialog.exec();
}

} // namespace clinic
