#include "CommandLine.h"
#include "UMain.h"

// The main window, while the program runs.
TForm1 *Form1 = nullptr;

// The window's way in, and the one name the module shows: the program loads
// it only when it makes a window, so that a conversion never loads the GUI.
extern "C" __attribute__((visibility("default"))) int nfopaint_window_main(int argc, char **argv)
{
    return UMain::Run(argc, argv, Form1);
}
