// Tovan: the desktop utility. It reads no command line; the toolkit sees the
// program's name only.
#include <QApplication>

#include "ui/ctovan_app.h"

int main(int argc, char** argv)
{
    int toolkit_argc = argc > 0 ? 1 : 0;
    QApplication toolkit(toolkit_argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(TOVAN_VERSION));
    tovan::CTovanApp app;
    app.InitInstance();
    return app.ExitInstance();
}
