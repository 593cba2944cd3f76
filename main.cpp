#include "UMain.h"

int main(int argc, char **argv)
{
    return UMain::Run(argc, argv);
}
