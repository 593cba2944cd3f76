// The floor for start-up: a bare QMainWindow, with the same probe.
#include "FirstPaintProbe.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstPaintProbe probe;
    app.installEventFilter(&probe);
    QMainWindow window;
    window.resize(692, 548);
    window.show();
    return app.exec();
}
