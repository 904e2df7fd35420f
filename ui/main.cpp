// Tovan: the desktop utility. It reads no command line.
#include "ui/ctovan_app.h"
#include "ui/kit/toolkit.h"

int main(int argc, char** argv)
{
    tovan::kit::Toolkit toolkit(argc, argv);
    tovan::CTovanApp app;
    app.InitInstance();
    return app.ExitInstance();
}
