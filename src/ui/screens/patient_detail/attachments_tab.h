#pragma once
// The file's "مرفقات" tab: the patient's attached files as cards, newest first. "إضافة ملف" copies
// a picked file into the attachments folder and records it under a chosen plan; a card opens its
// copy with the system's default application, and its buttons review or delete it.

#include "core/db/sql.h"

#include <QWidget>

#include <functional>

namespace clinic {

class CardListView;
class ClinicRepo;
class FloatingActionButton;

class AttachmentsTab : public QWidget {
    Q_OBJECT
public:
    AttachmentsTab(ClinicRepo& repo, qint64 patientId, std::function<void()> reloadFile, QWidget* parent = nullptr);

    CardListView* list() const { return list_; }

    // Reads the list again once the tab has painted its progress.
    void refresh();
    void addFile();
    void openAttachment(const Row& attachment);
    void deleteAttachment(const Row& attachment);
    void reviewAttachment(const Row& attachment);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void read();

    ClinicRepo& repo_;
    const qint64 patientId_;
    std::function<void()> reloadFile_;
    CardListView* list_;
    FloatingActionButton* add_;
    bool readOnce_ = false;
    bool readPending_ = false;
};

} // namespace clinic
