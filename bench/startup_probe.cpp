// The editor's own start-up, with a probe that reports its first paint.
#include "CommandLine.h"
#include "FirstPaintProbe.h"
#include "UMain.h"

int main(int argc, char **argv)
{
    FirstPaintProbe probe;
    TForm1 *form = nullptr;
    return UMain::Run(argc, argv, form, &probe);
}
