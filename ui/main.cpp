// Tovan: the desktop utility. It reads no command line.
#include "platform/standard_streams.h"
#include "ui/ctovan_app.h"
#include "ui/kit/toolkit.h"

int main(int argc, char** argv)
{
    tovan::fill_closed_standard_streams();
    tovan::kit::Toolkit toolkit(argc, argv);
    tovan::CTovanApp app;
    app.InitInstance();
    return app.ExitInstance();
}
