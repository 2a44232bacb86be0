// OLVA Doriro Clinic: start the toolkit, then hand over to the application's start-up.

#include "app/startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    clinic::prepareApplication(app);
    return clinic::runClinicApp(app);
}
