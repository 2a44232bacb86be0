#pragma once
// "تحليل المرفق": the insight engine's short review of one attachment, its main sentence in heavy
// type and each detail line under it as a bullet. Read only; one action, "إغلاق".

#include "ui/widgets/dialog_scaffold.h"

namespace clinic {

struct AiMessage;

class AttachmentReviewDialog : public DialogScaffold {
    Q_OBJECT
public:
    explicit AttachmentReviewDialog(const AiMessage& review, QWidget* parent = nullptr);
};

} // namespace clinic
