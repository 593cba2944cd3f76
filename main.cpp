#include "CommandLineOptions.h"
#include "UMain.h"

// The main window, while the program runs.
TForm1 *Form1 = nullptr;

int main(int argc, char **argv)
{
    // Help, the version and conversions need no display: they make no window.
    if (CommandLineOptions::WantsNoWindow(argc, argv))
        return CommandLineOptions::RunWithoutWindow(argc, argv);
    return UMain::Run(argc, argv, Form1);
}
