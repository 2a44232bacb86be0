#pragma once
// The file's "مرفقات" tab: the patient's attached files as cards, newest first. "إضافة ملف" copies
// a picked file into the attachments folder and records it under a chosen plan. Each card shows
// the file's thumbnail (made off the interface's thread, kept in the thumbnails folder); a picture
// or PDF opens in the viewer, any other kind with the system's default application, and the
// card's buttons review or delete it (after a question; the copy goes with the record only when
// it lies in the attachments folder).

#include "ui/screens/patient_detail/patient_file_tab.h"

namespace clinic {

class AttachmentThumbnails;

class AttachmentsTab : public PatientListTab {
    Q_OBJECT
public:
    explicit AttachmentsTab(const PatientFileContext& file, QWidget* parent = nullptr);

    void addFile();
    // The card at `index` of the list.
    void openAttachment(int index);
    void deleteAttachment(const Row& attachment);
    void reviewAttachment(const Row& attachment);

protected:
    Rows fetch() const override;

private:
    AttachmentsTab(const PatientFileContext& file, AttachmentThumbnails* thumbnails, QWidget* parent);

    AttachmentThumbnails* thumbnails_;
};

} // namespace clinic
