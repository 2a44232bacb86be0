#pragma once
// The file's "مرفقات" tab: the patient's attached files as cards, newest first. "إضافة ملف" copies
// a picked file into the attachments folder and records it under a chosen plan; a card opens its
// copy with the system's default application, and its buttons review or delete it (after a
// question; the copy goes with the record only when it lies in the attachments folder).

#include "ui/screens/patient_detail/patient_file_tab.h"

namespace clinic {

class AttachmentsTab : public PatientListTab {
    Q_OBJECT
public:
    explicit AttachmentsTab(const PatientFileContext& file, QWidget* parent = nullptr);

    void addFile();
    void openAttachment(const Row& attachment);
    void deleteAttachment(const Row& attachment);
    void reviewAttachment(const Row& attachment);

protected:
    Rows fetch() const override;
};

} // namespace clinic
