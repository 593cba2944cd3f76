#include "CommandLineOptions.h"
#include "UMain.h"

int main(int argc, char **argv)
{
    // Help, the version and conversions need no display: they make no window.
    if (CommandLineOptions::WantsNoWindow(argc, argv))
        return CommandLineOptions::RunWithoutWindow(argc, argv);
    return UMain::Run(argc, argv);
}
