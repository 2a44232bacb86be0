/*
 * Shows a patient's attachments as cards and carries out what is asked of them: adding, opening,
 * deleting and reviewing. Rows come from fetch(), and a function handed to the base class turns a
 * row into a card with the help of the thumbnail maker the tab owns. Adding and deleting write
 * through the repo and then call afterChange(true); opening and reviewing do not call it. The file
 * picker and the delete question can outlast the tab, so the code after them checks a QPointer
 * before touching any member.
 */
#include "ui/screens/patient_detail/attachments_tab.h"

#include "ai/services/ai_service.h"
#include "core/db/attachment_store.h"
#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/attachment_files.h"
#include "ui/screens/patient_detail/attachment_preview.h"
#include "ui/screens/patient_detail/attachment_review_dialog.h"
#include "ui/screens/patient_detail/attachment_thumbnails.h"
#include "ui/screens/patient_detail/attachment_viewer.h"
#include "ui/screens/patient_detail/treatment_plan_chooser.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"

#include <QListView>
#include <QPointer>
#include <QPushButton>

namespace clinic {

namespace {

// The action number from the card list is compared with these values, so their order has to match
// card.actions in attachmentCard: review first (0), delete second (1).
enum AttachmentAction { ReviewAction, DeleteAction };

// The card asks the thumbnails for its picture when it is painted, so only the cards in view
// cost a thumbnail; a file that cannot be shown says why at the card's end.
CardText attachmentCard(const Row& attachment, AttachmentThumbnails& thumbnails)
{
    CardText card;
    const QString path = text(attachment, QStringLiteral("stored_path"));
    card.leadingImage = thumbnails.thumbnailOf(path);
    card.title = text(attachment, QStringLiteral("file_name"));
    // The line break puts the plan on a second line, which is why the constructor asks the list
    // for two subtitle lines.
    card.subtitle = text(attachment, QStringLiteral("dt")) + QStringLiteral("  •  ") + text(attachment, QStringLiteral("kind")) +
                    QStringLiteral("\nخطة العلاج: ") + orDash(text(attachment, QStringLiteral("case_title")));
    card.trailing = thumbnails.failureOf(path);
    card.trailingColor = QColor(colors::red);
    card.chevron = false;
    card.actions = {{QStringLiteral("auto_awesome"), QStringLiteral("تحليل AI"), QColor()},
                    {QStringLiteral("delete"), QStringLiteral("حذف"), QColor(colors::red)}};
    return card;
}

} // namespace

// The thumbnail maker is created before delegating because the base class constructor already
// needs a card function that refers to it.
AttachmentsTab::AttachmentsTab(const PatientFileContext& file, QWidget* parent)
    : AttachmentsTab(file, new AttachmentThumbnails(AttachmentStore::thumbnailsFolder(file.repo.attachmentsFolder())), parent)
{
}

AttachmentsTab::AttachmentsTab(const PatientFileContext& file, AttachmentThumbnails* thumbnails, QWidget* parent)
    : PatientListTab(file,
                     [thumbnails = QPointer<AttachmentThumbnails>(thumbnails)](const Row& row) {
                         // The lambda keeps its own QPointer instead of reading thumbnails_, which
                         // is not yet initialised while the base is being constructed. Once the
                         // thumbnail maker is destroyed the pointer turns null and an empty card
                         // is returned.
                         return thumbnails ? attachmentCard(row, *thumbnails) : CardText();
                     },
                     QStringLiteral("لا يوجد مرفقات"), parent),
      thumbnails_(thumbnails)
{
    setObjectName(QStringLiteral("attachmentsTab"));
    // The maker was created without a parent; from here on the tab owns it and deletes it.
    thumbnails_->setParent(this);
    thumbnails_->setObjectName(QStringLiteral("attachmentThumbnails"));
    list()->setObjectName(QStringLiteral("attachmentsList"));
    list()->setSubtitleLines(2);
    // A repaint is enough when a thumbnail arrives: the rows have not changed, so nothing is
    // fetched again.
    connect(thumbnails_, &AttachmentThumbnails::thumbnailReady, this, [this] { list()->view()->viewport()->update(); });
    QPushButton* add = setFloatingAction(QStringLiteral("add_photo_alternate"), QStringLiteral("إضافة ملف"),
                                         QStringLiteral("addAttachmentButton"));
    connect(add, &QPushButton::clicked, this, &AttachmentsTab::addFile);
    connect(list(), &CardListView::rowActivated, this, [this](const Row&, int index) { openAttachment(index); });
    connect(list(), &CardListView::actionTriggered, this, [this](const Row& row, int, int action) {
        if (action == ReviewAction)
            reviewAttachment(row);
        else if (action == DeleteAction)
            deleteAttachment(row);
    });
}

Rows AttachmentsTab::fetch() const
{
    return repo().listAttachments(patientId());
}

void AttachmentsTab::addFile()
{
    const std::optional<Row> plan = chooseTreatmentPlan(this, repo(), patientId());
    if (!plan)
        return;
    // The tab may be destroyed while the file picker is open; the pointer is then null and no
    // member may be used.
    QPointer<AttachmentsTab> self(this);
    const QString source = AttachmentDesktop::current().pickFile(window());
    if (!self)
        return;
    if (source.isEmpty()) {
        // A cancelled pick and a failed copy both report false, while backing out of the plan
        // choice returns without reporting at all.
        afterChange(false);
        return;
    }
    try {
        repo().attachFile(patientId(), integer(*plan, QStringLiteral("id")), source);
    } catch (const std::exception& error) {
        FailureWording wording;
        wording.lead = QStringLiteral("تعذّر إرفاق الملف");
        Snackbar::showFailure(this, error, wording);
        afterChange(false);
        return;
    }
    afterChange(true);
}

void AttachmentsTab::openAttachment(int index)
{
    // The index refers to the model's current rows, and the viewer receives this same list so that
    // its previous and next follow the order of the cards.
    const Rows& attachments = list()->model()->rows();
    if (index < 0 || index >= attachments.size())
        return;
    const QString path = text(attachments[index], QStringLiteral("stored_path"));
    // A kind without a preview goes to the desktop, unless its path is empty, in which case
    // nothing opens.
    if (previewKindOf(path) != PreviewKind::Other)
        AttachmentViewer::view(attachments, index, window());
    else if (!path.isEmpty())
        AttachmentDesktop::current().openFile(path);
}

void AttachmentsTab::deleteAttachment(const Row& attachment)
{
    QPointer<AttachmentsTab> self(this);
    const bool confirmed = ConfirmDialog::confirm(
        this, QStringLiteral("حذف المرفق"),
        QStringLiteral("هل أنت متأكد من حذف المرفق «%1»؟").arg(text(attachment, QStringLiteral("file_name"))),
        QStringLiteral("حذف"));
    // self is tested as well as the answer, since the repo is reached through this tab.
    if (!self || !confirmed)
        return;
    try {
        repo().deleteAttachment(integer(attachment, QStringLiteral("id")));
    } catch (const std::exception& error) {
        // After a failed delete the list is left as it stands and afterChange is not called.
        Snackbar::showFailure(this, error);
        return;
    }
    afterChange(true);
}

void AttachmentsTab::reviewAttachment(const Row& attachment)
{
    // The review is finished before the dialog is built, so the dialog receives a complete
    // message.
    const AiMessage review = OlvaAiService(repo()).reviewAttachment(attachment);
    runModal(new AttachmentReviewDialog(review, window()));
}

} // namespace clinic
