#pragma once
// The small pictures of a patient's attached files, for their cards. Each is made once, off the
// interface's thread, and kept as a PNG in the clinic's thumbnails folder (beside the attachments,
// never in the database, never in a backup: a cache made again when missing). A thumbnail is
// named after the file's path, size and time of change, so a changed file gets a new one.
//
// thumbnailOf answers at once with what is known (the thumbnail, a placeholder while it is being
// made, a placeholder for a file that cannot be shown, an icon for a kind that is not previewed)
// and asks for the rest; thumbnailReady follows when it has come. Nothing is read or decoded on
// the interface's thread. What was learnt of a file holds while this object lives (the patient's
// file builds its tabs anew on a reload).

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

class QThreadPool;

namespace clinic {

class AttachmentThumbnails : public QObject {
    Q_OBJECT
public:
    // The largest side of a thumbnail as stored: twice the card's picture, sharp on dense screens.
    static constexpr QSize kStoredSize{160, 120};

    explicit AttachmentThumbnails(const QString& folder, QObject* parent = nullptr);
    ~AttachmentThumbnails() override;

    // What a card shows for the file at `path` now; the first call for a file asks for it.
    QImage thumbnailOf(const QString& path);
    // Why the file's picture cannot be shown ("الملف غير موجود" …), "" while it can or is not known.
    QString failureOf(const QString& path) const;
    // True once the file's thumbnail (or its failure) has come.
    bool isSettled(const QString& path) const;

    // Thumbnails written into the folder since this object was made (a cached one is not).
    int written() const { return written_; }
    const QString& folder() const { return folder_; }

    // The cache file for `path` as it is now (path, size and time of change); "" when missing.
    static QString cacheFileFor(const QString& folder, const QString& path);

Q_SIGNALS:
    void thumbnailReady(const QString& path);

private:
    struct Entry {
        QImage image;
        QString failure;
        bool settled = false;
    };
    struct Outcome {
        QImage image;
        QString failure;
        bool written = false;
    };
    static Outcome make(const QString& folder, const QString& path);
    void settle(const QString& path, const Outcome& outcome);

    QString folder_;
    QHash<QString, Entry> entries_;
    QThreadPool* pool_;
    int written_ = 0;
};

} // namespace clinic
