#pragma once
// The strip across the top of the window while the clinic's server cannot be reached: it says
// that the connection is lost and being tried again, and goes by itself when the link is back
// (ServerLink). On the file the link is never lost and the strip never shows.

#include <QLabel>

namespace clinic {

class ServerLinkBanner : public QLabel {
    Q_OBJECT
public:
    explicit ServerLinkBanner(QWidget* parent = nullptr);

    // What the window says while the server cannot be reached: the banner, and a save refused
    // meanwhile.
    static QString text();
};

} // namespace clinic
